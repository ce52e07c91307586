// Cases where a step's undo used to lose something: formulas rewritten by the
// reference update of whole rows, copies of formulas kept by earlier steps,
// cells equal to a merged area's top-left cell, merged positions without a
// record of their own, areas grown by inserted columns, and string cells of a
// file whose texts read as numbers or booleans.

#include "book_state.h"

#include "editing/history.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "styles/cell_style.h"

#include <gtest/gtest.h>

#include <functional>

namespace tabulora::testing {
namespace {

class UndoRestores : public ::testing::Test {
public:
  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
  TcxSSDataStorage& Storage() { return Sheet().DataStorage(); }
  IcxSSHistory& History() { return Book.History(); }
  void Put(std::int32_t col, std::int32_t row, const std::u16string& text) {
    Sheet().GetCellObject(col, row)->SetText(text);
  }
  std::u16string Edit(std::int32_t col, std::int32_t row) { return Storage().GetCellEditText(col, row); }
  std::u16string Value(std::int32_t col, std::int32_t row) {
    return Storage().GetCellValueDisplayText(col, row);
  }

  TcxSpreadSheetBook Book;
  TMemoryClipboard Clipboard;
  TScopedClipboard Installed{Clipboard};
};

TEST_F(UndoRestores, EveryStepUndoneGivesBackTheBook) {
  struct TCase {
    const char* Name;
    std::function<void(UndoRestores&)> Prepare;
    std::function<void(UndoRestores&)> Edit;
  };
  const TCase cases[] = {
      {"a formula cut by deleted rows (#REF! inside it)",
       [](UndoRestores& t) {
         t.Put(0, 4, u"1");
         t.Put(2, 0, u"=A5*2");
         t.Put(3, 0, u"=SUM(A5:A6)");
       },
       [](UndoRestores& t) { t.Sheet().DeleteCells({0, 4, 0, 5}, msAllRow); }},
      {"a typed-over formula whose copy a later row deletion would cut",
       [](UndoRestores& t) {
         t.Put(2, 0, u"=A5");
         t.Put(2, 0, u"plain");
       },
       [](UndoRestores& t) { t.Sheet().DeleteCells({0, 4, 0, 4}, msAllRow); }},
      {"merging cells equal to the top-left cell",
       [](UndoRestores& t) {
         t.Put(0, 0, u"same");
         t.Put(1, 0, u"same");
         t.Put(0, 1, u"same");
       },
       [](UndoRestores& t) { t.Sheet().SetMergedState({0, 0, 1, 1}, true); }},
      {"inserting columns through an area whose cells carry no flag",
       [](UndoRestores& t) {
         t.Put(1, 0, u"b");
         t.Put(2, 0, u"c");
         t.Storage().MergedCells().AddMerge({1, 0, 4, 1});  // B1:D1 as a file brings it
       },
       [](UndoRestores& t) { t.Sheet().InsertCells({2, 0, 3, 0}, msAllCol); }},
      // A string cell of a file keeps reading as text ("007", not 7).
      {"cutting a string cell that reads as a number",
       [](UndoRestores& t) { t.Sheet().GetCellObject(2, 0)->SetPlainText(u"007"); },
       [](UndoRestores& t) { t.Sheet().Copy({2, 0, 2, 0}, true); }},
      {"pasting over a string cell that reads as a boolean",
       [](UndoRestores& t) {
         t.Put(0, 0, u"x");
         t.Sheet().GetCellObject(2, 0)->SetPlainText(u"TRUE");
         t.Sheet().Copy({0, 0, 0, 0}, false);
       },
       [](UndoRestores& t) { t.Sheet().Paste({2, 0}); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Book.ActiveSheet().ClearAll();
    History().Clear();
    c.Prepare(*this);
    const TBookState before = CaptureBookState(Book);
    const std::int32_t steps = dynamic_cast<TcxSpreadSheetHistory&>(History()).UndoActions().ChildCount();
    c.Edit(*this);
    const TBookState after = CaptureBookState(Book);
    ASSERT_EQ(dynamic_cast<TcxSpreadSheetHistory&>(History()).UndoActions().ChildCount(), steps + 1);
    History().Undo(1);
    EXPECT_TRUE(SameBookState(CaptureBookState(Book), before));
    History().Redo(1);
    EXPECT_TRUE(SameBookState(CaptureBookState(Book), after));
    History().Undo(steps + 1);  // the preparation too, through the kept copies
    EXPECT_EQ(Edit(2, 0), u"");
  }
}

TEST_F(UndoRestores, TheCutFormulaComputesAgainAfterUndo) {
  Put(0, 4, u"21");
  Put(2, 0, u"=A5*2");
  Sheet().DeleteCells({0, 4, 0, 4}, msAllRow);
  EXPECT_EQ(Edit(2, 0), u"=#REF!*2");
  EXPECT_EQ(Value(2, 0), u"#REF!");
  History().Undo(1);
  EXPECT_EQ(Edit(2, 0), u"=A5*2");
  EXPECT_EQ(Value(2, 0), u"42");
}

TEST_F(UndoRestores, AStringCellReadsAsTextAgainAfterUndo) {
  Sheet().GetCellObject(0, 0)->SetPlainText(u"007");
  EXPECT_EQ(Value(0, 0), u"007");
  Sheet().Copy({0, 0, 0, 0}, true);
  EXPECT_EQ(Value(0, 0), u"");
  History().Undo(1);
  EXPECT_EQ(Value(0, 0), u"007");
  History().Redo(1);
  History().Undo(1);
  EXPECT_EQ(Value(0, 0), u"007");
}

// Text typed or pasted into a position of a merged area that has no record
// of its own used to store the top-left cell's style there without taking a
// reference: freeing the top-left's style left the position dangling.
TEST_F(UndoRestores, TextStoredInsideAMergedAreaKeepsStyleReferencesWhole) {
  Put(0, 0, u"top");
  Sheet().GetCellObject(0, 0)->Style().Font().SetStyle(FontStyleBit(fsBold));
  Storage().MergedCells().AddMerge({0, 0, 2, 2});  // A1:B2 as a file brings it
  Put(1, 1, u"typed");
  Sheet().GetCellObject(1, 0)->SetPlainText(u"plain");
  TcxSSCellRec rec;
  ASSERT_TRUE(Storage().GetOwnCellRec(0, 0, rec));
  const TcxSSCellStyleRec* bold = rec.StylePtr;
  int users = 0;
  for (TPoint p : {TPoint{0, 0}, TPoint{1, 0}, TPoint{0, 1}, TPoint{1, 1}})
    if (Storage().GetOwnCellRec(p.X, p.Y, rec) && rec.StylePtr == bold) ++users;
  EXPECT_EQ(bold->RefCount, users);
  const TBookState before = CaptureBookState(Book);
  Sheet().ClearCells({0, 0, 0, 0}, true);  // A1 drops its style
  History().Undo(1);
  EXPECT_TRUE(SameBookState(CaptureBookState(Book), before));
}

// A merged area read from a file has records only where the file had cells:
// the other positions read as the top-left cell but own nothing of it.
TEST_F(UndoRestores, APositionReadingAsTheTopLeftFormulaDoesNotOwnIt) {
  Put(0, 0, u"=1+1");
  Storage().MergedCells().AddMerge({0, 0, 2, 2});  // A1:B2
  Put(1, 0, u"typed");                             // B1 had no record
  Sheet().GetCellObject(0, 1)->Style().Font().SetSize(14);  // A2 had none either
  Sheet().GetCellObject(1, 1)->Style().SetMerge(true);      // nor B2
  EXPECT_EQ(Edit(0, 0), u"=1+1");
  EXPECT_EQ(Value(0, 0), u"2");
  TcxSSCellRec rec;
  for (TPoint p : {TPoint{0, 1}, TPoint{1, 1}}) {
    ASSERT_TRUE(Storage().GetOwnCellRec(p.X, p.Y, rec));
    EXPECT_EQ(rec.DataType, dtText);
    EXPECT_EQ(rec.Text, u"");
  }
  Put(0, 0, u"done");  // the formula is freed once, by its own cell
  EXPECT_EQ(Edit(0, 0), u"done");
}

// A style change at a position that reads through a merged area (no record
// of its own) gives back no reference of the top-left cell's style: here the
// inserted column of a grown area is flagged as merged, and a lost reference
// would free the style that the area's cells still use.
TEST_F(UndoRestores, FlaggingAGrownAreaKeepsTheTopLeftStyleReferenced) {
  auto styleTopLeft = [this](std::int32_t col, std::int32_t row) {
    Sheet().GetCellObject(col, row)->Style().Brush().SetBackgroundColor(5);
  };
  for (std::int32_t row = 0; row < 4; ++row) styleTopLeft(0, row);  // A1:A4 share one style
  Storage().MergedCells().AddMerge({0, 0, 2, 2});                   // A1:B2, B2 without record
  EXPECT_TRUE(StyleReferencesCoverCells(Book));
  Sheet().InsertCells({1, 0, 1, 0}, msAllCol);  // grows the area to A1:C2
  EXPECT_TRUE(StyleReferencesCoverCells(Book));
  History().Undo(1);
  EXPECT_TRUE(StyleReferencesCoverCells(Book));
  History().Redo(1);
  EXPECT_TRUE(StyleReferencesCoverCells(Book));
}

} // namespace
} // namespace tabulora::testing
