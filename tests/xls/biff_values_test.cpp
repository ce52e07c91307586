/*
 * Checks the BIFF value helpers: RK decoding, the general number text used for cells, and the
 * texts of error codes.
 */
#include "formula/general_number.h"
#include "platform/resource_strings.h"
#include "styles/text_conversion.h"
#include "xls/biff_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tabulora {
namespace {

TEST(BiffValues, DecodesEveryRkForm) {
  struct TCase {
    std::uint32_t Rk;
    double Expected;
  };
  // Bit 1 marks a signed integer held in the upper 30 bits, and bit 0 a division by 100. For
  // example, (123456 << 2) | 3 is the integer 123456 divided by 100, which gives 1234.56.
  // 0xFFFFFFFE shifts arithmetically to -1.
  const TCase cases[] = {
      {0x3FF00000, 1.0},            // high half of a double
      {0x3FF00001, 0.01},           // double divided by 100
      {10, 2.0},                    // integer 2
      {11, 0.02},                   // integer 2 divided by 100
      {0xFFFFFFFE, -1.0},           // negative integer
      {0xFFFFFFFF, -0.01},          // negative integer divided by 100
      {(123456u << 2) | 3, 1234.56},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Rk);
    EXPECT_DOUBLE_EQ(DecodeRK(test.Rk), test.Expected);
  }
  // Any double whose low 32 bits are zero travels as its high half.
  for (double value : {123.455810546875, -2.75, std::ldexp(1.0, 100), 65536.5}) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    ASSERT_EQ(bits & 0xFFFFFFFFu, 0u);
    EXPECT_EQ(DecodeRK(static_cast<std::uint32_t>(bits >> 32)), value);
  }
}

TEST(BiffValues, GeneralNumberText) {
  struct TCase {
    double Value;
    char16_t Separator;
    std::u16string Expected;
  };
  // At most 15 significant digits are kept, so 1/3 gives fifteen threes and 0.1 + 0.2 prints as
  // 0.3. 0.00001 and 1e15 switch to exponent form, while 0.0005 and 123456789012345 stay plain.
  // Negative zero prints as 0.
  const TCase cases[] = {
      {1234.5, u'.', u"1234.5"},
      {1234.5, u',', u"1234,5"},
      {0.0005, u'.', u"0.0005"},
      {0.00001, u'.', u"1E-5"},
      {-0.00000015, u'.', u"-1.5E-7"},
      {1e15, u'.', u"1E15"},
      {123456789012345.0, u'.', u"123456789012345"},
      {1.0 / 3.0, u'.', u"0.333333333333333"},
      {0.1 + 0.2, u'.', u"0.3"},
      {100.0, u'.', u"100"},
      {0.0, u'.', u"0"},
      {-0.0, u'.', u"0"},
      {-2.5, u'.', u"-2.5"},
      {1.5e300, u'.', u"1.5E300"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Value);
    EXPECT_EQ(FloatToGeneralText(test.Value, test.Separator), test.Expected);
  }
  EXPECT_EQ(FloatToGeneralText(std::nan(""), u'.'), ResString(TResString::sErrNum));
}

TEST(BiffValues, ErrorTexts) {
  const std::pair<std::uint8_t, TResString> cases[] = {
      {0x00, TResString::sErrNull}, {0x07, TResString::sErrDivZero}, {0x0F, TResString::sErrValue},
      {0x17, TResString::sErrRef},  {0x1D, TResString::sErrName},    {0x24, TResString::sErrNum},
      {0x2A, TResString::sErrNA}};
  for (const auto& [code, id] : cases) EXPECT_EQ(ErrorCodeToText(code), ResString(id));
  // A code outside the seven listed ones maps to an empty text.
  EXPECT_TRUE(ErrorCodeToText(0x03).empty());
}

} // namespace
} // namespace tabulora
