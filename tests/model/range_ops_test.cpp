/*
 * These tests cover clearing, inserting and deleting cell ranges on the first sheet of a book that
 * has a formula link and the real spreadsheet history installed. Image snapshots everything undo
 * must restore: records that differ from a default cell, the merged areas, and the first 24 column
 * and row sizes. Comparing snapshots shows whether an edit changed nothing, and whether undo and
 * redo return the exact states. Moved derives where each grid cell should land under each mode, so
 * one test checks every mode against that rule.
 */
#include "book_formula_link.h"
#include "editing/history.h"
#include "editing/sheet_cells_structure.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/unicode_text.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace tabulora {
namespace {

using testing::TBookFormulaLink;

// What one position holds, as far as undo must restore it.
struct TCellImage {
  // Image skips positions without a record, so this is true for every cell it stores.
  bool HasRecord = false;
  std::u16string EditText;
  TcxSSDataType Kind = dtText;
  std::int32_t Format = 0;
  TcxSSColor Fill = 0;
  TcxSSCellStates State = 0;
  bool operator==(const TCellImage&) const = default;
};

// gtest finds PrintTo by argument lookup and uses it to print failed comparisons; text is
// converted from UTF-16 and enums are printed as integers.
void PrintTo(const TCellImage& c, std::ostream* out) {
  *out << "{" << c.HasRecord << ", \"" << Utf16ToUtf8(c.EditText) << "\", kind " << int(c.Kind)
       << ", format " << c.Format << ", fill " << int(c.Fill) << ", state " << int(c.State) << "}";
}

struct TBookImage {
  std::map<std::pair<int, int>, TCellImage> Cells;  // positions holding a record
  TcxSSRectsArray Merges;
  std::vector<std::int32_t> ColSizes, RowSizes;
  bool operator==(const TBookImage&) const = default;
};

// Comparing part by part makes a failure name which part differs, instead of reporting one
// whole-image mismatch.
void ExpectSameBook(const TBookImage& actual, const TBookImage& expected) {
  EXPECT_EQ(actual.Cells, expected.Cells);
  EXPECT_EQ(actual.Merges, expected.Merges);
  EXPECT_EQ(actual.ColSizes, expected.ColSizes);
  EXPECT_EQ(actual.RowSizes, expected.RowSizes);
}

class RangeOps : public ::testing::Test {
protected:
  void SetUp() override {
    Link = std::make_unique<TBookFormulaLink>(Book);
    Link->Install();
    Book.SetHistory(CreateSpreadSheetHistory(Book));
  }
  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
  TcxSSDataStorage& Storage() { return Sheet().DataStorage(); }
  // A dynamic_cast to a reference throws std::bad_cast if the book holds any other history type.
  TcxSpreadSheetHistory& History() { return dynamic_cast<TcxSpreadSheetHistory&>(Book.History()); }
  void Put(int col, int row, const std::u16string& text) { Sheet().GetCellObject(col, row)->SetText(text); }
  std::u16string Text(int col, int row) { return Storage().GetCellEditText(col, row); }
  std::u16string Value(int col, int row) { return Storage().GetCellValueDisplayText(col, row); }
  void Fill(int col, int row, TcxSSColor color) {
    Sheet().GetCellObject(col, row)->Style().Brush().SetBackgroundColor(color);
  }
  TcxSSColor FillOf(int col, int row) { return Sheet().GetCellObject(col, row)->Style().Brush().BackgroundColor(); }
  void Merge(const TRect& rect) { Storage().MergeUnMerge(rect, true); }
  // This counts the top-level undo entries, so one edit that is recorded as a single step adds
  // exactly one.
  std::int32_t UndoCount() { return History().UndoActions().ChildCount(); }

  // A grid of labelled cells "c:r" over columns and rows 0..size-1.
  void Grid(int size) {
    for (int c = 0; c < size; ++c)
      for (int r = 0; r < size; ++r) Put(c, r, Label(c, r));
  }
  // For example, (2, 3) gives "c3". Rows above 9 would give characters past '9', so grids stay
  // within 10.
  static std::u16string Label(int c, int r) {
    return std::u16string(1, char16_t(u'a' + c)) + std::u16string(1, char16_t(u'0' + r));
  }

