#pragma once
// The spreadsheet grid: a custom-painted widget that shows the active sheet of
// a book (cells, headers, gridlines, sheet tabs, selection), scrolls, handles
// the mouse and keyboard and hosts the in-place cell editor. It is the book's
// view: the book asks it to repaint and to close its editor through
// IcxSSBookView, and every selection or edit it makes goes through the book's
// own operations, so that the book raises its events.
//
// The grid scrolls by whole columns and rows: the top-left cell shown is
// always a cell's corner. Cells are painted by PaintSheetCells
// (cell_painter.h), which printing shares.

#include "model/book_view.h"
#include "model/model_types.h"
#include "view/cell_editor.h"
#include "view/cell_painter.h"
#include "view/header_painter.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <string>
#include <unordered_map>

class QMenu;

namespace tabulora {

class TcxCustomSpreadSheetBook;
class TcxSSBookSheet;
class TcxSSSheetTabBar;

class TcxSSGridView : public QAbstractScrollArea, public IcxSSBookView {
  Q_OBJECT

public:
  // Becomes the book's view; the destructor detaches it again. The book must
  // outlive the view.
  explicit TcxSSGridView(TcxCustomSpreadSheetBook& book, QWidget* parent = nullptr);
  ~TcxSSGridView() override;

  TcxCustomSpreadSheetBook& Book() const { return FBook; }

  // --- IcxSSBookView ---
  void Refresh() override;
  void RefreshTabs() override;
  void InvalidateCells(TcxSSBookSheet& sheet, const TRect& rect) override;
  // Commits an open edit (the typed text is never lost) and closes the editor.
  void DeactivateEditor() override;

  // --- in-place editor ---
  bool IsEditing() const;
  // Opens the editor on the active cell with the cell's edit text (F2).
  void ShowEditor();
  // The editor while it is open (for the frame and tests), else null.
  TcxSSCellEditor* Editor() const { return IsEditing() ? FEditor.data() : nullptr; }

  // --- commands of the view's keys, also run by the frame's menus ---
  // Each shows the engine's message when the book refuses the operation.
  void Undo();
  void Redo();
  void ClearSelection(bool AndFormats);
  void CopySelection(bool Cut);
  void PasteAtSelection();

  // The context menu shown on a right click in the cell area (not owned).
  void SetContextMenu(QMenu* menu) { FContextMenu = menu; }

  // --- geometry in viewport coordinates, for the frame and for tests ---
  // The rectangle of a cell (of the whole area for a merged cell); empty when
  // the cell is not in the visible part of the sheet.
  QRect CellRect(std::int32_t col, std::int32_t row) const;
  // The cell under a viewport point; false outside the cell area.
  bool CellAt(const QPoint& pos, TPoint& cell) const;
  // Scrolls so that the cell is fully visible.
  void MakeCellVisible(std::int32_t col, std::int32_t row);

  // The header boxes in viewport coordinates (empty while headers are hidden
  // or the column or row is not shown).
  QRect ColumnHeaderRect(std::int32_t col) const;
  QRect RowHeaderRect(std::int32_t row) const;
  // The cell shown in the top-left corner of the cell area.
  TPoint TopLeftCell() const { return {FLeftCol, FTopRow}; }
  // The sheet tabs (for the frame's layout and tests).
  TcxSSSheetTabBar& TabBar() const { return *FTabBar; }

  // Paints the viewport's content for the rectangle ARect onto any painter
  // (the paint event; benchmarks paint into images with it).
  void PaintViewport(QPainter& painter, const QRect& rect);

signals:
  // The book asked for the edit in progress to end (DeactivateEditor) before
  // an operation on many cells: editors of the book outside the grid, such
  // as the formula bar, end theirs on it too.
  void EditsEnding();

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  // What a press of the mouse started.
  enum class TDrag { None, Cells, Columns, Rows, ColumnSize, RowSize };
  // A place of the viewport for the mouse.
  struct THit {
    enum class TPart { Outside, Cell, ColumnHeader, RowHeader, Corner, ColumnBorder, RowBorder } Part =
        TPart::Outside;
    std::int32_t Col = -1;
    std::int32_t Row = -1;
  };

  bool HasSheet() const;
  TcxSSBookSheet& Sheet() const;
  // Whether a sheet (perhaps freed since) is one of the book's pages; the
  // pointer is compared, never followed.
  bool BookHasSheet(const TcxSSBookSheet* sheet) const;

