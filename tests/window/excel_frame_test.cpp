// The spreadsheet frame's documents: New, Open, Save, Save As with their
// dialogs, the modified question, failed loads and saves, the recent files.

#include "gui_support/dialog_answers.h"
#include "gui_support/settings_sandbox.h"
#include "gui_support/workbook_files.h"
#include "model/book.h"
#include "shell/registry.h"
#include "support/test_support.h"
#include "view/grid_view.h"
#include "window/excel_frame.h"
#include "window/recent_files.h"

#include <QFileDialog>
#include <QMenu>
#include <QTest>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolBar>
#include <gtest/gtest.h>

#include <fstream>

namespace tabulora {
namespace {

using testing::CellText;
using testing::ChooseFile;
using testing::Cancel;
using testing::PressButton;
using testing::QtPath;
using testing::ReadFileBytes;
using testing::TDialogAnswers;
using testing::TypeText;
using testing::WorkbookA1;
using testing::WriteWorkbook;

// Each test gets a fresh settings sandbox and a fresh frame. settings is declared before frame, so
// it is built before the frame's constructor runs and destroyed only after the frame is gone.
class ExcelFrameTest : public ::testing::Test {
protected:
  // Showing the frame gives the focus, activation and title checks a real window to work on.
  ExcelFrameTest() { frame.show(); }

  // Every file a test touches sits in the sandbox's folder; Path gives the same file as a QString
  // for the frame's calls and the dialog answers.
  std::filesystem::path File(const std::string& name) const { return settings.Folder() / name; }
  QString Path(const std::string& name) const { return QtPath(File(name)); }
  // A workbook file of the test folder with text in A1.
  QString Workbook(const std::string& name, const std::u16string& a1) const {
    // Writes over any file of that name, so a loop that calls this again starts each pass from the
    // same contents.
    WriteWorkbook(File(name), a1);
    return Path(name);
  }
  // The recent entries are the File menu actions after miMruSep, read in menu order.
  QStringList RecentItems() const {
    QStringList captions;
    const QList<QAction*> actions = frame.Menu(TFrameMenu::File)->actions();
    for (qsizetype i = actions.indexOf(frame.miMruSep) + 1; i < actions.size(); ++i)
      captions.append(actions[i]->text());
    return captions;
  }
  // Returns the first File menu action whose caption matches exactly, or nullptr; a recent entry's
  // caption carries a doubled ampersand, so callers pass the escaped text.
  QAction* RecentItem(const QString& caption) const {
    for (QAction* action : frame.Menu(TFrameMenu::File)->actions())
      if (action->text() == caption) return action;
    return nullptr;
  }