  TBookImage Image() {
    TBookImage image;
    const TcxSSDataStorage& s = Storage();
    // The scan stops at the storage's MaxColumn and MaxRow, so anything beyond that extent does
    // not appear in the image.
    for (int c = 0; c < s.MaxColumn(); ++c)
      for (int r = 0; r < s.MaxRow(); ++r) {
        TcxSSCellRec rec;
        // A record that reads as the default cell is no different from none.
        if (!s.GetOwnCellRec(c, r, rec) || (rec.Text.empty() && rec.DataType == dtText &&
                                             rec.StylePtr == Book.StyleCache().DefaultStyleRec()))
          continue;
        TCellImage cell;
        cell.HasRecord = true;
        cell.EditText = s.GetCellEditText(c, r);
        cell.Kind = rec.DataType;
        cell.Format = rec.StylePtr->FormatIndex;
        cell.Fill = rec.StylePtr->BrushBkColor;
        cell.State = rec.StylePtr->CellState;
        image.Cells[{c, r}] = cell;
      }
    image.Merges = s.MergedCells().Rects();
    // Only indexes 0 to 23 are captured, so a size change further out goes unseen.
    for (int i = 0; i < 24; ++i) {
      image.ColSizes.push_back(Sheet().Cols().GetElementSize(i));
      image.RowSizes.push_back(Sheet().Rows().GetElementSize(i));
    }
    return image;
  }

