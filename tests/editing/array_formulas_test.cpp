// Array formulas entered over a range: each cell shows its element of the
// result, the range is kept whole against edits of a part of it, and every
// edit that touches it is undone and redone as one step.

#include "book_state.h"

#include "editing/history.h"
#include "formula/general_number.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/clipboard.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tabulora::testing {
namespace {

// Every refused partial edit must raise an ESpreadSheetError with exactly this message.
constexpr char16_t kCannotChangePart[] = u"Cannot change part of an array formula or data table";

// Coordinates are zero-based column then row, and a TRect is {left, top, right, bottom}, so {2, 0,
// 3, 2} is C1:D3.
class ArrayFormulas : public ::testing::Test {
public:
  ArrayFormulas() {
    Book.AddSheetPage(u"Sheet1");
    // B1:B3 1, 4, 9.
    for (std::int32_t row = 0; row < 3; ++row)
      Put(1, row, FloatToGeneralText((row + 1.0) * (row + 1), u'.'));
  }
  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
  void Put(std::int32_t col, std::int32_t row, const std::u16string& text) {
    Sheet().GetCellObject(col, row)->SetText(text);
  }
  // The edit text of an array cell is its formula in braces, as the checks below expect.
  std::u16string Edit(std::int32_t col, std::int32_t row) {
    return Sheet().DataStorage().GetCellEditText(col, row);
  }
  std::u16string Shown(std::int32_t col, std::int32_t row) {
    return Sheet().DataStorage().GetCellValueDisplayText(col, row);
  }
  std::vector<std::u16string> ShownColumn(std::int32_t col, std::int32_t top, std::int32_t bottom) {
    std::vector<std::u16string> shown;
    for (std::int32_t row = top; row <= bottom; ++row) shown.push_back(Shown(col, row));
    return shown;
  }
  std::vector<TRect> Arrays() { return Book.FormulasCache().ArrayRanges(0); }
  // The message of the refusal an edit raises; empty when it is not refused.
  std::u16string Refusal(const std::function<void()>& edit) {
    try {
      edit();
    } catch (const ESpreadSheetError& e) {
      return e.Message();
    }
    return {};
  }
  // A dynamic_cast to a reference throws std::bad_cast instead of giving null if the history is of
  // another type.
  TcxSpreadSheetHistory& History() { return dynamic_cast<TcxSpreadSheetHistory&>(Book.History()); }

