// AutoSum and the sort buttons of the Standard toolbar: the formula and its
// cell for each function, R1C1 names, the sheet's last row, and sorting up
// and down with undo.

#include "frame_test_support.h"

#include "gui_support/dialog_answers.h"
#include "window/formula_bar.h"
#include "window/sum_sort_commands.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace tabulora::testing {
namespace {

class SumSortTest : public FrameTest {
protected:
  // Tests of the AutoSum and sort commands, with helpers that find a menu item by its caption and
  // read a column's edit texts.
  TSumSortCommands& Commands() const { return *frame.SumSortCommands; }
  QAction* AutoSumItem(const QString& caption) const {
    for (QAction* action : Commands().miAutoSum->menu()->actions())
      if (action->text() == caption) return action;
    // A missing caption is recorded as a failure and null is returned.
    ADD_FAILURE() << "no AutoSum item " << caption.toStdString();
    return nullptr;
  }
  // Edit texts of rows 0 to rows-1 of the column, top to bottom.
  std::vector<std::u16string> Column(std::int32_t col, std::int32_t rows) const {
    std::vector<std::u16string> texts;
    for (std::int32_t row = 0; row < rows; ++row) texts.push_back(Edit(col, row));
    return texts;
  }
};

TEST_F(SumSortTest, AutoSumIsASplitButtonOfFiveFunctions) {
  auto* button = qobject_cast<QToolButton*>(frame.tbStandard->widgetForAction(Commands().miAutoSum));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
  QStringList captions;
  for (QAction* action : Commands().miAutoSum->menu()->actions()) captions.append(action->text());
  EXPECT_EQ(captions, QStringList({"Sum", "Average", "Count", "Max", "Min"}));
}

TEST_F(SumSortTest, AutoSumWritesBelowTheRightMostColumnOfTheSelection) {
  for (std::int32_t row = 0; row < 3; ++row)
    for (std::int32_t col = 0; col < 3; ++col) Put(col, row, QString::number(row * 3 + col + 1).toStdU16String());
  // E1 holds 11 alone, for the button's own case.
  Put(4, 0, u"11");
  History().SetMaxActions(100);  // every AutoSum's own step stays countable
  struct TCase {
    TRect Selection;
    const char* Item;  // null: the button itself
    bool R1C1;
    TPoint Target;
    const char16_t* Formula;
    const char16_t* Value;
  };
  // Worked values: SUM(A1:C3) is 45, AVERAGE(B1:B3) is (2+5+8)/3 = 5, MAX of the block is 9, and
  // MIN(R2C1:R3C2) over 4, 5, 7 and 8 is 4; the target is the row below the selection's bottom in
  // its right-most column, e.g. {0,0,2,2} gives {2,3}, cell C4.
  const TCase cases[] = {
      {{4, 0, 4, 0}, nullptr, false, {4, 1}, u"=SUM(E1)", u"11"},
      {{0, 0, 2, 2}, "Sum", false, {2, 3}, u"=SUM(A1:C3)", u"45"},
      {{1, 0, 1, 2}, "Average", false, {1, 3}, u"=AVERAGE(B1:B3)", u"5"},
      {{0, 0, 2, 0}, "Count", false, {2, 1}, u"=COUNT(A1:C1)", u"3"},
      {{0, 0, 2, 2}, "Max", true, {2, 3}, u"=MAX(R1C1:R3C3)", u"9"},
      {{0, 1, 1, 2}, "Min", true, {1, 3}, u"=MIN(R2C1:R3C2)", u"4"},
  };
  for (const TCase& c : cases) {
    // The reference style is set per case, so the formula text comes out in A1 or R1C1 form.
    Book().SetR1C1ReferenceStyle(c.R1C1);
    Select(c.Selection);
    const std::int32_t steps = UndoCount();
    if (c.Item)
      AutoSumItem(QString::fromLatin1(c.Item))->trigger();
    else
      Commands().miAutoSum->trigger();
    EXPECT_EQ(Edit(c.Target.X, c.Target.Y), c.Formula);
    EXPECT_EQ(Record(c.Target.X, c.Target.Y).DataType, dtFunction);
    EXPECT_EQ(Shown(c.Target.X, c.Target.Y), c.Value);
    // Each AutoSum adds exactly one undo step.
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(Sheet().SelectionRect(), c.Selection) << "the selection stays";
  }
}

TEST_F(SumSortTest, AutoSumOnTheLastRowSaysThereIsNoRowBelow) {
  // Row 65535 is the sheet's last row, so there is no row below for the formula.
  Put(0, 65535, u"7");
  Select({0, 65535, 0, 65535});
  const std::int32_t steps = UndoCount();
  QString text;
  {
    TDialogAnswers answers;
    answers.Then(PressButton(QMessageBox::Ok, &text));
    Commands().miAutoSum->trigger();
    EXPECT_EQ(answers.Pending(), 0u);
  }
  EXPECT_TRUE(text.contains(QStringLiteral("last row"))) << text.toStdString();
  // Neither a cell below nor an undo step may result.
  EXPECT_FALSE(Storage().HasCell(0, 65536));
  EXPECT_EQ(UndoCount(), steps);
}

TEST_F(SumSortTest, SortAscendingAndDescendingEachUndoneInOneStep) {
  // Numbers and text mixed: ascending puts 9 before 10 (numeric order) and the numbers before the
  // words.
  const std::vector<std::u16string> names{u"pear", u"10", u"apple", u"9"};
  const std::vector<std::u16string> codes{u"p", u"ten", u"a", u"nine"};
  for (std::int32_t row = 0; row < 4; ++row) {
    Put(0, row, names[row]);
    Put(1, row, codes[row]);
  }
  // Both columns are selected, so the codes must follow their names.
  Select({0, 0, 1, 3});
  const std::int32_t steps = UndoCount();

  Commands().miSortAscending->trigger();
  EXPECT_EQ(Column(0, 4), (std::vector<std::u16string>{u"9", u"10", u"apple", u"pear"}));
  EXPECT_EQ(Column(1, 4), (std::vector<std::u16string>{u"nine", u"ten", u"a", u"p"})) << "rows move whole";
  // The formula bar shows the text now in the active cell A1.
  EXPECT_EQ(frame.tbControl->edCellText->text(), QStringLiteral("9"));
  ASSERT_EQ(UndoCount(), steps + 1);
  EXPECT_EQ(History().UndoActions().Child()->Description(), u"Sort cells");
  // One undo restores both columns, proving the sort was a single step.
  History().Undo(1);
  EXPECT_EQ(Column(0, 4), names);
  EXPECT_EQ(Column(1, 4), codes);

  Commands().miSortDescending->trigger();
  EXPECT_EQ(Column(0, 4), (std::vector<std::u16string>{u"pear", u"apple", u"10", u"9"}));
  EXPECT_EQ(Column(1, 4), (std::vector<std::u16string>{u"p", u"a", u"ten", u"nine"}));
  History().Undo(1);
  EXPECT_EQ(Column(0, 4), names);
  // After both undos the count is back where it started.
  EXPECT_EQ(UndoCount(), steps);
}

} // namespace
} // namespace tabulora::testing
