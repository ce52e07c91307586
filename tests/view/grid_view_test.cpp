// The grid as a whole: header borders, sheet tabs, scrolling, the book's
// switches, repainting on the book's request and the context menu.

#include "view_test_support.h"

#include "model/header.h"
#include "styles/style_cache.h"
#include "view/grid_navigation.h"
#include "view/grid_view.h"
#include "view/qt_text_support.h"
#include "view/sheet_tab_bar.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace tabulora::testing {
namespace {

TEST_F(GridViewTest, DraggingAHeaderBorderResizesThroughTheBook) {
  // This records, in call order, the header type and index of each resize event, so the final
  // check proves exactly one event per drag.
  std::vector<std::pair<TcxSSHeaderType, std::int32_t>> resized;
  Book().OnResizeCol = [&](TcxSSBookSheet&, std::int32_t index, std::int32_t&) {
    resized.emplace_back(htCol, index);
  };
  Book().OnResizeRow = [&](TcxSSBookSheet&, std::int32_t index, std::int32_t&) {
    resized.emplace_back(htRow, index);
  };
  const int width = Sheet().Cols().GetElementSize(1);
  const QRect columnB = View().ColumnHeaderRect(1);
  // The drag starts on the right edge pixel of B's header, which is the border between B and C;
  // moving it 30 pixels widens B by 30.
  const QPoint border(columnB.right(), columnB.center().y());
  Drag(border, border + QPoint(30, 0));
  EXPECT_EQ(Sheet().Cols().GetElementSize(1), width + 30);

  const int height = Sheet().Rows().GetElementSize(2);
  const QRect row3 = View().RowHeaderRect(2);
  // This is the bottom edge pixel of row 3's header (index 2).
  const QPoint bottom(row3.center().x(), row3.bottom());
  Drag(bottom, bottom + QPoint(0, 12));
  EXPECT_EQ(Sheet().Rows().GetElementSize(2), height + 12);
  EXPECT_EQ(resized, (std::vector<std::pair<TcxSSHeaderType, std::int32_t>>{{htCol, 1}, {htRow, 2}}));

  // Each drag is a step of the history.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Sheet().Rows().GetElementSize(2), height);
  EXPECT_EQ(Sheet().Cols().GetElementSize(1), width + 30);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Sheet().Cols().GetElementSize(1), width);
  // The cells follow: C1 starts where B1 ended before the drag.
  EXPECT_EQ(View().CellRect(2, 0).left(), columnB.right() + 1);
  // After two undos, redo reapplies the older step first, which is the column resize.
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Sheet().Cols().GetElementSize(1), width + 30);
}

TEST_F(GridViewTest, ADoubleClickOnAHeaderBorderFitsTheColumnToItsTexts) {
  const std::u16string text = u"A text wider than a column of the default width";
  TypeText(Sheet(), 1, 3, text);
  TypeText(Sheet(), 1, 4, u"short");
  const QRect columnB = View().ColumnHeaderRect(1);
  QTest::mouseDClick(Port(), Qt::LeftButton, Qt::NoModifier, QPoint(columnB.right(), columnB.center().y()));
  const QFontMetrics metrics(QtFontOfRecord(*Book().StyleCache().DefaultStyleRec()->FontPtr));
  // The needed width is the text's advance in the default style's font plus a margin on each side.
  // The fitted width may exceed it by at most 4 pixels.
  const int needed = metrics.horizontalAdvance(ToQString(text)) + 2 * kCellTextMargin;
  EXPECT_GE(Sheet().Cols().GetElementSize(1), needed);
  EXPECT_LE(Sheet().Cols().GetElementSize(1), needed + 4);

  // A column without texts goes back to the default width.
  Sheet().Cols().SetElementSize(3, 30);
  const QRect columnD = View().ColumnHeaderRect(3);
  QTest::mouseDClick(Port(), Qt::LeftButton, Qt::NoModifier, QPoint(columnD.right(), columnD.center().y()));
  EXPECT_EQ(Sheet().Cols().GetElementSize(3), Sheet().Cols().DefaultSize());
}

