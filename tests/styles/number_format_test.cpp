/*
 * Tests how numbers become text: TcxSSUtils::FormatText across built-in format indexes and
 * locales, the pattern formatter FormatNumberPattern, the general-form FloatToTextGeneral, and the
 * format-table queries for built-in codes, categories and classifying custom codes. Most
 * FormatText cases go through CheckFormatCases. It builds the named locale's settings for each
 * case, starts the colour at automatic and checks both the text and the colour the call leaves.
 * Sweeps cover all 256 indexes with awkward values. One test checks that the caller's
 * floating-point rounding mode is still set after a call.
 */
#include "platform/date_time.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/number_format.h"
#include "styles/number_pattern.h"
#include "styles/ss_utils.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <set>

namespace tabulora {
namespace {

// Non-finite inputs; FormatText is expected to return the sErrNum resource text for them instead
// of digits.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An unknown locale name records a test failure but still returns default settings, so the case
// runs and also fails on its text.
TFormatSettings Locale(const char* name) {
  auto settings = TFormatSettings::ForLocale(name);
  EXPECT_TRUE(settings) << name;
  return settings ? *settings : TFormatSettings{};
}

// One FormatText expectation. The default color of kAutomaticColor means the call must leave the
// colour untouched.
struct FormatCase {
  const char* locale;
  double value;
  TxlsDataFormat format;
  std::uint8_t precision;
  const char16_t* expected;
  TcxSSColor color = kAutomaticColor;  // the colour after the call
};

// Each call starts from kAutomaticColor. A case expecting kRed proves FormatText set the colour,
// and one expecting automatic proves it did not. The messages name the case because one list holds
// many.
void CheckFormatCases(std::initializer_list<FormatCase> cases) {
  for (const FormatCase& c : cases) {
    TcxSSColor color = kAutomaticColor;
    const std::u16string text =
        TcxSSUtils::FormatText(c.value, c.format, c.precision, color, Locale(c.locale));
    EXPECT_EQ(Utf16ToUtf8(text), Utf16ToUtf8(c.expected))
        << c.locale << " value " << c.value << " format " << c.format << " precision "
        << int(c.precision);
    EXPECT_EQ(color, c.color) << c.locale << " value " << c.value << " format " << c.format;
  }
}

// Only red-section formats may set this. EveryIndexAndAwkwardValue pins them to indexes 6, 8, 38
// and 40, and only for negative finite values.
constexpr TcxSSColor kRed = kNegativeNumberColor;

TEST(FormatText, NumberAndCurrencyFormats) {
  // Index 48's code "# #0.0E+0" keeps exponents at multiples of 3: 12345 becomes 12.3E+3 and
  // 999999 rounds up to 1.0E+6. The de-DE rows keep each layout and only swap the separators and
  // the currency symbol.
  CheckFormatCases({
      {"en-US", -1234.5, 8, 2, u"($1,234.50)", kRed},
      {"en-US", -1234.5, 7, 2, u"($1,234.50)"},
      {"en-US", 1234.5, 8, 2, u"$1,234.50"},
      {"en-US", 1234.5, 5, 2, u"$1,235"},
      {"en-US", -1234.4, 6, 2, u"($1,234)", kRed},
      {"en-US", 0, 6, 2, u"$0"},
      {"en-US", 1234.5678, 1, 2, u"1235"},
      {"en-US", 1234.5678, 2, 2, u"1234.57"},
      {"en-US", 1234.5678, 3, 2, u"1,235"},
      {"en-US", 1234567.891, 4, 2, u"1,234,567.89"},
      {"en-US", -1234.5678, 4, 2, u"-1,234.57"},
      {"en-US", 999.995, 4, 2, u"1,000.00"},
      {"en-US", 0, 2, 2, u"0.00"},
      {"en-US", 0, 12, 2, u"0"},
      {"en-US", 1.005, 2, 2, u"1.01"},  // the typed value, not its binary neighbour
      {"en-US", 2.5, 1, 2, u"3"},
      {"en-US", -2.5, 1, 2, u"-3"},
      {"en-US", -0.001, 2, 2, u"0.00"},
      {"en-US", 0.126, 9, 2, u"13%"},
      {"en-US", 0.126, 10, 2, u"12.60%"},
      {"en-US", -0.5, 9, 2, u"-50%"},
      {"en-US", 12345.678, 11, 2, u"1.23E+04"},
      {"en-US", 0.00012345, 11, 2, u"1.23E-04"},
      {"en-US", -12345.678, 11, 2, u"-1.23E+04"},
      {"en-US", 9.999, 11, 2, u"1.00E+01"},
      {"en-US", 0, 11, 2, u"0.00E+00"},
      {"en-US", 1234.5, 48, 2, u"1.2E+3"},
      {"en-US", 12345, 48, 2, u"12.3E+3"},
      {"en-US", 123456, 48, 2, u"123.5E+3"},
      {"en-US", 999999, 48, 2, u"1.0E+6"},
      {"en-US", 0.001234, 48, 2, u"1.2E-3"},
      {"en-US", 0, 48, 2, u"0.0E+0"},
      {"en-US", 1234.5, 37, 2, u" 1,235 "},
      {"en-US", -1234.5, 37, 2, u"(1,235)"},
      {"en-US", -1234.5, 38, 2, u"(1,235)", kRed},
      {"en-US", 1234.5, 39, 2, u" 1,234.50 "},
      {"en-US", -1234.5, 40, 2, u"(1,234.50)", kRed},
      {"en-US", 1234.5, 40, 2, u" 1,234.50 "},
      {"de-DE", 1234.5, 4, 2, u"1.234,50"},
      {"de-DE", 1234.5, 3, 2, u"1.235"},
      {"de-DE", -1234.5, 8, 2, u"(€1.234,50)", kRed},
      {"de-DE", 0.126, 10, 2, u"12,60%"},
      {"de-DE", 12345.678, 11, 2, u"1,23E+04"},
      {"de-DE", 1234.5, 48, 2, u"1,2E+3"},
      {"de-DE", -1234.5, 39, 2, u"(1.234,50)"},
  });
}

// Indexes 41 to 44 use four-section codes whose third section draws zero as a dash, with extra
// trailing padding for the two-decimal codes 43 and 44. Negatives go in parentheses but keep the
// colour, because none of these codes has [Red].
TEST(FormatText, AccountingFormats) {
  CheckFormatCases({
      {"en-US", 0, 41, 2, u" - "},
      {"en-US", 0, 42, 2, u" $ - "},
      {"en-US", 0, 43, 2, u" -   "},
      {"en-US", 0, 44, 2, u" $ -   "},
      {"en-US", 1234, 41, 2, u" 1,234 "},
      {"en-US", 1234, 42, 2, u" $ 1,234 "},
      {"en-US", 1234.5, 43, 2, u" 1,234.50 "},
      {"en-US", 1234.5, 44, 2, u" $ 1,234.50 "},
      {"en-US", -1234.5, 41, 2, u"(1,235)"},
      {"en-US", -1234, 42, 2, u"$ (1,234)"},
      {"en-US", -1234.5, 43, 2, u"(1,234.50)"},
      {"en-US", -1234.5, 44, 2, u" $ (1,234.50)"},
      {"de-DE", 1234, 42, 2, u" € 1.234 "},
      {"de-DE", 0, 42, 2, u" $ - "},  // the zero text is fixed, even where the symbol is not "$"
      {"de-DE", 0, 44, 2, u" $ -   "},
      {"de-DE", -1234.5, 44, 2, u" € (1.234,50)"},
  });
}

// For index 0, output has 8 significant digits and the precision byte only pads the exponent:
// 123456789 gives E8, E08 and E008 at precisions 0, 2 and 3. Fixed notation holds down to 0.0001,
// and 0.00001 switches to E form. At index 30, 123456789012345678 keeps 15 significant digits
// padded with zeros, while 1e19 switches to E form.
TEST(FormatText, GeneralAndFixedFormats) {
  CheckFormatCases({
      {"en-US", 1.0 / 3, 0, 2, u"0.33333333"},
      {"de-DE", 1.0 / 3, 0, 2, u"0,33333333"},
      {"en-US", 2.0 / 3, 0, 0, u"0.66666667"},
      {"en-US", 0, 0, 2, u"0"},
      {"en-US", -0.0, 0, 2, u"0"},
      {"en-US", 12345678, 0, 2, u"12345678"},
      {"en-US", 123456789, 0, 0, u"1.2345679E8"},
      {"en-US", 123456789, 0, 2, u"1.2345679E08"},
      {"en-US", -123456789, 0, 3, u"-1.2345679E008"},
      {"en-US", 0.0001, 0, 0, u"0.0001"},
      {"en-US", 0.00001, 0, 0, u"1E-5"},
      {"en-US", 0.00001, 0, 2, u"1E-05"},
      {"en-US", 1e20, 0, 9, u"1E0020"},  // precision taken as 8, exponent digits at most 4
      {"en-US", 1e300, 0, 2, u"1E300"},
      {"en-US", 1e-300, 0, 2, u"1E-300"},
      {"en-US", 1234.5678, 12, 2, u"1234.57"},
      {"en-US", 1234.5678, 13, 0, u"1235"},
      {"en-US", 1234.5678, 100, 200, u"1234.56780000"},
      {"en-US", -0.5, 49, 0, u"-1"},
      {"en-US", 0.004, 23, 2, u"0.00"},
      {"de-DE", 1234.5678, 255, 2, u"1234,57"},
      {"en-US", 123456789012345678.0, 30, 0, u"123456789012346000"},
      {"en-US", 1e19, 30, 2, u"1E19"},
  });
}

// Fixed formats write huge values in E form instead of 300 digits; 1e306 as a percentage gives
// 1E308%. Tiny values round to zero, and 1e-300 as a date is day zero, 12/30/1899.
TEST(FormatText, HugeTinyAndNonFiniteValues) {
  // Asserting the error text is non-empty stops the equality checks below from passing on two
  // empty strings.
  const std::u16string num = ResString(TResString::sErrNum);
  ASSERT_FALSE(num.empty());
  CheckFormatCases({
      {"en-US", 1e300, 4, 2, u"1E300"},
      {"en-US", 1e300, 5, 2, u"$1E300"},
      {"en-US", -1e300, 8, 2, u"($1E300)", kRed},
      {"en-US", -1e300, 1, 2, u"-1E300"},
      {"en-US", 1e300, 11, 2, u"1.00E+300"},
      {"en-US", 1e300, 48, 2, u"1.0E+300"},
      {"en-US", 1e-300, 2, 2, u"0.00"},
      {"en-US", -1e-300, 4, 2, u"0.00"},
      {"en-US", 1e-300, 11, 2, u"1.00E-300"},
      {"en-US", 1e-300, 48, 2, u"1.0E-300"},
      {"en-US", 1e-300, 14, 2, u"12/30/1899"},
      {"en-US", 1e306, 9, 2, u"1E308%"},
  });
  // Red format 8 is included, so the untouched colour 17 shows that non-finite input returns
  // before any colour is chosen. The list also holds date, text and high custom indexes.
  for (TxlsDataFormat format : {0, 2, 8, 9, 14, 22, 42, 46, 47, 49, 164, 200}) {
    for (double value : {kNaN, kInf, -kInf}) {
      TcxSSColor color = 17;
      EXPECT_EQ(TcxSSUtils::FormatText(value, format, 2, color, TFormatSettings{}), num)
          << "format " << format << " value " << value;
      EXPECT_EQ(color, 17);
    }
  }
  // 1e308 as a percentage overflows.
  TcxSSColor color = 0;
  // 1e308 times 100 is beyond the double range, so the input passes the finite check yet must
  // still yield the error text.
  EXPECT_EQ(TcxSSUtils::FormatText(1e308, 10, 2, color, TFormatSettings{}), num);
}

TEST(FormatText, DateAndTimeFormats) {
  const double date = 38415;                // 4 March 2005
  // 0.4375 of 24 hours is 10.5 hours.
  const double morning = date + 0.4375;     // 10:30
  const double evening = date + 0.9375;     // 22:30
  // 10:30:15 is 37815 seconds, divided by the 86400 seconds in a day.
  const double seconds = date + (10 * 3600 + 30 * 60 + 15) / 86400.0;
  // Index 46 counts elapsed hours past 24: 1.5 gives 36:00:00, and 1 - 1e-10 rounds up to
  // 24:00:00. Index 47 rounds to tenths: 1.06 s gives 00:01.1, and 3599.99 s rounds to 60 minutes,
  // which shows as 00:00.0 because no hour field exists. -1.25 with index 22 lands 1.25 days
  // before 12/30/1899 00:00, at 12/28 18:00.
  CheckFormatCases({
      {"en-US", date, 14, 0, u"3/4/2005"},
      {"en-US", date, 15, 0, u"4-March-05"},
      {"en-US", date, 16, 0, u"4-March"},
      {"en-US", date, 17, 0, u"March-05"},
      {"en-US", morning, 18, 0, u"10:30 am"},
      {"en-US", evening, 18, 0, u"10:30 pm"},
      {"en-US", morning, 19, 0, u"10:30:00 AM"},
      {"en-US", evening, 19, 0, u"10:30:00 PM"},
      {"en-US", evening, 20, 0, u"22:30"},
      {"en-US", seconds, 21, 0, u"10:30:15 AM"},
      {"en-US", morning, 22, 0, u"3/4/2005 10:30:00 AM"},
      {"en-US", seconds, 45, 0, u"30:15"},
      {"en-US", 1.5, 46, 0, u"36:00:00"},
      {"en-US", 0.04096065, 46, 0, u"0:58:59"},
      {"en-US", 1 - 1e-10, 46, 0, u"24:00:00"},
      {"en-US", -1.5, 46, 0, u"-36:00:00"},
      {"en-US", 65.26 / 86400, 47, 0, u"01:05.3"},
      {"en-US", 1.04 / 86400, 47, 0, u"00:01.0"},
      {"en-US", 1.06 / 86400, 47, 0, u"00:01.1"},
      {"en-US", (3600 - 0.01) / 86400, 47, 0, u"00:00.0"},
      {"en-US", date, 164, 0, u"04/03/05"},
      {"en-US", date, 165, 0, u"04.March.05"},
      {"de-DE", date, 14, 0, u"04.03.2005"},
      {"de-DE", date, 15, 0, u"4-März-05"},
      {"de-DE", date, 164, 0, u"04.03.05"},
      {"de-DE", date, 165, 0, u"04.März.05"},
      {"de-DE", seconds, 21, 0, u"10:30:15"},
      {"de-DE", morning, 18, 0, u"10:30 am"},
      {"de-DE", morning, 22, 0, u"04.03.2005 10:30:00"},
      {"de-DE", 1.5, 46, 0, u"36:00:00"},
      {"en-US", -1.25, 22, 0, u"12/28/1899 6:00:00 PM"},
  });
  // Every date and time index must give the error text for values outside the date range, in both
  // signs.
  const std::u16string num = ResString(TResString::sErrNum);
  for (TxlsDataFormat format : {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47, 164, 165}) {
    TcxSSColor color = 0;
    for (double value : {-1e6, 3e6, 1e300, -1e300}) {
      EXPECT_EQ(TcxSSUtils::FormatText(value, format, 0, color, TFormatSettings{}), num)
          << "format " << format << " value " << value;
    }
  }
}

// Every index, every awkward value, both locales, every precision: a text
// always comes back, non-finite values show the error text, and only the red
// formats touch the colour. Meant to run under the sanitizers as well.
TEST(FormatText, EveryIndexAndAwkwardValue) {
  // Edge inputs: the largest, lowest, smallest normal and subnormal doubles, both ends of the date
  // range, values near 15 and 18 significant digits, and a sum carrying binary error.
  const double values[] = {0, -0.0, 1, -1, 0.5, -0.5, 1234.5678, -1234.5678, 1e300, -1e300,
                           1e-300, -1e-300, kNaN, kInf, -kInf,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(), kMaxDateTime - 1e-9,
                           kMinDateTime, 1e15, 1e18, 1e19, 999999999999999999.0, 0.1 + 0.2};
  const std::u16string num = ResString(TResString::sErrNum);
  for (const char* locale : {"en-US", "de-DE"}) {
    const TFormatSettings settings = Locale(locale);
    for (int format = 0; format <= 255; ++format) {
      for (double value : values) {
        // 255 is the largest precision byte, well above the precisions the formats use.
        for (std::uint8_t precision : {0, 2, 8, 255}) {
          TcxSSColor color = 33;
          const std::u16string text = TcxSSUtils::FormatText(
              value, static_cast<TxlsDataFormat>(format), precision, color, settings);
          ASSERT_FALSE(text.empty()) << locale << " format " << format << " value " << value;
          // The 64-character bound must hold even for max() in fixed formats, so huge values have
          // to come out shortened, as the 1E300 cases show.
          ASSERT_LT(text.size(), 64u) << locale << " format " << format << " value " << value;
          ASSERT_EQ(text.find(u'\0'), std::u16string::npos);
          if (!std::isfinite(value)) {
            ASSERT_EQ(text, num);
          }
          // Red is expected only for negative finite values in the four [Red] formats; every other
          // call must leave the starting colour 33.
          const bool red = std::isfinite(value) && value < 0 &&
                           (format == 6 || format == 8 || format == 38 || format == 40);
          ASSERT_EQ(color, red ? kRed : 33) << locale << " format " << format << " value " << value;
        }
      }
    }
  }
}

// FE_UPWARD is set before the call, and the mode is read back before the caller's mode is
// restored. This way a failed expectation cannot leave later tests rounding upward.
TEST(FormatText, RestoresTheRoundingModeAndIgnoresIt) {
  const int previous = std::fegetround();
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  TcxSSColor color = 0;
  const std::u16string text = TcxSSUtils::FormatText(2.0 / 3, 0, 2, color, TFormatSettings{});
  const int during = std::fegetround();
  // The mode is restored before the EXPECTs, because a failing EXPECT does not stop the test.
  std::fesetround(previous);
  EXPECT_EQ(text, u"0.66666667");
  EXPECT_EQ(during, FE_UPWARD);
}

TEST(NumberPattern, PatternLanguage) {
  struct Case { double value; const char16_t* pattern; const char16_t* expected; };
  const Case cases[] = {
      {1234.5, u"#,##0.00", u"1,234.50"},
      {1234.5, u"0.0#", u"1234.5"},
      {1234.567, u"0.0#", u"1234.57"},
      {0.5, u"#.##", u".5"},
      {5, u"000", u"005"},
      {1234567, u"#,##0", u"1,234,567"},
      {123, u"#,##0", u"123"},
      {-5, u"[0]", u"[-5]"},
      {1234.5, u"$ #,##0.00 $", u"$ 1,234.50 $"},
      {12345, u"0.0E-00", u"1.2E04"},
      {0.00012, u"0.0E-0", u"1.2E-4"},
      {12345, u"00.0E+0", u"12.3E+3"},
  };
  // Default settings supply '.' as the decimal point and ',' for grouping, as the expected texts
  // show.
  const TFormatSettings settings;
  for (const Case& c : cases)
    EXPECT_EQ(Utf16ToUtf8(FormatNumberPattern(c.value, c.pattern, settings)), Utf16ToUtf8(c.expected))
        << Utf16ToUtf8(c.pattern) << " " << c.value;
  // Unlike FormatText, the pattern formatter returns an empty string for NaN rather than an error
  // text.
  EXPECT_TRUE(FormatNumberPattern(kNaN, u"0", settings).empty());
}

// At 15 significant digits, 0.1 + 0.2 prints as 0.3 because the binary error sits past the 15th
// digit. 1e15 needs 16 digits and so switches to E form, with the exponent unpadded because the
// third argument is 0.
TEST(NumberPattern, GeneralFormWithFifteenDigits) {
  struct Case { double value; const char16_t* expected; };
  const Case cases[] = {
      {123.45, u"123.45"},         {0.0005, u"0.0005"},       {1.0 / 3, u"0.333333333333333"},
      {1e15, u"1E15"},             {999999999999999, u"999999999999999"},
      {0.00001, u"1E-5"},          {-0.00000015, u"-1.5E-7"}, {0.1 + 0.2, u"0.3"},
      {0, u"0"},                   {-2.5, u"-2.5"},           {1.7976931348623157e308, u"1.79769313486232E308"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf16ToUtf8(FloatToTextGeneral(c.value, 15, 0, u'.')), Utf16ToUtf8(c.expected)) << c.value;
  // The last argument is the decimal separator character written into the text.
  EXPECT_EQ(FloatToTextGeneral(-1.5, 15, 0, u','), u"-1,5");
  EXPECT_TRUE(FloatToTextGeneral(kInf, 15, 0, u'.').empty());
}

// Index 0 maps to "Default", and the gaps 23 to 36 and 50 to 163 have empty codes. Indexes from
// 166 up to the 16-bit maximum also have empty codes.
TEST(FormatTable, BuiltInCodes) {
  struct Case { TxlsDataFormat index; const char16_t* code; };
  const Case cases[] = {
      {0, u"Default"},
      {1, u"0"},
      {5, u"_($#,##0_);($#,##0)"},
      {8, u"_($#,##0.00_);[Red]($#,##0.00)"},
      {13, u"# ??" u"/??"},
      {14, u"m/d/yy"},
      {21, u"h:mm:SS"},
      {22, u"m/d/yy h:mm"},
      {23, u""},
      {36, u""},
      {41, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
      {42, u"_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)"},
      {43, u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"},
      {44, u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)"},
      {46, u"[h]:mm:ss"},
      {48, u"# #0.0E+0"},
      {49, u"@"},
      {50, u""},
      {163, u""},
      {164, u"dd/mm/yy"},
      {165, u"dd\\.mmmm\\.yy"},
      {166, u""},
      {65535, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(BuiltInFormatCode(c.index), c.code) << c.index;
}

TEST(FormatTable, Categories) {
  const std::set<int> dates = {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47, 164, 165};
  const std::set<int> currencies = {5, 6, 7, 8, 42, 43, 44};
  const std::set<int> numbers = {1, 2, 3, 4, 9, 10, 11, 12, 13, 37, 38, 39, 40, 41, 48};
  // Every 16-bit index is checked, so each category holds exactly the indexes in its set and
  // nothing else.
  for (int index = 0; index <= 65535; ++index) {
    const auto format = static_cast<TxlsDataFormat>(index);
    ASSERT_EQ(IsDateTimeFormat(format), dates.count(index) == 1) << index;
    ASSERT_EQ(IsCurrencyFormat(format), currencies.count(index) == 1) << index;
    ASSERT_EQ(IsNumberFormat(format), numbers.count(index) == 1) << index;
  }
  // Index 0 (general) and index 49 (text "@") are not valid, unlike index 30.
  EXPECT_FALSE(IsValidFormatIndex(0));
  EXPECT_FALSE(IsValidFormatIndex(49));
  EXPECT_TRUE(IsValidFormatIndex(30));
}

// The index is rewritten in place; 170 stands for a custom index with no table code. Times go to
// 21, date-times to 22 and other dates to 14. A date goes to 164 or 165 only when its code matches
// that entry's code, and uppercase DD/MM/YY keeps 164 only when the file already says 164. A
// number-format index such as 3 is still moved when the code is currency or a date.
TEST(ClassifyFormatCode, CustomCodesMapToTheNearestIndex) {
  struct Case { const char16_t* code; TxlsDataFormat fileIndex; TxlsDataFormat expected; };
  const Case cases[] = {
      {u"#,##0.000", 170, 4},
      {u"yyyy-mm-dd hh:mm", 170, 22},
      {u"0.0%", 170, 10},
      {u"[Red]0.00", 170, 2},            // a colour section is not a date
      {u"0.00_);[Red](0.00)", 170, 2},
      {u"#,##0 \"units\"", 170, 4},       // quoted text is not a time
      {u"dd/mm/yy", 170, 164},
      {u"dd\\.mmmm\\.yy", 170, 165},
      {u"DD/MM/YY", 164, 164},
      {u"DD/MM/YY", 170, 14},
      {u"d/m/yyyy", 164, 14},
      {u"#,##0.0", 164, 4},
      {u"mmm-yy", 170, 14},
      {u"hh:mm", 170, 21},                // minutes, not months
      {u"mm:ss", 170, 21},
      {u"h:mm AM/PM", 170, 21},
      {u"[h]:mm:ss", 170, 21},
      {u"[$-409]h:mm", 170, 21},
      {u"m/d/yy h:mm", 170, 22},
      {u"$#,##0.00", 170, 7},
      {u"[$€-407] #,##0.00", 170, 7},
      {u"[$-409]#,##0", 170, 4},
      {u"0.00E+00", 170, 11},
      {u"0", 170, 1},
      {u"0.000", 170, 2},
      {u"@", 170, 0},
      {u"General", 170, 0},
      {u"\\d0", 170, 1},
      {u"0.00", 20, 20},                  // a valid date index stays
      {u"0.00", 7, 7},                    // so does a currency index
      {u"0.00", 3, 3},                    // and a number index
      {u"$0", 3, 7},
      {u"yyyy", 3, 14},
  };
  for (const Case& c : cases) {
    // ClassifyFormatCode takes the file's index by reference, so a fresh copy is needed for each
    // case.
    TxlsDataFormat index = c.fileIndex;
    ClassifyFormatCode(c.code, index);
    EXPECT_EQ(index, c.expected) << Utf16ToUtf8(c.code) << " at " << c.fileIndex;
  }
}

} // namespace
} // namespace tabulora
