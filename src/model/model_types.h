#pragma once
// Small value types of the workbook model: cell rectangles and points, sizes,
// the shift modes of structural edits, the selection state and header kinds.

#include "platform/geometry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tabulora {

// cx counts columns, cy rows.
struct TSize {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  bool operator==(const TSize&) const = default;
};

using TcxSSRectsArray = std::vector<TRect>;

// How cells move when a rectangle is inserted or deleted.
enum TcxSSCellsModify : std::uint8_t { msShiftCol, msShiftRow, msAllCol, msAllRow };
// Whether the cells dialog serves a deletion or an insertion.
enum TcxSSModifyType : std::uint8_t { mtDelete, mtInsert };

// Direction of one sort key.
enum TcxSortType : std::uint8_t { stAscending = 0, stDescending = 1 };

// How a cell's display text is placed across the cell.
enum TcxDisplayTextAlignment : std::uint8_t { dtaLEFT, dtaCENTER, dtaRIGHT, dtaFILL, dtaJUSTIFY };

enum TcxSSSelectionState : std::uint8_t { ssCurrentSelect, ssMultiSelect, ssMergeSelect };

// Column header (widths) or row header (heights).
enum TcxSSHeaderType : std::uint8_t { htCol = 0, htRow = 1 };

// The rectangle that means "the whole sheet" where an operation says so.
inline constexpr TRect kWholeSheetRect{-1, -1, -1, -1};

// Far edge of the bands of whole rows or columns that structural edits and
// intersection tests reach to.
inline constexpr std::int32_t kMaxBandIndex = 107374182;

inline TRect NormalizedRect(TRect r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

} // namespace tabulora