  TcxSpreadSheetBook Book;
  std::unique_ptr<TBookFormulaLink> Link;
};

// ---- clearing -----------------------------------------------------------------

TEST_F(RangeOps, ClearCellsClearsContentsAndOptionallyFormats) {
  for (bool withFormats : {false, true}) {
    SCOPED_TRACE(withFormats);
    // Clearing the storage lets the second round start from the same cells as the first.
    Storage().Clear();
    Put(1, 1, u"x");
    Fill(1, 1, 5);
    Put(2, 2, u"=B2");
    Put(6, 6, u"outside");
    Merge({3, 0, 4, 1});   // inside the cleared rectangle
    Merge({5, 0, 7, 0});   // reaching beyond it
    // The extent is noted so the test can check that clearing never shrinks MaxColumn or MaxRow.
    const auto cols = Storage().MaxColumn(), rows = Storage().MaxRow();

    Sheet().ClearCells({0, 0, 5, 4}, withFormats);

    EXPECT_EQ(Text(1, 1), u"");
    EXPECT_EQ(Text(2, 2), u"");
    EXPECT_EQ(Text(6, 6), u"outside");
    TcxSSCellRec formula;
    Storage().GetCellRec(2, 2, formula);
    EXPECT_EQ(formula.DataType, dtText);
    EXPECT_EQ(formula.FuncRecPtr, nullptr);
    // With formats the record at B2 disappears; without them it stays and keeps fill 5.
    EXPECT_EQ(Storage().HasCell(1, 1), !withFormats);
    EXPECT_EQ(FillOf(1, 1), withFormats ? Book.StyleCache().DefaultStyleRec()->BrushBkColor : 5);
    const TcxSSRectsArray keptAll{{3, 0, 4, 1}, {5, 0, 7, 0}};
    const TcxSSRectsArray keptOuter{{5, 0, 7, 0}};
    // Only the merge that lies wholly inside the rectangle goes, and only when formats are cleared
    // as well.
    EXPECT_EQ(Storage().MergedCells().Rects(), withFormats ? keptOuter : keptAll);
    EXPECT_EQ(Storage().MaxColumn(), cols);
    EXPECT_EQ(Storage().MaxRow(), rows);
  }
}

TEST_F(RangeOps, ClearingStopsAtAReadOnlyCell) {
  for (int r = 0; r < 3; ++r) Put(0, r, Label(0, r));
  Sheet().GetCellObject(0, 1)->Style().SetReadOnly(true);
  // The walk stops at the read-only A2, so A3 keeps its text even though it is writable.
  Sheet().ClearCells({0, 0, 0, 2}, false);
  EXPECT_EQ(Text(0, 0), u"");
  EXPECT_EQ(Text(0, 1), Label(0, 1));
  EXPECT_EQ(Text(0, 2), Label(0, 2));
}

TEST_F(RangeOps, ClearAllResetsTheSheet) {
  Grid(4);
  Merge({0, 0, 1, 1});
  Sheet().ClearAll();
  EXPECT_EQ(Storage().MaxColumn(), 0);
  EXPECT_EQ(Storage().MaxRow(), 0);
  // The storage's capacity also drops back to zero, not just its used extent.
  EXPECT_EQ(Storage().Capacity(), (TSize{0, 0}));
  EXPECT_EQ(Storage().MergedCells().Count(), 0);
  EXPECT_EQ(Text(2, 2), u"");
}

TEST_F(RangeOps, ProtectedCellsRefuseEveryRangeOperation) {
  Grid(3);
  Sheet().SetProtected(true);
  const TBookImage before = Image();
  Sheet().ClearCells({0, 0, 1, 1}, true);
  Sheet().InsertCells({0, 0, 0, 0}, msAllRow);
  Sheet().DeleteCells({0, 0, 0, 0}, msShiftCol);
  EXPECT_EQ(Image(), before);
}

// ---- whole rows and columns ---------------------------------------------------

TEST_F(RangeOps, InsertingWholeRowsMovesCellsHeadersMergesAndFormulas) {
  Put(0, 4, u"7");
  Put(0, 19, u"=A5*2");
  Sheet().Rows().SetElementSize(4, 40);
  Merge({1, 2, 2, 5});   // straddles the insertion line: grows
  Merge({3, 6, 3, 7});   // below it: moves
  // The inclusive rectangle inserts rows 4 and 5. So A5 moves to A7, the formula moves from row 19
  // to row 21 as =A7*2 (value 14), the 40-pixel row moves to index 6, and the merge over rows 2..5
  // grows to rows 2..7.
  Sheet().InsertCells({0, 4, 0, 5}, msAllRow);
  EXPECT_EQ(Text(0, 6), u"7");
  EXPECT_EQ(Text(0, 4), u"");
  EXPECT_EQ(Text(0, 21), u"=A7*2");
  EXPECT_EQ(Value(0, 21), u"14");
  EXPECT_EQ(Sheet().Rows().GetElementSize(6), 40);
  EXPECT_EQ(Sheet().Rows().GetElementSize(4), Sheet().Rows().DefaultSize());
  EXPECT_EQ(Storage().MergedCells().Rects(), (TcxSSRectsArray{{1, 2, 2, 7}, {3, 8, 3, 9}}));
}

TEST_F(RangeOps, DeletingWholeColumnsMovesCellsAndFormulasLeft) {
  Put(5, 0, u"3");
  Put(0, 3, u"=F1+1");
  Sheet().Cols().SetElementSize(5, 120);
  Merge({6, 2, 7, 2});
  // Deleting columns 1 and 2 moves F1 to D1; =F1+1 becomes =D1+1 (value 4), and the merge at
  // columns 6..7 moves to 4..5.
  Sheet().DeleteCells({1, 0, 2, 0}, msAllCol);
  EXPECT_EQ(Text(3, 0), u"3");
  EXPECT_EQ(Text(5, 0), u"");
  EXPECT_EQ(Text(0, 3), u"=D1+1");
  EXPECT_EQ(Value(0, 3), u"4");
  EXPECT_EQ(Sheet().Cols().GetElementSize(3), 120);
  EXPECT_EQ(Storage().MergedCells().Rects(), (TcxSSRectsArray{{4, 2, 5, 2}}));
}

// ---- partial shifts -----------------------------------------------------------

// Where the cell (c, r) of a grid is after an edit of the rectangle, or none
// when it was deleted; computed from the rule of each mode.
std::optional<std::pair<int, int>> Moved(int c, int r, const TRect& R, TcxSSCellsModify mode,
                                         bool isDelete) {
  // W and H count the rectangle inclusively. With R = {1,1,2,2} and msShiftCol, an insert moves
  // (3,1) to (5,1); a delete drops (1,1) and moves (3,1) to (1,1). Cells in rows outside 1..2 stay
  // put.
  const int W = R.Right - R.Left + 1, H = R.Bottom - R.Top + 1;
  const bool inRows = r >= R.Top && r <= R.Bottom, inCols = c >= R.Left && c <= R.Right;
  const int sign = isDelete ? -1 : 1;
  switch (mode) {
  case msShiftCol:
    if (!inRows || c < R.Left) return std::pair{c, r};
    if (isDelete && inCols) return std::nullopt;
    return std::pair{c + sign * W, r};
  case msShiftRow:
    if (!inCols || r < R.Top) return std::pair{c, r};
    if (isDelete && inRows) return std::nullopt;
    return std::pair{c, r + sign * H};
  case msAllCol:
    if (c < R.Left) return std::pair{c, r};
    if (isDelete && inCols) return std::nullopt;
    return std::pair{c + sign * W, r};
  case msAllRow:
    if (r < R.Top) return std::pair{c, r};
    if (isDelete && inRows) return std::nullopt;
    return std::pair{c, r + sign * H};
  }
  return std::nullopt;
}

TEST_F(RangeOps, EveryModeMovesTheCellsItShifts) {
  const TRect R{1, 1, 2, 2};
  for (TcxSSCellsModify mode : {msShiftCol, msShiftRow, msAllCol, msAllRow})
    for (bool isDelete : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << (isDelete ? " delete" : " insert"));
      Storage().Clear();
      Grid(6);
      if (isDelete)
        Sheet().DeleteCells(R, mode);
      else
        Sheet().InsertCells(R, mode);
      std::map<std::pair<int, int>, std::u16string> expected;
      for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
          if (auto to = Moved(c, r, R, mode, isDelete)) expected[*to] = Label(c, r);
      // The check covers 9x9 so cells pushed past the 6x6 grid are found, and every vacated
      // position must read as empty.
      for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r) {
          auto it = expected.find({c, r});
          EXPECT_EQ(Text(c, r), it == expected.end() ? u"" : it->second) << c << "," << r;
        }
    }
}

