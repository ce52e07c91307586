#pragma once
// An exact picture of a book for comparing it before and after editing steps
// (undo restoring, redo reproducing): every record a position holds of its
// own (text, kind, date, literal flag, every style field with the font by its
// attributes, a formula's text regenerated from its tokens and its stored
// position; results are left to the calculation), the
// merged areas, the header sizes and the sheet captions. Hidden states of
// columns and rows are left out: hiding and showing are not undo steps.

#include "model/book.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tabulora::testing {

struct TSheetState {
  std::string Caption;
  // Positions holding a record that differs from the default cell.
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> Cells;
  std::vector<TRect> Merges;  // inclusive, sorted
  // Sizes of the first columns and rows, hidden or not.
  std::vector<std::int32_t> ColSizes, RowSizes;
  bool operator==(const TSheetState&) const = default;
};

struct TBookState {
  std::vector<TSheetState> Sheets;
  bool operator==(const TBookState&) const = default;
};

// AHeaderCount first columns and rows are compared by size.
TBookState CaptureBookState(TcxCustomSpreadSheetBook& ABook, std::int32_t AHeaderCount = 64);

// Success when equal; otherwise the first differences, one per line.
::testing::AssertionResult SameBookState(const TBookState& AActual, const TBookState& AExpected);

// Success when every style record of the book's cache holds at least one
// reference for each stored cell that uses it (fewer would free a record
// cells still point at); otherwise the first records short of references.
::testing::AssertionResult StyleReferencesCoverCells(const TcxCustomSpreadSheetBook& ABook);

} // namespace tabulora::testing
