#pragma once
// Cell addresses of scripts and options: REF is a cell in A1 form ("B7"),
// RANGE is REF or REF:REF, COLUMN is letters, ROW a 1-based number. Every
// address must lie on an .xls sheet (columns A..IV, rows 1..65536), the part
// of a sheet that a workbook file can hold.

#include "platform/geometry.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace tabulora::cli {

inline constexpr std::int32_t kSheetColumnCount = 256;
inline constexpr std::int32_t kSheetRowCount = 65536;

// Parse failures carry a message naming the text and the problem.
class EAddressError : public std::exception {
public:
  explicit EAddressError(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

TPoint ParseCellRef(std::string_view text);
// Normalised: Left <= Right, Top <= Bottom.
TRect ParseCellRange(std::string_view text);
std::int32_t ParseColumnName(std::string_view text);
std::int32_t ParseRowNumber(std::string_view text);

std::string CellRefText(TPoint cell);
// "B2" for one cell, "A1:C3" otherwise.
std::string CellRangeText(const TRect& range);

} // namespace tabulora::cli
