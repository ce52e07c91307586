// The formula bar: the selection's name, the first cell's text shown live
// while typing, entered by Enter, OK or leaving the field, put back by
// Escape, one undo step per edit, and nothing written by merely passing
// through the field or selecting cells.

#include "frame_test_support.h"

#include "window/formula_bar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

namespace tabulora::testing {
namespace {

// What a cell holds, as undo and the file see it.
struct TCell {
  std::u16string Text;
  TcxSSDataType Kind;
  bool Literal;
  double Date;
  // The defaulted equality compares all four fields, so a cell counts as unchanged only when text,
  // kind, literal flag and date all match. This is why the tests compare whole TCell values
  // instead of the edit text alone.
  bool operator==(const TCell&) const = default;
};

// gtest finds this PrintTo by argument-dependent lookup when an EXPECT_EQ on TCell fails. It
// prints the text's length in UTF-16 units, because a std::u16string has no operator<< for a
// narrow stream.
void PrintTo(const TCell& cell, std::ostream* out) {
  *out << "text of " << cell.Text.size() << " units, kind " << int(cell.Kind) << ", literal "
       << cell.Literal << ", date " << cell.Date;
}

class FormulaBarTest : public FrameTest {
protected:
  // Bar and Field dereference the frame's members without a check, so the frame must have built
  // its formula bar before any test runs.
  TFormulaBar& Bar() const { return *frame.tbControl; }
  QLineEdit& Field() const { return *Bar().edCellText; }

  void FocusField() const {
    Field().setFocus(Qt::MouseFocusReason);
    // ASSERT_EQ in a void helper returns only from the helper, so a failed focus marks the test
    // failed but the calling test body goes on.
    ASSERT_EQ(QApplication::focusWidget(), &Field());
  }
  void FocusGrid() const {
    frame.GridView().setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &frame.GridView());
  }
  // Gives the field the focus, selects its text and types over it.
  void TypeInField(const QString& text) const {
    FocusField();
    Field().selectAll();
    QTest::keyClicks(&Field(), text);
  }
  // Only the four compared fields are copied from the record, so style changes never show up in a
  // TCell comparison.
  TCell Cell(std::int32_t col, std::int32_t row) const {
    const TcxSSCellRec rec = Record(col, row);
    return {rec.Text, rec.DataType, rec.LiteralText, rec.DateTime};
  }
};

TEST_F(FormulaBarTest, TypingShowsTheTextLiveAndEscapePutsTheCellBack) {
  struct TCase {
    const char16_t* Typed;  // what the cell held before
    // Shown is the display text expected after Escape. For example, the formula "=1+2" must show
    // its value "3" again.
    const char16_t* Shown;
    TcxSSDataType Kind;
  };
  const TCase cases[] = {
      {u"12", u"12", dtText},
      {u"=1+2", u"3", dtFunction},
      {u"hello", u"hello", dtText},
      {u"3/14/2024", u"3/14/2024", dtDateTime},
  };
  // Each case uses its own row of column A, so the four original cells never overlap.
  for (std::int32_t row = 0; row < std::int32_t(std::size(cases)); ++row) {
    const TCase& c = cases[row];
    Put(0, row, c.Typed);
    // Clearing the flag here lets the end of the loop prove that the live preview and Escape leave
    // the book unmodified.
    Book().SetDocumentModified(false);
    Select({0, row, 0, row});
    ASSERT_EQ(Field().text(), QString::fromStdU16String(c.Typed));
    const TCell before = Cell(0, row);
    const std::int32_t steps = UndoCount();

    // Every case gets "=5*5", including the formula and date rows. The preview must therefore
    // store it as dtText and not evaluate it to 25.
    TypeInField(QStringLiteral("=5*5"));
    EXPECT_TRUE(Bar().miCellTextOK->isEnabled());
    EXPECT_TRUE(Bar().miCellTextCancel->isEnabled());
    // The cell shows the typed characters as text while the edit goes on.
    EXPECT_EQ(Record(0, row).Text, u"=5*5");
    EXPECT_EQ(Record(0, row).DataType, dtText);
    EXPECT_EQ(Shown(0, row), u"=5*5");

    // Escape must restore all four recorded fields, e.g. the date kind and date value of row 3,
    // not just the text.
    QTest::keyClick(&Field(), Qt::Key_Escape);
    EXPECT_EQ(Cell(0, row), before) << int(row);
    EXPECT_EQ(Edit(0, row), c.Typed);
    EXPECT_EQ(Shown(0, row), c.Shown);
    EXPECT_EQ(Record(0, row).DataType, c.Kind);
    EXPECT_EQ(UndoCount(), steps) << "a cancelled edit leaves no step";
    EXPECT_FALSE(Book().DocumentModified());
    EXPECT_EQ(Field().text(), QString::fromStdU16String(c.Typed));
    EXPECT_FALSE(Bar().miCellTextOK->isEnabled());
    EXPECT_FALSE(Bar().miCellTextCancel->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &frame.GridView());
  }
}

TEST_F(FormulaBarTest, EnterOkAndLeavingTheFieldEnterTheTextByTheTypingRules) {
  // The Cancel button is listed as a contrast: it must leave "old" and add no undo step, while the
  // other three ways must enter the text.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Enter", [this] { QTest::keyClick(&Field(), Qt::Key_Return); }},
      {"OK", [this] { Bar().miCellTextOK->trigger(); }},
      {"focus to the grid", [this] { FocusGrid(); }},
      {"Cancel button", [this] { Bar().miCellTextCancel->trigger(); }},
  };
  // Each way gets its own column of row 0 (A1, B1, C1, D1), so a leftover from one way cannot pass
  // for the next.
  std::int32_t col = 0;
  for (const auto& [name, end] : ways) {
    // name is a char pointer, so it is wrapped in std::string to make == compare contents rather
    // than addresses.
    const bool cancelled = std::string(name) == "Cancel button";
    Put(col, 0, u"old");
    Select({col, 0, col, 0});
    const std::int32_t steps = UndoCount();
    TypeInField(QStringLiteral("=2*3"));
    end();
    EXPECT_FALSE(Bar().IsEditing()) << name;
    EXPECT_FALSE(Bar().miCellTextOK->isEnabled()) << name;
    if (cancelled) {
      EXPECT_EQ(Edit(col, 0), u"old");
      EXPECT_EQ(UndoCount(), steps);
    } else {
      EXPECT_EQ(Record(col, 0).DataType, dtFunction) << name;
      EXPECT_EQ(Shown(col, 0), u"6") << name;
      EXPECT_EQ(Field().text(), QStringLiteral("=2*3")) << name;
      // This is an ASSERT because the Undo(1) that follows would otherwise undo an unrelated step.
      ASSERT_EQ(UndoCount(), steps + 1) << name;
      History().Undo(1);
      EXPECT_EQ(Edit(col, 0), u"old") << name;
    }
    ++col;
  }
}

