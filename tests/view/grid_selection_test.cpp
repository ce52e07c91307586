// Selecting with the mouse and the keys: every change goes through the
// sheet, so the book's events are raised and merged areas widen it; hidden
// columns and rows are passed over.

#include "view_test_support.h"

#include "model/header.h"
#include "view/grid_navigation.h"
#include "view/grid_view.h"

#include <QTest>

namespace tabulora::testing {
namespace {

// The arguments are in TRect order (left, top, right, bottom) and are zero-based column and row
// indexes, so Cells(2, 3, 2, 3) is the single cell C4.
constexpr TRect Cells(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return {left, top, right, bottom};
}

// The counters are incremented by the handlers that GridViewTest::SetUp installs on the book, so
// nonzero counts show that the click went through the book's events.
TEST_F(GridViewTest, AClickSelectsTheCellThroughTheBook) {
  Click(2, 3);
  EXPECT_EQ(Selection(), Cells(2, 3, 2, 3));
  EXPECT_GE(ActiveCellChanges, 1);
  EXPECT_GE(SelectionChanges, 1);
}

TEST_F(GridViewTest, TheBookMayRefuseTheActiveCell) {
  // This replaces SetUp's counting handler with one that refuses column index 3 (D), so
  // ActiveCellChanges stops counting in this test.
  Book().OnActiveCellChanging = [](TcxSSBookSheet&, const TPoint& cell, bool& canSelect) {
    canSelect = cell.X != 3;
  };
  Click(1, 1);
  // The click on D4 is refused, so B2 from the previous click stays selected.
  Click(3, 3);
  EXPECT_EQ(Selection(), Cells(1, 1, 1, 1));
  Key(Qt::Key_Right);
  EXPECT_EQ(Selection(), Cells(2, 1, 2, 1));
  Key(Qt::Key_Right);  // into column D: refused
  EXPECT_EQ(Selection(), Cells(2, 1, 2, 1));
}

TEST_F(GridViewTest, DraggingAndShiftClicksSelectRectangles) {
  // The drag anchors at B2 and ends at D4, so the rectangle spans columns 1..3 and rows 1..3
  // inclusive.
  Drag(CellCenter(1, 1), CellCenter(3, 3));
  EXPECT_EQ(Selection(), Cells(1, 1, 3, 3));
  Click(1, 1);
  // The shift-click keeps the anchor B2 that the plain click set and spans to D5.
  Click(3, 4, Qt::ShiftModifier);
  EXPECT_EQ(Selection(), Cells(1, 1, 3, 4));
  // From the same anchor the other way.
  Click(0, 0, Qt::ShiftModifier);
  // A1 lies up and left of the anchor B2, and the result is still ordered with left ≤ right and
  // top ≤ bottom: A1:B2.
  EXPECT_EQ(Selection(), Cells(0, 0, 1, 1));
  // Dragging back up and left of the anchor.
  Drag(CellCenter(3, 3), CellCenter(2, 1));
  // The drag anchors at D4 and ends at C2, and the result is ordered as C2:D4.
  EXPECT_EQ(Selection(), Cells(2, 1, 3, 3));
}

TEST_F(GridViewTest, ShiftAndTheArrowsExtendTheSelection) {
  Click(1, 1);
  // The anchor B2 stays fixed while the moving corner goes right twice and down once, giving
  // B2:D3.
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Selection(), Cells(1, 1, 3, 2));
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Selection(), Cells(1, 1, 2, 2));
  // The moving corner goes from row 2 to row 1 and then to row 0, crossing the anchor's row, so B2
  // becomes the bottom of the rectangle: rows 0..1.
  Key(Qt::Key_Up, Qt::ShiftModifier);
  Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(Selection(), Cells(1, 0, 2, 1));
  // An arrow alone collapses it.
  Key(Qt::Key_Down);
  EXPECT_EQ(Selection(), Cells(1, 1, 1, 1));
}