  // --- geometry ---
  int HeaderHeight() const;
  int HeaderWidth() const;
  QRect CellArea() const;
  // Viewport position of the start of a column or row (may lie outside).
  std::int64_t ColumnX(std::int32_t col) const;
  std::int64_t RowY(std::int32_t row) const;
  // The column or row at a viewport position in the cell area, clamped to the sheet.
  std::int32_t ColumnAtX(int x) const;
  std::int32_t RowAtY(int y) const;
  // Number of columns and rows wholly shown from the top-left cell (at least 1).
  std::int32_t FullyShownColumns() const;
  std::int32_t FullyShownRows() const;
  THit HitTest(const QPoint& pos) const;

  // --- scrolling ---
  void ScrollTo(std::int32_t leftCol, std::int32_t topRow);
  void UpdateScrollBars();
  void PlaceTabBar();
  void AutoScroll();

  // --- selection ---
  // Selects a rectangle through the sheet (widened to merged areas by it)
  // and remembers where an extension starts.
  void SelectRect(const TRect& rect, const TPoint& anchor, const TPoint& cursor);
  void SelectCell(const TPoint& cell);
  // Extends the selection from its anchor to a cell (Shift, dragging).
  void ExtendSelection(const TPoint& cursor);
  // The rectangle of columns or rows between two indexes, whole.
  static TRect ColumnsRect(std::int32_t from, std::int32_t to);
  static TRect RowsRect(std::int32_t from, std::int32_t to);
  // Moves the active cell by one shown cell (the merged area it is in is
  // left as a whole), through the storage's Col and Row.
  void MoveActiveCell(std::int32_t dx, std::int32_t dy);
  void MoveActiveCellTo(const TPoint& cell);
  // The keys that move or extend the selection; false for other keys.
  bool HandleNavigationKey(QKeyEvent* event);
  // The keys of the view's commands; false for other keys.
  bool HandleCommandKey(QKeyEvent* event);
  // The selection changed outside the view: the anchor follows it and the
  // cell comes into view.
  void FollowSelection();
  // The selection when the mouse is at pos while dragging over cells or headers.
  void DragSelection(const QPoint& pos);

  // --- editing ---
  // Opens the editor on the active cell: with AText when typing started it,
  // else with the cell's edit text. False when the cell refuses editing.
  bool BeginEdit(const QString* AText, TcxSSEditMode AMode);
  void CommitEdit(TcxSSEditExit AExit);
  void CancelEdit();
  void CloseEditor();
  void PlaceEditor();

  // --- header sizes ---
  void ResizeHeaderElement(TcxSSHeaderType kind, std::int32_t index, std::int32_t size);

  // --- painting ---
  TcxSSPaintOptions PaintOptions() const;
  TcxSSHeaderLook HeaderLook() const;
  void PaintSelection(QPainter& painter, const QRect& cellArea);

  // Runs a command of the view's keys on the active sheet: closes the editor
  // first and shows the engine's message when the book refuses.
  template <typename TCommand>
  void RunCommand(TCommand&& command);
  void ShowEngineMessage(const std::u16string& message);

  void PageRequested(std::int32_t page);

  TcxCustomSpreadSheetBook& FBook;
  QMenu* FContextMenu = nullptr;
  TcxSSSheetTabBar* FTabBar;
  QPointer<TcxSSCellEditor> FEditor;

  const TcxSSBookSheet* FShownSheet = nullptr;
  std::unordered_map<const TcxSSBookSheet*, TPoint> FSheetPositions;
  std::int32_t FLeftCol = 0;
  std::int32_t FTopRow = 0;
  bool FUpdatingScrollBars = false;
  int FWheelRemainder = 0;  // wheel turns too small for a row yet

  // The selection as the view last set or saw it, with its anchor (where
  // Shift extends from) and cursor (the end Shift moves).
  TRect FKnownSelection{-1, -1, -1, -1};
  TPoint FAnchor;
  TPoint FCursor;
  bool FSelecting = false;  // the view itself is changing the selection

  TDrag FDrag = TDrag::None;
  std::int32_t FDragIndex = -1;  // the column or row being resized
  int FDragPosition = 0;         // where the resized element would end, in the viewport
  int FDragOffset = 0;           // from the mouse to that end
  QPoint FMousePos;
  QTimer FAutoScrollTimer;

  // The edited cell while the editor is open.
  TcxSSBookSheet* FEditSheet = nullptr;
  TPoint FEditCell;
  bool FForwardingKey = false;  // a key of the grid is on its way to the editor
};

} // namespace tabulora
