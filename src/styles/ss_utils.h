#pragma once
// Small spreadsheet helpers without instances: clamping, column and row
// names, inclusive cell-range tests, and the display text of a number.

#include "platform/format_settings.h"
#include "platform/geometry.h"
#include "styles/style_types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulora {

enum class TcxReferenceStyle { rsA1, rsR1C1 };

class TcxSSUtils {
public:
  TcxSSUtils() = delete;

  // AMin when AMin >= AValue; else AValue when below AMax; else AMax.
  static std::int32_t CheckValue(std::int32_t AValue, std::int32_t AMin, std::int32_t AMax);

  // A1 style: bijective base-26 letters (0 "A", 25 "Z", 26 "AA", 701 "ZZ",
  // 702 "AAA"); R1C1 style: the decimal text of ACol + 1. A negative column
  // has no letter name (empty text).
  static std::u16string ColumnNameByIndex(std::int32_t ACol, TcxReferenceStyle AStyle);

  // The column of an upper-case letter name ("A" 0, "AB" 27); -1 for an empty
  // name, any character outside 'A'..'Z', or a column beyond 32 bits.
  static std::int32_t ColumnIndexByName(std::u16string_view AName);

  // The display text of a number in a number format with the book's locale:
  // APrecision (taken as at most 8) is the number of decimals of formats
  // without a fixed layout and the minimum exponent digits of General.
  // Negative values in formats 6, 8, 38 and 40 set ATextColor to red (2);
  // otherwise ATextColor keeps the caller's colour. NaN, infinities and
  // serials outside the calendar in date and time formats show "#NUM!".
  static std::u16string FormatText(double AValue, TxlsDataFormat AFormat, std::uint8_t APrecision,
                                   TcxSSColor& ATextColor, const TFormatSettings& ASettings);

  // Intersection of two inclusive ranges. Without a common cell AOutRect is
  // (0, 0, -1, -1) and the result false.
  static bool IntersectRange(TRect& AOutRect, const TRect& ARect1, const TRect& ARect2);

  // P inside ARect or on its border.
  static bool PointInRect(const TRect& ARect, const TPoint& P);

  // The decimal text of ARow + 1 (both reference styles).
  static std::u16string RowNameByIndex(std::int32_t ARow, TcxReferenceStyle AStyle);

  // AFromValue <= AValue <= AToValue.
  static bool ValueInRange(std::int32_t AValue, std::int32_t AFromValue, std::int32_t AToValue);
};

} // namespace tabulora