TEST_F(FormulaBarTest, AWholeEditIsOneUndoStepThatKeepsTheStepsBefore) {
  // Filling B1 down with limit - 1 puts brings the history exactly to MaxActions once the edit's
  // step is added. If the typing recorded one step per key, the oldest puts would be pushed out
  // and the Undo(limit - 1) check on B1 would fail.
  const std::int32_t limit = History().MaxActions();
  for (std::int32_t row = 0; row < limit - 1; ++row) Put(1, row, u"step");
  Select({0, 0, 0, 0});
  TypeInField(QStringLiteral("a text typed key by key"));
  QTest::keyClick(&Field(), Qt::Key_Return);
  EXPECT_EQ(Edit(0, 0), u"a text typed key by key");
  ASSERT_EQ(UndoCount(), limit);
  EXPECT_EQ(History().UndoActions().Child()->Description(), u"Change cells");

  History().Undo(1);
  // A single Undo clears the whole typed text, while the last put in column B stays.
  EXPECT_EQ(Edit(0, 0), u"");
  EXPECT_EQ(Edit(1, limit - 2), u"step");
  History().Undo(limit - 1);
  EXPECT_EQ(Edit(1, 0), u"") << "the first step is still in the history";
  // Redo(limit) replays every step, ending with the typed text back in A1.
  History().Redo(limit);
  EXPECT_EQ(Edit(0, 0), u"a text typed key by key");
}

