/*
 * Tests how a sheet places its selection. A requested rectangle is put in order, shifted off
 * hidden or zero-size columns and rows, and widened to cover every merged area it touches. The
 * data storage records whether the result is a single cell, one merged area or several cells. The
 * tests also cover the event that asks before the active cell moves, moving the active cell by
 * column or row through the storage, hiding or sizing headers while a selection exists, header
 * events, and re-applying a stored selection when a page is activated.
 */
#include "model/book.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

class Selection : public ::testing::Test {
protected:
  // Each test in this fixture works on the first page of the fixture's book.
  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
  TcxSSDataStorage& Storage() { return Sheet().DataStorage(); }
  // Takes inclusive corners and adds one to Right and Bottom, because AddMerge expects the end
  // exclusive; for example B2:D4, given as {1, 1, 3, 3}, is stored as {1, 1, 4, 4}.
  void Merge(TRect inclusive) {
    Storage().MergedCells().AddMerge({inclusive.Left, inclusive.Top, inclusive.Right + 1,
                                      inclusive.Bottom + 1});
  }

  TcxSpreadSheetBook Book;
};

// Each case builds a new book, so hidden and collapsed headers from one case cannot affect the
// next.
TEST_F(Selection, SelectionRectLeavesHiddenColumnsAndRows) {
  struct TCase {
    const char* Name;
    std::vector<int> HiddenCols, HiddenRows, CollapsedCols;
    // Request is passed to SetSelectionRect; Expected is what SelectionRect must return
    // afterwards. Both are {Left, Top, Right, Bottom}.
    TRect Request, Expected;
  } cases[] = {
      {"all columns hidden: moves right", {2, 3, 4}, {}, {}, {2, 0, 3, 4}, {4, 0, 5, 4}},
      {"one visible column is enough", {2}, {}, {}, {2, 0, 3, 4}, {2, 0, 3, 4}},
      {"hidden rows: moves down", {}, {1, 2}, {}, {0, 1, 0, 1}, {0, 3, 0, 3}},
      {"zero width counts as hidden", {}, {}, {0}, {0, 0, 0, 0}, {1, 0, 1, 0}},
      {"both directions, one step at a time", {5}, {5, 6}, {}, {5, 5, 5, 6}, {6, 6, 6, 7}},
      {"reversed rectangle", {}, {}, {}, {3, 4, 1, 2}, {1, 2, 3, 4}},
  };
  for (const TCase& c : cases) {
    TcxSpreadSheetBook book;
    TcxSSBookSheet& sheet = book.Pages(0);
    for (int i : c.HiddenCols) sheet.Cols().SetElementVisible(i, false);
    for (int i : c.HiddenRows) sheet.Rows().SetElementVisible(i, false);
    for (int i : c.CollapsedCols) sheet.Cols().SetElementSize(i, 0);
    // The rectangle moves one step at a time until it holds at least one visible column and row.
    // With columns 2 to 4 hidden, columns 2-3 move to 3-4, which are still hidden, and then to
    // 4-5, where column 5 is visible.
    sheet.SetSelectionRect(c.Request);
    EXPECT_EQ(sheet.SelectionRect(), c.Expected) << c.Name;
  }
}

// Merged areas and the selection persist from case to case because they share the fixture's sheet.
TEST_F(Selection, SelectionWidensToMergedAreasAndKnowsItsState) {
  Merge({1, 1, 3, 3});  // B2:D4
  Merge({4, 3, 5, 5});  // E4:F6, reached only after the first widening
  struct TCase {
    TRect Request, Expected;
    TcxSSSelectionState State;
  } cases[] = {
      {{2, 2, 2, 2}, {1, 1, 3, 3}, ssMergeSelect},
      {{0, 0, 1, 1}, {0, 0, 3, 3}, ssMultiSelect},
      {{3, 3, 4, 3}, {1, 1, 5, 5}, ssMultiSelect},
      {{7, 7, 7, 7}, {7, 7, 7, 7}, ssCurrentSelect},
      {{8, 8, 7, 7}, {7, 7, 8, 8}, ssMultiSelect},
  };
  for (const TCase& c : cases) {
    Sheet().SetSelectionRect(c.Request);
    EXPECT_EQ(Sheet().SelectionRect(), c.Expected);
    EXPECT_EQ(Storage().SelectionState(), c.State);
    // IsMultiSelection is expected to be true for a merged-area selection too; it is false only
    // for a single ordinary cell.
    EXPECT_EQ(Storage().IsMultiSelection(), c.State != ssCurrentSelect);
  }
  // A selection that an area merged since has come to cut widens when set again.
  Sheet().SetSelectionRect({10, 10, 10, 10});
  // Merging after the selection was set does not change the stored rectangle. The widening below
  // comes from setting the selection again.
  Merge({10, 10, 11, 11});
  Sheet().SetSelectionRect({10, 10, 10, 10});
  EXPECT_EQ(Sheet().SelectionRect(), (TRect{10, 10, 11, 11}));
  EXPECT_EQ(Storage().SelectionState(), ssMergeSelect);
  // TPoint is {column, row}, so Col() reads X and Row() reads Y.
  Sheet().SetActiveCell({9, 4});
  EXPECT_EQ(Sheet().ActiveCell(), (TPoint{9, 4}));
  EXPECT_EQ(Sheet().Col(), 9);
  EXPECT_EQ(Sheet().Row(), 4);
}