  testing::TSettingsSandbox settings;
  TExcelFrame frame;
};

// Book numbers count the News of this frame, not the books on screen: Book1, Book2, then after
// a.xls is loaded the next New still gives Book3.
TEST_F(ExcelFrameTest, NewNamesBooksOneTwoThreeWhateverCameBetween) {
  frame.miFileNew->trigger();
  EXPECT_EQ(frame.FileName(), "Book1.xls");
  EXPECT_TRUE(frame.NoName());
  // The title drops the .xls extension, and [*] is the place where Qt shows the modified mark.
  EXPECT_EQ(frame.windowTitle(), "Tabulora - Book1[*]");
  frame.miFileNew->trigger();
  EXPECT_EQ(frame.FileName(), "Book2.xls");
  ASSERT_TRUE(frame.LoadFile(Workbook("a.xls", u"a")));
  frame.miFileNew->trigger();
  EXPECT_EQ(frame.FileName(), "Book3.xls");
  // A new book has one page, an empty A1 and no changes to ask about.
  EXPECT_EQ(frame.Book().PageCount(), 1);
  EXPECT_EQ(CellText(frame.Book(), 0, 0), u"");
  EXPECT_FALSE(frame.Book().DocumentModified());
}

TEST_F(ExcelFrameTest, TheGridKeepsTheKeyboardWhenAnotherBookReplacesItsBook) {
  // hasFocus only holds for a widget of the active window, so the window must be active before
  // focus is set and checked.
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  frame.GridView().setFocus();
  ASSERT_TRUE(frame.GridView().hasFocus());
  // Both ways of replacing the book, loading a file and New, must leave the keyboard with the
  // grid.
  ASSERT_TRUE(frame.LoadFile(Workbook("next.xls", u"next")));
  EXPECT_TRUE(frame.GridView().hasFocus());
  frame.miFileNew->trigger();
  EXPECT_TRUE(frame.GridView().hasFocus());
}

TEST_F(ExcelFrameTest, OpenAsksForAnExcelFileAndLoadsIt) {
  const QString file = Workbook("Plan.2013.xls", u"first cell");
  QString title;
  QStringList filters;
  TDialogAnswers answers;
  // The answer reads the dialog's title and filters while it is open, then chooses the file.
  answers.Then([&](QWidget* dialog) {
    title = dialog->windowTitle();
    filters = qobject_cast<QFileDialog*>(dialog)->nameFilters();
    ChooseFile(file)(dialog);
  });
  frame.miFileOpen->trigger();
  // No answer left over means the dialog came; an empty Unexpected list means no other dialog came
  // without an answer.
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(answers.Unexpected().isEmpty()) << answers.Unexpected().join(u'\n').toStdString();
  EXPECT_EQ(title, "Open file");
  EXPECT_EQ(filters, QStringList({"Excel files (*.xls)", "Any files (*)"}));
  EXPECT_EQ(frame.FileName(), file);
  EXPECT_FALSE(frame.NoName());
  EXPECT_EQ(CellText(frame.Book(), 0, 0), u"first cell");
  // Only the last extension is dropped: Plan.2013.xls is titled Plan.2013.
  EXPECT_EQ(frame.windowTitle(), "Tabulora - Plan.2013[*]");
  EXPECT_FALSE(frame.isWindowModified());
}

TEST_F(ExcelFrameTest, SaveAsksForANameOnlyTheFirstTimeAndAddsTheExtension) {
  // A new book has no name yet, so its first Save must ask for one.
  frame.miFileNew->trigger();
  TypeText(frame.Book(), 0, 0, u"saved once");
  EXPECT_TRUE(frame.isWindowModified());
  {
    // The answers live only in this block, so the second Save runs under none, which has nothing
    // queued and records any dialog as unexpected.
    TDialogAnswers answers;
    answers.Then(ChooseFile(Path("report")));
    frame.miFileSave->trigger();
    EXPECT_EQ(answers.Pending(), 0u);
  }
  // The chosen name report gets .xls added, and that file's A1 holds the typed text.
  EXPECT_EQ(frame.FileName(), Path("report.xls"));
  EXPECT_EQ(WorkbookA1(File("report.xls")), u"saved once");
  EXPECT_FALSE(frame.isWindowModified());
  EXPECT_EQ(frame.windowTitle(), "Tabulora - report[*]");

  TypeText(frame.Book(), 0, 0, u"saved twice");
  TDialogAnswers none;
  frame.miFileSave->trigger();
  EXPECT_TRUE(none.Unexpected().isEmpty()) << none.Unexpected().join(u'\n').toStdString();
  EXPECT_EQ(WorkbookA1(File("report.xls")), u"saved twice");
}

// After Save As, Save writes to the new file, and the file the book came from keeps its old text.
TEST_F(ExcelFrameTest, SaveAsWritesTheNewNameAndLaterSavesGoThere) {
  ASSERT_TRUE(frame.LoadFile(Workbook("old.xls", u"old")));
  TypeText(frame.Book(), 0, 0, u"new");
  {
    TDialogAnswers answers;
    answers.Then(ChooseFile(Path("new.xls")));
    frame.miFileSaveAs->trigger();
  }
  TypeText(frame.Book(), 0, 0, u"newer");
  frame.miFileSave->trigger();
  EXPECT_EQ(frame.FileName(), Path("new.xls"));
  EXPECT_EQ(WorkbookA1(File("new.xls")), u"newer");
  EXPECT_EQ(WorkbookA1(File("old.xls")), u"old");
}

TEST_F(ExcelFrameTest, SaveAsAsksBeforeReplacingAFile) {
  struct TCase {
    QMessageBox::StandardButton Answer;
    std::u16string Expected;
  };
  // Each pass rewrites taken.xls with theirs and starts a new book typed with mine; Yes replaces
  // the file, No leaves it.
  for (const TCase& c : {TCase{QMessageBox::Yes, u"mine"}, TCase{QMessageBox::No, u"theirs"}}) {
    SCOPED_TRACE(c.Answer);
    const QString target = Workbook("taken.xls", u"theirs");
    frame.miFileNew->trigger();
    TypeText(frame.Book(), 0, 0, u"mine");
    QString question;
    TDialogAnswers answers;
    answers.Then(ChooseFile(target)).Then(PressButton(c.Answer, &question));
    if (c.Answer == QMessageBox::No) answers.Then(Cancel());  // back in the file dialog
    // SaveDocument(true) asks for a name even when the book has one, as Save As does, and returns
    // whether a file was written; No followed by Cancel gives false.
    const bool saved = frame.SaveDocument(true);
    EXPECT_EQ(saved, c.Answer == QMessageBox::Yes);
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_TRUE(question.contains("already exists")) << question.toStdString();
    EXPECT_EQ(WorkbookA1(File("taken.xls")), c.Expected);
    // Clearing the modified flag lets the next pass's New run without the unsaved-changes
    // question, which has no answer queued.
    frame.Book().SetDocumentModified(false);
  }
}

// The question about unsaved changes before a New, with each answer.
TEST_F(ExcelFrameTest, ModifiedQuestionSavesDiscardsOrCancels) {
  struct TCase {
    QMessageBox::StandardButton Answer;
    bool NewDone;
    std::u16string FileAfter;
  };
  // Yes saves the edit to doc.xls and then makes the new book; No makes it without saving; Cancel
  // keeps the edited book under its own name.
  const TCase cases[] = {{QMessageBox::Yes, true, u"edited"},
                         {QMessageBox::No, true, u"original"},
                         {QMessageBox::Cancel, false, u"original"}};
  // Order matters: after Yes and No the book is new and unmodified, so the next pass's LoadFile
  // meets no question; only the last case, Cancel, leaves a modified book.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    const QString file = Workbook("doc.xls", u"original");
    ASSERT_TRUE(frame.LoadFile(file));
    TypeText(frame.Book(), 0, 0, u"edited");
    QString question;
    TDialogAnswers answers;
    answers.Then(PressButton(c.Answer, &question));
    frame.miFileNew->trigger();
    EXPECT_EQ(question, "The book has been modified.\nDo you want to save changes?");
    EXPECT_EQ(frame.NoName(), c.NewDone);
    // The loaded file's name stays only when the New was cancelled.
    EXPECT_EQ(frame.FileName() == file, !c.NewDone);
    EXPECT_EQ(WorkbookA1(File("doc.xls")), c.FileAfter);
    if (!c.NewDone) {
      EXPECT_EQ(CellText(frame.Book(), 0, 0), u"edited");
    }
  }
}

TEST_F(ExcelFrameTest, AnUnmodifiedBookIsReplacedWithoutAQuestion) {
  ASSERT_TRUE(frame.LoadFile(Workbook("doc.xls", u"kept")));
  TDialogAnswers none;
  // An unmodified book needs no question, and this New is the frame's first, so the book is Book1.
  frame.miFileNew->trigger();
  EXPECT_TRUE(none.Unexpected().isEmpty()) << none.Unexpected().join(u'\n').toStdString();
  EXPECT_EQ(frame.FileName(), "Book1.xls");
}

TEST_F(ExcelFrameTest, YesWithACancelledSaveDialogKeepsTheBook) {
  frame.miFileNew->trigger();
  TypeText(frame.Book(), 0, 0, u"unsaved");
  TDialogAnswers answers;
  // Yes leads to the name dialog for the unnamed book; cancelling that dialog cancels the New too.
  answers.Then(PressButton(QMessageBox::Yes)).Then(Cancel());
  frame.miFileNew->trigger();
  EXPECT_EQ(answers.Pending(), 0u);
  // The name stays Book1: the cancelled New made no Book2, and the text and its modified state
  // remain.
  EXPECT_EQ(frame.FileName(), "Book1.xls");
  EXPECT_EQ(CellText(frame.Book(), 0, 0), u"unsaved");
  EXPECT_TRUE(frame.Book().DocumentModified());
}

// A file that cannot be read leaves the open book, its name and its changes
// alone, and says why.
TEST_F(ExcelFrameTest, AFailedLoadKeepsTheOpenBook) {
  {
    // Three files that fail to load: one absent, one of plain text, and one cut from a real
    // workbook.
    std::ofstream text(File("notes.xls"), std::ios::binary);
    text << "this is not a workbook";
  }
  WriteWorkbook(File("full.xls"), u"full");
  const std::vector<std::uint8_t> whole = ReadFileBytes(File("full.xls"));
  {
    std::ofstream cut(File("cut.xls"), std::ios::binary);
    // Integer division keeps the first third of the bytes, for example 1000 of a 3000-byte
    // workbook, so the file starts like a workbook and ends early.
    cut.write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size() / 3));
  }
  const QString good = Workbook("good.xls", u"good");
  ASSERT_TRUE(frame.LoadFile(good));
  // A change to another cell makes the book modified, which a failed load must keep.
  TypeText(frame.Book(), 1, 0, u"my change");
  const QString title = frame.windowTitle();

  for (const QString& bad : {Path("missing.xls"), Path("notes.xls"), Path("cut.xls")}) {
    SCOPED_TRACE(bad.toStdString());
    // A new spy each pass, so last() holds this load's message.
    QSignalSpy status(&frame, &TExcelFrame::StatusMessage);
    QString message;
    TDialogAnswers answers;
    answers.Then(PressButton(QMessageBox::Ok, &message));
    EXPECT_FALSE(frame.LoadFile(bad));
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_TRUE(message.contains(bad)) << message.toStdString();
    // ASSERT stops here when no message came, before last() is read from an empty spy.
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.last().at(0).toString().startsWith("Could not open"));
    // Name, title, both cells and the modified flag all stay as they were before the failed load.
    EXPECT_EQ(frame.FileName(), good);
    EXPECT_EQ(frame.windowTitle(), title);
    EXPECT_EQ(CellText(frame.Book(), 0, 0), u"good");
    EXPECT_EQ(CellText(frame.Book(), 1, 0), u"my change");
    EXPECT_TRUE(frame.Book().DocumentModified());
  }
}

