/*
 * Implements the TcxSSUtils helpers: conversions between column or row indexes and their names,
 * inclusive-range tests and intersection, and FormatText, which passes its arguments unchanged to
 * FormatNumberText.
 */
#include "styles/ss_utils.h"

#include "styles/number_format.h"

#include <algorithm>
#include <limits>

namespace tabulora {

namespace {

// Takes 64 bits, so ACol + 1 or ARow + 1 cannot overflow at the largest 32-bit index.
std::u16string DecimalText(std::int64_t number) {
  std::u16string text;
  for (char c : std::to_string(number)) text += static_cast<char16_t>(c);
  return text;
}

} // namespace

std::int32_t TcxSSUtils::CheckValue(std::int32_t AValue, std::int32_t AMin, std::int32_t AMax) {
  // Returns AMin whenever AValue is not above it, even when AMin exceeds AMax: CheckValue(-1, 0,
  // 3) is 0 and CheckValue(5, 0, 3) is 3.
  if (AMin >= AValue) return AMin;
  return AValue < AMax ? AValue : AMax;
}

std::u16string TcxSSUtils::ColumnNameByIndex(std::int32_t ACol, TcxReferenceStyle AStyle) {
  if (AStyle == TcxReferenceStyle::rsR1C1) return DecimalText(static_cast<std::int64_t>(ACol) + 1);
  std::u16string name;
  // col % 26 gives the last letter and col / 26 - 1 the remaining prefix: 27 gives 'B', then 0
  // gives 'A', and reversing yields "AB". A negative column skips the loop entirely.
  for (std::int64_t col = ACol; col >= 0; col = col / 26 - 1)
    name += static_cast<char16_t>(u'A' + col % 26);
  std::reverse(name.begin(), name.end());
  return name;
}

std::int32_t TcxSSUtils::ColumnIndexByName(std::u16string_view AName) {
  if (AName.empty()) return -1;
  std::int64_t sum = 0;
  for (char16_t c : AName) {
    if (c < u'A' || c > u'Z') return -1;
    // Each letter counts 1..26, so "AB" is 1 * 26 + 2 = 28, which is index 27. The check after
    // every letter stops the sum long before 64 bits could overflow.
    sum = sum * 26 + (c - u'A' + 1);
    if (sum - 1 > std::numeric_limits<std::int32_t>::max()) return -1;
  }
  return static_cast<std::int32_t>(sum - 1);
}

std::u16string TcxSSUtils::FormatText(double AValue, TxlsDataFormat AFormat, std::uint8_t APrecision,
                                      TcxSSColor& ATextColor, const TFormatSettings& ASettings) {
  return FormatNumberText(AValue, AFormat, APrecision, ATextColor, ASettings);
}

bool TcxSSUtils::IntersectRange(TRect& AOutRect, const TRect& ARect1, const TRect& ARect2) {
  // Half-open bounds in 64 bits, so a range ending at the largest index works.
  const std::int64_t left = std::max(ARect1.Left, ARect2.Left);
  const std::int64_t top = std::max(ARect1.Top, ARect2.Top);
  const std::int64_t right = std::min<std::int64_t>(ARect1.Right + 1LL, ARect2.Right + 1LL);
  const std::int64_t bottom = std::min<std::int64_t>(ARect1.Bottom + 1LL, ARect2.Bottom + 1LL);
  // Ranges 0..2 and 3..5 give left 3 and right 3, so they share no cell.
  if (left >= right || top >= bottom) {
    AOutRect = TRect{0, 0, -1, -1};
    return false;
  }
  // Each bound is taken from one of the 32-bit inputs, so the casts keep its value.
  AOutRect = TRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                   static_cast<std::int32_t>(right - 1), static_cast<std::int32_t>(bottom - 1)};
  return true;
}

bool TcxSSUtils::PointInRect(const TRect& ARect, const TPoint& P) {
  return P.X >= ARect.Left && P.X <= ARect.Right && P.Y >= ARect.Top && P.Y <= ARect.Bottom;
}

std::u16string TcxSSUtils::RowNameByIndex(std::int32_t ARow, TcxReferenceStyle) {
  return DecimalText(static_cast<std::int64_t>(ARow) + 1);
}

bool TcxSSUtils::ValueInRange(std::int32_t AValue, std::int32_t AFromValue, std::int32_t AToValue) {
  return AFromValue <= AValue && AValue <= AToValue;
}

} // namespace tabulora