TEST_F(RangeOps, PartialShiftsRewriteNoReference) {
  // An inserted cell's formula moves with it (its relative reference too); a
  // deleted gap leaves the moved formula's position, so it keeps its cells.
  Put(1, 2, u"5");
  Put(1, 3, u"6");
  Put(0, 2, u"=B3");
  // Shifting column A down one row moves =B3 from A3 to A4 as =B4, which reads 6. Deleting A1
  // brings it back to A3 but leaves =B4 as it is.
  Sheet().InsertCells({0, 0, 0, 0}, msShiftRow);
  EXPECT_EQ(Text(0, 3), u"=B4");
  EXPECT_EQ(Value(0, 3), u"6");
  Sheet().DeleteCells({0, 0, 0, 0}, msShiftRow);
  EXPECT_EQ(Text(0, 2), u"=B4");
  EXPECT_EQ(Value(0, 2), u"6");
}

TEST_F(RangeOps, DeletingRowsPastTheLastUsedOneShortensTheColumn) {
  // The r % 10 keeps labels within one digit. The deletion covers rows 2..99, well past the last
  // used row 49.
  for (int r = 0; r < 50; ++r) Put(0, r, Label(0, r % 10));
  Sheet().DeleteCells({0, 2, 0, 99}, msShiftRow);
  EXPECT_EQ(Storage().GetColCellsCount(0), 2);
  EXPECT_EQ(Text(0, 1), Label(0, 1));
}