TEST_F(ExcelFrameTest, AFailedSaveSaysSoAndKeepsNameChangesAndOldFile) {
  const QString good = Workbook("good.xls", u"good");
  const std::vector<std::uint8_t> before = ReadFileBytes(File("good.xls"));
  ASSERT_TRUE(frame.LoadFile(good));
  TypeText(frame.Book(), 0, 0, u"changed");
  // A folder that cannot be made: its parent is a file.
  std::ofstream(File("blocker.txt")) << "a file";
  // The parent of out.xls is a regular file, so no folder can be made for it and the write fails.
  const QString target = Path("blocker.txt") + QStringLiteral("/out.xls");
  QSignalSpy status(&frame, &TExcelFrame::StatusMessage);
  QString message;
  TDialogAnswers answers;
  // The file dialog gets the blocked path, then the error box is answered with Ok and its text
  // kept.
  answers.Then(ChooseFile(target)).Then(PressButton(QMessageBox::Ok, &message));
  EXPECT_FALSE(frame.SaveDocument(true));
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(message.contains(target)) << message.toStdString();
  EXPECT_TRUE(status.last().at(0).toString().startsWith("Could not save"));
  EXPECT_EQ(frame.FileName(), good);
  EXPECT_TRUE(frame.Book().DocumentModified());
  // Byte equality shows the failure did not rewrite good.xls.
  EXPECT_EQ(ReadFileBytes(File("good.xls")), before);
  // No partial file is left at the target.
  EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ExcelFrameTest, RecentFilesNewestFirstOnceEachAtMostTen) {
  const QString a = Workbook("a.xls", u"a");
  const QString b = Workbook("b.xls", u"b");
  // Opening a, b, then a again moves a to the front without a second entry: a, b.
  for (const QString& file : {a, b, a}) ASSERT_TRUE(frame.LoadFile(file));
  EXPECT_EQ(RecentItems(), QStringList({a, b}));
  // The stored list, read from the sandboxed settings, matches the menu.
  EXPECT_EQ(ReadRecentFiles(), QStringList({a, b}));

  QStringList opened;
  // Prepending keeps opened newest first: after twelve loads it runs f11 down to f0, and the menu
  // keeps the first ten, f11 to f2.
  for (int i = 0; i < 12; ++i) {
    opened.prepend(Workbook("f" + std::to_string(i) + ".xls", u"f"));
    ASSERT_TRUE(frame.LoadFile(opened.front()));
  }
  EXPECT_EQ(RecentItems(), opened.mid(0, 10));

  // Saving a new book under a name also puts that name at the front of the list.
  frame.miFileNew->trigger();
  TDialogAnswers answers;
  answers.Then(ChooseFile(Path("saved.xls")));
  frame.miFileSave->trigger();
  EXPECT_EQ(ReadRecentFiles().value(0), Path("saved.xls"));
}

