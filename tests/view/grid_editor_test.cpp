// The in-place editor: how an edit starts, how it ends, what it writes, and
// the cells that refuse it.

#include "view_test_support.h"

#include "platform/resource_strings.h"
#include "support/test_support.h"
#include "view/grid_view.h"
#include "view/qt_text_support.h"

#include <QInputMethodEvent>
#include <QTest>

namespace tabulora::testing {
namespace {

// Empty when no editor is open, so the check fails rather than crashing.
QString EditorText(TcxSSGridView& view) {
  return view.Editor() ? view.Editor()->toPlainText() : QString();
}

TEST_F(GridViewTest, TypingStartsAnEditThatEnterCommitsAsTypedText) {
  Click(1, 1);
  Type(QStringLiteral("=1+2"));
  ASSERT_TRUE(View().IsEditing());
  EXPECT_EQ(EditorText(View()), QStringLiteral("=1+2"));
  // The cell stays empty until the edit is committed.
  EXPECT_TRUE(CellText(Sheet(), 1, 1).empty());  // nothing written while typing
  Key(Qt::Key_Return);
  EXPECT_FALSE(View().IsEditing());
  TcxSSCellRec rec;
  Sheet().DataStorage().GetCellRec(1, 1, rec);
  // Typed "=1+2" is stored as a formula, shown as its result 3.
  EXPECT_EQ(rec.DataType, dtFunction);  // entered as typed: a formula
  TcxSSColor color = 0;
  EXPECT_EQ(Sheet().DataStorage().GetCellDisplayText(1, 1, color), u"3");
  EXPECT_EQ(EndEdits, 1);
  // Return moves the active cell down one row, from B2 to B3.
  EXPECT_EQ(Sheet().ActiveCell(), (TPoint{1, 2}));
}

TEST_F(GridViewTest, TextOfAnInputMethodStartsAnEditToo) {
  Click(1, 1);
  // The commit string is sent straight to the view, as an input method would deliver it.
  QInputMethodEvent composed;
  composed.setCommitString(QStringLiteral("\u00e9t\u00e9"));
  QCoreApplication::sendEvent(&View(), &composed);
  ASSERT_TRUE(View().IsEditing());
  Key(Qt::Key_Return);
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"\u00e9t\u00e9");
}

TEST_F(GridViewTest, EachKeyThatEndsAnEditMovesItsWay) {
  struct TCase {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    TPoint Then;
  };
  // Each case starts at C3 (2, 2): Return goes down, Shift+Return up, Tab right, Backtab left; the
  // arrows move too because typing began these edits.
  const TCase cases[] = {{Qt::Key_Return, Qt::NoModifier, {2, 3}},
                         {Qt::Key_Return, Qt::ShiftModifier, {2, 1}},
                         {Qt::Key_Tab, Qt::NoModifier, {3, 2}},
                         {Qt::Key_Backtab, Qt::ShiftModifier, {1, 2}},
                         {Qt::Key_Right, Qt::NoModifier, {3, 2}},  // an edit begun by typing
                         {Qt::Key_Up, Qt::NoModifier, {2, 1}}};
  int written = 0;
  for (const TCase& test : cases) {
    Click(2, 2);
    // Each case writes a different number, so a value left from the previous case would be caught.
    const QString text = QString::number(++written);
    Type(text);
    Key(test.Key, test.Modifiers);
    EXPECT_FALSE(View().IsEditing());
    EXPECT_EQ(CellText(Sheet(), 2, 2), FromQString(text));
    EXPECT_EQ(Sheet().ActiveCell(), test.Then) << "key " << test.Key;
  }
  // Every case commits exactly one edit, six in all.
  EXPECT_EQ(EndEdits, written);
}

TEST_F(GridViewTest, EscapeCancelsAndTheCellKeepsItsText) {
  TypeText(Sheet(), 1, 1, u"old");
  Click(1, 1);
  Type(QStringLiteral("new"));
  Key(Qt::Key_Escape);
  EXPECT_FALSE(View().IsEditing());
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"old");
  // A cancelled edit is not counted among the ended edits.
  EXPECT_EQ(EndEdits, 0);
  EXPECT_EQ(Sheet().ActiveCell(), (TPoint{1, 1}));
}

TEST_F(GridViewTest, F2AndADoubleClickEditTheCellsEditText) {
  TypeText(Sheet(), 1, 1, u"=10/4");
  Sheet().GetCellObject(2, 1)->Style().SetFormat(10);  // 0.00%
  TypeText(Sheet(), 2, 1, u"15%");  // kept as 0.15, edited as a percentage
  Click(1, 1);
  Key(Qt::Key_F2);
  EXPECT_EQ(EditorText(View()), QStringLiteral("=10/4"));
  // Opened on its text, the arrows move the caret and the edit goes on.
  Key(Qt::Key_Left);
  EXPECT_TRUE(View().IsEditing());
  Key(Qt::Key_Escape);
  ASSERT_FALSE(View().IsEditing());
  // A double click: the first click selects, the second opens the editor.
  Click(2, 1);
  // The double click goes to the viewport at C2's centre.
  QTest::mouseDClick(Port(), Qt::LeftButton, Qt::NoModifier, CellCenter(2, 1));
  EXPECT_EQ(EditorText(View()), QStringLiteral("15%"));
  Key(Qt::Key_Return);
  EXPECT_EQ(CellText(Sheet(), 2, 1), u"0.15");
}