  TcxSpreadSheetBook Book;
  TMemoryClipboard Clipboard;
  // Declared after Clipboard, so it is built after it and destroyed before it.
  TScopedClipboard Installed{Clipboard};
};

using TColumn = std::vector<std::u16string>;

// Worked values with B1:B3 = 1, 4, 9: adding {10;20;30} gives 11, 24, 39; only 4 and 9 pass the IF
// test; SUM of the squares is 1+16+81 = 98; a two-cell result over three cells leaves #N/A! in the
// third, and a single value fills all three.
TEST_F(ArrayFormulas, EachCellShowsItsElement) {
  const struct {
    const char16_t* Formula;
    std::int32_t Rows;  // the range is C1 down
    TColumn Shown;
  } cases[] = {
      {u"=SQRT(B1:B3)", 3, {u"1", u"2", u"3"}},
      {u"=B1:B3*2", 3, {u"2", u"8", u"18"}},
      {u"=B1:B3", 3, {u"1", u"4", u"9"}},
      {u"={1;2;3}*10", 3, {u"10", u"20", u"30"}},
      {u"=B1:B3+{10;20;30}", 3, {u"11", u"24", u"39"}},
      {u"=IF(B1:B3>3,B1:B3,0)", 3, {u"0", u"4", u"9"}},
      {u"=ROW(B1:B3)*100", 3, {u"100", u"200", u"300"}},
      {u"=SUM(B1:B3*B1:B3)", 1, {u"98"}},
      {u"=SUM(SQRT(B1:B3))", 1, {u"6"}},
      // A cell beyond the result's size, and a single value for every cell.
      {u"=B1:B2", 3, {u"1", u"4", u"#N/A!"}},
      {u"=B2*2", 3, {u"8", u"8", u"8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Formula));
    // C1:C10 is cleared first because entering an array over part of an earlier one is refused.
    Sheet().ClearCells({2, 0, 2, 9}, false);
    Sheet().SetArrayFormula({2, 0, 2, c.Rows - 1}, c.Formula);
    EXPECT_EQ(ShownColumn(2, 0, c.Rows - 1), c.Shown);
    EXPECT_EQ(Edit(2, c.Rows - 1), u'{' + std::u16string(c.Formula) + u'}');
    EXPECT_EQ(Arrays(), (std::vector<TRect>{{2, 0, 2, c.Rows - 1}}));
  }
  // A function of one value over nine cells.
  for (std::int32_t row = 3; row < 9; ++row) Put(1, row, FloatToGeneralText(row + 1.0, u'.'));
  Sheet().ClearCells({2, 0, 2, 9}, false);
  Sheet().SetArrayFormula({2, 0, 2, 8}, u"=SIN(B1:B9)");
  for (std::int32_t row = 0; row < 9; ++row) {
    const TcxSSCellValue value = Sheet().DataStorage().GetCellValue(2, row);
    ASSERT_TRUE(std::holds_alternative<double>(value)) << row;
    // Sources are the fixture's squares in the first three rows and row+1 below, so row 2 reads 9
    // and row 5 reads 6.
    const double source = row < 3 ? (row + 1.0) * (row + 1) : row + 1.0;
    EXPECT_NEAR(std::get<double>(value), std::sin(source), 1e-12) << row;
  }
  // The same formula entered into each cell alone is an ordinary formula.
  Sheet().ClearCells({2, 0, 2, 9}, false);
  // Put enters a plain formula into one cell, where a range in place of one value gives #VALUE!
  // and no array is recorded.
  Put(2, 0, u"=SQRT(B1:B3)");
  EXPECT_EQ(Shown(2, 0), u"#VALUE!");
  EXPECT_TRUE(Arrays().empty());
}

TEST_F(ArrayFormulas, ElementsFollowTheirSources) {
  Sheet().SetArrayFormula({2, 0, 2, 2}, u"{=B1:B3*2}");
  // Only the middle element changes: 10 * 2 = 20.
  Put(1, 1, u"10");
  EXPECT_EQ(ShownColumn(2, 0, 2), (TColumn{u"2", u"20", u"18"}));
  // Rows inserted above move the array whole, its references with it.
  Sheet().InsertCells({0, 0, 0, 0}, msAllRow);
  EXPECT_EQ(Arrays(), (std::vector<TRect>{{2, 1, 2, 3}}));
  EXPECT_EQ(Edit(2, 3), u"{=B2:B4*2}");
  EXPECT_EQ(ShownColumn(2, 1, 3), (TColumn{u"2", u"20", u"18"}));
}

TEST_F(ArrayFormulas, PartsOfTheRangeAreProtected) {
  Sheet().SetArrayFormula({2, 0, 3, 2}, u"=B1:B3*2");
  // Each refusal is checked against the full state taken here, so a refused edit must change
  // nothing at all, not merely keep the range.
  const TBookState before = CaptureBookState(Book);
  const struct {
    const char* Name;
    std::function<void(ArrayFormulas&)> Edit;
  } refused[] = {
      {"typing into one cell", [](ArrayFormulas& t) { t.Put(2, 1, u"5"); }},
      {"an ordinary formula into one cell", [](ArrayFormulas& t) { t.Put(3, 2, u"=1"); }},
      {"clearing one cell", [](ArrayFormulas& t) { t.Sheet().ClearCells({2, 1, 2, 1}, false); }},
      {"clearing a block across its edge",
       [](ArrayFormulas& t) { t.Sheet().ClearCells({3, 2, 4, 4}, false); }},
      {"an array over part of it",
       [](ArrayFormulas& t) { t.Sheet().SetArrayFormula({2, 2, 2, 4}, u"=1"); }},
      {"a row inserted through it",
       [](ArrayFormulas& t) { t.Sheet().InsertCells({0, 1, 0, 1}, msAllRow); }},
      {"a row of it deleted", [](ArrayFormulas& t) { t.Sheet().DeleteCells({0, 2, 0, 2}, msAllRow); }},
      {"a column of it deleted",
       [](ArrayFormulas& t) { t.Sheet().DeleteCells({3, 0, 3, 0}, msAllCol); }},
      {"cells shifted down under part of it",
       [](ArrayFormulas& t) { t.Sheet().InsertCells({3, 0, 3, 0}, msShiftRow); }},
      {"sorting rows of it",
       [](ArrayFormulas& t) { t.Sheet().Sort({2, 0, 3, 1}, {stDescending}); }},
      {"merging cells of it", [](ArrayFormulas& t) { t.Sheet().SetMergedState({2, 0, 4, 0}, true); }},
      {"pasting onto part of it",
       [](ArrayFormulas& t) {
         // A6 pasted onto D3, one cell inside the range.
         t.Sheet().Copy({0, 5, 0, 5}, false);
         t.Sheet().Paste({3, 2});
       }},
      {"cutting part of it", [](ArrayFormulas& t) { t.Sheet().Copy({2, 0, 2, 0}, true); }},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Refusal([&] { c.Edit(*this); }), kCannotChangePart);
    EXPECT_TRUE(SameBookState(CaptureBookState(Book), before));
    EXPECT_EQ(Arrays(), (std::vector<TRect>{{2, 0, 3, 2}}));
  }
  // The whole range may be entered again with braces, or cleared.
  Put(2, 1, u"{=B1:B3*3}");
  EXPECT_EQ(Edit(3, 2), u"{=B1:B3*3}");
  EXPECT_EQ(ShownColumn(3, 0, 2), (TColumn{u"3", u"12", u"27"}));
  // Clearing exactly the whole range is allowed.
  Sheet().ClearCells({2, 0, 3, 2}, false);
  EXPECT_TRUE(Arrays().empty());
  EXPECT_EQ(Shown(2, 1), u"");
}

// For each edit the array is rebuilt on C1:C3, the edit applied, every step it added undone, then
// every undone step redone; both directions must restore the captured state, the array ranges and
// the shown values.
TEST_F(ArrayFormulas, EditsTouchingAnArrayAreUndoneAndRedone) {
  const struct {
    const char* Name;
    std::function<void(ArrayFormulas&)> Edit;
  } cases[] = {
      {"the array entered again", [](ArrayFormulas& t) { t.Put(2, 0, u"{=B1:B3+1}"); }},
      {"the array cleared", [](ArrayFormulas& t) { t.Sheet().ClearCells({2, 0, 2, 2}, false); }},
      {"a source changed", [](ArrayFormulas& t) { t.Put(1, 2, u"100"); }},
      {"rows inserted above", [](ArrayFormulas& t) { t.Sheet().InsertCells({0, 0, 0, 1}, msAllRow); }},
      {"the rows of the array deleted",
       [](ArrayFormulas& t) { t.Sheet().DeleteCells({0, 0, 0, 2}, msAllRow); }},
      {"the array cut and pasted",
       [](ArrayFormulas& t) {
         t.Sheet().Copy({2, 0, 2, 2}, true);
         t.Sheet().Paste({5, 5});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clearing history keeps undo lists from growing across cases; the rebuild itself is recorded,
    // which is why steps is read only after it.
    History().Clear();
    Sheet().ClearAll();
    for (std::int32_t row = 0; row < 3; ++row)
      Put(1, row, FloatToGeneralText((row + 1.0) * (row + 1), u'.'));
    Sheet().SetArrayFormula({2, 0, 2, 2}, u"=SQRT(B1:B3)");
    ASSERT_EQ(ShownColumn(2, 0, 2), (TColumn{u"1", u"2", u"3"}));
    const TBookState before = CaptureBookState(Book);
    const std::int32_t steps = History().UndoActions().ChildCount();
    c.Edit(*this);
    const TBookState after = CaptureBookState(Book);
    const std::vector<TRect> arraysAfter = Arrays();
    // Rows down to the sixth are captured so an array moved downward, as by the two inserted rows,
    // is compared too.
    const TColumn shownAfter = ShownColumn(2, 0, 5);
    // Undo takes exactly the steps the edit added, however many there are.
    History().Undo(History().UndoActions().ChildCount() - steps);
    EXPECT_TRUE(SameBookState(CaptureBookState(Book), before));
    EXPECT_EQ(Arrays(), (std::vector<TRect>{{2, 0, 2, 2}}));
    EXPECT_EQ(Edit(2, 1), u"{=SQRT(B1:B3)}");
    EXPECT_EQ(ShownColumn(2, 0, 2), (TColumn{u"1", u"2", u"3"}));
    History().Redo(History().RedoActions().ChildCount());
    EXPECT_TRUE(SameBookState(CaptureBookState(Book), after));
    EXPECT_EQ(Arrays(), arraysAfter);
    EXPECT_EQ(ShownColumn(2, 0, 5), shownAfter);
  }
  // Entering the array is one step.
  Sheet().ClearAll();
  // Here the sheet is cleared before the history, so the count starts at zero and the array entry
  // alone must make one step.
  History().Clear();
  Sheet().SetArrayFormula({2, 0, 2, 2}, u"=SQRT(B1:B3)");
  EXPECT_EQ(History().UndoActions().ChildCount(), 1);
  History().Undo(1);
  // Undoing that step removes both the range and the formula text.
  EXPECT_TRUE(Arrays().empty());
  EXPECT_EQ(Edit(2, 0), u"");
}

} // namespace
} // namespace tabulora::testing