TEST_F(ExcelFrameTest, ARecentFileWithAnAmpersandShowsAndOpensItsOwnPath) {
  const QString file = Workbook("R&D.xls", u"research");
  ASSERT_TRUE(frame.LoadFile(file));
  // New first, so the trigger has to load the file; the new book is unmodified, so no question
  // comes.
  frame.miFileNew->trigger();
  // An ampersand marks a mnemonic in a Qt caption, so the caption doubles it while the path that
  // opens keeps one.
  QString caption = file;
  caption.replace("&", "&&");
  ASSERT_EQ(RecentItems().value(0), caption);
  RecentItem(caption)->trigger();
  EXPECT_EQ(frame.FileName(), file);
  EXPECT_EQ(CellText(frame.Book(), 0, 0), u"research");
}

TEST_F(ExcelFrameTest, ARecentFileThatIsGoneIsRemovedWithAMessage) {
  const QString gone = Workbook("gone.xls", u"gone");
  const QString kept = Workbook("kept.xls", u"kept");
  ASSERT_TRUE(frame.LoadFile(gone));
  ASSERT_TRUE(frame.LoadFile(kept));
  // The file is removed after it entered the list, so only the trigger finds it gone.
  std::filesystem::remove(File("gone.xls"));
  QString message;
  TDialogAnswers answers;
  answers.Then(PressButton(QMessageBox::Ok, &message));
  RecentItem(gone)->trigger();
  // Lets events queued by the trigger run before the menu and settings are checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(message.contains(gone)) << message.toStdString();
  // The gone entry leaves both the menu and the stored list, and the open book stays kept.xls.
  EXPECT_EQ(RecentItems(), QStringList({kept}));
  EXPECT_EQ(ReadRecentFiles(), QStringList({kept}));
  EXPECT_EQ(frame.FileName(), kept);
}

