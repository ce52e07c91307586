/*
 * Tests the general number form. FloatToGeneralText writes a double with at most fifteen
 * significant digits and the caller's decimal separator, positionally inside a middle band of
 * exponents and in E notation outside it. TryGeneralTextToFloat reads such text back strictly.
 * Seeded random tests compare both directions with the C library: printf's %.14e rounding, strtod,
 * and a slow reference writer. TryRoundToGeneralDigits must give the same value as writing the
 * text and reading it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "formula/general_number.h"
#include "platform/unicode_text.h"

namespace tabulora {
namespace {

struct TGeneralCase {
  double Value;
  const char* Text;
};

// 9999999999999999 rounds to fifteen digits as 1.00000000000000E16 and so prints as 1E16. 1e15
// needs sixteen integer digits and switches to E form while 1e14 does not. 0.0001 is the smallest
// power of ten still written positionally.
TEST(GeneralDecimalForm, FormatsFifteenSignificantDigits) {
  const TGeneralCase cases[] = {
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {1e15, "1E15"},
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {9999999999999999.0, "1E16"},
      {1e-5, "1E-5"},
      {0.0005, "0.0005"},
      {0.00012, "0.00012"},
      {0.0001, "0.0001"},
      {-1.5e-7, "-1.5E-7"},
      {123456789012345678.0, "1.23456789012346E17"},
      {9007199254740992.0, "9.00719925474099E15"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {123.45, "123.45"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {100, "100"},
      {0, "0"},
      {-0.0, "0"},
      {1.25e20, "1.25E20"},
      {-123456.789, "-123456.789"},
  };
  for (const TGeneralCase& c : cases)
    EXPECT_EQ(Utf16ToUtf8(FloatToGeneralText(c.Value, u'.')), c.Text) << c.Text;
}

TEST(GeneralDecimalForm, UsesTheLocaleDecimalSeparator) {
  EXPECT_EQ(FloatToGeneralText(1.5, u','), u"1,5");
  EXPECT_EQ(FloatToGeneralText(-2.5e-9, u','), u"-2,5E-9");
  double value = 0;
  ASSERT_TRUE(TryGeneralTextToFloat(u"1,5", u',', value));
  EXPECT_EQ(value, 1.5);
  EXPECT_FALSE(TryGeneralTextToFloat(u"1.5", u',', value));
}

struct TReadCase {
  const char* Text;
  bool Valid;
  double Value;
};

// Surrounding spaces, a sign and a point with digits on one side only are accepted. An exponent
// beyond the double range fails, while one below it reads as 0.
TEST(GeneralDecimalForm, ReadsNumbersStrictly) {
  const TReadCase cases[] = {
      {"12", true, 12},          {" 12 ", true, 12},       {"-3.5", true, -3.5},
      {"+4", true, 4},           {".5", true, 0.5},        {"5.", true, 5},
      {"1E5", true, 1e5},        {"1e+5", true, 1e5},      {"2.5E-3", true, 2.5e-3},
      {"1E400", false, 0},       {"1E-400", true, 0},      {"1E", false, 0},
      {"E5", false, 0},          {"1.2.3", false, 0},      {"", false, 0},
      {"-", false, 0},           {"inf", false, 0},        {"nan", false, 0},
      {"0x10", false, 0},        {"1,000", false, 0},      {"12a", false, 0},
      {"1E5.5", false, 0},
  };
  for (const TReadCase& c : cases) {
    double value = -1;
    bool ok = TryGeneralTextToFloat(Utf8ToUtf16(c.Text), u'.', value);
    EXPECT_EQ(ok, c.Valid) << c.Text;
    if (ok && c.Valid) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
}

// Reading the text back gives the value rounded to 15 significant digits.
TEST(GeneralDecimalForm, ReadsItsOwnTextBack) {
  // The fixed seed keeps the 20000 checked bit patterns the same on every run. NaNs and infinities
  // are drawn but not counted.
  std::mt19937_64 random(20261213);
  std::uniform_int_distribution<std::uint64_t> bits;
  int checked = 0;
  while (checked < 20000) {
    std::uint64_t raw = bits(random);
    double value;
    std::memcpy(&value, &raw, sizeof value);
    if (!std::isfinite(value)) continue;
    char rounded[40];
    // %.14e gives one digit before the point and fourteen after, fifteen correctly rounded
    // significant digits, so strtod of it is the value the text must read back as.
    std::snprintf(rounded, sizeof rounded, "%.14e", value);
    double expected = std::strtod(rounded, nullptr);
    double read = 0;
    std::u16string text = FloatToGeneralText(value, u'.');
    ASSERT_TRUE(TryGeneralTextToFloat(text, u'.', read)) << Utf16ToUtf8(text);
    ASSERT_EQ(read, expected) << Utf16ToUtf8(text);
    ++checked;
  }
}

// The rounding that a number result gets by passing through its text form,
// computed without the text: the same value as reading the text back.
TEST(GeneralDecimalForm, RoundingAgreesWithTheTextRoundTrip) {
  auto check = [](double value) {
    double expected = 0;
    bool readable = TryGeneralTextToFloat(FloatToGeneralText(value, u'.'), u'.', expected);
    double rounded = 0;
    ASSERT_EQ(TryRoundToGeneralDigits(value, rounded), readable) << value;
    if (!readable) return;
    ASSERT_EQ(rounded, expected) << value;
    // The sign bit is compared separately because -0.0 == 0.0 would hide a lost sign.
    ASSERT_EQ(std::signbit(rounded), std::signbit(expected)) << value;
  };
  const double edges[] = {0.0, -0.0, 1.0 / 3.0, 0.1 + 0.2, 123.25, -7.5, 999999999999999.0,
                          999999999999999.5, 99999999999999.75, 1e15, 1e15 + 2, 1e16 + 2,
                          9007199254740993.0, 0.000244140625, 1.0 / 4096.0 + 1.0,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double value : edges) check(value);

  std::mt19937_64 random(4242);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t raw = bits(random);
    double value;
    std::memcpy(&value, &raw, sizeof value);
    check(value);
    // Integers and binary fractions of every size, where the shortcut applies
    // or just stops applying.
    std::int64_t whole = static_cast<std::int64_t>(raw >> (raw % 50 + 11)) * (raw % 2 ? 1 : -1);
    check(std::ldexp(static_cast<double>(whole), -static_cast<int>(raw % 14)));
    // Short decimals as cells hold them.
    check(static_cast<double>(raw % 100000) / 100.0);
  }
}

// Plain decimals of up to 16 digits read the same as the C library reads them.
TEST(GeneralDecimalForm, ReadsPlainDecimalsCorrectlyRounded) {
  std::mt19937_64 random(777);
  for (int i = 0; i < 20000; ++i) {
    std::string digits;
    // There are 1 to 16 digits with the point anywhere from before the first digit to after the
    // last. At the end, the point may be dropped to give a plain integer.
    std::size_t length = random() % 16 + 1;
    for (std::size_t d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
    std::size_t point = random() % (length + 1);
    std::string text = (random() % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
    if (point == length && random() % 2) text.pop_back();  // no separator at all
    double read = 0;
    ASSERT_TRUE(TryGeneralTextToFloat(Utf8ToUtf16(text), u'.', read)) << text;
    ASSERT_EQ(read, std::strtod(text.c_str(), nullptr)) << text;
  }
}

// The text written the slow way: printf's correctly rounded 15 digits, then
// the positional or scientific form.
std::string ReferenceGeneralText(double value) {
  if (value == 0) return "0";
  char rounded[40];
  std::snprintf(rounded, sizeof rounded, "%.14e", std::fabs(value));
  // The digits string takes printf's leading digit and the fourteen after the point, skipping the
  // point at index 1. The exponent is one more than printf's, so it counts the digits before the
  // point. For 123.45, the digits 12345 with exponent 3 become 123.45.
  std::string digits = std::string(1, rounded[0]) + std::string(rounded + 2, 14);
  const int exponent = std::atoi(std::strchr(rounded, 'e') + 1) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text = value < 0 ? "-" : "";
  const int count = static_cast<int>(digits.size());
  // Exponents -3 to 0 give 0. followed by that many zeros, so 0.0001 (exponent -3) stays
  // positional.
  if (exponent >= -3 && exponent <= 0)
    text += "0." + std::string(static_cast<std::size_t>(-exponent), '0') + digits;
  else if (exponent > 0 && exponent <= 15 && count <= exponent)
    text += digits + std::string(static_cast<std::size_t>(exponent - count), '0');
  else if (exponent > 0 && exponent <= 15)
    text += digits.substr(0, static_cast<std::size_t>(exponent)) + "." +
            digits.substr(static_cast<std::size_t>(exponent));
  else
    text += digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + "E" +
            std::to_string(exponent - 1);
  return text;
}

// Values whose shortest text is short (integers, cents, thousandths, the
// values files hold) and values that need all 17 digits give the same text
// as the 15-digit rounding.
TEST(GeneralDecimalForm, ShortValuesMatchTheFifteenDigitRounding) {
  std::mt19937_64 random(4242);
  std::uniform_int_distribution<std::int64_t> integers(-999999999999999, 999999999999999);
  std::uniform_int_distribution<int> scales(0, 22);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 200000; ++i) {
    double value;
    // Every fourth value is a raw bit pattern. The rest are integers below 10^15, shifted right by
    // up to 49 bits and divided by up to 10^22.
    if (i % 4 == 3) {
      const std::uint64_t raw = bits(random);
      std::memcpy(&value, &raw, sizeof value);
      if (!std::isfinite(value)) continue;
    } else {
      value = static_cast<double>(integers(random) >> (i % 50)) / std::pow(10.0, scales(random));
    }
    ASSERT_EQ(Utf16ToUtf8(FloatToGeneralText(value, u'.')), ReferenceGeneralText(value)) << value;
  }
  // The edges sit on both sides of the switch points: 1e15 for E notation at large values and 1e-3
  // for the positional band.
  for (double edge : {0.1, 0.7, 1e15 - 1, 1e15, 1e16, 999999999999999.4, 999999999999999.5,
                      9.999999999999995e-4, 0.00099999999999999995, 1e-3, 1.5e300,
                      std::numeric_limits<double>::max(), std::numeric_limits<double>::min()})
    for (double value : {edge, -edge})
      EXPECT_EQ(Utf16ToUtf8(FloatToGeneralText(value, u'.')), ReferenceGeneralText(value)) << value;
}

} // namespace
} // namespace tabulora