TEST_F(GridViewTest, HeadersSelectWholeColumnsAndRowsAndTheCornerTheSheet) {
  const TRect allRows{0, 0, 0, kSheetRowCount - 1};
  // A click on column C's header selects column 2 in every row.
  ClickAt(View().ColumnHeaderRect(2).center());
  EXPECT_EQ(Selection(), Cells(2, allRows.Top, 2, allRows.Bottom));
  Drag(View().ColumnHeaderRect(2).center(), View().ColumnHeaderRect(4).center());
  EXPECT_EQ(Selection(), Cells(2, 0, 4, kSheetRowCount - 1));
  // The anchor stays at column C, where the drag started, so this shift-click on B's header gives
  // columns 1..2.
  ClickAt(View().ColumnHeaderRect(1).center(), Qt::ShiftModifier);
  EXPECT_EQ(Selection(), Cells(1, 0, 2, kSheetRowCount - 1));

  ClickAt(View().RowHeaderRect(3).center());
  EXPECT_EQ(Selection(), Cells(0, 3, kSheetColumnCount - 1, 3));
  // The drag from row 4's header up to row 2's header is ordered as rows 1..3.
  Drag(View().RowHeaderRect(3).center(), View().RowHeaderRect(1).center());
  EXPECT_EQ(Selection(), Cells(0, 1, kSheetColumnCount - 1, 3));

  // QPoint(2, 2) lies left of column A's header and above row 1's header.
  ClickAt(QPoint(2, 2));  // the corner
  EXPECT_EQ(Selection(), Cells(0, 0, kSheetColumnCount - 1, kSheetRowCount - 1));
}