TEST_F(RangeOps, ShiftingThroughAMergedAreaIsRefused) {
  struct TCase {
    TcxSSCellsModify Mode;
    TRect Cells;
    TRect Merged;  // meets the band the shift touches
  };
  // Each merge lies far from the shifted cells but inside the band the shift moves: column 0 below
  // rows 0..1, and row 4 to the right of columns 0..1.
  const std::vector<TCase> cases{
      {msShiftRow, {0, 0, 0, 1}, {0, 30, 1, 31}},
      {msShiftCol, {0, 4, 1, 4}, {40, 4, 41, 5}},
  };
  for (const TCase& c : cases)
    for (bool isDelete : {false, true}) {
      SCOPED_TRACE(int(c.Mode));
      Storage().Clear();
      History().Clear();
      Grid(3);
      Merge(c.Merged);
      // Resetting the flag after setup means the later check sees only what the refused edit did.
      Sheet().Book().SetDocumentModified(false);
      const TBookImage before = Image();
      const auto steps = UndoCount();
      try {
        if (isDelete)
          Sheet().DeleteCells(c.Cells, c.Mode);
        else
          Sheet().InsertCells(c.Cells, c.Mode);
        ADD_FAILURE() << "no error";
      } catch (const ESpreadSheetError& e) {
        // The exact message text is part of the expected behaviour.
        EXPECT_EQ(e.Message(), u"Some modified cells are merged");
      }
      EXPECT_EQ(Image(), before);
      EXPECT_EQ(UndoCount(), steps);
      // Nothing changed: a close has nothing to ask about.
      EXPECT_FALSE(Sheet().Book().DocumentModified());
    }
}

// ---- undo and redo -------------------------------------------------------------

TEST_F(RangeOps, UndoRestoresTheBookAndRedoRepeatsTheEdit) {
  struct TCase {
    const char* Name;
    std::function<void(TcxSSBookSheet&)> Edit;
  };
  const TRect R{1, 1, 2, 2};
  std::vector<TCase> cases{
      {"clear contents", [&](TcxSSBookSheet& s) { s.ClearCells({0, 0, 5, 5}, false); }},
      {"clear with formats", [&](TcxSSBookSheet& s) { s.ClearCells({0, 0, 5, 5}, true); }},
      {"clear all", [&](TcxSSBookSheet& s) { s.ClearAll(); }},
  };
  // The lambdas copy mode, so each of the four modes adds one insert and one delete case, 11 cases
  // in all.
  for (TcxSSCellsModify mode : {msShiftCol, msShiftRow, msAllCol, msAllRow}) {
    cases.push_back({"insert", [=](TcxSSBookSheet& s) { s.InsertCells(R, mode); }});
    cases.push_back({"delete", [=](TcxSSBookSheet& s) { s.DeleteCells(R, mode); }});
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << cases[i].Name << " #" << i);
    Storage().Clear();
    // Row and column sizes are cleared too, so each case starts from the same sizes before 33 and
    // 111 are set.
    Sheet().Rows().Clear();
    Sheet().Cols().Clear();
    Grid(6);
    Put(0, 5, u"=D5+1");  // outside every deleted band
    Fill(1, 1, 7);
    Sheet().GetCellObject(2, 3)->Style().SetFormat(10);
    Merge({4, 4, 5, 5});
    Sheet().Rows().SetElementSize(1, 33);
    Sheet().Cols().SetElementSize(2, 111);
    // Setup steps are dropped, so the edit under test must be the only undo step.
    History().Clear();
    const TBookImage before = Image();

    cases[i].Edit(Sheet());
    const TBookImage after = Image();
    // Requiring a change keeps the undo check from passing on an edit that did nothing.
    EXPECT_NE(after, before);
    EXPECT_EQ(UndoCount(), 1);

    History().Undo(1);
    ExpectSameBook(Image(), before);
    // Redo must reproduce the edited image exactly, not merely change the book again.
    History().Redo(1);
    ExpectSameBook(Image(), after);
  }
}

} // namespace
} // namespace tabulora
