// The frame's edit and structure commands: each command's result on the
// book, their dialogs answered as a user would, and the operations the book
// refuses, which show the engine's message and change nothing.

#include "gui_support/dialog_answers.h"
#include "gui_support/settings_sandbox.h"
#include "gui_support/workbook_files.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"
#include "view/cell_painter.h"
#include "view/grid_view.h"
#include "view/qt_text_support.h"
#include "view/sheet_tab_bar.h"
#include "window/edit_commands.h"
#include "window/excel_frame.h"
#include "window/structure_dialogs.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cmath>

namespace tabulora {
namespace {

using testing::Cancel;
using testing::CellText;
using testing::PressButton;
using testing::TDialogAnswers;
using testing::TypeText;
using TAnswer = TDialogAnswers::TAnswer;

// The name of a cell in A1 form, which the tests write into cells.
std::u16string Name(int col, int row) {
  // The column is a single letter from 'A', so this holds only for columns below 26; (2, 0) gives
  // "C1".
  return std::u16string(1, static_cast<char16_t>(u'A' + col)) + QString::number(row + 1).toStdU16String();
}

// A dialog of the expected class, or a failure and the dialog closed.
template <typename TForm>
TForm* Expect(QWidget* dialog) {
  // On a wrong dialog the failure is recorded and a QDialog is rejected so the modal loop ends;
  // callers return at once on null.
  auto* form = qobject_cast<TForm*>(dialog);
  if (!form) {
    ADD_FAILURE() << "an unexpected dialog: " << dialog->windowTitle().toStdString();
    if (auto* other = qobject_cast<QDialog*>(dialog)) other->reject();
  }
  return form;
}

// What the cells dialog showed when it opened.
struct TCellsDialogSeen {
  // Texts of the caption, operation label, four radio buttons and two buttons, captured before any
  // click.
  QString Title, Operation, ShiftCol, ShiftRow, Row, Col, Ok, Cancel;
  bool ShiftColChecked = false;
  bool ShiftColFocused = false;
};

// Clicks a choice of the cells dialog (none: the one it opened with) and OK.
TAnswer ChooseCells(QRadioButton* TModifyCellsForm::*choice, TCellsDialogSeen* seen = nullptr) {
  // The opening state, including which widget has focus, is recorded before clicking; with no
  // choice given only OK is clicked, keeping the preselected option.
  return [choice, seen](QWidget* dialog) {
    auto* form = Expect<TModifyCellsForm>(dialog);
    if (!form) return;
    if (seen)
      *seen = {form->windowTitle(),         form->lbOp->text(),      form->rbShiftCol->text(),
               form->rbShiftRow->text(),    form->rbRow->text(),     form->rbCol->text(),
               form->bnOK->text(),          form->bnCancel->text(),  form->rbShiftCol->isChecked(),
               QApplication::focusWidget() == form->rbShiftCol};
    if (choice) QTest::mouseClick(form->*choice, Qt::LeftButton);
    QTest::mouseClick(form->bnOK, Qt::LeftButton);
  };
}

// Notes the size dialog's caption, label and size, types a new size and presses OK.
TAnswer TypeSize(const QString& typed, QString* title, QString* label, int* shown) {
  // Writes through the given pointers, which must outlive the command run.
  return [=](QWidget* dialog) {
    auto* form = Expect<TResizeCellsForm>(dialog);
    if (!form) return;
    *title = form->windowTitle();
    *label = form->lbSizeCaption->text();
    *shown = form->edSize->value();
    // The size is selected when the dialog opens: typing replaces it.
    QTest::keyClicks(form->edSize, typed);
    QTest::mouseClick(form->bnOK, Qt::LeftButton);
  };
}

// Selects sheet list entries by clicking them (Ctrl+click after the first) and presses OK.
TAnswer ChooseSheets(const QStringList& captions, QStringList* offered) {
  // Every entry is collected before clicking; the first found caption is plain-clicked to replace
  // the selection, later ones Ctrl-clicked to add, and captions not in the list are skipped.
  return [=](QWidget* dialog) {
    auto* form = Expect<TSheetListForm>(dialog);
    if (!form) return;
    for (int row = 0; row < form->Box->count(); ++row) offered->append(form->Box->item(row)->text());
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const QString& caption : captions) {
      const QList<QListWidgetItem*> items = form->Box->findItems(caption, Qt::MatchExactly);
      if (items.isEmpty()) continue;
      QTest::mouseClick(form->Box->viewport(), Qt::LeftButton, modifiers,
                        form->Box->visualItemRect(items.first()).center());
      modifiers = Qt::ControlModifier;
    }
    QTest::mouseClick(form->bnOK, Qt::LeftButton);
  };
}

// Notes the rename box, types a caption over the shown one and presses Enter.
TAnswer TypeCaption(const QString& caption, QStringList* seen) {
  // Records title, label and current text, then clears the edit before typing, so an empty caption
  // submits an empty box.
  return [=](QWidget* dialog) {
    auto* input = Expect<QInputDialog>(dialog);
    if (!input) return;
    *seen = {input->windowTitle(), input->labelText(), input->textValue()};
    auto* edit = input->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, caption);
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

// The settings sandbox is declared before the frame, so it is built first and destroyed last;
// commands is bound in the initializer list after frame exists, since members initialize in
// declaration order.
class EditCommandsTest : public ::testing::Test {
protected:
  // The frame's TEditCommands child is dereferenced without a check, so the frame must create it.
  EditCommandsTest() : commands(*frame.findChild<TEditCommands*>()) {
    frame.resize(800, 600);
    frame.show();
    // Waiting for exposure lets later clicks and focus checks reach mapped widgets.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }

  TcxSpreadSheetBook& Book() const { return frame.Book(); }
  TcxSSBookSheet& Sheet() const { return frame.Book().ActiveSheet(); }
  // Sets the selection on the sheet directly, without going through the grid view.
  void Select(const TRect& rect) { Sheet().SetSelectionRect(rect); }
  std::u16string Text(int col, int row) const { return CellText(Book(), col, row); }

  // Writes each cell's own name into the cells of columns A.. and rows 1.. .
  void FillWithNames(int cols, int rows) {
    for (int col = 0; col < cols; ++col)
      for (int row = 0; row < rows; ++row) TypeText(Book(), col, row, Name(col, row));
  }
  // The texts of columns A.. and rows 1.. , row by row.
  std::vector<std::u16string> Texts(int cols, int rows) const {
    std::vector<std::u16string> texts;
    // Row-major order: Texts(2, 2) is A1, B1, A2, B2.
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col) texts.push_back(Text(col, row));
    return texts;
  }

  // Runs a command; its dialogs get the answers in order, and no other
  // dialog may open.
  void Run(QAction* action, std::initializer_list<TAnswer> answers = {}) {
    // Answers are queued before triggering because the command's modal dialogs open inside
    // trigger(); afterwards every answer must have been used and no other dialog may have
    // appeared.
    TDialogAnswers dialogs;
    for (const TAnswer& answer : answers) dialogs.Then(answer);
    action->trigger();
    EXPECT_EQ(dialogs.Pending(), 0u) << action->text().toStdString();
    EXPECT_TRUE(dialogs.Unexpected().isEmpty()) << dialogs.Unexpected().join(u'\n').toStdString();
  }

  testing::TSettingsSandbox settings;
  TExcelFrame frame;
  TEditCommands& commands;
};

// ---- the menus ----

TEST_F(EditCommandsTest, MenusToolbarAndContextMenuFollowTheCommandMap) {
  // Hidden actions are skipped, separators become "|", and toolbar buttons are compared by icon
  // text rather than menu text.
  auto captions = [](const QList<QAction*>& actions, bool iconText = false) {
    QStringList texts;
    for (QAction* action : actions)
      if (action->isVisible()) texts.append(action->isSeparator() ? QStringLiteral("|")
                                            : iconText            ? action->iconText()
                                                                  : action->text());
    return texts;
  };
  EXPECT_EQ(captions(frame.tbMenu->actions()), QStringList({"&File", "&Edit", "&Insert", "F&ormat", "&Help"}));
  EXPECT_EQ(captions(frame.Menu(TFrameMenu::Edit)->actions()),
            QStringList({"Undo", "Redo", "|", "Cut", "Copy", "Paste", "|", "Delete...", "Delete Sheet"}));
  EXPECT_EQ(captions(frame.Menu(TFrameMenu::Insert)->actions()), QStringList({"Cell..", "Row", "Col", "Sheet"}));
  EXPECT_EQ(captions(frame.Menu(TFrameMenu::Format)->actions()), QStringList({"Row", "Col", "Sheet"}));
  const QList<QAction*> format = frame.Menu(TFrameMenu::Format)->actions();
  // The Format entries are submenus in the order Row, Col, Sheet, reached through each action's
  // menu().
  EXPECT_EQ(captions(format[0]->menu()->actions()), QStringList({"Height...", "Auto Height", "Hide", "Show"}));
  EXPECT_EQ(captions(format[1]->menu()->actions()), QStringList({"Width...", "Auto Width", "Hide", "Show"}));
  EXPECT_EQ(captions(format[2]->menu()->actions()), QStringList({"Rename", "Hide", "Show"}));
  EXPECT_EQ(captions(commands.pm->actions()), QStringList({"Cut", "Copy", "Paste", "|", "Insert", "Delete"}));
  EXPECT_EQ(captions(frame.tbStandard->actions(), true),
            QStringList({"New", "Open", "Save", "|", "Print", "Preview", "|", "Copy", "Cut", "Paste", "Delete", "|",
                         "Undo", "Redo", "|", "AutoSum", "Sort Ascending", "Sort Descending"}));

  struct TShortcut {
    QAction* Action;
    QKeySequence Keys;
  };
  // Delete has an empty key sequence, i.e. no shortcut.
  for (const TShortcut& item : {TShortcut{commands.miEditUndo, QKeySequence("Ctrl+Z")},
                                TShortcut{commands.miEditRedo, QKeySequence("Ctrl+Y")},
                                TShortcut{commands.miEditCut, QKeySequence("Ctrl+X")},
                                TShortcut{commands.miEditCopy, QKeySequence("Ctrl+C")},
                                TShortcut{commands.miEditPaste, QKeySequence("Ctrl+V")},
                                TShortcut{commands.miEditDelete, QKeySequence()}})
    EXPECT_EQ(item.Action->shortcut(), item.Keys) << item.Action->text().toStdString();
}

TEST_F(EditCommandsTest, TheGridsContextMenuOpensOnARightClickAndRunsItsCommands) {
  FillWithNames(3, 2);
  TcxSSGridView& grid = frame.GridView();
  const QRect cell = grid.CellRect(1, 0);
  // The event is placed at the centre of B1, with the global position mapped from the viewport as
  // a real right-click would carry.
  QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(grid.viewport(), &click);
  EXPECT_TRUE(commands.pm->isVisible());
  EXPECT_EQ(Book().ActiveCell(), (TPoint{1, 0}));  // the clicked cell was selected first
  commands.pm->close();

  // With the default choice (shift left) deleting B1 pulls C1 into B1; inserting with the default
  // then pushes it back to C1.
  Run(commands.miPopupDelete, {ChooseCells(nullptr)});
  EXPECT_EQ(Texts(3, 1), (std::vector<std::u16string>{u"A1", u"C1", u""}));
  Run(commands.miPopupInsert, {ChooseCells(nullptr)});
  EXPECT_EQ(Texts(3, 1), (std::vector<std::u16string>{u"A1", u"", u"C1"}));
}

// ---- Undo, Redo, Cut, Copy, Paste ----

TEST_F(EditCommandsTest, ClipboardAndHistoryCommandsWorkOnTheSelection) {
  FillWithNames(2, 2);
  Select({0, 0, 1, 0});
  // A1:B1 copied to a one-cell selection at A4 fills A4 and B4.
  Run(commands.miEditCopy);
  Select({0, 3, 0, 3});
  Run(commands.miEditPaste);
  EXPECT_EQ(Text(0, 3), u"A1");
  EXPECT_EQ(Text(1, 3), u"B1");

  Select({0, 1, 0, 1});
  // A2 is cut and pasted at C6.
  Run(commands.miEditCut);
  EXPECT_EQ(Text(0, 1), u"");
  Select({2, 5, 2, 5});
  Run(commands.miEditPaste);
  EXPECT_EQ(Text(2, 5), u"A2");

  // The first Undo takes back the paste and the second the cut; Redo re-applies only the cut, so
  // A2 and C6 are both empty.
  Run(commands.miEditUndo);
  EXPECT_EQ(Text(2, 5), u"");
  Run(commands.miEditUndo);
  EXPECT_EQ(Text(0, 1), u"A2");
  Run(commands.miEditRedo);
  EXPECT_EQ(Text(0, 1), u"");
  EXPECT_EQ(Text(2, 5), u"");
}

// ---- cells, rows and columns ----

TEST_F(EditCommandsTest, InsertCellWithTheDefaultChoiceShiftsTheCellsRight) {
  FillWithNames(4, 3);
  // B2:C2 is two cells wide, so the default shift right inserts two cells and row 2 becomes A2,
  // "", "", B2, C2, D2.
  Select({1, 1, 2, 1});
  TCellsDialogSeen seen;
  Run(commands.miInsertCell, {ChooseCells(nullptr, &seen)});
  EXPECT_EQ(seen.Title, "Insert");
  EXPECT_EQ(seen.Operation, "Insert");
  EXPECT_EQ(seen.ShiftCol, "Shift cells right");
  EXPECT_EQ(seen.ShiftRow, "Shift cells bottom");
  EXPECT_EQ(seen.Row, "Entire row");
  EXPECT_EQ(seen.Col, "Entire column");
  EXPECT_EQ(seen.Ok, "Ok");
  EXPECT_EQ(seen.Cancel, "Cancel");
  // The dialog opens with shift right checked and focused.
  EXPECT_TRUE(seen.ShiftColChecked);
  EXPECT_TRUE(seen.ShiftColFocused);
  EXPECT_EQ(Texts(6, 3), (std::vector<std::u16string>{u"A1", u"B1", u"C1", u"D1", u"", u"",  //
                                                      u"A2", u"", u"", u"B2", u"C2", u"D2",    //
                                                      u"A3", u"B3", u"C3", u"D3", u"", u""}));
  EXPECT_TRUE(Book().DocumentModified());
}

// Each choice deletes B2, then Undo restores the grid so every case starts from the same texts.
TEST_F(EditCommandsTest, DeleteMovesCellsAsChosenAndOneUndoTakesItBack) {
  FillWithNames(3, 3);
  const std::vector<std::u16string> before = Texts(3, 3);
  struct TCase {
    QRadioButton* TModifyCellsForm::*Choice;
    std::vector<std::u16string> After;
  } cases[] = {
      {&TModifyCellsForm::rbShiftCol, {u"A1", u"B1", u"C1", u"A2", u"C2", u"", u"A3", u"B3", u"C3"}},
      {&TModifyCellsForm::rbShiftRow, {u"A1", u"B1", u"C1", u"A2", u"B3", u"C2", u"A3", u"", u"C3"}},
      {&TModifyCellsForm::rbRow, {u"A1", u"B1", u"C1", u"A3", u"B3", u"C3", u"", u"", u""}},
      {&TModifyCellsForm::rbCol, {u"A1", u"C1", u"", u"A2", u"C2", u"", u"A3", u"C3", u""}},
  };
  for (const TCase& test : cases) {
    // After[4] is the middle cell, which differs between the cases and names each one.
    SCOPED_TRACE(QString::fromStdU16String(test.After[4]).toStdString());
    Select({1, 1, 1, 1});
    TCellsDialogSeen seen;
    Run(commands.miEditDelete, {ChooseCells(test.Choice, &seen)});
    EXPECT_EQ(seen.Title, "Delete");
    EXPECT_EQ(seen.ShiftCol, "Shift cells left");
    EXPECT_EQ(seen.ShiftRow, "Shift cells top");
    EXPECT_EQ(Texts(3, 3), test.After);
    Run(commands.miEditUndo);
    EXPECT_EQ(Texts(3, 3), before);
  }
}

// Cancelling must leave texts and the modified flag untouched; the title still shows which dialog
// opened.
TEST_F(EditCommandsTest, CancelledCellsDialogChangesNothing) {
  FillWithNames(2, 2);
  Book().SetDocumentModified(false);
  Select({0, 0, 0, 0});
  QString title;
  Run(commands.miEditDelete, {Cancel(&title)});
  EXPECT_EQ(title, "Delete");
  EXPECT_EQ(Texts(2, 2), (std::vector<std::u16string>{u"A1", u"B1", u"A2", u"B2"}));
  EXPECT_FALSE(Book().DocumentModified());
}

// SetModify maps either shift to the first radio button, so msShiftRow reads back as msShiftCol;
// only checking the shift-down button directly yields msShiftRow.
TEST_F(EditCommandsTest, ModifyReadsAndWritesTheFourChoices) {
  TModifyCellsForm form(&frame);
  struct TCase {
    TcxSSCellsModify Written;
    QRadioButton* TModifyCellsForm::*Checked;
    TcxSSCellsModify Read;
  } cases[] = {
      {msShiftCol, &TModifyCellsForm::rbShiftCol, msShiftCol},
      {msAllRow, &TModifyCellsForm::rbRow, msAllRow},
      {msShiftRow, &TModifyCellsForm::rbShiftCol, msShiftCol},  // both shifts check the first button
      {msAllCol, &TModifyCellsForm::rbCol, msAllCol},
  };
  for (const TCase& test : cases) {
    form.SetModify(test.Written);
    EXPECT_TRUE((form.*test.Checked)->isChecked()) << int(test.Written);
    EXPECT_EQ(form.Modify(), test.Read) << int(test.Written);
  }
  form.rbShiftRow->setChecked(true);
  EXPECT_EQ(form.Modify(), msShiftRow);
}

TEST_F(EditCommandsTest, InsertRowAndColInsertOnePerSelectedRowOrColumnBeforeIt) {
  FillWithNames(3, 3);
  // B2:C3 spans two rows and two columns, so two rows are inserted before row 2, then with the
  // same selection two columns before column B.
  Select({1, 1, 2, 2});
  Run(commands.miInsertRow);
  EXPECT_EQ(Texts(1, 5), (std::vector<std::u16string>{u"A1", u"", u"", u"A2", u"A3"}));
  Run(commands.miInsertCol);
  EXPECT_EQ(Texts(5, 1), (std::vector<std::u16string>{u"A1", u"", u"", u"B1", u"C1"}));
}

TEST_F(EditCommandsTest, HideAndShowRowsAndColumnsOfTheSelection) {
  struct TCase {
    QAction* Action;
    TRect Selection;
    bool ColumnsHidden;
    bool RowsHidden;
  } steps[] = {{commands.miFormatRowHide, {1, 1, 2, 2}, false, true},
               {commands.miFormatColHide, {1, 0, 2, 0}, true, true},
               // Showing takes a selection around the hidden ones, as a user makes it.
               {commands.miFormatRowShow, {0, 0, 0, 3}, true, false},
               {commands.miFormatColShow, {0, 0, 3, 0}, false, false}};
  for (const TCase& step : steps) {
    SCOPED_TRACE(step.Action->text().toStdString());
    Book().SetDocumentModified(false);
    Select(step.Selection);
    Run(step.Action);
    // Indices 1 and 2 are the rows or columns the steps hide and show; 0 and 3 must stay visible
    // throughout.
    for (int index : {1, 2}) {
      EXPECT_EQ(!Sheet().Cols().IsElementVisible(index), step.ColumnsHidden) << index;
      EXPECT_EQ(!Sheet().Rows().IsElementVisible(index), step.RowsHidden) << index;
    }
    for (int index : {0, 3}) {
      EXPECT_TRUE(Sheet().Cols().IsElementVisible(index)) << index;
      EXPECT_TRUE(Sheet().Rows().IsElementVisible(index)) << index;
    }
    // Hidden rows and columns are saved: a close asks about them.
    EXPECT_TRUE(Book().DocumentModified());
  }
  // Showing what is shown already changes nothing.
  Book().SetDocumentModified(false);
  // The selection is still A1:D1 from the last step, and no row in it is hidden.
  Run(commands.miFormatRowShow);
  EXPECT_FALSE(Book().DocumentModified());
}

// ---- sizes ----

TEST_F(EditCommandsTest, RowHeightOfAHiddenRowOpensWithZero) {
  Sheet().Rows().SetElementVisible(4, false);
  // A file may leave the active cell in a hidden row.
  Sheet().DataStorage().StoreSelection({0, 4, 0, 4});
  QString title, label;
  int shown = -1;
  // A hidden row opens the dialog at 0; the typed 33 replaces the preselected value and is written
  // to row 5's stored size.
  Run(commands.miFormatRowHeight, {TypeSize("33", &title, &label, &shown)});
  EXPECT_EQ(title, "Row height");
  EXPECT_EQ(label, "Row height:");
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Sheet().Rows().Element(4).Size, 33);
}

// B1:D1 is selected, yet only column B receives the new width; one Undo restores it, and a
// cancelled dialog leaves it alone.
TEST_F(EditCommandsTest, ColumnWidthOfThreeSelectedColumnsChangesOnlyTheFirst) {
  Select({1, 0, 3, 0});
  Book().SetDocumentModified(false);
  const std::int32_t standard = Sheet().Cols().DefaultSize();
  QString title, label;
  int shown = -1;
  Run(commands.miFormatColWidth, {TypeSize("80", &title, &label, &shown)});
  EXPECT_EQ(title, "Column width");
  EXPECT_EQ(label, "Column width:");
  EXPECT_EQ(shown, standard);
  EXPECT_EQ(Sheet().Cols().GetElementSize(1), 80);
  EXPECT_EQ(Sheet().Cols().GetElementSize(2), standard);
  EXPECT_EQ(Sheet().Cols().GetElementSize(3), standard);
  EXPECT_TRUE(Book().DocumentModified());
  Run(commands.miEditUndo);
  EXPECT_EQ(Sheet().Cols().GetElementSize(1), standard);

  Run(commands.miFormatColWidth, {Cancel()});
  EXPECT_EQ(Sheet().Cols().GetElementSize(1), standard);
}

TEST_F(EditCommandsTest, AutoWidthMeasuresTheTextsWithTheirFonts) {
  const std::u16string text = u"A rather long text for one column";
  TypeText(Book(), 1, 0, text);
  TypeText(Book(), 2, 3, text);
  Sheet().GetCellObject(2, 3)->Style().Font().SetSize(20);
  TypeText(Book(), 2, 1, u"short");
  // Column A is set to 40 first, so getting the default back proves auto width ran on the empty
  // column.
  Sheet().SetHeaderSize(htCol, 0, 40);

  auto autoWidth = [&](int col) {
    Select({col, 0, col, 0});
    Run(commands.miFormatColAutoWidth);
    return Sheet().Cols().GetElementSize(col);
  };
  // An empty column gets the default width back.
  EXPECT_EQ(autoWidth(0), Sheet().Cols().DefaultSize());

  const TcxSSFontRec& defaultFont = *Book().StyleCache().DefaultStyleRec()->FontPtr;
  const qreal measured = QFontMetricsF(QtFontOfRecord(defaultFont)).horizontalAdvance(QString::fromStdU16String(text));
  const std::int32_t width = autoWidth(1);
  // The text and the margins the painter keeps around it, to the next pixel.
  EXPECT_GE(width, measured + 2 * kCellTextMargin);
  EXPECT_LE(width, std::ceil(measured) + 2 * kCellTextMargin + 1);
  EXPECT_GT(width, Sheet().Cols().DefaultSize());
  // The same text in a larger font needs more room; the short text does not count.
  EXPECT_GT(autoWidth(2), width * 3 / 2);
}

TEST_F(EditCommandsTest, AutoHeightFitsTheTallestFontOfTheRow) {
  TypeText(Book(), 3, 2, u"tall");
  Sheet().GetCellObject(3, 2)->Style().Font().SetSize(24);
  TypeText(Book(), 0, 2, u"small");
  // Row 3 starts at 12, below the tall font's height, so the result must grow to fit; row 6 starts
  // at 50 with no content and must shrink to the default.
  Sheet().SetHeaderSize(htRow, 2, 12);
  Sheet().SetHeaderSize(htRow, 5, 50);

  auto autoHeight = [&](int row) {
    Select({0, row, 0, row});
    Run(commands.miFormatRowAutoHeight);
    return Sheet().Rows().GetElementSize(row);
  };
  auto object = Sheet().GetCellObject(3, 2);
  const qreal tall = QFontMetricsF(QtFontOfRecord(object->Style().Font().FontRec())).height();
  EXPECT_GE(autoHeight(2), tall);
  // Running auto height again on row 3 must give a height within two pixels over the rounded font
  // height.
  EXPECT_LE(autoHeight(2), std::ceil(tall) + 2);
  EXPECT_EQ(autoHeight(5), Sheet().Rows().DefaultSize());
}

// ---- sheets ----

TEST_F(EditCommandsTest, InsertSheetAppendsANamedSheet) {
  Book().SetDocumentModified(false);
  // The new sheet is appended and named Sheet2, the active sheet stays the first, and the tab bar
  // shows both.
  Run(commands.miInsertSheet);
  ASSERT_EQ(Book().PageCount(), 2);
  EXPECT_EQ(Book().Pages(1).Caption(), u"Sheet2");
  EXPECT_EQ(Book().ActivePage(), 0);
  EXPECT_TRUE(Book().DocumentModified());
  EXPECT_EQ(frame.GridView().TabBar().count(), 2);
}

TEST_F(EditCommandsTest, DeleteSheetAsksOnlyWhenTheSheetHoldsData) {
  Book().SetPageCount(3);
  Book().SetActivePage(1);
  // Deleting empty Sheet2 moves Sheet3 to index 1.
  Run(commands.miEditDeleteSheet);  // empty: no question
  EXPECT_EQ(Book().PageCount(), 2);
  EXPECT_EQ(Book().Pages(1).Caption(), u"Sheet3");

  Book().SetActivePage(1);
  TypeText(Book(), 2, 2, u"data");
  QString question;
  // With data the command asks; Cancel keeps the sheet and Ok deletes it.
  Run(commands.miEditDeleteSheet, {PressButton(QMessageBox::Cancel, &question)});
  EXPECT_EQ(question, "This sheet contains data. Do you really want to delete it?");
  EXPECT_EQ(Book().PageCount(), 2);
  Run(commands.miEditDeleteSheet, {PressButton(QMessageBox::Ok)});
  EXPECT_EQ(Book().PageCount(), 1);
  EXPECT_EQ(Book().Pages(0).Caption(), u"Sheet1");
  EXPECT_TRUE(Book().DocumentModified());

  // The last sheet stays, with the engine's message and without the question.
  TypeText(Book(), 0, 0, u"kept");
  QString refusal;
  // The refusal comes as a message box pressed with Ok, and the remaining sheet keeps its data.
  Run(commands.miEditDeleteSheet, {PressButton(QMessageBox::Ok, &refusal)});
  EXPECT_EQ(refusal, "Cannot delete the last sheet");
  EXPECT_EQ(Book().PageCount(), 1);
  EXPECT_EQ(Text(0, 0), u"kept");
}

TEST_F(EditCommandsTest, RenameSheetTakesTheCaptionFromTheInputBox) {
  Book().SetDocumentModified(false);
  QStringList seen;
  // The seen list holds the box's title, label and the caption it opened with.
  Run(commands.miFormatSheetRename, {TypeCaption("Data 2024", &seen)});
  EXPECT_EQ(seen, QStringList({"Rename sheet", "Sheet name:", "Sheet1"}));
  EXPECT_EQ(Sheet().Caption(), u"Data 2024");
  EXPECT_TRUE(Book().DocumentModified());
  EXPECT_EQ(frame.GridView().TabBar().tabText(0), "Data 2024");
}

TEST_F(EditCommandsTest, SheetHideMovesOnAndShowBringsBackTheChosenSheets) {
  Book().SetPageCount(4);
  // Hiding Sheet2 activates Sheet3, and hiding that in turn activates Sheet4, leaving two tabs.
  for (int page : {1, 2}) {
    Book().SetActivePage(page);
    Book().SetDocumentModified(false);
    Run(commands.miFormatSheetHide);
    EXPECT_FALSE(Book().PageVisible(page));
    EXPECT_TRUE(Book().DocumentModified());
  }
  // The next visible sheet became active each time.
  EXPECT_EQ(Book().ActivePage(), 3);
  EXPECT_EQ(frame.GridView().TabBar().count(), 2);

  QStringList offered;
  // Only the two hidden sheets are offered; choosing both makes all four visible again.
  Run(commands.miFormatSheetShow, {ChooseSheets({"Sheet2", "Sheet3"}, &offered)});
  EXPECT_EQ(offered, QStringList({"Sheet2", "Sheet3"}));
  for (int page = 0; page < 4; ++page) EXPECT_TRUE(Book().PageVisible(page)) << page;
  EXPECT_EQ(frame.GridView().TabBar().count(), 4);
}

TEST_F(EditCommandsTest, SheetShowWithoutHiddenSheetsOffersAnEmptyListAndNoOk) {
  Book().SetPageCount(2);
  bool okEnabled = true;
  int entries = -1;
  Run(commands.miFormatSheetShow, {[&](QWidget* dialog) {
        auto* form = Expect<TSheetListForm>(dialog);
        if (!form) return;
        // With nothing hidden the list is empty and OK is disabled, so the answer must cancel.
        okEnabled = form->bnOK->isEnabled();
        entries = form->Box->count();
        QTest::mouseClick(form->bnCancel, Qt::LeftButton);
      }});
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(entries, 0);
}

TEST_F(EditCommandsTest, TheSheetListOffersThePagesAskedForAndReportsTheSelectionAlsoOnCancel) {
  Book().SetPageCount(3);
  Book().SetPageVisible(1, false);
  struct TCase {
    TPopulateType Populate;
    QStringList Offered;
  } cases[] = {{TPopulateType::ptAll, {"Sheet1", "Sheet2", "Sheet3"}},
               {TPopulateType::ptVisible, {"Sheet1", "Sheet3"}},
               {TPopulateType::ptInvisible, {"Sheet2"}}};
  for (const TCase& test : cases) {
    QStringList offered;
    std::vector<TSheetListEntry> chosen;
    TDialogAnswers dialogs;
    dialogs.Then([&](QWidget* dialog) {
      auto* form = Expect<TSheetListForm>(dialog);
      if (!form) return;
      for (int row = 0; row < form->Box->count(); ++row) offered.append(form->Box->item(row)->text());
      // The first entry is current and selected when the list opens.
      QTest::mouseClick(form->bnCancel, Qt::LeftButton);
    });
    TSheetListForm form(&frame);
    // Execute returns false on Cancel yet still reports the entry selected at opening, which is
    // the first offered; with only invisible sheets that is Sheet2 at page index 1.
    EXPECT_FALSE(form.Execute(Book(), test.Populate, chosen));
    EXPECT_EQ(offered, test.Offered);
    const int firstPage = test.Populate == TPopulateType::ptInvisible ? 1 : 0;
    EXPECT_EQ(chosen, (std::vector<TSheetListEntry>{{test.Offered.first(), firstPage}}));
  }
}

TEST_F(EditCommandsTest, TheLastVisibleSheetCannotBeHidden) {
  Book().SetPageCount(2);
  Book().SetPageVisible(1, false);
  QString refusal;
  Run(commands.miFormatSheetHide, {PressButton(QMessageBox::Ok, &refusal)});
  EXPECT_EQ(refusal, "The last visible sheet cannot be hidden.");
  EXPECT_TRUE(Book().PageVisible(0));
  EXPECT_EQ(Book().ActivePage(), 0);
}

// ---- refusals ----

TEST_F(EditCommandsTest, RefusedOperationsShowTheEnginesMessageAndChangeNothing) {
  FillWithNames(3, 3);
  Book().SetPageCount(2);
  Book().Pages(1).SetCaption(u"Data");
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    QAction* Action;
    // Each case prepares state, queues its own dialog answers, then an Ok press that captures the
    // refusal message.
    std::vector<TAnswer> Answers;  // before the message
    QString Message;
    std::function<void()> Undo;
  };
  const TCase cases[] = {
      {"merged area in the shifted band",
       [&] {
         // A1:B1 is merged, so shifting cells up from B2 would move B1, which belongs to the
         // merged area.
         Sheet().SetMergedState({0, 0, 1, 0}, true);
         Select({1, 1, 1, 1});
       },
       commands.miEditDelete,
       {ChooseCells(&TModifyCellsForm::rbShiftRow)},
       "Some modified cells are merged",
       [&] { Sheet().SetMergedState({0, 0, 1, 0}, false); }},
      {"protected cells",
       [&] {
         Sheet().SetProtected(true);
         Select({0, 1, 0, 1});
       },
       commands.miInsertRow,
       {},
       "The cell is protected and cannot be changed",
       [&] { Sheet().SetProtected(false); }},
      {"protected cells in the dialog",
       [&] {
         Sheet().SetProtected(true);
         Select({1, 1, 1, 1});
       },
       commands.miEditDelete,
       {ChooseCells(nullptr)},
       "The cell is protected and cannot be changed",
       [&] { Sheet().SetProtected(false); }},
      {"caption of another sheet", [] {}, commands.miFormatSheetRename,
       {[](QWidget* dialog) {
         // The captured texts are not checked in this case.
         QStringList seen;
         TypeCaption("DATA", &seen)(dialog);
       }},
       "Sheet caption invalid or already exist", [] {}},
      {"empty caption", [] {}, commands.miFormatSheetRename,
       {[](QWidget* dialog) {
         QStringList seen;
         TypeCaption("", &seen)(dialog);
       }},
       "Sheet caption invalid or already exist", [] {}},
  };
  // Four rows are compared so that a row shifted into the empty row 4 would also be caught.
  const std::vector<std::u16string> before = Texts(3, 4);
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    test.Prepare();
    Book().SetDocumentModified(false);
    QString message;
    TDialogAnswers dialogs;
    for (const TAnswer& answer : test.Answers) dialogs.Then(answer);
    dialogs.Then(PressButton(QMessageBox::Ok, &message));
    test.Action->trigger();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Unexpected().isEmpty()) << dialogs.Unexpected().join(u'\n').toStdString();
    EXPECT_EQ(message, test.Message);
    EXPECT_EQ(Texts(3, 4), before);
    EXPECT_EQ(Sheet().Caption(), u"Sheet1");
    EXPECT_EQ(Book().PageCount(), 2);
    // (Renaming marks the book before the caption is checked, refused or not.)
    if (test.Action != commands.miFormatSheetRename) {
      EXPECT_FALSE(Book().DocumentModified());
    }
    // Each case's undo removes the merge or protection so the next case starts from the plain
    // sheet.
    test.Undo();
  }
}

} // namespace
} // namespace tabulora