TEST_F(ExcelFrameTest, ARecentFileAsksAboutUnsavedChangesFirst) {
  const QString other = Workbook("other.xls", u"other");
  ASSERT_TRUE(frame.LoadFile(other));
  ASSERT_TRUE(frame.LoadFile(Workbook("open.xls", u"open")));
  TypeText(frame.Book(), 0, 0, u"unsaved");
  TDialogAnswers answers;
  // Cancel on the unsaved-changes question stops the recent file from loading.
  answers.Then(PressButton(QMessageBox::Cancel));
  RecentItem(other)->trigger();
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(frame.FileName(), Path("open.xls"));
  EXPECT_EQ(CellText(frame.Book(), 0, 0), u"unsaved");
}

TEST_F(ExcelFrameTest, OpeningSaysWhichFunctionsCannotBeCalculated) {
  // MYADDIN and myaddin are one unknown name, SUM is known, and Other is unknown.
  WriteWorkbook(File("addin.xls"), u"=MYADDIN(1)+SUM(2)+Other(3)+myaddin(4)");
  QSignalSpy status(&frame, &TExcelFrame::StatusMessage);
  QSignalSpy progress(&frame, &TExcelFrame::ProgressChanged);
  ASSERT_TRUE(frame.LoadFile(Path("addin.xls")));
  ASSERT_FALSE(status.isEmpty());
  const QString text = status.last().at(0).toString();
  // Each unknown name is listed once, in the spelling it first has.
  EXPECT_TRUE(text.contains("(MYADDIN, Other)")) << text.toStdString();
  EXPECT_TRUE(text.contains("#NAME!")) << text.toStdString();
  // The file keeps one spelling per name.
  EXPECT_EQ(CellText(frame.Book(), 0, 0), u"=MYADDIN(1)+SUM(2)+Other(3)+MYADDIN(4)");
  // Progress starts at 0 and ends with -1, so at least two signals come.
  ASSERT_GE(progress.size(), 2);
  EXPECT_EQ(progress.first().at(0).toInt(), 0);
  EXPECT_EQ(progress.last().at(0).toInt(), -1);

  // A file of known functions gives only the file's short name in the message.
  ASSERT_TRUE(frame.LoadFile(Workbook("plain.xls", u"=SUM(1)")));
  EXPECT_EQ(status.last().at(0).toString(), "Opened plain.xls");
}

