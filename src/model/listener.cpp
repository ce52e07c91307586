/*
 * Turns model notifications into the book's event handlers and requests to its view. Methods that
 * ask a question start from a permissive answer and let the handler overwrite it through a
 * reference, so a missing handler or a locked listener lets the operation proceed. The lock count
 * is shared by all methods: most check it, but resizing, visibility, clearing, progress, sheet,
 * formatting and end-edit events ignore it. AfterCalculation raises the lock around its own
 * handler, so changes made there are neither refreshed nor reported.
 */
#include "model/listener.h"

#include "model/book.h"

namespace tabulora {

void TcxSSListener::CellChanged(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) {
  // The handler runs before the view repaints, and only the one-cell rectangle is invalidated,
  // with no full refresh.
  if (IsLocked()) return;
  if (FOwner.OnCellChange) FOwner.OnCellChange(sheet, col, row);
  FOwner.View().InvalidateCells(sheet, {col, row, col, row});
}

void TcxSSListener::CellsChanged(TcxSSBookSheet& sheet, const TRect& rect) {
  if (IsLocked()) return;
  // Recalculating before the invalidation lets the repainted cells show the new results.
  if (FOwner.AutoRecalc()) FOwner.Recalc();
  FOwner.View().InvalidateCells(sheet, rect);
  FOwner.View().Refresh();
}

bool TcxSSListener::ActiveCellChanging(TcxSSBookSheet& sheet, const TPoint& cell) {
  bool canSelect = true;
  // canSelect starts true, so with no handler, or while locked, the move is allowed.
  if (!IsLocked() && FOwner.OnActiveCellChanging) FOwner.OnActiveCellChanging(sheet, cell, canSelect);
  return canSelect;
}

bool TcxSSListener::ActiveSheetChanging(std::int32_t page) {
  bool canSelect = true;
  if (!IsLocked() && FOwner.OnActiveSheetChanging) FOwner.OnActiveSheetChanging(FOwner, page, canSelect);
  return canSelect;
}

void TcxSSListener::SelectionChanged(TcxSSBookSheet& sheet) {
  if (IsLocked()) return;
  if (FOwner.OnSetSelection) FOwner.OnSetSelection(FOwner, sheet);
  FOwner.View().Refresh();
}

void TcxSSListener::SheetCaptionChanging(TcxSSBookSheet& sheet, std::u16string& caption) {
  // The modified flag is set before the lock check, so a rename while locked still marks the book
  // modified.
  FOwner.MarkModified();
  if (!IsLocked() && FOwner.OnChangeSheetCaption) FOwner.OnChangeSheetCaption(sheet, caption);
}

bool TcxSSListener::Editing(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) {
  bool canEdit = true;
  if (!IsLocked() && FOwner.OnEditing) FOwner.OnEditing(sheet, col, row, canEdit);
  return canEdit;
}

void TcxSSListener::HistoryChanged() {
  if (!IsLocked() && FOwner.OnHistoryChanged) FOwner.OnHistoryChanged(FOwner);
}

bool TcxSSListener::MergingCells(TcxSSBookSheet& sheet, const TRect& rect, bool isMerge) {
  // With no handler, or while locked, the answer is isMerge itself.
  bool canMerge = isMerge;
  if (!IsLocked() && FOwner.OnMergeCells) FOwner.OnMergeCells(sheet, rect, isMerge, canMerge);
  return canMerge;
}

void TcxSSListener::Resizing(TcxSSBookSheet& sheet, TcxSSHeaderType kind, std::int32_t index,
                             std::int32_t& size) {
  // Any kind other than htCol is routed to the row handler.
  const auto& handler = kind == htCol ? FOwner.OnResizeCol : FOwner.OnResizeRow;
  if (handler) handler(sheet, index, size);
}

void TcxSSListener::VisibleChanged(TcxSSBookSheet& sheet, TcxSSHeaderType kind, std::int32_t index,
                                   bool wasVisible, bool visible) {
  const auto& handler = kind == htCol ? FOwner.OnChangeColVisible : FOwner.OnChangeRowVisible;
  if (handler) handler(FOwner, sheet, index, wasVisible, visible);
}

bool TcxSSListener::ClearingCells(TcxSSBookSheet& sheet, const TRect& rect, bool& useDefaultStyle) {
  bool canClear = true;
  if (FOwner.OnClearCells) FOwner.OnClearCells(sheet, rect, useDefaultStyle, canClear);
  return canClear;
}

void TcxSSListener::Progress(std::int32_t percent) {
  if (FOwner.OnProgress) FOwner.OnProgress(FOwner, percent);
}

bool TcxSSListener::DeletingSheet(std::int32_t page) {
  bool canDelete = true;
  if (FOwner.OnDeleteSheet) FOwner.OnDeleteSheet(page, canDelete);
  return canDelete;
}

bool TcxSSListener::ExchangingSheets(std::int32_t page1, std::int32_t page2) {
  bool canExchange = true;
  if (FOwner.OnExchangeSheets) FOwner.OnExchangeSheets(page1, page2, canExchange);
  return canExchange;
}

bool TcxSSListener::FormattingCells(TRect& rect) {
  bool canFormat = true;
  if (FOwner.OnFormatCells) FOwner.OnFormatCells(FOwner, rect, canFormat);
  return canFormat;
}

void TcxSSListener::EndEdit(TcxSSBookSheet& sheet) {
  if (FOwner.OnEndEdit) FOwner.OnEndEdit(sheet);
}

void TcxSSListener::AfterCalculation() {
  if (!FOwner.OnAfterCalculation) return;
  Lock();
  try {
    FOwner.OnAfterCalculation(FOwner);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

void TcxSSListener::DefaultStyleChanged(const TcxSSCellStyleRec&, const TcxSSCellStyleRec&) {
  // Extents are invalidated even while locked; only the repaint waits for the lock.
  FOwner.InvalidateContentExtents();
  Refresh();
}

void TcxSSListener::Refresh() {
  if (!IsLocked()) FOwner.View().Refresh();
}

} // namespace tabulora
