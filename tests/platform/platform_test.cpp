/*
 * Tests the platform layer. It checks the built-in locale table, UTF-8/UTF-16 conversion and case
 * handling, an approximate text measurer, replaceable resource strings, nesting scopes for message
 * reporters and exceptions that carry UTF-16 text. Resource strings and the installed reporter are
 * process-wide, so each test returns them to their previous state.
 */
#include "platform/exceptions.h"
#include "platform/format_settings.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

TEST(FormatSettings, NamedLocales) {
  const auto us = TFormatSettings::ForLocale("en-US");
  ASSERT_TRUE(us);
  EXPECT_EQ(us->DecimalSeparator, u'.');
  EXPECT_EQ(us->ListSeparator, u',');
  EXPECT_EQ(us->CurrencyString, u"$");

  // A POSIX-style name with an underscore and a codeset is accepted and stored in hyphen form.
  const auto de = TFormatSettings::ForLocale("de_DE.UTF-8");
  ASSERT_TRUE(de);
  EXPECT_EQ(de->LocaleName, "de-DE");
  EXPECT_EQ(de->DecimalSeparator, u',');
  EXPECT_EQ(de->ThousandSeparator, u'.');
  EXPECT_EQ(de->ListSeparator, u';');
  EXPECT_EQ(de->CurrencyString, u"€");
  EXPECT_EQ(de->CurrencyFormat, 3);  // amount first, then a blank and the symbol
  EXPECT_EQ(de->DateSeparator, u'.');
  EXPECT_EQ(de->ShortDateFormat, u"dd.MM.yyyy");
  EXPECT_EQ(de->TimeAMString, u"");  // 24-hour clock
  // The month-name arrays are indexed from zero, so index 2 is March.
  EXPECT_EQ(de->LongMonthNames[2], u"März");

  // "C" is a known locale, and an unknown name yields no settings rather than defaults.
  EXPECT_TRUE(TFormatSettings::ForLocale("C"));
  EXPECT_FALSE(TFormatSettings::ForLocale("xx-YY"));
}

TEST(UnicodeText, Utf8RoundTripAndCaseMapping) {
  const std::u16string text = u"Grüße €5 \U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"€"), "\xE2\x82\xAC");
  // Full Unicode upper-casing, in which ß becomes SS and the text gets longer.
  EXPECT_EQ(UpperCase(u"straße äb"), u"STRASSE ÄB");
  EXPECT_EQ(LowerCase(u"ÄBC"), u"äbc");
  // Only ASCII letters change here; ä stays lower case.
  EXPECT_EQ(AsciiUpperCase(u"sum(ä)"), u"SUM(ä)");
  EXPECT_EQ(TrimText(u" \t abc \r\n"), u"abc");
  EXPECT_EQ(TrimText(u"   "), u"");
}

TEST(UnicodeText, CaseInsensitiveCollation) {
  EXPECT_TRUE(SameTextIgnoreCase(u"Sheet1", u"SHEET1"));
  EXPECT_TRUE(SameTextIgnoreCase(u"ärger", u"ÄRGER"));
  EXPECT_FALSE(SameTextIgnoreCase(u"Sheet1", u"Sheet2"));
  // The comparison ignores case but not accents.
  EXPECT_FALSE(SameTextIgnoreCase(u"a", u"ä"));  // accents count
  // Because case is ignored, "apple" sorts before "Banana".
  EXPECT_LT(CompareTextIgnoreCase(u"apple", u"Banana"), 0);
  EXPECT_GT(CompareTextIgnoreCase(u"b", u"A"), 0);
}

// The approximate measurer works at 96 pixels per inch, so its results do not depend on installed
// fonts. Width depends on the glyphs and on the weight.
TEST(TextMeasurer, ApproximationIsStableAndWraps) {
  TApproximateTextMeasurer measurer;
  EXPECT_EQ(measurer.PixelsPerInch(), 96);
  TFontAttributes font;
  font.Name = u"Arial";
  font.Height = -13;  // 10 points at 96 pixels per inch
  const TFontHandle handle = measurer.CreateFontHandle(font);
  EXPECT_EQ(measurer.TextExtent(handle, u"Zq").Height, 15);
  EXPECT_GT(measurer.TextExtent(handle, u"WWWW").Width, measurer.TextExtent(handle, u"iiii").Width);

  font.Weight = 700;
  const TFontHandle bold = measurer.CreateFontHandle(font);
  EXPECT_GT(measurer.TextExtent(bold, u"abcdef").Width, measurer.TextExtent(handle, u"abcdef").Width);

  const int wordWidth = measurer.TextExtent(handle, u"alpha").Width;
  // The width fits "alpha" but not "alpha beta", so the text breaks at each blank and at the line
  // feed into four lines.
  const auto lines = measurer.WrapText(handle, u"alpha beta gamma\ndelta", wordWidth + 2);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], u"alpha");
  EXPECT_EQ(lines[3], u"delta");
  // A word wider than the line stays whole.
  EXPECT_EQ(measurer.WrapText(handle, u"unbreakable", 5), std::vector<std::u16string>{u"unbreakable"});
  // Empty text still yields one empty line.
  EXPECT_EQ(measurer.WrapText(handle, u"", 50).size(), 1u);

  // Every created handle counts until it is deleted.
  EXPECT_EQ(measurer.LiveFontCount(), 2u);
  measurer.DeleteFontHandle(handle);
  EXPECT_EQ(measurer.LiveFontCount(), 1u);
}

// Resource strings have defaults, take placeholders filled in order and can be overridden for the
// whole process.
TEST(ResourceStrings, DefaultsOverridesAndPlaceholders) {
  EXPECT_EQ(ResString(TResString::sInvalidCellStyle), u"Invalid cell style");
  EXPECT_EQ(ResString(TResString::sErrNA), u"#N/A!");
  EXPECT_EQ(FormatResString(TResString::sInvalidFileName, {u"book.xls"}), u"Invalid file book.xls name");
  SetResString(TResString::sTrue, u"WAHR");
  EXPECT_EQ(ResString(TResString::sTrue), u"WAHR");
  // Restores the defaults so the override does not leak into other tests.
  ResetResStrings();
  EXPECT_EQ(ResString(TResString::sTrue), u"TRUE");
}

// Scopes nest. The inner reporter receives messages while its scope is alive, and on exit the
// outer reporter is installed again.
TEST(PlatformServices, ScopedReporterCollectsAndRestores) {
  TCollectingMessageReporter outer;
  TScopedMessageReporter outerScope(outer);
  {
    TCollectingMessageReporter inner;
    TScopedMessageReporter innerScope(inner);
    ReportMessage(TMessageKind::mkError, u"inner");
    ASSERT_EQ(inner.Messages().size(), 1u);
    EXPECT_EQ(inner.Messages()[0].Text, u"inner");
  }
  ReportMessage(TMessageKind::mkWarning, u"outer");
  // Take hands over the collected messages and leaves the reporter empty.
  const auto taken = outer.Take();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].Kind, TMessageKind::mkWarning);
  EXPECT_TRUE(outer.Messages().empty());
}

// The exception keeps its message in UTF-16, and what() returns the same text as UTF-8.
TEST(Exceptions, CarryTheUtf16MessageAndConvertForWhat) {
  try {
    throw EStyleError(u"Ungültiger Stil");
  } catch (const EdxException& e) {
    EXPECT_EQ(e.Message(), u"Ungültiger Stil");
    EXPECT_STREQ(e.what(), "Ungültiger Stil");
  }
}

} // namespace
} // namespace tabulora
