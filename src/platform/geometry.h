#pragma once
// Rectangles and points of cells, as the platform's TRect and TPoint: zero-based
// column and row indexes. Cell ranges are inclusive on all four sides unless an
// operation says otherwise.

#include <cstdint>

namespace tabulora {

struct TPoint {
  std::int32_t X = 0;  // column
  std::int32_t Y = 0;  // row
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool operator==(const TRect&) const = default;
};

} // namespace tabulora
