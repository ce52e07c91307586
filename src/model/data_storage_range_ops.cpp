// Clearing, inserting and deleting rectangles of cells in the storage. Records
// move as pointers (their formulas and styles go with them), so a structural
// edit costs one step per moved slot and never copies a record.

#include "model/data_storage.h"

#include "model/book.h"
#include "model/book_sheet.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "platform/scope_exit.h"
#include "styles/style_types.h"

#include <algorithm>
#include <cstring>

namespace tabulora {

namespace {

bool IsReadOnlyRecord(const TcxSSStoredCell* cell) {
  return cell->StylePtr && HasCellState(cell->StylePtr->CellState, cReadOnly);
}

} // namespace

// Empties a record in place. The formula goes back to the formulas cache and a control object is
// deleted, but the record and its style reference stay, so the position keeps its formatting.
// ClearCells uses this when SetDefaultStyle is false.
void TcxSSDataStorage::ClearRecordContents(TcxSSStoredCell* cell) {
  if (cell->DataType() == dtFunction && cell->Ptr)
    ParentBook().FormulasCache().DestroyFunction(cell->FuncRecPtr());
  else if (cell->DataType() == dtControl)
    delete static_cast<TcxSSCellControl*>(cell->Ptr);
  // Ptr is reset after its target is freed, so the record no longer points at a formula or control
  // that is gone.
  cell->Ptr = nullptr;
  cell->DateTime = 0.0;
  cell->SetDataType(dtText);
  cell->SetLiteralText(false);
  cell->SetLiteralNumber(false);
  cell->SetText(u"");
}

// Clears the rectangle column by column. The listener's Lock and Unlock bracket the work, and when
// history accepts actions the records are grouped into one "delete cells" action.
void TcxSSDataStorage::ClearCells(const TRect& ARect, bool SetDefaultStyle) {
  TcxCustomSpreadSheetBook& book = ParentBook();
  // The listener is asked only outside a storage-driven delete. DeleteCells sets FIsDeleted before
  // calling, so its clearing can't be refused.
  if (!FIsDeleted && !book.Listener().ClearingCells(FOwnerSheet, ARect, SetDefaultStyle)) return;
  const bool wholeSheet = ARect == TRect{-1, -1, -1, -1};
  // The whole sheet maps to 0..FColsCount by 0..FMaxRow, one past the last used index. The clamps
  // to lastCol and lastRow below keep the loops inside the columns and slots that exist.
  TRect rect = wholeSheet ? TRect{0, 0, FColsCount, FMaxRow} : ARect;
  rect.Left = std::max(rect.Left, 0);
  rect.Top = std::max(rect.Top, 0);

  IcxSSHistory& history = book.History();
  TcxSSListener& listener = book.Listener();
  bool stopped = false;
  bool grouped = false;
  listener.Lock();
  // This also runs when an exception leaves early. It closes the history group, unlocks the
  // listener, drops the cached content extents and reports the clipped rectangle. A whole-sheet
  // clear then resets the storage, unless a read-only cell stopped the loop.
  TFinally finish{[&] {
    if (grouped) history.StopComplexAction();
    listener.Unlock();
    FContentValid = false;
    listener.CellsChanged(FOwnerSheet, rect);
    if (wholeSheet && !stopped) Clear();
  }};

  // Inside DeleteCells nothing is recorded per cell: the delete is already in history as one
  // RecordDeleteCells action.
  const bool record = !FIsDeleted && history.AcceptsActions();
  if (record) grouped = history.StartComplexAction(ResString(TResString::sHistDeleteCells));
  if (SetDefaultStyle) {
    // The merged list is not part of a cell snapshot: a split step keeps a
    // copy of it (and of the cells of the areas) for undo.
    const TRect stored{rect.Left, rect.Top, rect.Right + 1, rect.Bottom + 1};
    // This is the inclusive union of the merged areas lying wholly inside the rectangle. A Left of
    // -1 means no area has been found yet.
    TRect bounds{-1, -1, -1, -1};
    for (const TRect& area : FMergedCells.StoredRects()) {
      if (area.Left < stored.Left || area.Top < stored.Top || area.Right > stored.Right ||
          area.Bottom > stored.Bottom)
        continue;
      bounds = bounds.Left < 0 ? TRect{area.Left, area.Top, area.Right - 1, area.Bottom - 1}
                               : TRect{std::min(bounds.Left, area.Left), std::min(bounds.Top, area.Top),
                                       std::max(bounds.Right, area.Right - 1),
                                       std::max(bounds.Bottom, area.Bottom - 1)};
    }
    // Only when some area lies inside is the split recorded for undo and are the areas removed.
    // Areas that only overlap the rectangle stay merged.
    if (bounds.Left >= 0) {
      if (record) history.RecordMergeSplit(FOwnerSheet, bounds, false);
      FMergedCells.RemoveMergesInside(rect);
    }
  }

  const std::int32_t lastCol = std::min(rect.Right, FColsCount - 1);
  for (std::int32_t c = rect.Left; c <= lastCol && !stopped; ++c) {
    TcxSSColumn& column = FCols[static_cast<std::size_t>(c)];
    // Slots exist only below Allocated, and only those below CellsCount are in use, so the row
    // limit takes the smaller of the two.
    const std::int32_t lastRow = std::min(rect.Bottom, std::min(column.CellsCount, column.Allocated) - 1);
    for (std::int32_t r = rect.Top; r <= lastRow; ++r) {
      TcxSSStoredCell* cell = column.Cells[static_cast<std::size_t>(r)];
      if (!cell) continue;
      // A read-only record stops the whole clear, not only this column. Cells already cleared stay
      // cleared, and `stopped` also ends the column loop.
      if (IsReadOnlyRecord(cell)) {
        stopped = true;
        break;
      }
      // The snapshot is taken before the record is freed or emptied, so undo can restore it.
      if (record) history.RecordCellChange(FOwnerSheet, c, r);
      if (SetDefaultStyle)
        DeleteCellRec(c, r);
      else
        ClearRecordContents(cell);
    }
  }
}

// Only partial shifts are checked. For msShiftRow the band is the rectangle's whole columns, since
// every row below moves.
void TcxSSDataStorage::CheckShiftBand(const TRect& R, TcxSSCellsModify ACellsModify) const {
  if (ACellsModify != msShiftCol && ACellsModify != msShiftRow) return;
  if (CheckIntersection(R, ACellsModify == msShiftRow))
    throw ESpreadSheetError(ResString(TResString::sSomeCellsMerged));
}

void TcxSSDataStorage::ShiftColumnRows(std::int32_t ACol, std::int32_t ARow, std::int32_t ADelta) {
  TcxSSColumn& column = FCols[static_cast<std::size_t>(ACol)];
  if (column.CellsCount <= ARow || ADelta == 0) return;
  if (ADelta > 0) {
    // For example, with CellsCount 5, Allocated 5, ARow 2 and ADelta 3, newCount is 8. Slots 2..4
    // move to 5..7, slots 2..4 become null and CellsCount becomes 8.
    const std::int32_t count = std::min(column.CellsCount, column.Allocated);
    const std::int32_t newCount = column.CellsCount + ADelta;
    if (newCount >= FCapacity.cy) SetCapacity({FCapacity.cx, newCount + FRowCapacityInc});
    Slot(ACol, newCount - 1);  // grows the slot array
    TcxSSStoredCell** cells = column.Cells.get();
    // The source and destination ranges overlap, which is why memmove is used here.
    if (count > ARow)
      std::memmove(cells + ARow + ADelta, cells + ARow,
                   static_cast<std::size_t>(count - ARow) * sizeof(TcxSSStoredCell*));
    // The fill stops at Allocated because slots past it were never allocated.
    std::fill(cells + ARow, cells + std::min(ARow + ADelta, column.Allocated), nullptr);
    column.CellsCount = newCount;
    FMaxRow = std::max(FMaxRow, newCount);
    // Inserted cells carry their formulas' positions along, so relative
    // references move with the cell.
    IcxSSFormulasCache& formulas = ParentBook().FormulasCache();
    // Only the moved slots, from ARow + ADelta up, need their formulas told their new row.
    for (std::int32_t r = ARow + ADelta; r < std::min(newCount, column.Allocated); ++r)
      if (const TcxSSStoredCell* cell = cells[r]; cell && cell->DataType() == dtFunction && cell->Ptr)
        formulas.SetFunctionRow(cell->FuncRecPtr(), r);
    return;
  }
  const std::int32_t removed = -ADelta;
  const std::int32_t count = std::min(column.CellsCount, column.Allocated);
  // The sum is taken in 64 bits so that a large removal count can't overflow before it is clamped
  // to the used slots.
  const std::int32_t gapEnd = std::min<std::int64_t>(std::int64_t{ARow} + removed, count);
  // Records in the gap are deleted before the slots close over it, so their styles and formulas
  // are released rather than lost.
  for (std::int32_t r = ARow; r < gapEnd; ++r) DeleteCellRec(ACol, r);
  TcxSSStoredCell** cells = column.Cells.get();
  if (count > gapEnd) {
    std::memmove(cells + ARow, cells + gapEnd,
                 static_cast<std::size_t>(count - gapEnd) * sizeof(TcxSSStoredCell*));
    std::fill(cells + ARow + (count - gapEnd), cells + count, nullptr);
  }
  // The count shrinks by `removed`, or down to ARow when the gap reached past the used slots. For
  // example, with CellsCount 10, ARow 8 and removed 5, the result is 8.
  column.CellsCount = column.CellsCount - ARow > removed ? column.CellsCount - removed : ARow;
}

void TcxSSDataStorage::MoveRowSpan(std::int32_t AFrom, std::int32_t ATo, std::int32_t ATop,
                                   std::int32_t ABottom) {
  if (AFrom >= FColsCount) return;
  const TcxSSColumn& source = FCols[static_cast<std::size_t>(AFrom)];
  const std::int32_t last = std::min(ABottom, std::min(source.CellsCount, source.Allocated) - 1);
  // Each pointer is taken out of its source slot before the target is grown. Any record already at
  // the target is deleted, then the pointer is written, and the target's used count and FColsCount
  // grow to cover it.
  for (std::int32_t r = ATop; r <= last; ++r) {
    TcxSSStoredCell*& from = FCols[static_cast<std::size_t>(AFrom)].Cells[static_cast<std::size_t>(r)];
    if (!from) continue;
    TcxSSStoredCell* cell = from;
    from = nullptr;
    if (ATo >= FCapacity.cx) SetCapacity({GrownIndex(ATo, FColCapacityInc), FCapacity.cy});
    DeleteCellRec(ATo, r);
    Slot(ATo, r) = cell;
    TcxSSColumn& target = FCols[static_cast<std::size_t>(ATo)];
    target.CellsCount = std::max(target.CellsCount, r + 1);
    FColsCount = std::max(FColsCount, ATo + 1);
  }
}

void TcxSSDataStorage::DeleteCells(const TRect& ACells, TcxSSCellsModify ACellsModify) {
  TcxCustomSpreadSheetBook& book = ParentBook();
  TRect R = ACells;
  R.Left = std::max(R.Left, 0);
  R.Top = std::max(R.Top, 0);
  if (R.Right < R.Left || R.Bottom < R.Top) return;
  TRect A = R;
  // Whole rows are cleared across all used columns, and whole columns down all used rows.
  if (ACellsModify == msAllRow) A = {0, R.Top, std::max(FColsCount - 1, 0), R.Bottom};
  if (ACellsModify == msAllCol) A = {R.Left, 0, R.Right, std::max(FMaxRow - 1, 0)};
  // The merge check comes first, so a refused shift leaves the book unchanged.
  CheckShiftBand(R, ACellsModify);
  // Only now: a refused shift leaves the book unchanged, and unmodified.
  book.MarkModified();

  IcxSSHistory& history = book.History();
  book.History().RecordDeleteCells(FOwnerSheet, A, ACellsModify);
  history.BeginUpdate();
  TFinally unlock{[&] {
    FIsDeleted = false;
    FContentValid = false;
    history.EndUpdate();
  }};
  // With FIsDeleted set, ClearCells skips the listener's consent and the per-cell history.
  FIsDeleted = true;
  ClearCells(A, true);
  FIsDeleted = false;

  const std::int32_t W = R.Right - R.Left + 1;
  const std::int32_t H = R.Bottom - R.Top + 1;
  switch (ACellsModify) {
  case msShiftCol:
    // Columns right of the band move left by W. For example, deleting columns 2..3 sends column
    // 4's rows Top..Bottom to 2 and column 5's to 3. The 64-bit counter keeps R.Right + 1 from
    // overflowing.
    for (std::int64_t c = std::int64_t{R.Right} + 1; c < FColsCount; ++c)
      MoveRowSpan(static_cast<std::int32_t>(c), static_cast<std::int32_t>(c - W), R.Top, R.Bottom);
    break;
  case msShiftRow:
    for (std::int32_t c = R.Left; c <= std::min(R.Right, FColsCount - 1); ++c)
      ShiftColumnRows(c, R.Top, -H);
    break;
  case msAllCol: {
    GetHeader(htCol).DeleteElements(R.Left, W);
    if (R.Left < FColsCount) {
      // Only columns that exist are emptied. The rotate then moves those emptied entries to the
      // end of the used range, so FColsCount stays as it was.
      const std::int32_t gone = std::min<std::int64_t>(W, FColsCount - R.Left);
      for (std::int32_t c = R.Left; c < R.Left + gone; ++c) SetColCellsCount(c, 0);
      std::rotate(FCols.begin() + R.Left, FCols.begin() + R.Left + gone,
                  FCols.begin() + FColsCount);
    }
    break;
  }
  case msAllRow:
    GetHeader(htRow).DeleteElements(R.Top, H);
    for (std::int32_t c = 0; c < FColsCount; ++c) ShiftColumnRows(c, R.Top, -H);
    break;
  }
  FMergedCells.DeleteUpdate({R.Left, R.Top, R.Right + 1, R.Bottom + 1}, ACellsModify);
  book.Listener().Refresh();
}

void TcxSSDataStorage::InsertCells(const TRect& ACells, TcxSSCellsModify ACellsModify) {
  TcxCustomSpreadSheetBook& book = ParentBook();
  TRect R = ACells;
  R.Left = std::max(R.Left, 0);
  R.Top = std::max(R.Top, 0);
  if (R.Right < R.Left || R.Bottom < R.Top) return;
  CheckShiftBand(R, ACellsModify);
  book.MarkModified();

  IcxSSHistory& history = book.History();
  history.RecordInsertCells(FOwnerSheet, R, ACellsModify);
  history.BeginUpdate();
  TFinally unlock{[&] {
    FContentValid = false;
    history.EndUpdate();
  }};

  const std::int32_t W = R.Right - R.Left + 1;
  const std::int32_t H = R.Bottom - R.Top + 1;
  switch (ACellsModify) {
  case msShiftCol:
    // The walk goes from the last column down. That way, MoveRowSpan's deletion of target records
    // never hits a column whose span hasn't moved yet. With W = 2, column 5 goes to 7 before
    // column 3 goes to 5.
    for (std::int32_t c = FColsCount - 1; c >= R.Left; --c) MoveRowSpan(c, c + W, R.Top, R.Bottom);
    break;
  case msShiftRow:
    for (std::int32_t c = R.Left; c <= std::min(R.Right, FColsCount - 1); ++c)
      ShiftColumnRows(c, R.Top, H);
    break;
  case msAllCol:
    if (R.Left < FColsCount) {
      const std::int32_t newCount = FColsCount + W;
      if (newCount > FCapacity.cx) SetCapacity({GrownIndex(newCount - 1, FColCapacityInc), FCapacity.cy});
      // The W entries past the used columns are rotated in at R.Left. For example, with FColsCount
      // 5, R.Left 1 and W 2, entries 5 and 6 land at 1 and 2, and the old 1..4 move to 3..6.
      std::rotate(FCols.begin() + R.Left, FCols.begin() + FColsCount, FCols.begin() + newCount);
      FColsCount = newCount;
    }
    GetHeader(htCol).InsertDefaultElements(R.Left, W);
    break;
  case msAllRow:
    for (std::int32_t c = 0; c < FColsCount; ++c) ShiftColumnRows(c, R.Top, H);
    GetHeader(htRow).InsertDefaultElements(R.Top, H);
    break;
  }
  // The merged areas are shifted using the same exclusive-edge rectangle as the stored areas.
  FMergedCells.InsertUpdate({R.Left, R.Top, R.Right + 1, R.Bottom + 1}, ACellsModify);
  book.Listener().Refresh();
}

} // namespace tabulora
