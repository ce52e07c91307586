#include "view/grid_view.h"

#include "model/book.h"

#include <QPainter>

namespace tabulora {

// First cut: the widget attaches to the book and repaints on request; cell
// painting, selection, keys and the editor follow.
TcxSSGridView::TcxSSGridView(TcxCustomSpreadSheetBook& book, QWidget* parent)
    : QAbstractScrollArea(parent), FBook(book) {
  FBook.SetView(this);
}

TcxSSGridView::~TcxSSGridView() { FBook.SetView(nullptr); }

void TcxSSGridView::Refresh() { viewport()->update(); }
void TcxSSGridView::RefreshTabs() { viewport()->update(); }
void TcxSSGridView::InvalidateCells(TcxSSBookSheet&, const TRect&) { viewport()->update(); }
void TcxSSGridView::DeactivateEditor() {}
bool TcxSSGridView::IsEditing() const { return false; }
void TcxSSGridView::ShowEditor() {}
void TcxSSGridView::Undo() {}
void TcxSSGridView::Redo() {}
void TcxSSGridView::ClearSelection(bool) {}
void TcxSSGridView::CopySelection(bool) {}
void TcxSSGridView::PasteAtSelection() {}
QRect TcxSSGridView::CellRect(std::int32_t, std::int32_t) const { return {}; }
bool TcxSSGridView::CellAt(const QPoint&, TPoint&) const { return false; }
void TcxSSGridView::MakeCellVisible(std::int32_t, std::int32_t) {}

void TcxSSGridView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().base());
}

} // namespace tabulora
