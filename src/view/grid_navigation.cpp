/*
 * Answers where the grid's keys move, as pure functions over a sheet's column and row headers and
 * its stored cells. NextShownIndex is the one stepping routine: the first and last shown index and
 * each step of DataEdgeIndex go through it, so hidden columns and rows are passed over everywhere.
 * DataEdgeIndex tests cells with HasCellContent and uses the sheet's content counts to stop a
 * forward search early.
 */
#include "view/grid_navigation.h"

#include "model/book_sheet.h"
#include "model/header.h"

#include <algorithm>

namespace tabulora {

std::int32_t NextShownIndex(const TcxSSHeader& AHeader, std::int32_t AIndex, std::int32_t ASteps,
                            std::int32_t ALimit) {
  // Steps one index at a time and counts a step only on a visible index, so result is always the
  // last visible index reached, or AIndex when none was.
  const std::int32_t step = ASteps < 0 ? -1 : 1;
  std::int32_t result = AIndex;
  std::int32_t index = AIndex;
  for (std::int32_t remaining = ASteps < 0 ? -ASteps : ASteps; remaining > 0;) {
    index += step;
    // Leaving the range [0, ALimit) ends the walk with the last visible index found, which gives
    // the "as far as it gets" result.
    if (index < 0 || index >= ALimit) break;
    // Past the stored elements every index has the default size.
    if (step > 0 && index >= AHeader.Count() && AHeader.DefaultSize() <= 0) break;
    if (AHeader.IsElementVisible(index)) {
      result = index;
      --remaining;
    }
  }
  return result;
}

std::int32_t FirstShownIndex(const TcxSSHeader& AHeader, std::int32_t ALimit) {
  // Starting at -1 makes index 0 the first candidate; with nothing shown the result stays -1.
  const std::int32_t found = NextShownIndex(AHeader, -1, 1, ALimit);
  return found < 0 ? -1 : found;
}

std::int32_t LastShownIndex(const TcxSSHeader& AHeader, std::int32_t ALimit) {
  // Starting at ALimit makes ALimit - 1 the first candidate; with nothing shown ALimit comes back
  // and is turned into -1.
  const std::int32_t found = NextShownIndex(AHeader, ALimit, -1, ALimit);
  return found >= ALimit ? -1 : found;
}

bool HasCellContent(const TcxSSBookSheet& ASheet, std::int32_t ACol, std::int32_t ARow) {
  const TcxSSStoredCell* cell = ASheet.DataStorage().OwnCell(ACol, ARow);
  // An empty text cell counts as no content, so a cell that only carries a style is skipped like a
  // blank one.
  return cell != nullptr && (cell->DataType() != dtText || !cell->TextEmpty());
}

std::int32_t DataEdgeIndex(const TcxSSBookSheet& ASheet, TcxSSHeaderType AAxis,
                           std::int32_t AFixed, std::int32_t AFrom, std::int32_t AStep) {
  const bool alongColumns = AAxis == htCol;
  const TcxSSHeader& header = alongColumns ? ASheet.Cols() : ASheet.Rows();
  const std::int32_t limit = alongColumns ? kSheetColumnCount : kSheetRowCount;
  const std::int32_t contentEnd =
      alongColumns ? ASheet.ContentColCount() : ASheet.ContentRowCount();
  auto content = [&](std::int32_t index) {
    return alongColumns ? HasCellContent(ASheet, index, AFixed) : HasCellContent(ASheet, AFixed, index);
  };
  auto next = [&](std::int32_t index) { return NextShownIndex(header, index, AStep, limit); };
  auto sheetEdge = [&] {
    const std::int32_t edge =
        AStep > 0 ? LastShownIndex(header, limit) : FirstShownIndex(header, limit);
    return edge < 0 ? AFrom : edge;
  };

  std::int32_t current = AFrom;
  std::int32_t following = next(current);
  // No shown index lies in that direction, so the cursor stays where it is.
  if (following == current) return current;
  // Example with content in columns 2, 3 and 4, stepping +1 from 2: column 3 has content, the loop
  // reaches 4, finds 5 empty and returns 4.
  if (content(current) && content(following)) {
    // To the last cell of this block.
    while (true) {
      const std::int32_t after = next(following);
      if (after == following || !content(after)) return following;
      following = after;
    }
  }
  // To the next cell with content; beyond the used range there is none.
  for (current = following;; current = following) {
    if (content(current)) return current;
    // Forward only: past the used range no cell can have content, so the scan jumps to the last
    // shown index instead of walking to the sheet's end. Backward scans run until content is found
    // or the first shown index is reached.
    if (AStep > 0 && current >= contentEnd) return sheetEdge();
    following = next(current);
    if (following == current) return current;
  }
}

TPoint LastUsedCell(const TcxSSBookSheet& ASheet) {
  // The content counts are one past the last used index; clamping at 0 gives A1 when a count is 0.
  return {std::max(ASheet.ContentColCount() - 1, 0), std::max(ASheet.ContentRowCount() - 1, 0)};
}

} // namespace tabulora
