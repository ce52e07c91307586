#pragma once
// Helpers the function bodies share: the number rule of the book's locale,
// rounding, and the ways a function ends (a number that must be finite, an
// error value).

#include <cstdint>
#include <string>
#include <string_view>

#include "formula/formula_types.h"
#include "formula/function_handler.h"

namespace tabulora::funclib {

// The locale's decimal number rule of formula evaluation (a text ending in
// "E" is no number).
bool TextToNumber(const TcxSSFunctionHandler& handler, std::u16string_view text, double& value);
bool IsNumberText(const TcxSSFunctionHandler& handler, std::u16string_view text);
// The general decimal text of a number in the book's locale.
std::u16string NumberText(const TcxSSFunctionHandler& handler, double value);

// Nearest integer, halves to even.
double RoundHalfEven(double value);

// x rounded to digits decimal places (tens, hundreds... for negative
// digits), halves away from zero, with a relative tolerance of 1E-15 so that
// 2.675 (stored a hair below) still rounds to 2.68.
double RoundToDigits(double x, double digits);

// Sets the error and pushes its text, so the call always leaves one value and
// an enclosing IF sees the error's text.
void Fail(TcxSSFunctionHandler& handler, TcxSSErrorCode code);
// Pushes a number; a NaN or an infinity becomes #NUM!, never a number shown.
void SetNumber(TcxSSFunctionHandler& handler, double value);
// Pops and drops the arguments a function does not use.
void DropParams(TcxSSFunctionHandler& handler, int count);

// True when value lies within the signed 32-bit range.
bool FitsInt32(double value);

} // namespace tabulora::funclib
