#pragma once
// Numbers written as text: the general form and the number-pattern language
// the built-in formats are made of.
//
// Both work on the value rounded to 15 significant decimal digits (the
// precision the engine keeps numbers at), so a typed 1.005 shows as 1.01 with
// two decimals instead of exposing the binary representation error. Further
// rounding is half away from zero.

#include "platform/format_settings.h"

#include <string>
#include <string_view>

namespace tabulora {

// The value with at most `significantDigits` (1..15) significant digits,
// trailing zeros dropped. Positional when the decimal exponent e of
// 0.d1d2... x 10^e lies in -3..significantDigits ("123.45", "0.0005"),
// otherwise scientific: "1.5E20", "1E-5" (a sign only for negative exponents)
// with at least `minExponentDigits` (0..4) exponent digits. Zero is "0".
// NaN and infinities give an empty text.
std::u16string FloatToTextGeneral(double value, int significantDigits, int minExponentDigits,
                                  char16_t decimalSeparator);

// The value written with a number pattern:
//   0      a digit that always shows
//   #      a digit shown only when significant
//   .      the locale's decimal separator
//   ,      between digit places: the locale's thousands separator every three
//          integer digits
//   E+0 E+00 E-0 ...  scientific notation with at least that many exponent
//          digits ("+": explicit sign). With "#" among the integer places the
//          exponent is a multiple of their count (engineering notation).
//   $      the locale's currency symbol
//   any other character is copied; literal text sits before or after the
//   digit places.
// A negative value gets "-" in front of its digits (after leading literal
// text) unless it rounds to zero. A value with more than 18 integer digits is
// written in the general form (15 digits) inside the pattern's literal text.
// NaN and infinities give an empty text.
std::u16string FormatNumberPattern(double value, std::u16string_view pattern,
                                   const TFormatSettings& settings);

// The text with every "$" replaced by the locale's currency symbol.
std::u16string ReplaceCurrencySymbol(std::u16string_view text, const TFormatSettings& settings);

} // namespace tabulora
