/*
 * Converts cell addresses between their A1 text and zero-based column and row indices. Each parser
 * first checks the characters of the text, then converts letters with ColumnIndex and digits with
 * RowIndex. Both helpers stop as soon as the value passes the sheet limit, so long input cannot
 * overflow. Every rejection throws EAddressError, and its message quotes the offending text.
 * CellRefText and CellRangeText turn indices back into text, the reverse of ParseCellRef and
 * ParseCellRange.
 */
#include "cli/cell_address.h"

#include <algorithm>
#include <cctype>

namespace tabulora::cli {

namespace {

// Plain ASCII range checks, unaffected by the locale.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Letters to a column index; -1 for more letters than any column needs.
std::int64_t ColumnIndex(std::string_view letters) {
  std::int64_t value = 0;
  for (char c : letters) {
    // Letters count like digits of base 26 with A=1 to Z=26. "AB" gives 1*26+2 = 28, which is
    // index 27. "IV" gives 9*26+22 = 256, index 255, while "IW" reaches 257 and returns -1.
    // Checking inside the loop stops overlong text before it can overflow.
    value = value * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    if (value > kSheetColumnCount) return -1;
  }
  return value - 1;
}

std::int64_t RowIndex(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) {
    // "65536" gives index 65535 and "65537" returns -1. An all-zero text such as "0" ends at value
    // 0 and also returns -1.
    value = value * 10 + (c - '0');
    if (value > kSheetRowCount) return -1;
  }
  return value - 1;
}

} // namespace

std::int32_t ParseColumnName(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), IsLetter))
    throw EAddressError("malformed column " + Quoted(text) + " (expected letters such as C)");
  const std::int64_t column = ColumnIndex(text);
  if (column < 0)
    throw EAddressError("column " + Quoted(text) + " is beyond the sheet (last column IV)");
  return static_cast<std::int32_t>(column);
}

std::int32_t ParseRowNumber(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit))
    throw EAddressError("malformed row " + Quoted(text) + " (expected a number from 1)");
  const std::int64_t row = RowIndex(text);
  // Reached for "0", whose index is -1.
  if (row < 0 || row >= kSheetRowCount)
    throw EAddressError("row " + Quoted(text) + " is outside the sheet (rows 1 to 65536)");
  return static_cast<std::int32_t>(row);
}

TPoint ParseCellRef(std::string_view text) {
  // Splits at the first non-letter: "B7" becomes "B" and "7". "7B" has no letters, and "B7x" fails
  // the digit check. A leading zero, as in "A01", is rejected as malformed.
  const auto digits = std::find_if(text.begin(), text.end(), [](char c) { return !IsLetter(c); });
  const std::string_view letters(text.begin(), digits);
  const std::string_view number(digits, text.end());
  if (letters.empty() || number.empty() || number[0] == '0' ||
      !std::all_of(number.begin(), number.end(), IsDigit))
    throw EAddressError("malformed cell address " + Quoted(text) + " (expected A1 form such as B7)");
  const std::int64_t column = ColumnIndex(letters);
  const std::int64_t row = RowIndex(number);
  if (column < 0 || row < 0)
    throw EAddressError("cell " + Quoted(text) + " is beyond the sheet limits (A1:IV65536)");
  return {static_cast<std::int32_t>(column), static_cast<std::int32_t>(row)};
}

TRect ParseCellRange(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    const TPoint cell = ParseCellRef(text);
    return {cell.X, cell.Y, cell.X, cell.Y};
  }
  // A second colon, as in "A1:B2:C3", is rejected.
  if (text.find(':', colon + 1) != std::string_view::npos)
    throw EAddressError("malformed range " + Quoted(text) + " (expected A1 or A1:C3)");
  const TPoint first = ParseCellRef(text.substr(0, colon));
  const TPoint last = ParseCellRef(text.substr(colon + 1));
  // Corners are sorted, so "C3:A1" gives the same rectangle as "A1:C3".
  return {std::min(first.X, last.X), std::min(first.Y, last.Y), std::max(first.X, last.X),
          std::max(first.Y, last.Y)};
}

std::string CellRefText(TPoint cell) {
  std::string letters;
  // Reverse of ColumnIndex: for index 27 the column is 28. (28-1)%26 = 1 puts 'B' in front, then
  // (28-1)/26 = 1 puts 'A' in front, giving "AB".
  for (std::int64_t column = cell.X + 1; column > 0; column = (column - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters + std::to_string(static_cast<std::int64_t>(cell.Y) + 1);
}

std::string CellRangeText(const TRect& range) {
  std::string text = CellRefText({range.Left, range.Top});
  // A single cell is printed without a colon.
  if (range.Left != range.Right || range.Top != range.Bottom)
    text += ":" + CellRefText({range.Right, range.Bottom});
  return text;
}

} // namespace tabulora::cli
