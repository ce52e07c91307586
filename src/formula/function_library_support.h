#pragma once
// Helpers the function bodies share: the number rule of the book's locale,
// rounding, and the ways a function ends (a number that must be finite, an
// error value).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/formula_types.h"
#include "formula/formulas_cache.h"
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

// The serial number of a date in the ISO form (2023-01-31), which is read
// in every locale.
bool TryIsoDate(std::u16string_view text, double& value);

// True when value lies within the signed 32-bit range.
bool FitsInt32(double value);

// One value as lookups and statistics see it: a number, a boolean, a text
// (the empty text for an empty cell), or an error text.
struct TArgValue {
  std::u16string Text;
  double Number = 0;
  bool IsNumber = false;
  bool IsBoolean = false;
  bool BooleanValue = false;
};

// A popped argument: a reference with its sheet and rectangle, or a value.
// An array constant counts as a reference whose values are its own: Array
// holds them and Area spans them (column 0, row 0 at the top left).
struct TArgument {
  bool IsReference = false;
  std::uint8_t Type = 0;  // the token code of a value argument
  std::int32_t Page = 0;
  std::int32_t LastPage = 0;  // Page, or the last sheet of a span of sheets
  TRange Area;
  TArgValue Value;
  std::shared_ptr<const TcxArrayConstant> Array;
};

// The value of a cell (a formula cell by its result).
TArgValue CellValue(TcxSSFunctionHandler& handler, std::int32_t page, std::int32_t col,
                    std::int32_t row);
// Whether an argument stands for one value: a value, or a reference to one
// cell.
inline bool IsSingleValue(const TArgument& a) {
  return !a.IsReference || (a.Area.Left == a.Area.Right && a.Area.Top == a.Area.Bottom);
}
// The value of an argument that stands for one value (of a reference, its
// top left cell). References are read only here, when a function asks, so
// that ROW(B5) in B5 reads nothing.
TArgValue SingleValue(TcxSSFunctionHandler& handler, const TArgument& arg);
// The value at a column and row of a reference argument's area (or of an
// array constant's).
TArgValue GridValue(TcxSSFunctionHandler& handler, const TArgument& arg, std::int32_t col,
                    std::int32_t row);
// Whether a function takes references over a span of sheets
// (Sheet1:Sheet3!A1); where it does not, such an argument gives #REF!.
enum class TSheetSpans : std::uint8_t { Refused, Taken };
// Pops count arguments and returns them in their written order.
std::vector<TArgument> PopArguments(TcxSSFunctionHandler& handler, int count,
                                    TSheetSpans spans = TSheetSpans::Refused);
// Every value of an argument: the cells of a reference row by row, or the value.
template <typename Visit>
void ForEachValue(TcxSSFunctionHandler& handler, const TArgument& arg, Visit visit) {
  if (!arg.IsReference) {
    visit(arg.Value);
    return;
  }
  for (std::int32_t page = arg.Page; page <= arg.LastPage; ++page)
    for (std::int64_t row = arg.Area.Top; row <= arg.Area.Bottom; ++row)
      for (std::int64_t col = arg.Area.Left; col <= arg.Area.Right; ++col) {
        const auto c = static_cast<std::int32_t>(col), r = static_cast<std::int32_t>(row);
        visit(arg.Array ? GridValue(handler, arg, c, r) : CellValue(handler, page, c, r));
      }
}
// The values of an argument but those of vacant cells: as ForEachValue,
// except that the positions of a reference beyond what its sheet holds are
// left out, so that an area over a whole sheet costs what the sheet holds.
// For callers to which a vacant cell (the empty text) makes no difference.
template <typename Visit>
void ForEachHeldValue(TcxSSFunctionHandler& handler, const TArgument& arg, Visit visit) {
  const bool pageExists = arg.Page >= 0 && arg.Page < handler.Cache().Owner().PageCount();
  if (!arg.IsReference || arg.Array || !pageExists) {
    ForEachValue(handler, arg, visit);
    return;
  }
  for (std::int32_t page = arg.Page; page <= arg.LastPage; ++page) {
    TRange area = arg.Area;
    if (!handler.Cache().StoredPart(page, area)) continue;
    for (std::int32_t row = area.Top; row <= area.Bottom; ++row)
      for (std::int32_t col = area.Left; col <= area.Right; ++col) visit(CellValue(handler, page, col, row));
  }
}
// The error whose text this is, ecNone for any other text.
TcxSSErrorCode ErrorCodeOfText(std::u16string_view text);
// The numbers of the arguments: the number cells of references, and value
// arguments as numbers (booleans 1 and 0); nullopt after setting #VALUE!
// for a value argument that is no number.
std::optional<std::vector<double>> CollectNumbers(TcxSSFunctionHandler& handler,
                                                  const std::vector<TArgument>& args);
// Pushes a value as the result: a number, a boolean or a string.
void SetValueResult(TcxSSFunctionHandler& handler, const TArgValue& value);

// Lookup order: numbers before texts before booleans; numbers by value,
// texts ignoring case. Negative, zero or positive.
int CompareValues(const TArgValue& a, const TArgValue& b);
// Text equality ignoring case, with "?" for one character, "*" for any run
// and "~" escaping the next character.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view text);
// Criteria of SUMIF and COUNTIF: an optional =, <>, <, <=, >, >= before a
// value; numbers compare as numbers, texts ignoring case (= and <> with
// wildcards); "=" alone matches the empty cells, "<>" alone the others.
bool MatchesCondition(TcxSSFunctionHandler& handler, const TArgValue& value,
                      std::u16string_view criteria);
// The criteria text of an argument: a value's text, or the text of a
// reference's top-left cell.
std::u16string CriteriaText(TcxSSFunctionHandler& handler, const TArgument& arg);

} // namespace tabulora::funclib