TEST_F(GridViewTest, MergedAreasAreSelectedAndLeftWhole) {
  // This merges C3:D4, which is columns 2..3 and rows 2..3.
  Sheet().SetMergedState({2, 2, 3, 3}, true);
  Click(3, 3);
  EXPECT_EQ(Selection(), Cells(2, 2, 3, 3));
  Click(1, 2);
  // Right from B3 enters the merged area at C3, and the whole area is selected.
  Key(Qt::Key_Right);
  EXPECT_EQ(Selection(), Cells(2, 2, 3, 3));
  // The next Right leaves past the area's right edge (column 3) to E3 rather than D3.
  Key(Qt::Key_Right);
  EXPECT_EQ(Selection(), Cells(4, 2, 4, 2));
  Click(2, 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(Selection(), Cells(2, 2, 3, 3));
  // Down from the area leaves past its bottom row 3 to C5.
  Key(Qt::Key_Down);
  EXPECT_EQ(Selection(), Cells(2, 4, 2, 4));
  // A drag that touches the area takes all of it.
  Drag(CellCenter(1, 1), CellCenter(2, 2));
  EXPECT_EQ(Selection(), Cells(1, 1, 3, 3));
}

TEST_F(GridViewTest, HiddenColumnsAndRowsArePassedOver) {
  // This hides row 3 (index 2) and column C (index 2).
  Sheet().Rows().SetElementVisible(2, false);
  Sheet().Cols().SetElementVisible(2, false);
  Click(1, 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(Selection(), Cells(1, 3, 1, 3));
  Key(Qt::Key_Up);
  EXPECT_EQ(Selection(), Cells(1, 1, 1, 1));
  Key(Qt::Key_Right);
  EXPECT_EQ(Selection(), Cells(3, 1, 3, 1));
  Key(Qt::Key_Left);
  EXPECT_EQ(Selection(), Cells(1, 1, 1, 1));
  Key(Qt::Key_Down, Qt::ShiftModifier);
  // The extension also jumps the hidden row, so rows 1..3 are selected with the hidden row inside
  // them.
  EXPECT_EQ(Selection(), Cells(1, 1, 1, 3));
}

// Each key from B2 (or from the place a case names) to where the active cell goes.
TEST_F(GridViewTest, MovementKeys) {
  // Data: A1..A5, A8 and C1; B2:B3 empty.
  for (std::int32_t row : {0, 1, 2, 3, 4, 7}) TypeText(Sheet(), 0, row, u"1");
  TypeText(Sheet(), 2, 0, u"x");
  struct TCase {
    const char* Name;
    TPoint From;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    TPoint To;
  };
  const TCase cases[] = {
      {"Tab", {1, 1}, Qt::Key_Tab, Qt::NoModifier, {2, 1}},
      {"Shift+Tab", {1, 1}, Qt::Key_Backtab, Qt::ShiftModifier, {0, 1}},
      {"Enter", {1, 1}, Qt::Key_Return, Qt::NoModifier, {1, 2}},
      {"Shift+Enter", {1, 1}, Qt::Key_Return, Qt::ShiftModifier, {1, 0}},
      {"Left at the edge", {0, 1}, Qt::Key_Left, Qt::NoModifier, {0, 1}},
      {"Up at the edge", {1, 0}, Qt::Key_Up, Qt::NoModifier, {1, 0}},
      {"Home", {3, 5}, Qt::Key_Home, Qt::NoModifier, {0, 5}},
      {"Ctrl+Home", {3, 5}, Qt::Key_Home, Qt::ControlModifier, {0, 0}},
      {"Ctrl+End", {0, 0}, Qt::Key_End, Qt::ControlModifier, {2, 7}},
      {"Ctrl+Down in a block", {0, 0}, Qt::Key_Down, Qt::ControlModifier, {0, 4}},
      {"Ctrl+Down to the next block", {0, 4}, Qt::Key_Down, Qt::ControlModifier, {0, 7}},
      {"Ctrl+Down to the sheet's end", {0, 7}, Qt::Key_Down, Qt::ControlModifier, {0, kSheetRowCount - 1}},
      {"Ctrl+Up back to the data", {0, kSheetRowCount - 1}, Qt::Key_Up, Qt::ControlModifier, {0, 7}},
      {"Ctrl+Right to the next cell with content", {0, 0}, Qt::Key_Right, Qt::ControlModifier, {2, 0}},
      {"Ctrl+Right to the last column", {2, 0}, Qt::Key_Right, Qt::ControlModifier, {kSheetColumnCount - 1, 0}},
      {"Ctrl+Left from an empty row", {5, 1}, Qt::Key_Left, Qt::ControlModifier, {0, 1}},
      {"Ctrl+Up over a hidden row of the block", {0, 4}, Qt::Key_Up, Qt::ControlModifier, {0, 0}},
  };
  // The row is hidden after the table is built but before the loop, so it affects every case.
  // Ctrl+Down from A1 still stops at A5, and the last case's Ctrl+Up from A5 crosses the hidden A4
  // to reach A1.
  Sheet().Rows().SetElementVisible(3, false);  // row 4 lies inside the block A1:A5
  for (const TCase& test : cases) {
    // The active cell is set on the sheet directly, so each case starts from its own From whatever
    // the previous case left.
    Sheet().SetActiveCell(test.From);
    Key(test.Key, test.Modifiers);
    EXPECT_EQ(Sheet().ActiveCell(), test.To) << test.Name;
    const QRect cell = View().CellRect(test.To.X, test.To.Y);
    // The whole target cell must lie inside the viewport; cases such as Ctrl+Down to the last row
    // can only pass this if the view scrolled.
    EXPECT_TRUE(Port()->rect().contains(cell)) << test.Name << ": the cell is scrolled into view";
  }
}

TEST_F(GridViewTest, PageDownMovesTheViewAndTheCellByOnePage) {
  Click(1, 1);
  const std::int32_t top = View().TopLeftCell().Y;
  Key(Qt::Key_PageDown);
  // A page is measured as the number of rows the top-left cell moved; the active cell must move by
  // the same count.
  const std::int32_t page = View().TopLeftCell().Y - top;
  EXPECT_GT(page, 10);
  EXPECT_EQ(Sheet().ActiveCell(), (TPoint{1, 1 + page}));
  Key(Qt::Key_PageUp);
  EXPECT_EQ(View().TopLeftCell().Y, top);
  EXPECT_EQ(Sheet().ActiveCell(), (TPoint{1, 1}));
}

TEST_F(GridViewTest, SelectionsMadeElsewhereComeIntoView) {
  // The selection is set on the sheet, not through the view; the check below takes a non-empty
  // CellRect for D501 as the sign that it is on screen.
  Sheet().SetSelectionRect({3, 500, 3, 500});
  EXPECT_FALSE(View().CellRect(3, 500).isEmpty());
  // Shift+arrow extends from the cell selected elsewhere.
  Key(Qt::Key_Down, Qt::ShiftModifier);
  // D501 is the anchor, so Shift+Down extends the selection to D502.
  EXPECT_EQ(Selection(), Cells(3, 500, 3, 501));
}

} // namespace
} // namespace tabulora::testing
