// Sheet-level merging, splitting, hiding and showing of cells.

#include "model/array_ranges.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "model/cell_object.h"

namespace tabulora {

// Both checks run before BeginUpdate, and arrays are checked only when merging. The catch block
// keeps BeginUpdate and EndUpdate balanced when the storage throws.
void TcxSSBookSheet::SetMergedState(const TRect& ARect, bool IsMerge) {
  if (!CanModifyRange(Book(), *this, ARect)) return;
  if (IsMerge) CheckNoArrays(*this, ARect);
  TcxCustomSpreadSheetBook& book = Book();
  book.BeginUpdate();
  try {
    FDataStorage->MergeUnMerge(ARect, IsMerge);
    if (IsMerge) {
      TcxSSCellRec rec;
      FDataStorage->GetCellRec(ARect.Left, ARect.Top, rec);
      // After merging, only the top row is refitted, and only when the top-left cell has text.
      if (!rec.Text.empty()) ApplyAutoHeight(ARect.Top);
    }
  } catch (...) {
    book.EndUpdate();
    throw;
  }
  book.EndUpdate();
}

namespace {

// Inclusive range. A shown element whose size is zero gets the default size, since being visible
// alone would not make it appear.
void SetHeaderVisible(TcxSSHeader& header, std::int32_t first, std::int32_t last, bool show) {
  for (std::int32_t index = first; index <= last; ++index) {
    header.SetElementVisible(index, show);
    if (show && header.GetElementSize(index) == 0) header.SetElementSize(index, header.DefaultSize());
  }
}

} // namespace

// Runs finish on both paths. Hiding exactly the selected rectangle moves the selection by the
// distance from its Left or Top to the index that NextVisibleIndex returns, keeping its size.
void TcxSSBookSheet::SetVisibleState(const TRect& ARect, bool ACols, bool ARows, bool AShow) {
  TcxCustomSpreadSheetBook& book = Book();
  const TRect selection = SelectionRect();
  // The selection is moved and the view refreshed even when a header refuses.
  auto finish = [&] {
    if (!AShow && selection == ARect) {
      TRect moved = selection;
      if (ACols) {
        const std::int32_t shift = Cols().NextVisibleIndex(ARect.Left, true) - ARect.Left;
        moved.Left += shift;
        moved.Right += shift;
      }
      if (ARows) {
        const std::int32_t shift = Rows().NextVisibleIndex(ARect.Top, true) - ARect.Top;
        moved.Top += shift;
        moved.Bottom += shift;
      }
      SetSelectionRect(moved);
    }
    book.EndUpdate();
    book.UpdateControl();
  };
  book.BeginUpdate();
  try {
    if (ACols) SetHeaderVisible(Cols(), ARect.Left, ARect.Right, AShow);
    if (ARows) SetHeaderVisible(Rows(), ARect.Top, ARect.Bottom, AShow);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

} // namespace tabulora
