/*
 * Helpers that the view tests share. Free functions edit cells through the sheet's cell objects
 * and read them back, paint a range of cells into an image, and count dark pixels in it. A catcher
 * accepts any modal message box and keeps its text. The GridViewTest fixture attaches counters to
 * the book's events, shows a 900×600 grid view, and turns cell coordinates into mouse input on the
 * viewport and key input on the view. SetUp must run before any other fixture helper, since each
 * one goes through FView.
 */
#include "view_test_support.h"

#include "view/grid_view.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace tabulora::testing {

TViewTestBook::TViewTestBook() : FBook(std::make_unique<TcxSpreadSheetBook>()) {}

void TypeText(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, const std::u16string& text) {
  sheet.GetCellObject(col, row)->SetText(text);
}

std::u16string CellText(const TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) {
  TcxSSCellRec rec;
  sheet.DataStorage().GetCellRec(col, row, rec);
  return rec.Text;
}

void SetFill(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TcxSSColor color) {
  sheet.GetCellObject(col, row)->Style().Brush().AssignInfo(fsSolid, color, color);
}

void SetEdge(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TcxSSEdgeBorder edge,
             TcxSSEdgeLineStyle style, TcxSSColor color) {
  sheet.GetCellObject(col, row)->Style().Borders().Edges(edge).AssignInfo(style, color);
}

void SetHorzAlign(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TcxHorzTextAlign align) {
  sheet.GetCellObject(col, row)->Style().SetHorzTextAlign(align);
}

void SetFontColor(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TcxSSColor color) {
  // The cell object is kept in a local so that the font reference taken from it is used while the
  // object is still held.
  auto object = sheet.GetCellObject(col, row);
  TcxSSFont& font = object->Style().Font();
  // Every font attribute is reassigned with its current value except the color.
  font.AssignInfo(font.Name(), font.Size(), font.Style(), font.Charset(), color);
}

QImage PaintCells(const TcxSSBookSheet& sheet, const TRect& cells, const TcxSSPaintOptions& options,
                  qreal scale) {
  // The box is measured from the range's own top-left cell, so the image is exactly the size of
  // the range; scale enlarges both the image and the painter.
  const QRect box = SheetCellsRect(sheet, {cells.Left, cells.Top}, cells);
  QImage image(qRound(box.width() * scale), qRound(box.height() * scale), QImage::Format_RGB32);
  // The kUnpainted background lets a test tell pixels that PaintSheetCells never touched from
  // painted ones.
  image.fill(kUnpainted);
  QPainter painter(&image);
  painter.scale(scale, scale);
  PaintSheetCells(painter, sheet, cells, QPoint(0, 0), options);
  return image;
}

QRect CellBox(const TcxSSBookSheet& sheet, const TRect& painted, std::int32_t col, std::int32_t row) {
  // The cell's box is relative to the painted range's top-left, which matches the coordinates of
  // PaintCells' image at scale 1.
  return SheetCellsRect(sheet, {painted.Left, painted.Top}, {col, row, col, row});
}

// Lightness runs from 0 to 255; anything below 110 counts as dark.
bool IsDark(const QColor& color) { return color.lightness() < 110; }

int DarkPixels(const QImage& image, const QRect& rect) {
  int count = 0;
  // Intersecting with the image's bounds keeps pixelColor inside the image; a rectangle wholly
  // outside counts 0.
  const QRect inside = rect & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (IsDark(image.pixelColor(x, y))) ++count;
  return count;
}

TMessageBoxCatcher::TMessageBoxCatcher() {
  FTimer.setInterval(10);
  // Every 10 ms the timer looks for a modal message box, keeps its text and accepts it, so the
  // code that opened the box can return.
  QObject::connect(&FTimer, &QTimer::timeout, [this] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      FTexts << box->text();
      box->accept();
    }
  });
  FTimer.start();
}

void GridViewTest::SetUp() {
  // These handlers only count and never change canSelect; a test that assigns its own handler
  // stops that counter.
  Book().OnActiveCellChanging = [this](TcxSSBookSheet&, const TPoint&, bool&) { ++ActiveCellChanges; };
  Book().OnSetSelection = [this](TcxCustomSpreadSheetBook&, TcxSSBookSheet&) { ++SelectionChanges; };
  Book().OnEndEdit = [this](TcxSSBookSheet&) { ++EndEdits; };
  FView = std::make_unique<TcxSSGridView>(Book());
  FView->resize(900, 600);
  FView->show();
  FView->activateWindow();
  // The view must be exposed before input and paint events reach it; on failure, ASSERT_TRUE ends
  // SetUp early and the test does not run.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FView.get()));
  // Focus is needed because Key sends key events to the view itself.
  FView->setFocus();
}

// The view is destroyed in TearDown, which runs before the fixture's own members, including the
// book the view was built from, are destroyed.
void GridViewTest::TearDown() { FView.reset(); }

QWidget* GridViewTest::Port() const { return FView->viewport(); }

QPoint GridViewTest::CellCenter(std::int32_t col, std::int32_t row) const {
  return FView->CellRect(col, row).center();
}

void GridViewTest::Click(std::int32_t col, std::int32_t row, Qt::KeyboardModifiers modifiers) {
  ClickAt(CellCenter(col, row), modifiers);
}

void GridViewTest::ClickAt(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
  QTest::mouseClick(Port(), Qt::LeftButton, modifiers, pos);
}

void GridViewTest::Drag(const QPoint& from, const QPoint& to) {
  QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, from);
  // The move is built by hand with LeftButton in the buttons state, so the view sees a drag. It
  // jumps straight to the target in a single move.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(Port()->mapToGlobal(to)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Port(), &move);
  QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, to);
}

void GridViewTest::Key(int key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(FView.get(), static_cast<Qt::Key>(key), modifiers);
}

void GridViewTest::Type(const QString& text) { QTest::keyClicks(FView.get(), text); }

} // namespace tabulora::testing
