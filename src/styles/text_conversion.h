#pragma once
// The conversions between cell texts and values that the model, the formula
// engine and the file code share: numbers, dates, currency amounts, booleans
// and error values. Cell values travel as text in the book's locale, so every
// reader takes the book's settings.

#include "platform/date_time.h"
#include "platform/format_settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulora {

// "TRUE" or "FALSE" (the localisable texts).
const std::u16string& BoolToText(bool flag);

// The error text of a file error code: 0x00 "#NULL!", 0x07 "#DIV/0!",
// 0x0F "#VALUE!", 0x17 "#REF!", 0x1D "#NAME!", 0x24 "#NUM!", 0x2A "#N/A!";
// an empty text for any other code.
std::u16string ErrorCodeToText(std::uint8_t code);

// True when the upper-cased text is the upper-cased "TRUE" or "FALSE" text;
// flag tells which (false on failure).
bool TryTextToBool(std::u16string_view text, bool& flag);

// A decimal number in the locale: surrounding blanks, an optional sign, digits
// with the locale's decimal separator (no thousands separators), an optional
// exponent "E" with optional sign and digits. False for an empty text, a text
// ending in "E" or "e", anything else, and magnitudes beyond the largest
// double; the value is then 0. Magnitudes too small for a double read as 0.
bool TryTextToFloat(std::u16string_view text, double& value, const TFormatSettings& settings);
bool IsNumberText(std::u16string_view text, const TFormatSettings& settings);

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A short plain decimal, the usual cell text: digits with at most one
// decimalSeparator and at most 15 digits in all, nothing else (no sign, no
// blanks, no exponent). It is read as an integer divided by an exact power
// of ten, which is correctly rounded: the value any exact reader gives. False
// for any other text, which needs the full reader.
bool TryShortDecimalToFloat(std::u16string_view text, char16_t decimalSeparator, double& value);

// The trimmed text as a 32-bit decimal integer with an optional sign; on
// failure 0 and false.
bool TryTextToInt(std::u16string_view text, std::int32_t& value);

// A date, a time, or a date and a time separated by a blank in either order
// ("3/4/2005 10:30", "10:30 3/4/2005"), in the locale's formats. The value is
// the serial; 0 on failure.
bool TryTextToDateTime(std::u16string_view text, TDateTime& value, const TFormatSettings& settings);

// A currency amount: digits with the locale's thousands separator between
// groups of three, the locale's decimal separator, the currency symbol once
// (anywhere in the integer part, or at the very end), blanks anywhere, and
// parentheses around the whole for a negative amount. A text counts as an
// amount only with a thousands separator or the currency symbol. The value is
// the amount times 10000, rounded to the nearest integer (ties to even); 0 on
// failure.
bool TryTextToCurrency(std::u16string_view text, std::int64_t& value, const TFormatSettings& settings);

} // namespace tabulora
