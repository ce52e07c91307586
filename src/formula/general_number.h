#pragma once
// The general decimal form: the one rule by which the engine turns a number
// into text (results, number tokens in formula text, numbers read as text),
// and the locale text-to-number reading that takes every such text back.

#include <string>
#include <string_view>

namespace tabulora {

// 15 significant digits, trailing zeros dropped; positional for decimal
// exponents -3..15 (of the form 0.d1d2... x 10^e), scientific otherwise
// ("1E15", "1E-5", "-1.5E-7"). Infinities and NaN, which no formula stores,
// give the "#NUM!" text.
std::u16string FloatToGeneralText(double value, char16_t decimalSeparator);

// The value that the general decimal text of the number reads back as: the
// number rounded to 15 significant digits, computed without the text. False
// where the text is no number (infinities, NaN, and a rounding that
// overflows), as TryGeneralTextToFloat of that text would be.
bool TryRoundToGeneralDigits(double value, double& rounded);

// Reads a number written with the locale's decimal separator: surrounding
// blanks, an optional sign, digits with at most one separator, an optional
// exponent ("E" or "e", optional sign, digits). No thousands separators, no
// infinities. False when the text is not such a number or overflows.
bool TryGeneralTextToFloat(std::u16string_view text, char16_t decimalSeparator, double& value);

} // namespace tabulora