TEST_F(GridViewTest, TabsShowTheVisiblePagesAndAClickActivatesOne) {
  Book().AddSheetPage(u"Second");
  Book().AddSheetPage(u"Third");
  // This hides "Second"; only visible pages get tabs, so tab index 1 is page index 2.
  Book().SetPageVisible(1, false);
  TcxSSSheetTabBar& tabs = View().TabBar();
  ASSERT_EQ(tabs.count(), 2);
  EXPECT_EQ(tabs.tabText(0), QStringLiteral("Sheet1"));
  EXPECT_EQ(tabs.tabText(1), QStringLiteral("Third"));
  QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(1).center());
  EXPECT_EQ(Book().ActivePage(), 2);
  EXPECT_EQ(tabs.currentIndex(), 1);

  // A refused change leaves the active page's tab current.
  Book().OnActiveSheetChanging = [](TcxCustomSpreadSheetBook&, std::int32_t, bool& canSelect) {
    canSelect = false;
  };
  QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(0).center());
  EXPECT_EQ(Book().ActivePage(), 2);
  EXPECT_EQ(tabs.currentIndex(), 1);

  Book().Pages(2).SetCaption(u"Renamed");
  EXPECT_EQ(tabs.tabText(1), QStringLiteral("Renamed"));
}

TEST_F(GridViewTest, ManyTabsScrollAndTheActivePagesTabIsShown) {
  // 39 added pages plus the first page make 40 tabs.
  for (int page = 1; page < 40; ++page) Book().AddSheetPage();
  TcxSSSheetTabBar& tabs = View().TabBar();
  ASSERT_EQ(tabs.count(), 40);
  // The last tab's right edge falls past the bar's width, so not all tabs fit.
  EXPECT_GT(tabs.tabRect(39).right(), tabs.width());  // more tabs than room
  Book().SetActivePage(39);
  // Pending events are processed first, so any tab-bar update delivered through the event loop has
  // run before the checks.
  QCoreApplication::processEvents();
  EXPECT_EQ(tabs.currentIndex(), 39);
  EXPECT_TRUE(tabs.rect().contains(tabs.tabRect(39).center()));
  EXPECT_FALSE(tabs.rect().contains(tabs.tabRect(0).center()));
}

TEST_F(GridViewTest, EachSheetKeepsItsOwnScrollPosition) {
  Book().AddSheetPage();
  // Moving the active cell to row 301 scrolls the view, so the top-left row becomes greater than
  // 0.
  Sheet().SetActiveCell({0, 300});
  const TPoint first = View().TopLeftCell();
  ASSERT_GT(first.Y, 0);
  Book().SetActivePage(1);
  EXPECT_EQ(View().TopLeftCell(), (TPoint{0, 0}));
  Book().SetActivePage(0);
  EXPECT_EQ(View().TopLeftCell(), first);
}

TEST_F(GridViewTest, TheWheelScrollsThreeRowsAStepAndTheRangeGrowsAsTheUserGoes) {
  // An angle delta of -120 is one standard wheel notch toward the user; it must scroll 3 rows,
  // which puts row 3 at the top.
  QWheelEvent wheel(QPointF(200, 200), QPointF(Port()->mapToGlobal(QPoint(200, 200))), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(Port(), &wheel);
  EXPECT_EQ(View().TopLeftCell(), (TPoint{0, 3}));

  QScrollBar* vertical = View().verticalScrollBar();
  // The scroll bars' values are used as the top-left cell's row and column indexes.
  vertical->setValue(40);
  EXPECT_EQ(View().TopLeftCell(), (TPoint{0, 40}));
  View().horizontalScrollBar()->setValue(2);
  EXPECT_EQ(View().TopLeftCell(), (TPoint{2, 40}));
  const int range = vertical->maximum();
  EXPECT_LT(range, 200);  // an empty sheet: about two pages
  // Moving the active cell to row 5000 must grow the scroll range past it.
  Sheet().SetActiveCell({0, 5000});
  EXPECT_GT(vertical->maximum(), 5000);
  // Ctrl+Down in the empty column A goes to the sheet's last row, and the range then reaches that
  // last index.
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Sheet().ActiveCell(), (TPoint{0, kSheetRowCount - 1}));
  EXPECT_EQ(vertical->maximum(), kSheetRowCount - 1);
  EXPECT_FALSE(View().CellRect(0, kSheetRowCount - 1).isEmpty());
}