TEST_F(GridViewTest, AltEnterPutsALineBreakIntoTheTextAndTheCellWraps) {
  Click(1, 1);
  Type(QStringLiteral("one"));
  // Alt+Return inserts a line break and keeps the edit open.
  Key(Qt::Key_Return, Qt::AltModifier);
  Type(QStringLiteral("two"));
  EXPECT_TRUE(View().IsEditing());
  Key(Qt::Key_Return);
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"one\ntwo");
  TcxSSCellRec rec;
  Sheet().DataStorage().GetCellRec(1, 1, rec);
  EXPECT_TRUE(rec.StylePtr->WordBreak);
  EXPECT_GE(Sheet().Rows().GetElementSize(1), 2 * 15);  // two lines tall
}

TEST_F(GridViewTest, AProtectedCellRefusesEditingWithTheEnginesMessage) {
  TypeText(Sheet(), 1, 1, u"kept");
  // C2 is unlocked before the sheet is protected; B2 stays locked.
  Sheet().GetCellObject(2, 1)->Style().SetLocked(false);
  Sheet().SetProtected(true);
  TMessageBoxCatcher messages;
  Click(1, 1);
  Type(QStringLiteral("x"));
  EXPECT_FALSE(View().IsEditing());
  Key(Qt::Key_F2);
  EXPECT_FALSE(View().IsEditing());
  // Two messages: one from typing on B2, one from F2.
  EXPECT_EQ(messages.Texts(), QStringList(2, ToQString(ResString(TResString::sCellProtected))));
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"kept");
  // An unlocked cell of the protected sheet is edited as any other.
  Click(2, 1);
  Type(QStringLiteral("y"));
  Key(Qt::Key_Return);
  EXPECT_EQ(CellText(Sheet(), 2, 1), u"y");
  // Editing the unlocked cell adds no message.
  EXPECT_EQ(messages.Texts().size(), 2);
  // A paste onto the protected cell is refused with the same message.
  Click(2, 1);
  // Copy C2, then paste onto the locked B2.
  Key(Qt::Key_C, Qt::ControlModifier);
  Click(1, 1);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(messages.Texts(), QStringList(3, ToQString(ResString(TResString::sCellProtected))));
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"kept");
}

TEST_F(GridViewTest, TheBooksOnEditingMayRefuseAnEdit) {
  // The handler refuses every cell of column B (index 1).
  Book().OnEditing = [](TcxSSBookSheet&, std::int32_t col, std::int32_t, bool& canEdit) {
    canEdit = col != 1;
  };
  Click(1, 1);
  Type(QStringLiteral("x"));
  EXPECT_FALSE(View().IsEditing());
  Click(2, 1);
  Type(QStringLiteral("x"));
  EXPECT_TRUE(View().IsEditing());
}

TEST_F(GridViewTest, DeactivatingTheEditorCommitsWhatWasTyped) {
  Click(1, 1);
  Type(QStringLiteral("typed"));
  // Deactivation commits the text and counts as one ended edit.
  Book().DeactivateEditor();
  EXPECT_FALSE(View().IsEditing());
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"typed");
  EXPECT_EQ(EndEdits, 1);
}

TEST_F(GridViewTest, OperationsOnManyCellsCloseTheEditorFirst) {
  TypeText(Sheet(), 0, 0, u"gone");
  Click(1, 1);
  Type(QStringLiteral("stays"));
  // Clearing A1 while B2 is being edited commits B2's text first.
  Sheet().ClearCells({0, 0, 0, 0}, false);
  EXPECT_FALSE(View().IsEditing());
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"stays");
  EXPECT_TRUE(CellText(Sheet(), 0, 0).empty());
  // The edit and the clearing are two steps of the history.
  Book().History().Undo(1);
  EXPECT_EQ(CellText(Sheet(), 0, 0), u"gone");
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"stays");
}

TEST_F(GridViewTest, LoadingAnotherWorkbookEndsTheEditFirst) {
  TTempDirectory folder;
  const std::string file = (folder.Path() / "other.xls").string();
  {
    TcxSpreadSheetBook other;
    TypeText(other.ActiveSheet(), 1, 1, u"from the file");
    other.SaveToFile(file);
  }
  Click(1, 1);
  Type(QStringLiteral("typed"));
  // Loading drops the open edit: B2 shows the file's text, not what was typed.
  Book().LoadFromFile(file);
  EXPECT_FALSE(View().IsEditing());
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"from the file");
  // The grid goes on with the loaded sheet.
  Click(2, 2);
  Type(QStringLiteral("new"));
  Key(Qt::Key_Return);
  EXPECT_EQ(CellText(Sheet(), 2, 2), u"new");
}

TEST_F(GridViewTest, ClickingElsewhereEndsTheEditWhereItWas) {
  Click(1, 1);
  Type(QStringLiteral("here"));
  // The click commits the text at B2 and then makes E5 active.
  Click(4, 4);
  EXPECT_FALSE(View().IsEditing());
  EXPECT_EQ(CellText(Sheet(), 1, 1), u"here");
  EXPECT_EQ(Sheet().ActiveCell(), (TPoint{4, 4}));
}

} // namespace
} // namespace tabulora::testing
