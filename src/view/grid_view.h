#pragma once
// The spreadsheet grid: a custom-painted widget that shows the active sheet of
// a book (cells, headers, gridlines, sheet tabs, selection), scrolls, handles
// the mouse and keyboard and hosts the in-place cell editor. It is the book's
// view: the book asks it to repaint and to close its editor through
// IcxSSBookView, and every selection or edit it makes goes through the book's
// own operations, so that the book raises its events.

#include "model/book_view.h"
#include "model/model_types.h"

#include <QAbstractScrollArea>

#include <cstdint>

class QMenu;

namespace tabulora {

class TcxCustomSpreadSheetBook;
class TcxSSBookSheet;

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
  void DeactivateEditor() override;

  // --- in-place editor ---
  bool IsEditing() const;
  // Opens the editor on the active cell with the cell's edit text (F2).
  void ShowEditor();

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

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TcxCustomSpreadSheetBook& FBook;
  QMenu* FContextMenu = nullptr;
};

} // namespace tabulora
