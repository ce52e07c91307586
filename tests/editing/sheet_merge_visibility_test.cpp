// Merging, splitting, hiding and showing through the sheet's own operations.

#include "history_test_support.h"

#include "model/cell_object.h"
#include "platform/resource_strings.h"

namespace tabulora::testing {
namespace {

class SheetMergeVisibility : public THistoryTest {
protected:
  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
};

TEST_F(SheetMergeVisibility, MergeWidensSplitRemovesWholeAreasAndUndoRestores) {
  struct TCase {
    const char* Name;
    TRect Existing;  // merged first
    TRect Request;
    bool IsMerge;
    TcxSSRectsArray Expected;
    TResString Group;
  };
  const TCase cases[] = {
      {"merge cutting an area", {1, 1, 2, 2}, {0, 0, 1, 1}, true, {{0, 0, 2, 2}}, TResString::sHistMergeCells},
      {"merge inside an area", {0, 0, 3, 3}, {1, 1, 1, 2}, true, {{0, 0, 3, 3}}, TResString::sHistMergeCells},
      {"split one cell of an area", {0, 0, 2, 2}, {1, 1, 1, 1}, false, {}, TResString::sHistSplitCells},
      {"split beside an area", {0, 0, 1, 1}, {3, 3, 4, 4}, false, {{0, 0, 1, 1}}, TResString::sHistSplitCells},
  };
  for (const TCase& c : cases) {
    Storage().MergedCells().ClearMerges();
    Sheet().SetMergedState(c.Existing, true);
    History().Clear();
    const TcxSSRectsArray before = Storage().MergedCells().Rects();
    Sheet().SetMergedState(c.Request, c.IsMerge);
    EXPECT_EQ(Storage().MergedCells().Rects(), c.Expected) << c.Name;
    ASSERT_EQ(UndoCount(), 1) << c.Name;
    EXPECT_EQ(History().UndoActions().Child()->Description(), ResString(c.Group)) << c.Name;
    History().Undo(1);
    EXPECT_EQ(Storage().MergedCells().Rects(), before) << c.Name;
  }
}

TEST_F(SheetMergeVisibility, MergeKeepsContentsAndShowsTheTopLeftCell) {
  Write(0, 0, u"top-left");
  Write(1, 1, u"inner");
  Sheet().SetMergedState({0, 0, 1, 1}, true);
  EXPECT_EQ(Read(0, 0), u"top-left");
  EXPECT_EQ(Read(1, 1), u"inner");   // its own record is kept
  EXPECT_TRUE(Storage().IsMerge(1, 0));
  // The merge flag is set through each cell's style, which stores a record
  // for it: an empty position of the area reads as itself, not as the
  // top-left cell (only positions without a record of their own do that).
  EXPECT_TRUE(Storage().HasCell(1, 0));
  EXPECT_EQ(Read(1, 0), u"");
}

TEST_F(SheetMergeVisibility, LockedCellsAreNeitherMergedNorSplit) {
  Sheet().SetMergedState({3, 3, 4, 4}, true);
  History().Clear();
  Sheet().SetProtected(true);  // every cell is locked by default
  Sheet().SetMergedState({0, 0, 1, 1}, true);
  Sheet().SetMergedState({3, 3, 3, 3}, false);
  EXPECT_EQ(Storage().MergedCells().Rects(), (TcxSSRectsArray{{3, 3, 4, 4}}));
  EXPECT_EQ(UndoCount(), 0);
}

TEST_F(SheetMergeVisibility, HidingAndShowingColumnsAndRows) {
  struct TCase {
    const char* Name;
    bool Cols;
    TRect Rect;
    TRect SelectionAfter;
  };
  const TCase cases[] = {
      {"columns C-D", true, {2, 0, 3, 4}, {4, 0, 5, 4}},
      {"rows 2-3", false, {0, 1, 2, 2}, {0, 3, 2, 4}},
  };
  for (const TCase& c : cases) {
    TcxSSHeader& header = c.Cols ? Sheet().Cols() : Sheet().Rows();
    const std::int32_t first = c.Cols ? c.Rect.Left : c.Rect.Top;
    const std::int32_t last = c.Cols ? c.Rect.Right : c.Rect.Bottom;
    Sheet().SetSelectionRect(c.Rect);
    History().Clear();
    Sheet().SetVisibleState(c.Rect, c.Cols, !c.Cols, false);
    for (std::int32_t i = first; i <= last; ++i) EXPECT_FALSE(header.IsElementVisible(i)) << c.Name;
    EXPECT_TRUE(header.IsElementVisible(first - 1)) << c.Name;
    EXPECT_TRUE(header.IsElementVisible(last + 1)) << c.Name;
    EXPECT_EQ(Sheet().SelectionRect(), c.SelectionAfter) << c.Name;
    EXPECT_EQ(UndoCount(), 0) << c.Name;

    // A selection that is not the hidden rectangle stays; a shown element of
    // size 0 gets the default size back.
    header.SetElementSize(first, 0);
    Sheet().SetSelectionRect({0, 0, 0, 0});
    Sheet().SetVisibleState(c.Rect, c.Cols, !c.Cols, true);
    for (std::int32_t i = first; i <= last; ++i) EXPECT_TRUE(header.IsElementVisible(i)) << c.Name;
    EXPECT_EQ(header.GetElementSize(first), header.DefaultSize()) << c.Name;
    EXPECT_EQ(Sheet().SelectionRect(), (TRect{0, 0, 0, 0})) << c.Name;
  }
}

TEST_F(SheetMergeVisibility, SelectingOntoHiddenColumnsSkipsThem) {
  Sheet().SetVisibleState({1, 0, 1, 0}, true, false, false);
  Sheet().SetSelectionRect({1, 0, 1, 0});
  EXPECT_NE(Sheet().SelectionRect().Left, 1);
  EXPECT_TRUE(Sheet().Cols().IsElementVisible(Sheet().SelectionRect().Left));
}

} // namespace
} // namespace tabulora::testing
