/*
 * Checks the conversions from typed text to floats, 32-bit integers, booleans, error texts, dates
 * and currency amounts under several locales. The tests use case tables, round trips through
 * TcxSSUtils::FormatText, and a seeded random comparison against std::strtod. Each case first sets
 * the output variable to a value the conversion must overwrite, so the tables also require a
 * failed conversion to write 0 or false. The helpers Locale, Date and Time build settings and
 * expected values; when their input is invalid they record a failure and the test goes on. One
 * test swaps in translated resource strings and restores them before checking anything.
 */
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/number_format.h"
#include "styles/ss_utils.h"
#include "styles/text_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace tabulora {
namespace {

// An unknown locale name records a failure but returns default settings, so the remaining cases
// still run and report their own results.
TFormatSettings Locale(const char* name) {
  auto settings = TFormatSettings::ForLocale(name);
  EXPECT_TRUE(settings) << name;
  return settings ? *settings : TFormatSettings{};
}

// If the date cannot be encoded, this records a failure and returns 0, and the case that uses it
// then fails on its value.
TDateTime Date(int y, int m, int d) {
  TDateTime value = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, value));
  return value;
}

TDateTime Time(int h, int n, int s = 0) {
  TDateTime value = 0;
  EXPECT_TRUE(TryEncodeTime(h, n, s, 0, value));
  return value;
}