TEST_F(ExcelFrameTest, MenusFollowTheCommandMapAndShowOnlyWithItems) {
  QStringList shown;
  // Only menus with a visible item show; the & marks each menu's mnemonic letter.
  for (QAction* menu : frame.tbMenu->actions())
    if (menu->isVisible()) shown.append(menu->text());
  EXPECT_EQ(shown, QStringList({"&File", "&Edit", "&Insert", "F&ormat", "&Help"}));

  struct TItem {
    QAction* Action;
    const char* Caption;
    QKeySequence Shortcut;
  };
  // Each File and Help command with its caption and shortcut; an empty QKeySequence means none.
  for (const TItem& item : {TItem{frame.miFileNew, "New", QKeySequence("Ctrl+N")},
                            TItem{frame.miFileOpen, "Open...", QKeySequence("Ctrl+O")},
                            TItem{frame.miFileSave, "Save", QKeySequence("Ctrl+S")},
                            TItem{frame.miFileSaveAs, "Save As..", QKeySequence()},
                            TItem{frame.miExit, "Exit", QKeySequence("Alt+X")},
                            TItem{frame.miHelpAbout, "About", QKeySequence()}}) {
    EXPECT_EQ(item.Action->text(), item.Caption);
    EXPECT_EQ(item.Action->shortcut(), item.Shortcut) << item.Caption;
  }

  // A menu shows only while one of its items does.
  QMenu* insert = frame.Menu(TFrameMenu::Insert);
  // Hiding every Insert item hides the menu; showing one again shows it.
  for (QAction* item : insert->actions()) item->setVisible(false);
  EXPECT_FALSE(insert->menuAction()->isVisible());
  insert->actions().first()->setVisible(true);
  EXPECT_TRUE(insert->menuAction()->isVisible());
}

TEST_F(ExcelFrameTest, StandardToolbarKeepsItsGroupsInOrder) {
  // The visible toolbar entries, with separators written as |.
  auto visibleItems = [this] {
    QStringList items;
    for (QAction* action : frame.tbStandard->actions())
      if (action->isVisible()) items.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return items;
  };
  const QStringList before = visibleItems();
  // The order the toolbar has when every command is in place.
  EXPECT_EQ(before, QStringList({"New", "Open...", "Save", "|", "Print", "Preview", "|", "Copy", "Cut", "Paste",
                                 "Delete...", "|", "Undo", "Redo", "|", "AutoSum", "Sort Ascending",
                                 "Sort Descending"}));
  // Three extra actions, each for a different group, added in an order unlike the toolbar's.
  QAction later("Later"), redo("Redo!"), paste("Paste!");
  frame.AddStandardAction(TStandardGroup::Calculation, &later);
  frame.AddStandardAction(TStandardGroup::Clipboard, &paste);
  frame.AddStandardAction(TStandardGroup::History, &redo);
  // Each goes to the end of its group.
  QStringList expected = before;
  // Paste! follows Delete..., the last of the clipboard group; Redo! follows Redo; the calculation
  // group is last, so Later goes to the very end.
  expected.insert(expected.indexOf("Delete...") + 1, "Paste!");
  expected.insert(expected.indexOf("Redo") + 1, "Redo!");
  expected.append("Later");
  EXPECT_EQ(visibleItems(), expected);
}

} // namespace
} // namespace tabulora