TEST_F(FormulaBarTest, PassingThroughTheFieldWritesNothing) {
  // Strings from a file that look like a number or a date, a date and a formula.
  Sheet().GetCellObject(0, 0)->SetPlainText(u"00123");
  Sheet().GetCellObject(0, 1)->SetPlainText(u"1/2");
  Put(0, 2, u"3/14/2024");
  Put(0, 3, u"=1/3");
  Book().SetDocumentModified(false);
  const std::int32_t steps = UndoCount();
  for (std::int32_t row = 0; row < 4; ++row) {
    const TCell before = Cell(0, row);
    Select({0, row, 0, row});
    FocusField();
    FocusGrid();
    EXPECT_EQ(Cell(0, row), before) << "focus in and out, row " << row;
    // Typing and taking it back ends with the text it started with.
    FocusField();
    // end(false) puts the cursor after the text without selecting it. The typed "x" is therefore
    // appended, and Backspace removes exactly that character.
    Field().end(false);
    QTest::keyClicks(&Field(), QStringLiteral("x"));
    EXPECT_EQ(Record(0, row).DataType, dtText);
    QTest::keyClick(&Field(), Qt::Key_Backspace);
    // Enter with the text unchanged must write nothing: the cell, the undo count and the modified
    // flag all stay as before.
    QTest::keyClick(&Field(), Qt::Key_Return);
    EXPECT_EQ(Cell(0, row), before) << "typed and taken back, row " << row;
  }
  // Row 0 keeps LiteralText set after both passes through the field.
  EXPECT_TRUE(Record(0, 0).LiteralText);
  EXPECT_EQ(UndoCount(), steps);
  EXPECT_FALSE(Book().DocumentModified());
}

TEST_F(FormulaBarTest, ASelectionMadeUpwardsIsEditedAtItsTopLeftCell) {
  Put(0, 0, u"top left");
  Put(2, 4, u"bottom right");
  TcxSSGridView& grid = frame.GridView();
  QWidget* port = grid.viewport();
  // The drag starts at C5 and ends at A1. The selection rect comes out as {0, 0, 2, 4}, and the
  // field edits A1, not the cell where the drag began.
  QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, grid.CellRect(2, 4).center());
  QTest::mouseMove(port, grid.CellRect(1, 2).center());
  QTest::mouseMove(port, grid.CellRect(0, 0).center());
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, grid.CellRect(0, 0).center());
  ASSERT_EQ(Sheet().SelectionRect(), (TRect{0, 0, 2, 4}));
  EXPECT_EQ(Bar().edPos->text(), QStringLiteral("A1 x C5"));
  EXPECT_EQ(Field().text(), QStringLiteral("top left"));

  TypeInField(QStringLiteral("changed"));
  QTest::keyClick(&Field(), Qt::Key_Return);
  EXPECT_EQ(Edit(0, 0), u"changed");
  EXPECT_EQ(Edit(2, 4), u"bottom right");
}

TEST_F(FormulaBarTest, TheNameBoxNamesTheSelection) {
  // Prices covers B2:D4 on page 0. The name box shows the name only for that exact rect; {1, 1, 3,
  // 4} shows "B2 x D5" instead.
  Book().DefineName(u"Prices", 0, {1, 1, 3, 3});
  struct TCase {
    TRect Selection;
    bool R1C1;
    const char* Name;
  };
  // In R1C1 style the row comes first, so column 3, row 6 reads R7C4.
  const TCase cases[] = {
      {{1, 1, 1, 1}, false, "B2"},
      {{0, 0, 2, 4}, false, "A1 x C5"},
      {{1, 1, 3, 3}, false, "Prices"},
      {{1, 1, 3, 4}, false, "B2 x D5"},
      {{0, 0, 2, 4}, true, "R1C1 x R5C3"},
      {{3, 6, 3, 6}, true, "R7C4"},
  };
  for (const TCase& c : cases) {
    // The style is set before Select, so the refresh that the selection causes already uses it.
    Book().SetR1C1ReferenceStyle(c.R1C1);
    Select(c.Selection);
    EXPECT_EQ(Bar().edPos->text(), QString::fromLatin1(c.Name));
  }
  EXPECT_TRUE(Bar().edPos->isReadOnly());
  EXPECT_GE(Bar().edPos->width(), 69);
}