// Edge cases: "1e-400" underflows and is accepted as 0, but "1e400" and "1.8e308" overflow and are
// rejected. The largest finite double is accepted exactly. A mantissa, exponent sign or separator
// with no digits is rejected.
TEST(TryTextToFloat, LocaleDecimalNumbers) {
  struct Case { const char* locale; const char16_t* text; bool ok; double value; };
  const Case cases[] = {
      {"en-US", u"1.5", true, 1.5},
      {"en-US", u" 1.5 ", true, 1.5},
      {"en-US", u"-1.5e3", true, -1500},
      {"en-US", u"+2", true, 2},
      {"en-US", u".5", true, 0.5},
      {"en-US", u"5.", true, 5},
      {"en-US", u"1E+2", true, 100},
      {"en-US", u"2.5E-3", true, 0.0025},
      {"en-US", u"1e-400", true, 0},
      {"en-US", u"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
      {"en-US", u"12E", false, 0},
      {"en-US", u"12e", false, 0},
      {"en-US", u"12E+", false, 0},
      {"en-US", u"1,5", false, 0},
      {"en-US", u"1,234", false, 0},
      {"en-US", u".", false, 0},
      {"en-US", u"", false, 0},
      {"en-US", u"   ", false, 0},
      {"en-US", u"E5", false, 0},
      {"en-US", u"-", false, 0},
      {"en-US", u"1e400", false, 0},
      {"en-US", u"1.8e308", false, 0},
      {"en-US", u"1e99999999999999999999", false, 0},
      {"en-US", u"abc", false, 0},
      {"en-US", u"1 5", false, 0},
      {"en-US", u"inf", false, 0},
      {"en-US", u"nan", false, 0},
      {"en-US", u"0x10", false, 0},
      {"en-US", u"$5", false, 0},
      {"de-DE", u"1,5", true, 1.5},
      {"de-DE", u"-2,5E2", true, -250},
      {"de-DE", u"1.5", false, 0},
      {"de-DE", u"1.234,5", false, 0},
  };
  for (const Case& c : cases) {
    // The value starts at 99, so a case that expects 0 after a failure shows that a failed read
    // writes 0 rather than leaving the old value.
    double value = 99;
    const TFormatSettings settings = Locale(c.locale);
    EXPECT_EQ(TryTextToFloat(c.text, value, settings), c.ok) << c.locale << " " << Utf16ToUtf8(c.text);
    EXPECT_EQ(value, c.value) << c.locale << " " << Utf16ToUtf8(c.text);
    // IsNumberText must give the same verdict as TryTextToFloat for every text.
    EXPECT_EQ(IsNumberText(c.text, settings), c.ok) << c.locale << " " << Utf16ToUtf8(c.text);
  }
}

// Texts the number formats write must read back as the number where they
// carry it: the General form and the plain decimal formats.
TEST(TryTextToFloat, ReadsWhatGeneralAndFixedFormatsWrite) {
  const double values[] = {0, 1, -1, 0.5, 1.0 / 3, 1234.5678, -98765.4321, 1e-7, 1e20, 123456789};
  for (const char* locale : {"en-US", "de-DE"}) {
    const TFormatSettings settings = Locale(locale);
    for (double value : values) {
      // Each value is written in each of these formats under both locales and read back with the
      // same settings.
      for (TxlsDataFormat format : {0, 1, 2, 11, 30}) {
        TcxSSColor color = 0;
        const std::u16string text = TcxSSUtils::FormatText(value, format, 2, color, settings);
        double read = 12345;
        ASSERT_TRUE(TryTextToFloat(text, read, settings)) << locale << " " << Utf16ToUtf8(text);
        // Format 1 is allowed to be off by up to 0.5. The other formats are allowed 1% of the
        // value plus 0.006; for 1234.5678 that is about 12.35, and for 0 it is 0.006.
        const double tolerance = format == 1 ? 0.5 : std::fabs(value) * 0.01 + 0.006;
        EXPECT_NEAR(read, value, tolerance) << locale << " " << Utf16ToUtf8(text);
      }
    }
  }
}

// Plain decimals of every length around the 15 digits that are read by
// division give exactly the correctly rounded value, signs and the locale's
// separator included.
TEST(TryTextToFloat, PlainDecimalsAreCorrectlyRounded) {
  const TFormatSettings settings = Locale("de-DE");
  // The fixed seed gives the same 50000 texts on every run.
  std::mt19937_64 random(77);
  for (int i = 0; i < 50000; ++i) {
    const std::size_t length = 1 + random() % 18;
    std::string digits;
    for (std::size_t d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
    // point can be anywhere from 0 to length, so texts such as ",123" and "123," are produced as
    // well as "1,23".
    const std::size_t point = random() % (length + 1);
    const char* sign = i % 3 == 0 ? "-" : i % 3 == 1 ? "+" : "";
    // Both texts hold the same sign and digits; only the separator differs. For digits "12345"
    // with point 2 this gives "+12.345" and "+12,345". strtod reads the '.' form and its result is
    // the expected value.
    const std::string c = sign + digits.substr(0, point) + "." + digits.substr(point);
    const std::string local = sign + digits.substr(0, point) + "," + digits.substr(point);
    double read = 0;
    ASSERT_TRUE(TryTextToFloat(Utf8ToUtf16(local), read, settings)) << local;
    ASSERT_EQ(read, std::strtod(c.c_str(), nullptr)) << local;
  }
  double zero = 0;
  ASSERT_TRUE(TryTextToFloat(u"-0", zero, settings));
  // -0 compares equal to 0, so only signbit can show that the minus sign was kept.
  EXPECT_TRUE(std::signbit(zero));
  EXPECT_FALSE(TryTextToFloat(u"1,2,3", zero, settings));
  EXPECT_FALSE(TryTextToFloat(u"-", zero, settings));
}

TEST(TryTextToInt, ThirtyTwoBitDecimal) {
  struct Case { const char16_t* text; bool ok; std::int32_t value; };
  // The limits of std::int32_t are accepted exactly. One more in either direction, or a longer run
  // of digits, is rejected and leaves 0.
  const Case cases[] = {
      {u" 42 ", true, 42},          {u"+7", true, 7},
      {u"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
      {u"2147483647", true, std::numeric_limits<std::int32_t>::max()},
      {u"2147483648", false, 0},    {u"-2147483649", false, 0},
      {u"99999999999999999999", false, 0},
      {u"1.5", false, 0},           {u"", false, 0},       {u"-", false, 0},
      {u"12a", false, 0},           {u"1 2", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t value = 99;
    EXPECT_EQ(TryTextToInt(c.text, value), c.ok) << Utf16ToUtf8(c.text);
    EXPECT_EQ(value, c.value) << Utf16ToUtf8(c.text);
  }
}

TEST(BooleanAndErrorTexts, ResourceTexts) {
  EXPECT_EQ(BoolToText(true), ResString(TResString::sTrue));
  EXPECT_EQ(BoolToText(false), ResString(TResString::sFalse));

  struct BoolCase { const char16_t* text; bool ok; bool flag; };
  const BoolCase bools[] = {{u"TRUE", true, true},   {u"true", true, true},  {u"False", true, false},
                            {u"FALSE", true, false}, {u" TRUE", false, false}, {u"yes", false, false},
                            {u"", false, false}};
  for (const BoolCase& c : bools) {
    // flag starts as the opposite of the expected result, so each case shows that the call wrote
    // it; failures must write false.
    bool flag = !c.flag;
    EXPECT_EQ(TryTextToBool(c.text, flag), c.ok) << Utf16ToUtf8(c.text);
    EXPECT_EQ(flag, c.flag) << Utf16ToUtf8(c.text);
  }

  struct ErrorCase { std::uint8_t code; TResString text; };
  const ErrorCase errors[] = {{0x00, TResString::sErrNull}, {0x07, TResString::sErrDivZero},
                              {0x0F, TResString::sErrValue}, {0x17, TResString::sErrRef},
                              {0x1D, TResString::sErrName}, {0x24, TResString::sErrNum},
                              {0x2A, TResString::sErrNA}};
  for (const ErrorCase& c : errors) {
    EXPECT_EQ(ErrorCodeToText(c.code), ResString(c.text)) << int(c.code);
    EXPECT_FALSE(ErrorCodeToText(c.code).empty());
  }
  // Codes between and beyond the listed ones give an empty text.
  for (int code : {0x01, 0x06, 0x08, 0x25, 0x2B, 0xFF}) EXPECT_EQ(ErrorCodeToText(code), u"") << code;
}

TEST(BooleanAndErrorTexts, FollowTranslatedResources) {
  SetResString(TResString::sTrue, u"WAHR");
  SetResString(TResString::sFalse, u"FALSCH");
  // The results are captured first and checked only after ResetResStrings, so the defaults are
  // back in place before any expectation runs and later tests do not see the translated texts.
  bool flag = false;
  const bool wahr = TryTextToBool(u"wahr", flag);
  const bool flagAfterWahr = flag;
  // Once sTrue is translated, the English word is no longer accepted; the translated word is
  // matched without regard to case.
  const bool englishTrue = TryTextToBool(u"TRUE", flag);
  const std::u16string text = BoolToText(false);
  ResetResStrings();
  EXPECT_TRUE(wahr);
  EXPECT_TRUE(flagAfterWahr);
  EXPECT_FALSE(englishTrue);
  EXPECT_EQ(text, u"FALSCH");
}

TEST(TryTextToDateTime, DateFirstAndTimeFirstGiveTheSameValue) {
  struct Case { const char* locale; const char16_t* dateFirst; const char16_t* timeFirst; };
  const Case cases[] = {
      {"en-US", u"3/4/2005 10:30", u"10:30 3/4/2005"},
      {"en-US", u"3/4/2005  10:30:15 PM", u"  22:30:15 3/4/2005 "},
      {"de-DE", u"4.3.2005 10:30", u"10:30 4.3.2005"},
      {"en-GB", u"04/03/2005 10:30", u"10:30 04/03/2005"},
  };
  for (const Case& c : cases) {
    const TFormatSettings settings = Locale(c.locale);
    TDateTime a = 0, b = 0;
    ASSERT_TRUE(TryTextToDateTime(c.dateFirst, a, settings)) << Utf16ToUtf8(c.dateFirst);
    ASSERT_TRUE(TryTextToDateTime(c.timeFirst, b, settings)) << Utf16ToUtf8(c.timeFirst);
    EXPECT_EQ(a, b) << c.locale;
    TDateParts date;
    ASSERT_TRUE(DecodeDate(a, date));
    EXPECT_EQ(date.Year, 2005);
    EXPECT_EQ(date.Month, 3);
    EXPECT_EQ(date.Day, 4);
  }
  TDateTime value = 0;
  // With default settings "3/4/2005" reads as 4 March, month first, and the date and time parts
  // add up to one value.
  ASSERT_TRUE(TryTextToDateTime(u"3/4/2005 10:30", value, TFormatSettings{}));
  EXPECT_DOUBLE_EQ(value, Date(2005, 3, 4) + Time(10, 30));
}

TEST(TryTextToDateTime, AcceptsAndRejects) {
  struct Case { const char* locale; const char16_t* text; bool ok; double expected; };
  const Case cases[] = {
      {"en-US", u"3/4/2005", true, Date(2005, 3, 4)},
      {"en-US", u"10:30 PM", true, Time(22, 30)},
      {"en-US", u"3/4/2005 10:30 PM", true, Date(2005, 3, 4) + Time(22, 30)},
      {"en-US", u"0:00 10:45", true, Time(10, 45)},        // a zero time is followed by a time
      {"en-US", u"12/29/1899 6:00", true, Date(1899, 12, 29) + Time(6, 0)},
      {"en-US", u"3/4/2005 abc", false, 0},
      {"en-US", u"abc 10:30", false, 0},
      {"en-US", u"10:30 10:45", false, 0},
      {"en-US", u"3/4/2005 3/5/2005", false, 0},
      {"en-US", u"3/4/2005 ", true, Date(2005, 3, 4)},
      {"en-US", u"10:30 ", true, Time(10, 30)},
      {"en-US", u"12", false, 0},
      {"en-US", u"1.5", false, 0},
      {"en-US", u"", false, 0},
      {"en-US", u"   ", false, 0},
      {"de-DE", u"1.5", true, Date(CurrentYear(), 5, 1)},  // day.month of this year
      {"de-DE", u"1,5", false, 0},
  };
  for (const Case& c : cases) {
    // A failed read must set the value to 0, not leave 77.
    TDateTime value = 77;
    EXPECT_EQ(TryTextToDateTime(c.text, value, Locale(c.locale)), c.ok)
        << c.locale << " \"" << Utf16ToUtf8(c.text) << "\"";
    EXPECT_DOUBLE_EQ(value, c.expected) << c.locale << " \"" << Utf16ToUtf8(c.text) << "\"";
  }
}

// The edit text of a date cell is its display text; typing it again must give
// the same value in the formats whose text holds the whole value.
TEST(TryTextToDateTime, ReadsBackDisplayTexts) {
  const double values[] = {Date(2005, 3, 4) + Time(10, 30, 15), Date(1999, 12, 31) + Time(23, 59, 59),
                           Date(2031, 1, 1) + Time(0, 0, 1), Date(2005, 3, 4) + Time(12, 0)};
  struct Case { const char* locale; TxlsDataFormat format; bool hasDate; bool hasTime; bool hasSeconds; };
  const Case cases[] = {
      {"en-US", 14, true, false, false},  {"en-US", 15, true, false, false},
      {"en-US", 18, false, true, false},  {"en-US", 19, false, true, true},
      {"en-US", 20, false, true, false},  {"en-US", 21, false, true, true},
      {"en-US", 22, true, true, true},    {"en-US", 165, true, false, false},
      {"de-DE", 14, true, false, false},  {"de-DE", 15, true, false, false},
      {"de-DE", 19, false, true, true},   {"de-DE", 21, false, true, true},
      {"de-DE", 22, true, true, true},    {"de-DE", 164, true, false, false},
      {"de-DE", 165, true, false, false}, {"en-GB", 22, true, true, true},
  };
  for (const Case& c : cases) {
    const TFormatSettings settings = Locale(c.locale);
    for (double value : values) {
      TcxSSColor color = 0;
      const std::u16string text = TcxSSUtils::FormatText(value, c.format, 0, color, settings);
      TDateTime read = 0;
      ASSERT_TRUE(TryTextToDateTime(text, read, settings))
          << c.locale << " format " << c.format << " \"" << Utf16ToUtf8(text) << "\"";
      const double day = std::floor(value);
      // Whole seconds since midnight: 10:30:15 is 37815.
      double seconds = std::round((value - day) * 86400);
      // For formats without seconds, the expected time is truncated to whole minutes: 37815
      // becomes 37800, which is 10:30.
      if (!c.hasSeconds) seconds -= std::fmod(seconds, 60);
      // A date-only format should read back as the day alone, and a time-only format as the time
      // alone.
      const double expected = (c.hasDate ? day : 0) + (c.hasTime ? seconds / 86400 : 0);
      EXPECT_NEAR(read, expected, 1e-9) << c.locale << " format " << c.format << " \"" << Utf16ToUtf8(text) << "\"";
    }
  }
}

TEST(TryTextToCurrency, AcceptsAndRejects) {
  struct Case { const char* locale; const char16_t* text; bool ok; std::int64_t units; };
  // The amounts are in ten-thousandths: "1,234.50" is 1234.5 × 10000 = 12345000. "$1.23456" rounds
  // to 12346, and a tie at the fifth decimal goes to the even neighbour. A negative amount is
  // written in parentheses; a leading minus is rejected. Groups after the first must have three
  // digits.
  const Case cases[] = {
      {"en-US", u"1,234.50", true, 12345000},
      {"en-US", u"(1,234)", true, -12340000},
      {"en-US", u"$12", true, 120000},
      {"en-US", u"($12)", true, -120000},
      {"en-US", u"$ 1,234.56", true, 12345600},
      {"en-US", u"1,234.56$", true, 12345600},
      {"en-US", u"12,345,678.9", true, 123456789000},
      {"en-US", u"$12 ", true, 120000},
      {"en-US", u"12$34", true, 12340000},
      {"en-US", u"$1.23456", true, 12346},
      {"en-US", u"$0.00005", true, 0},   // ties go to even
      {"en-US", u"$0.00015", true, 2},
      {"en-US", u"$0.000051", true, 1},
      {"en-US", u"$.5", true, 5000},
      {"en-US", u"1234.50", false, 0},   // no separator, no symbol
      {"en-US", u"1,2,345", false, 0},   // a group of one digit before a separator
      {"en-US", u"1,23", false, 0},      // nor after the last one
      {"en-US", u"1,2345", false, 0},
      {"en-US", u",123", false, 0},
      {"en-US", u"(1234)", false, 0},
      {"en-US", u"$1.5$", false, 0},
      {"en-US", u"$$5", false, 0},
      {"en-US", u"$", false, 0},
      {"en-US", u"()", false, 0},
      {"en-US", u"1,234.5x", false, 0},
      {"en-US", u"1,234.5,6", false, 0},
      {"en-US", u"1,234.5$6", false, 0},
      {"en-US", u"-$12", false, 0},
      {"en-US", u"$99999999999999999999", false, 0},
      {"en-US", u"", false, 0},
      {"de-DE", u"1.234,50 €", true, 12345000},
      {"de-DE", u"1.234,50€", true, 12345000},
      {"de-DE", u"€12", true, 120000},
      {"de-DE", u"12 €", true, 120000},
      {"de-DE", u"1.234", true, 12340000},
      {"de-DE", u"(1.234,5 €)", true, -12345000},
      {"de-DE", u"1234,50", false, 0},
      {"de-DE", u"1,234.50", false, 0},
      {"de-DE", u"1.2.345", false, 0},
      {"de-DE", u"$12", false, 0},
  };
  for (const Case& c : cases) {
    std::int64_t units = 99;
    EXPECT_EQ(TryTextToCurrency(c.text, units, Locale(c.locale)), c.ok)
        << c.locale << " \"" << Utf16ToUtf8(c.text) << "\"";
    EXPECT_EQ(units, c.units) << c.locale << " \"" << Utf16ToUtf8(c.text) << "\"";
  }
}

// With one character serving as both thousand and decimal separator, '.' is read as the decimal
// point and a blank groups the digits. Groups after the first must still have three digits, so "1
// 23" fails.
TEST(TryTextToCurrency, LocaleWithoutDistinctSeparators) {
  TFormatSettings settings;
  settings.ThousandSeparator = u'.';
  settings.DecimalSeparator = u'.';
  settings.CurrencyString = u"kr";
  std::int64_t units = 0;
  ASSERT_TRUE(TryTextToCurrency(u"1 234.5", units, settings));  // a blank groups digits
  EXPECT_EQ(units, 12345000);
  ASSERT_TRUE(TryTextToCurrency(u"1 234 kr", units, settings));
  EXPECT_EQ(units, 12340000);
  EXPECT_FALSE(TryTextToCurrency(u"1 23", units, settings));
}

} // namespace
} // namespace tabulora