TEST_F(GridViewTest, HeadersAndGridFollowTheSheetsSwitches) {
  const QRect withHeaders = View().CellRect(0, 0);
  EXPECT_GT(withHeaders.left(), 0);
  EXPECT_GT(withHeaders.top(), 0);
  Sheet().SetShowHeaders(false);
  // With headers off, A1 starts at the viewport's origin and the header rectangles are empty.
  EXPECT_EQ(View().CellRect(0, 0).topLeft(), QPoint(0, 0));
  EXPECT_TRUE(View().ColumnHeaderRect(0).isEmpty());

  // B2 gets a formula whose result is 42.
  TypeText(Sheet(), 1, 1, u"=6*7");
  // This paints the whole viewport into an image and cuts out B2's rectangle, so the two
  // renderings can be compared pixel for pixel.
  auto paintedB2 = [this] {
    QImage image(Port()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    View().PaintViewport(painter, image.rect());
    painter.end();
    return image.copy(View().CellRect(1, 1));
  };
  const QImage result = paintedB2();
  Sheet().SetShowFormulas(true);
  const QImage formula = paintedB2();
  EXPECT_NE(result, formula);
  // The formula text is wider than its result "42".
  EXPECT_GT(DarkPixels(formula, formula.rect()), DarkPixels(result, result.rect()));
}

// Counts the paint events of a widget and joins their regions.
class TPaintSpy : public QObject {
public:
  // The filter stays installed for the spy's lifetime; Qt removes a filter when its object is
  // destroyed.
  explicit TPaintSpy(QWidget* widget) { widget->installEventFilter(this); }
  QRegion Painted;
  int Paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Paints;
      Painted += static_cast<QPaintEvent*>(event)->region();
    }
    // Returning false lets every event, including paints, go on to the widget; the spy only
    // observes.
    return false;
  }
};

TEST_F(GridViewTest, AChangedCellRepaintsItsRowOnly) {
  // This flushes paints still pending from SetUp, so the spy sees only repaints caused by SetFill.
  QCoreApplication::processEvents();
  TPaintSpy spy(Port());
  SetFill(Sheet(), 2, 5, 2);
  QCoreApplication::processEvents();
  ASSERT_GT(spy.Paints, 0);
  const QRect row = View().CellRect(2, 5);
  EXPECT_TRUE(spy.Painted.contains(row));
  // C10 lies in another row, so it must be outside the repainted region.
  EXPECT_FALSE(spy.Painted.contains(View().CellRect(2, 9)));
}

TEST_F(GridViewTest, NothingIsPaintedWhileTheBookIsLocked) {
  // The image is first filled with kUnpainted, so a pixel that keeps that color was never drawn by
  // the widget.
  auto render = [this] {
    QImage image(Port()->size(), QImage::Format_RGB32);
    image.fill(kUnpainted);
    Port()->render(&image);
    return image;
  };
  Book().BeginUpdate();
  const QImage locked = render();
  Book().EndUpdate();
  const QImage unlocked = render();
  const QPoint inside = View().CellRect(3, 3).center();
  // While the book is locked between BeginUpdate and EndUpdate, D4's center stays unpainted; after
  // EndUpdate it is painted white.
  EXPECT_EQ(locked.pixelColor(inside), kUnpainted);
  EXPECT_EQ(unlocked.pixelColor(inside), QColor(Qt::white));
}

TEST_F(GridViewTest, ARightClickSelectsOutsideTheSelectionAndShowsTheFramesMenu) {
  QMenu menu;
  menu.addAction(QStringLiteral("Copy"));
  View().SetContextMenu(&menu);
  Drag(CellCenter(1, 1), CellCenter(3, 3));
  // A right-click inside the selection B2:D4 shows the menu and keeps the selection.
  QContextMenuEvent inside(QContextMenuEvent::Mouse, CellCenter(2, 2), Port()->mapToGlobal(CellCenter(2, 2)));
  QCoreApplication::sendEvent(Port(), &inside);
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(Selection(), (TRect{1, 1, 3, 3}));
  menu.hide();
  // A right-click outside the selection replaces it with the single cell F7.
  QContextMenuEvent outside(QContextMenuEvent::Mouse, CellCenter(5, 6), Port()->mapToGlobal(CellCenter(5, 6)));
  QCoreApplication::sendEvent(Port(), &outside);
  EXPECT_EQ(Selection(), (TRect{5, 6, 5, 6}));
  menu.hide();
}

} // namespace
} // namespace tabulora::testing