// OnActiveCellChanging is asked only when the top-left cell changes, whereas OnSetSelection fires
// on every change that is applied.
TEST_F(Selection, ActiveCellChangingIsAskedOnceAndMayRefuse) {
  std::vector<TPoint> asked;
  int selectionEvents = 0;
  bool refuse = false;
  Book.OnSetSelection = [&](TcxCustomSpreadSheetBook&, TcxSSBookSheet&) { ++selectionEvents; };
  // The handler receives the new top-left cell and can refuse the change by clearing canSelect.
  Book.OnActiveCellChanging = [&](TcxSSBookSheet& sheet, const TPoint& cell, bool& canSelect) {
    asked.push_back(cell);
    if (refuse) {
      canSelect = false;
      return;
    }
    // A selection change made by the handler does not ask again.
    if (cell.X == 5) sheet.SetSelectionRect({6, 6, 6, 6});
  };
  Sheet().SetSelectionRect({2, 2, 3, 3});
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(selectionEvents, 1);
  // The top-left stays at (2, 2), so only the selection event fires.
  Sheet().SetSelectionRect({2, 2, 4, 4});  // same top-left: not asked
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(selectionEvents, 2);
  Sheet().SetSelectionRect({5, 5, 5, 5});
  EXPECT_EQ(asked.size(), 2u);
  // The handler's own selection of {6, 6, 6, 6} does not last; the outer request is applied after
  // the handler returns.
  EXPECT_EQ(Sheet().SelectionRect(), (TRect{5, 5, 5, 5}));
  refuse = true;
  // A refused change keeps the previous selection unchanged.
  Sheet().SetSelectionRect({0, 0, 0, 0});
  EXPECT_EQ(Sheet().SelectionRect(), (TRect{5, 5, 5, 5}));
  // Not raised while the book is locked.
  Book.BeginUpdate();
  Sheet().SetSelectionRect({1, 1, 1, 1});
  Book.EndUpdate();
  EXPECT_EQ(Sheet().SelectionRect(), (TRect{1, 1, 1, 1}));
}

// Setting the active column or row through the storage skips hidden headers, and a move that lands
// on a merged area selects the whole area.
TEST_F(Selection, MovingTheActiveCellSkipsHiddenColumnsAndRows) {
  TcxSSHeader& cols = Sheet().Cols();
  TcxSSHeader& rows = Sheet().Rows();
  cols.SetElementVisible(3, false);
  cols.SetElementVisible(4, false);
  rows.SetElementVisible(6, false);
  rows.SetElementVisible(7, false);
  // Covers columns 8 and 9 in rows 0 and 1.
  Merge({8, 0, 9, 1});
  struct TCase {
    const char* Name;
    bool IsCol;
    int Start, Value;
    TRect Expected;
  } cases[] = {
      {"right into hidden columns", true, 2, 3, {5, 0, 5, 0}},
      {"left into hidden columns", true, 5, 4, {2, 0, 2, 0}},
      {"onto a merged area", true, 0, 9, {8, 0, 9, 1}},
      {"row into hidden rows goes up", false, 2, 7, {0, 5, 0, 5}},
      {"negative column ignored", true, 2, -1, {2, 0, 2, 0}},
  };
  for (const TCase& c : cases) {
    // Starts from a single cell at column Start in row 0, or at row Start in column 0.
    Sheet().SetSelectionRect({c.IsCol ? c.Start : 0, c.IsCol ? 0 : c.Start, c.IsCol ? c.Start : 0,
                              c.IsCol ? 0 : c.Start});
    if (c.IsCol)
      Storage().SetCol(c.Value);
    else
      Storage().SetRow(c.Value);
    // Moving right from 2 to hidden 3 lands on 5, and moving left from 5 to hidden 4 lands on 2.
    // Moving the row from 2 to hidden 7 is expected to land on 5, above the hidden rows.
    EXPECT_EQ(Sheet().SelectionRect(), c.Expected) << c.Name;
  }
  int asked = 0;
  Book.OnActiveCellChanging = [&](TcxSSBookSheet&, const TPoint&, bool& canSelect) {
    ++asked;
    canSelect = false;
  };
  // SetCol also asks OnActiveCellChanging, and a refusal leaves the selection at column 2.
  Storage().SetCol(6);
  EXPECT_EQ(Sheet().SelectionRect(), (TRect{2, 0, 2, 0}));
  EXPECT_EQ(asked, 1);
}