TEST_F(FormulaBarTest, SelectingCellsShowsTheirTextsAndWritesNothing) {
  Put(0, 0, u"=2+2");
  Put(1, 0, u"3/14/2024");
  Sheet().GetCellObject(2, 0)->SetPlainText(u"00123");
  Put(3, 0, u"25%");
  Book().SetDocumentModified(false);
  const std::int32_t steps = UndoCount();
  std::vector<TCell> before;
  for (std::int32_t col = 0; col < 4; ++col) before.push_back(Cell(col, 0));
  // Columns 2 and 0 are visited again, so returning to a cell that was already shown must also
  // write nothing.
  for (std::int32_t col : {0, 1, 2, 3, 2, 0}) {
    Select({col, 0, col, 0});
    // The field shows the edit text, e.g. "=2+2" rather than its value "4".
    EXPECT_EQ(Field().text(), QString::fromStdU16String(Edit(col, 0))) << col;
  }
  for (std::int32_t col = 0; col < 4; ++col) EXPECT_EQ(Cell(col, 0), before[col]) << col;
  EXPECT_EQ(UndoCount(), steps);
  EXPECT_FALSE(Book().DocumentModified());
}

TEST_F(FormulaBarTest, OkAndCancelWorkOnlyWhileTheFieldHasTheFocus) {
  EXPECT_FALSE(Bar().miCellTextOK->isEnabled());
  EXPECT_FALSE(Bar().miCellTextCancel->isEnabled());
  FocusField();
  EXPECT_TRUE(Bar().miCellTextOK->isEnabled());
  EXPECT_TRUE(Bar().miCellTextCancel->isEnabled());
  FocusGrid();
  EXPECT_FALSE(Bar().miCellTextOK->isEnabled());
  EXPECT_FALSE(Bar().miCellTextCancel->isEnabled());
  EXPECT_EQ(Bar().Label1->text(), QStringLiteral("F(x) "));
}

TEST_F(FormulaBarTest, TheFieldFollowsTheWidthOfTheBar) {
  frame.resize(900, 600);
  QApplication::processEvents();
  const int narrow = Field().width();
  frame.resize(1300, 600);
  QApplication::processEvents();
  // Widening the frame by 400 must widen the field by exactly 400, so the field takes all of the
  // extra width.
  EXPECT_EQ(Field().width() - narrow, 400);
  // The bar's other controls stay in view at its right end.
  const QWidget* ok = Bar().widgetForAction(Bar().miCellTextCancel);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isVisible());
  EXPECT_LE(ok->geometry().right(), Bar().width());
}

TEST_F(FormulaBarTest, AnOperationOnTheBookEndsTheEditInItsOwnCell) {
  Book().AddSheetPage();
  Select({0, 0, 0, 0});
  TypeInField(QStringLiteral("=4*5"));
  // Changing the page ends every edit first, as operations on many cells do.
  Book().SetActivePage(1);
  EXPECT_FALSE(Bar().IsEditing());
  // Settle lets the queued refresh after the page change run before page 0's storage is read.
  Settle();
  // The "=4*5" edit was entered on page 0, where it began, and shows "20" there; A1 of page 1
  // stays empty.
  EXPECT_EQ(Book().Pages(0).DataStorage().GetCellValueDisplayText(0, 0), u"20");
  EXPECT_EQ(Book().Pages(1).DataStorage().GetCellEditText(0, 0), u"");
  EXPECT_EQ(Field().text(), QString());
}

TEST_F(FormulaBarTest, ACellTheSheetProtectsCannotBeTypedInto) {
  Put(0, 0, u"kept");
  Select({0, 0, 0, 0});
  EXPECT_FALSE(Field().isReadOnly());
  Sheet().SetProtected(true);
  // Once the sheet is protected, UpdateControls is called so the field's read-only state follows
  // the protection.
  frame.UpdateControls();
  EXPECT_TRUE(Field().isReadOnly());
  FocusField();
  // Keys typed into the read-only field change nothing, and Enter writes nothing, so A1 keeps
  // "kept".
  QTest::keyClicks(&Field(), QStringLiteral("x"));
  QTest::keyClick(&Field(), Qt::Key_Return);
  EXPECT_EQ(Edit(0, 0), u"kept");
}

} // namespace
} // namespace tabulora::testing
