// AutoSum: the formula over the selection in the cell below its right-most
// column, with the function table's names and the book's reference style.

#include "history_test_support.h"

#include "editing/auto_sum.h"

namespace tabulora::testing {
namespace {

class AutoSumTest : public THistoryTest {
protected:
  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
};

// The target is one row below the selection's bottom in its right-most column, so A1:C3 gives {2,
// 3}, cell C4; with R1C1 style on, the same range is written R1C1:R3C3.
TEST_F(AutoSumTest, TheFormulaGoesBelowTheRightMostColumn) {
  struct TCase {
    TRect Selection;
    TcxAutoSumFunction Function;
    bool R1C1;
    TPoint Target;
    const char16_t* Formula;
  };
  const TCase cases[] = {
      {{0, 0, 0, 0}, asfSum, false, {0, 1}, u"=SUM(A1)"},
      {{0, 0, 2, 2}, asfSum, false, {2, 3}, u"=SUM(A1:C3)"},
      {{1, 4, 1, 9}, asfAverage, false, {1, 10}, u"=AVERAGE(B5:B10)"},
      {{0, 0, 3, 0}, asfCount, false, {3, 1}, u"=COUNT(A1:D1)"},
      {{2, 1, 2, 3}, asfMax, false, {2, 4}, u"=MAX(C2:C4)"},
      {{0, 0, 1, 1}, asfMin, false, {1, 2}, u"=MIN(A1:B2)"},
      {{0, 0, 2, 2}, asfSum, true, {2, 3}, u"=SUM(R1C1:R3C3)"},
      {{1, 1, 1, 1}, asfMax, true, {1, 2}, u"=MAX(R2C2)"},
  };
  // A name for exactly the selection A1:C3 is not used in the formula.
  Book.DefineName(u"Block", 0, {0, 0, 2, 2});
  for (const TCase& c : cases) {
    // Both settings are put on the book because AutoSum reads the selection and reference style
    // from it, not from arguments.
    Book.SetR1C1ReferenceStyle(c.R1C1);
    Book.SetSelectionRect(c.Selection);
    EXPECT_EQ(AutoSumTarget(c.Selection), c.Target);
    EXPECT_EQ(AutoSumFormula(Book, c.Function, c.Selection), c.Formula);
    AutoSum(Book, c.Function);
    EXPECT_EQ(Edit(c.Target.X, c.Target.Y), c.Formula);
    // dtFunction shows the cell stores a formula, not the text of one.
    EXPECT_EQ(State(c.Target.X, c.Target.Y).Kind, dtFunction);
  }
}

// Every call writes A4 over the last result, so the five calls add five undo steps; the average is
// (1+2+6)/3 = 3.
TEST_F(AutoSumTest, TheResultIsCalculatedAndOneUndoStepTakesItAway) {
  Put(0, 0, u"1");
  Put(0, 1, u"2");
  Put(0, 2, u"6");
  const std::int32_t steps = UndoCount();
  const std::pair<TcxAutoSumFunction, const char16_t*> results[] = {
      {asfSum, u"9"}, {asfAverage, u"3"}, {asfCount, u"3"}, {asfMax, u"6"}, {asfMin, u"1"}};
  Book.SetSelectionRect({0, 0, 0, 2});
  for (const auto& [function, value] : results) {
    AutoSum(Book, function);
    EXPECT_EQ(Value(0, 3), value) << int(function);
  }
  EXPECT_EQ(UndoCount(), steps + 5);
  History().Undo(5);
  // After all five undos A4 holds no cell at all, not just an empty one.
  EXPECT_FALSE(Storage().HasCell(0, 3));
}

} // namespace
} // namespace tabulora::testing