TEST_F(Selection, HidingOrCollapsingSendsTheSelectionAway) {
  Sheet().SetSelectionRect({1, 2, 3, 4});
  // With rows 2 to 4 selected, hiding row 3 is expected to leave the selection on row 4 only.
  Sheet().Rows().SetElementVisible(3, false);  // inside the selected rows
  EXPECT_EQ(Sheet().SelectionRect(), (TRect{1, 4, 3, 4}));
  Sheet().Rows().SetElementVisible(9, false);  // elsewhere: no move
  EXPECT_EQ(Sheet().SelectionRect(), (TRect{1, 4, 3, 4}));
  // Sizing every selected column to 0 re-applies the selection.
  Sheet().SetSelectionRect({1, 4, 1, 4});
  // Column 1 now has zero width, which counts as hidden, so the one-cell selection moves to column
  // 2.
  Sheet().Cols().SetElementSize(1, 0);
  EXPECT_EQ(Sheet().SelectionRect(), (TRect{2, 4, 2, 4}));
}

TEST_F(Selection, VisibilityAndResizeEventsCarryTheirArguments) {
  std::vector<std::tuple<int, bool, bool>> visibility;
  // Each change of column visibility reports the index, the old visibility and the new visibility.
  Book.OnChangeColVisible = [&](TcxCustomSpreadSheetBook&, TcxSSBookSheet&, std::int32_t index,
                                bool was, bool now) { visibility.push_back({index, was, now}); };
  // The size is passed by reference, so the handler can replace the requested size. Here 50
  // becomes 33 for row 2.
  Book.OnResizeRow = [](TcxSSBookSheet&, std::int32_t index, std::int32_t& size) {
    if (index == 2) size = 33;
  };
  Sheet().Cols().SetElementVisible(4, false);
  Sheet().Cols().SetElementVisible(4, true);
  ASSERT_EQ(visibility.size(), 2u);
  EXPECT_EQ(visibility[0], std::make_tuple(4, true, false));
  EXPECT_EQ(visibility[1], std::make_tuple(4, false, true));
  Sheet().Rows().SetElementSize(2, 50);
  EXPECT_EQ(Sheet().Rows().GetElementSize(2), 33);
  // Clears the flag so the next line shows that resizing does not set it again.
  Book.SetDocumentModified(false);
  Sheet().Rows().SetElementSize(5, 40);
  EXPECT_FALSE(Book.DocumentModified());  // sizes do not mark the book modified
}

// A new page gets index 1, and activating it re-applies that page's stored selection.
TEST_F(Selection, ActivatingAPageWidensItsSelection) {
  TcxSSBookSheet& second = Book.AddSheetPage();
  // StoreSelection records the rectangle without widening it. The merge is added afterwards, so
  // only activation can widen it.
  second.DataStorage().StoreSelection({2, 2, 2, 2});
  second.DataStorage().MergedCells().AddMerge({1, 1, 4, 4});
  Book.SetActivePage(1);
  // The exclusive merge {1, 1, 4, 4} widens the cell (2, 2) to the inclusive {1, 1, 3, 3}. The
  // book reports the selection of its active page.
  EXPECT_EQ(second.SelectionRect(), (TRect{1, 1, 3, 3}));
  EXPECT_EQ(Book.SelectionRect(), (TRect{1, 1, 3, 3}));
}

} // namespace
} // namespace tabulora
