// The grid's keyboard and mouse: moving and extending the selection,
// the keys of the view's commands, starting the editor, header drags.

#include "view/grid_view.h"

#include "model/book.h"
#include "view/cell_fitting.h"
#include "view/grid_navigation.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace tabulora {

namespace {

// The commands the view's keys can run; HandleCommandKey turns each into a call of the matching
// public command or, for select all, a selection of the whole sheet.
enum class TViewCommand { vcUndo, vcRedo, vcClear, vcClearAll, vcCopy, vcCut, vcPaste, vcSelectAll };

// One key with the exact set of modifiers it needs; the modifiers are compared after Modifiers()
// has masked the event's own.
struct TKeyBinding {
  int Key;
  Qt::KeyboardModifiers Modifiers;
  TViewCommand Command;
};

// The keys of the view's commands; the Insert and Delete forms need exactly
// their modifier.
const std::array<TKeyBinding, 11>& CommandKeys() {
  // Built once on first use. No two entries share both key and modifiers, so the order of the
  // entries does not change which command a key finds.
  static const std::array<TKeyBinding, 11> keys = {{
      {Qt::Key_Z, Qt::ControlModifier, TViewCommand::vcUndo},
      {Qt::Key_Y, Qt::ControlModifier, TViewCommand::vcRedo},
      {Qt::Key_Delete, Qt::NoModifier, TViewCommand::vcClear},
      {Qt::Key_Delete, Qt::ControlModifier, TViewCommand::vcClearAll},
      {Qt::Key_C, Qt::ControlModifier, TViewCommand::vcCopy},
      {Qt::Key_Insert, Qt::ControlModifier, TViewCommand::vcCopy},
      {Qt::Key_X, Qt::ControlModifier, TViewCommand::vcCut},
      {Qt::Key_Delete, Qt::ShiftModifier, TViewCommand::vcCut},
      {Qt::Key_V, Qt::ControlModifier, TViewCommand::vcPaste},
      {Qt::Key_Insert, Qt::ShiftModifier, TViewCommand::vcPaste},
      {Qt::Key_A, Qt::ControlModifier, TViewCommand::vcSelectAll},
  }};
  return keys;
}

// Keeps only Shift, Control, Alt and Meta, so flags such as the keypad modifier are dropped:
// Delete on the numeric keypad still matches the plain Delete binding.
Qt::KeyboardModifiers Modifiers(const QInputEvent* event) {
  return event->modifiers() &
         (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// Linear search with exact modifier equality, so Ctrl+Shift+C matches nothing and falls through to
// the other key handling.
const TKeyBinding* CommandOfKey(const QKeyEvent* event) {
  for (const TKeyBinding& binding : CommandKeys())
    if (binding.Key == event->key() && binding.Modifiers == Modifiers(event)) return &binding;
  return nullptr;
}

// One step of an arrow key.
struct TStep {
  std::int32_t DX = 0;
  std::int32_t DY = 0;
};

// Fills step only for the four arrows and returns false for any other key, leaving step untouched.
bool ArrowStep(int key, TStep& step) {
  switch (key) {
    case Qt::Key_Left: step = {-1, 0}; return true;
    case Qt::Key_Right: step = {1, 0}; return true;
    case Qt::Key_Up: step = {0, -1}; return true;
    case Qt::Key_Down: step = {0, 1}; return true;
    default: return false;
  }
}

} // namespace

// ---- selection --------------------------------------------------------------

TRect TcxSSGridView::ColumnsRect(std::int32_t from, std::int32_t to) {
  // Whole columns span every row; NormalizedRect orders the bounds, so ColumnsRect(5, 2) covers
  // columns 2 to 5 whichever way a drag went.
  return NormalizedRect({from, 0, to, kSheetRowCount - 1});
}

TRect TcxSSGridView::RowsRect(std::int32_t from, std::int32_t to) {
  return NormalizedRect({0, from, kSheetColumnCount - 1, to});
}

// FSelecting is true only while the sheet applies the view's own change, so the view can tell its
// changes from outside ones; the catch clears it before rethrowing.
void TcxSSGridView::SelectRect(const TRect& rect, const TPoint& anchor, const TPoint& cursor) {
  TcxSSBookSheet& sheet = Sheet();
  const TRect before = sheet.SelectionRect();
  FSelecting = true;
  try {
    sheet.SetSelectionRect(rect);
  } catch (...) {
    FSelecting = false;
    throw;
  }
  FSelecting = false;
  FKnownSelection = sheet.SelectionRect();
  // A refused change (OnActiveCellChanging) leaves anchor and cursor.
  if (FKnownSelection != before || before == NormalizedRect(rect)) {
    FAnchor = anchor;
    FCursor = cursor;
  }
  // The view follows the cursor, the end that moves, not the anchor, so extending a selection
  // upwards scrolls up even though the anchor is below.
  MakeCellVisible(FCursor.X, FCursor.Y);
  UpdateScrollBars();
  viewport()->update();
}

void TcxSSGridView::SelectCell(const TPoint& cell) { SelectRect({cell.X, cell.Y, cell.X, cell.Y}, cell, cell); }

// The anchor stays fixed and the rectangle is rebuilt from it to the new cursor each time, so
// shrinking back past the anchor works.
void TcxSSGridView::ExtendSelection(const TPoint& cursor) {
  SelectRect(NormalizedRect({FAnchor.X, FAnchor.Y, cursor.X, cursor.Y}), FAnchor, cursor);
}

// CheckInMergeRange gives the merged area holding the active cell, so a step leaves from its far
// edge: active cell in merged B2:D3 moving right starts from column D and lands on the next shown
// column after it.
void TcxSSGridView::MoveActiveCell(std::int32_t dx, std::int32_t dy) {
  TcxSSBookSheet& sheet = Sheet();
  TcxSSDataStorage& storage = sheet.DataStorage();
  TRect area;
  storage.CheckInMergeRange(sheet.ActiveCell(), area);
  FSelecting = true;
  try {
    // From the far side of a merged area, to the next shown column or row.
    if (dx != 0) {
      const std::int32_t from = dx > 0 ? area.Right : area.Left;
      const std::int32_t to = NextShownIndex(sheet.Cols(), from, dx, kSheetColumnCount);
      // When NextShownIndex finds nothing further (the sheet's edge, or only hidden elements
      // beyond), it returns from and the cell is left where it is.
      if (to != from) storage.SetCol(to);
    }
    if (dy != 0) {
      const std::int32_t from = dy > 0 ? area.Bottom : area.Top;
      const std::int32_t to = NextShownIndex(sheet.Rows(), from, dy, kSheetRowCount);
      if (to != from) storage.SetRow(to);
    }
  } catch (...) {
    FSelecting = false;
    throw;
  }
  FSelecting = false;
  // The selection is read back from the sheet, and anchor and cursor collapse onto the active
  // cell, so a later Shift+arrow extends from where the cell ended up.
  FKnownSelection = sheet.SelectionRect();
  FAnchor = FCursor = sheet.ActiveCell();
  MakeCellVisible(FCursor.X, FCursor.Y);
  UpdateScrollBars();
  viewport()->update();
}

void TcxSSGridView::MoveActiveCellTo(const TPoint& cell) { SelectCell(cell); }

// The mouse is clamped into the cell area so a drag past an edge picks the outermost visible
// column or row; std::max keeps clamp's bounds ordered when the area is empty.
void TcxSSGridView::DragSelection(const QPoint& pos) {
  const QRect area = CellArea();
  const QPoint inside(std::clamp(pos.x(), area.left(), std::max(area.right(), area.left())),
                      std::clamp(pos.y(), area.top(), std::max(area.bottom(), area.top())));
  const TPoint cell{ColumnAtX(inside.x()), RowAtY(inside.y())};
  switch (FDrag) {
    case TDrag::Cells:
      if (cell != FCursor) ExtendSelection(cell);
      break;
    case TDrag::Columns:
      // The cursor keeps the top row shown, so MakeCellVisible scrolls only sideways while whole
      // columns are dragged; a new selection is made only when the column changes.
      if (cell.X != FCursor.X) SelectRect(ColumnsRect(FAnchor.X, cell.X), FAnchor, {cell.X, FTopRow});
      break;
    case TDrag::Rows:
      if (cell.Y != FCursor.Y) SelectRect(RowsRect(FAnchor.Y, cell.Y), FAnchor, {FLeftCol, cell.Y});
      break;
    default: break;
  }
}

// ---- keys -------------------------------------------------------------------

bool TcxSSGridView::event(QEvent* event) {
  // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress here instead of firing a
  // window shortcut on the same key. While the editor is open, the override is not claimed.
  if (event->type() == QEvent::ShortcutOverride && !IsEditing() && HasSheet() &&
      CommandOfKey(static_cast<QKeyEvent*>(event))) {
    // The view's own keys win over shortcuts of the same keys in the window.
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab moves the active cell instead of the focus.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

bool TcxSSGridView::HandleCommandKey(QKeyEvent* event) {
  const TKeyBinding* binding = CommandOfKey(event);
  if (!binding) return false;
  switch (binding->Command) {
    case TViewCommand::vcUndo: Undo(); break;
    case TViewCommand::vcRedo: Redo(); break;
    case TViewCommand::vcClear: ClearSelection(false); break;
    case TViewCommand::vcClearAll: ClearSelection(true); break;
    case TViewCommand::vcCopy: CopySelection(false); break;
    case TViewCommand::vcCut: CopySelection(true); break;
    case TViewCommand::vcPaste: PasteAtSelection(); break;
    case TViewCommand::vcSelectAll:
      // The cursor is the current top-left cell, so selecting everything does not scroll the view.
      SelectRect({0, 0, kSheetColumnCount - 1, kSheetRowCount - 1}, {0, 0}, {FLeftCol, FTopRow});
      break;
  }
  return true;
}

bool TcxSSGridView::HandleNavigationKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = Modifiers(event);
  // Alt and Meta combinations are never navigation; they fall through so the window can use them.
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  const bool control = (modifiers & Qt::ControlModifier) != 0;
  TcxSSBookSheet& sheet = Sheet();
  // Shift moves the selection's free end; otherwise the active cell moves.
  const TPoint from = shift ? FCursor : sheet.ActiveCell();
  auto go = [&](const TPoint& cell) {
    if (shift)
      ExtendSelection(cell);
    else
      MoveActiveCellTo(cell);
  };
  TStep step;
  if (ArrowStep(event->key(), step)) {
    // Control+arrow jumps along the current row or column to the index DataEdgeIndex reports,
    // moving the active cell or, with Shift, extending to it.
    if (control) {
      const bool alongColumns = step.DX != 0;
      const std::int32_t index =
          DataEdgeIndex(sheet, alongColumns ? htCol : htRow, alongColumns ? from.Y : from.X,
                        alongColumns ? from.X : from.Y, alongColumns ? step.DX : step.DY);
      go(alongColumns ? TPoint{index, from.Y} : TPoint{from.X, index});
    } else if (shift) {
      ExtendSelection({NextShownIndex(sheet.Cols(), from.X, step.DX, kSheetColumnCount),
                       NextShownIndex(sheet.Rows(), from.Y, step.DY, kSheetRowCount)});
    } else {
      MoveActiveCell(step.DX, step.DY);
    }
    return true;
  }
  switch (event->key()) {
    case Qt::Key_Tab:
      // Ctrl+Tab and Ctrl+Shift+Tab are left unhandled for the window.
      if (control) return false;
      MoveActiveCell(1, 0);
      return true;
    case Qt::Key_Backtab:
      if (control) return false;
      MoveActiveCell(-1, 0);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (control) return false;
      MoveActiveCell(0, shift ? -1 : 1);
      return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
      if (control) return false;
      // FullyShownRows is at least 1. With 20 rows fully shown and the cell at row 5, PageDown
      // scrolls the top row by 20 and moves the cell to row 25, clamped to the sheet.
      const std::int32_t page = FullyShownRows();
      const std::int32_t rows = event->key() == Qt::Key_PageDown ? page : -page;
      // The view and the cell move by the same page.
      ScrollTo(FLeftCol, FTopRow + rows);
      std::int32_t row = std::clamp(from.Y + rows, 0, kSheetRowCount - 1);
      // A hidden target row is replaced by the nearest shown row back toward the start; if none is
      // found, the row stays at its old value.
      if (!sheet.Rows().IsElementVisible(row)) {
        const std::int32_t next = NextShownIndex(sheet.Rows(), row, rows > 0 ? -1 : 1, kSheetRowCount);
        row = next != row ? next : from.Y;
      }
      go({from.X, row});
      return true;
    }
    case Qt::Key_Home: {
      // FirstShownIndex can yield below 0 (nothing shown); std::max falls back to 0. Plain Home
      // keeps the row, Ctrl+Home also goes to the first shown row.
      const std::int32_t col = std::max(FirstShownIndex(sheet.Cols(), kSheetColumnCount), 0);
      const std::int32_t row = control ? std::max(FirstShownIndex(sheet.Rows(), kSheetRowCount), 0) : from.Y;
      go({col, row});
      return true;
    }
    case Qt::Key_End:
      // End alone does nothing here; only Ctrl+End goes to LastUsedCell.
      if (!control) return false;
      go(LastUsedCell(sheet));
      return true;
    default: return false;
  }
}

void TcxSSGridView::keyPressEvent(QKeyEvent* event) {
  if (IsEditing()) {
    // Keys reaching the grid while it edits belong to the editor; one the
    // editor leaves comes back here and ends with the grid.
    if (FForwardingKey) {
      event->ignore();
      return;
    }
    FForwardingKey = true;
    QCoreApplication::sendEvent(FEditor, event);
    FForwardingKey = false;
    return;
  }
  if (!HasSheet()) {
    event->ignore();
    return;
  }
  // Command keys are checked first, so Delete with a modifier is a command, never navigation.
  if (HandleCommandKey(event) || HandleNavigationKey(event)) {
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers modifiers = Modifiers(event);
  if (event->key() == Qt::Key_F2 && modifiers == Qt::NoModifier) {
    ShowEditor();
    return;
  }
  // Typing a character starts an edit with that character.
  const QString text = event->text();
  // Shift is allowed so capitals and shifted symbols start an edit, but Control, Alt or Meta
  // chords never do.
  if (!text.isEmpty() && text.front().isPrint() &&
      !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    BeginEdit(&text, TcxSSEditMode::emTyping);
    return;
  }
  // Ignored keys propagate to the parent widget.
  event->ignore();
}

void TcxSSGridView::inputMethodEvent(QInputMethodEvent* event) {
  // Text composed with an input method starts an edit as a typed character does.
  const QString text = event->commitString();
  // Only committed text starts the edit; pre-edit text still being composed is passed on to the
  // base class.
  if (!IsEditing() && HasSheet() && !text.isEmpty()) {
    BeginEdit(&text, TcxSSEditMode::emTyping);
    event->accept();
    return;
  }
  QAbstractScrollArea::inputMethodEvent(event);
}

void TcxSSGridView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

// ---- mouse ------------------------------------------------------------------

void TcxSSGridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !HasSheet()) return;
  // An open edit is committed before the click changes the selection, so the typed text is stored
  // in the cell being edited, not the clicked one.
  if (IsEditing()) CommitEdit(TcxSSEditExit::eeStay);
  const QPoint pos = event->position().toPoint();
  FMousePos = pos;
  const THit hit = HitTest(pos);
  const bool shift = (Modifiers(event) & Qt::ShiftModifier) != 0;
  switch (hit.Part) {
    case THit::TPart::Cell:
      if (shift)
        ExtendSelection({hit.Col, hit.Row});
      else
        SelectCell({hit.Col, hit.Row});
      FDrag = TDrag::Cells;
      break;
    case THit::TPart::ColumnHeader: {
      // With Shift, the rows or columns run from the anchor's column to the clicked one; without
      // it, the clicked header becomes both ends.
      const std::int32_t from = shift ? FAnchor.X : hit.Col;
      SelectRect(ColumnsRect(from, hit.Col), {from, 0}, {hit.Col, FTopRow});
      FDrag = TDrag::Columns;
      break;
    }
    case THit::TPart::RowHeader: {
      const std::int32_t from = shift ? FAnchor.Y : hit.Row;
      SelectRect(RowsRect(from, hit.Row), {0, from}, {FLeftCol, hit.Row});
      FDrag = TDrag::Rows;
      break;
    }
    // The corner selects the whole sheet and starts no drag.
    case THit::TPart::Corner:
      SelectRect({0, 0, kSheetColumnCount - 1, kSheetRowCount - 1}, {0, 0}, {FLeftCol, FTopRow});
      break;
    case THit::TPart::ColumnBorder:
      FDrag = TDrag::ColumnSize;
      FDragIndex = hit.Col;
      // FDragPosition is the column's right edge in the viewport; the offset keeps the grab
      // distance so the line does not jump. A column at x 100 with width 64 gives 164; pressing at
      // 162 gives offset 2.
      FDragPosition = static_cast<int>(ColumnX(hit.Col)) + Sheet().Cols().GetElementSize(hit.Col);
      FDragOffset = FDragPosition - pos.x();
      viewport()->update();
      break;
    case THit::TPart::RowBorder:
      FDrag = TDrag::RowSize;
      FDragIndex = hit.Row;
      FDragPosition = static_cast<int>(RowY(hit.Row)) + Sheet().Rows().GetElementSize(hit.Row);
      FDragOffset = FDragPosition - pos.y();
      viewport()->update();
      break;
    case THit::TPart::Outside: break;
  }
}

void TcxSSGridView::mouseMoveEvent(QMouseEvent* event) {
  if (!HasSheet()) return;
  const QPoint pos = event->position().toPoint();
  FMousePos = pos;
  switch (FDrag) {
    case TDrag::None: {
      const THit::TPart part = HitTest(pos).Part;
      viewport()->setCursor(part == THit::TPart::ColumnBorder ? Qt::SplitHCursor
                            : part == THit::TPart::RowBorder  ? Qt::SplitVCursor
                                                              : Qt::ArrowCursor);
      return;
    }
    case TDrag::ColumnSize:
      // The dragged edge cannot go left of the column's start, so the size given on release is
      // never negative.
      FDragPosition = std::max(pos.x() + FDragOffset, static_cast<int>(ColumnX(FDragIndex)));
      viewport()->update();
      return;
    case TDrag::RowSize:
      FDragPosition = std::max(pos.y() + FDragOffset, static_cast<int>(RowY(FDragIndex)));
      viewport()->update();
      return;
    default:
      // Cells, Columns and Rows drags; the timer repeats AutoScroll while the mouse is outside the
      // cell area.
      DragSelection(pos);
      // Beyond the cell area the grid scrolls on while the button is held.
      if (CellArea().contains(pos))
        FAutoScrollTimer.stop();
      else if (!FAutoScrollTimer.isActive())
        FAutoScrollTimer.start();
      return;
  }
}

void TcxSSGridView::AutoScroll() {
  // The timer can still fire after the drag ended; it then stops itself.
  if (FDrag != TDrag::Cells && FDrag != TDrag::Columns && FDrag != TDrag::Rows) {
    FAutoScrollTimer.stop();
    return;
  }
  const QRect area = CellArea();
  // Each tick moves one shown column or row toward the side the mouse is past, then re-runs
  // DragSelection with the last mouse position so the selection reaches the newly shown cells.
  const std::int32_t dx = FMousePos.x() > area.right() ? 1 : FMousePos.x() < area.left() ? -1 : 0;
  const std::int32_t dy = FMousePos.y() > area.bottom() ? 1 : FMousePos.y() < area.top() ? -1 : 0;
  ScrollTo(NextShownIndex(Sheet().Cols(), FLeftCol, dx, kSheetColumnCount),
           NextShownIndex(Sheet().Rows(), FTopRow, dy, kSheetRowCount));
  DragSelection(FMousePos);
}

void TcxSSGridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const TDrag drag = FDrag;
  // The drag is cleared and the timer stopped before the sheet check, so no drag survives a sheet
  // going away.
  FDrag = TDrag::None;
  FAutoScrollTimer.stop();
  if (!HasSheet()) return;
  if (drag == TDrag::ColumnSize)
    ResizeHeaderElement(htCol, FDragIndex, FDragPosition - static_cast<int>(ColumnX(FDragIndex)));
  if (drag == TDrag::RowSize)
    ResizeHeaderElement(htRow, FDragIndex, FDragPosition - static_cast<int>(RowY(FDragIndex)));
  viewport()->update();
}

void TcxSSGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !HasSheet()) return;
  const THit hit = HitTest(event->position().toPoint());
  switch (hit.Part) {
    case THit::TPart::Cell: ShowEditor(); break;
    // Double-clicking a border sizes the column or row to the width or height FittedColumnWidth or
    // FittedRowHeight reports for its content.
    case THit::TPart::ColumnBorder: ResizeHeaderElement(htCol, hit.Col, FittedColumnWidth(Sheet(), hit.Col)); break;
    case THit::TPart::RowBorder: ResizeHeaderElement(htRow, hit.Row, FittedRowHeight(Sheet(), hit.Row)); break;
    default: break;
  }
}

void TcxSSGridView::wheelEvent(QWheelEvent* event) {
  if (!HasSheet()) return;
  // Three rows (or columns) for each step of the wheel (120 units).
  const QPoint delta = event->angleDelta();
  // A horizontal delta, or Shift with a vertical wheel, scrolls columns; with Shift and only a
  // vertical delta, the y delta is used.
  const bool sideways = delta.x() != 0 || (Modifiers(event) & Qt::ShiftModifier);
  FWheelRemainder += sideways ? (delta.x() != 0 ? delta.x() : delta.y()) : delta.y();
  // 40 units make one step, so a 120-unit notch gives three. Wheel up (positive) gives negative
  // steps. High-resolution deltas of -60 give one step and keep -20; the next -60 makes -80, two
  // steps, remainder 0.
  const std::int32_t steps = -FWheelRemainder / 40;
  FWheelRemainder += steps * 40;
  if (steps == 0) return;
  if (sideways)
    ScrollTo(NextShownIndex(Sheet().Cols(), FLeftCol, steps, kSheetColumnCount), FTopRow);
  else
    ScrollTo(FLeftCol, NextShownIndex(Sheet().Rows(), FTopRow, steps, kSheetRowCount));
  event->accept();
}

void TcxSSGridView::contextMenuEvent(QContextMenuEvent* event) {
  if (!HasSheet()) return;
  const TRect& selection = Sheet().SelectionRect();
  QPoint place = event->globalPos();
  // From the mouse, a click outside every cell shows no menu. From the keyboard, the menu opens at
  // the centre of the active cell's rectangle.
  if (event->reason() == QContextMenuEvent::Mouse) {
    // A right click outside the selection selects the cell first.
    TPoint cell;
    if (!CellAt(event->pos(), cell)) return;
    if (cell.X < selection.Left || cell.X > selection.Right || cell.Y < selection.Top ||
        cell.Y > selection.Bottom)
      SelectCell(cell);
  } else {
    const TPoint active = Sheet().ActiveCell();
    place = viewport()->mapToGlobal(CellRect(active.X, active.Y).center());
  }
  // The menu is not owned and is shown only when one was set.
  if (FContextMenu) FContextMenu->popup(place);
}

} // namespace tabulora
