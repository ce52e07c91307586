// The main window: settings kept between runs, the folder tree opening
// workbooks, the command line, dropped files, the Help menu.

#include "gui_support/dialog_answers.h"
#include "gui_support/settings_sandbox.h"
#include "gui_support/workbook_files.h"
#include "model/book.h"
#include "shell/help_module.h"
#include "shell/main_form.h"
#include "shell/registry.h"
#include "shell/shell_tree.h"
#include "shell/xml_ini.h"
#include "view/grid_view.h"
#include "window/excel_frame.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileSystemModel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tabulora {
namespace {

using testing::CellText;
using testing::PressButton;
using testing::QtPath;
using testing::TDialogAnswers;
using testing::TypeText;
using testing::WriteWorkbook;

// Receives the links the program asks the desktop to open.
class TLinkCatcher : public QObject {
  Q_OBJECT

public:
  // Installs this object as the desktop handler for the given scheme, so links of that scheme are
  // recorded rather than opened. The scheme is kept so the destructor can unregister the same one.
  explicit TLinkCatcher(const QString& scheme) : FScheme(scheme) {
    QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~TLinkCatcher() override { QDesktopServices::unsetUrlHandler(FScheme); }
  QList<QUrl> Links;

public slots:
  void Open(const QUrl& url) { Links.append(url); }

private:
  QString FScheme;
};

class MainFormTest : public ::testing::Test {
protected:
  // Builds a main form on the sandbox desktop file with the given command-line arguments, shows it
  // and waits until it is exposed. Tests reset the previous form before starting another.
  TMainForm& Start(const QStringList& arguments = {}) {
    form = std::make_unique<TMainForm>(settings.DesktopFile(), arguments);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
  }
  std::filesystem::path File(const std::string& name) const { return settings.Folder() / name; }
  // Writes a workbook whose first cell holds the given text into the sandbox folder and returns
  // its path in Qt form.
  QString Workbook(const std::string& name, const std::u16string& a1) const {
    WriteWorkbook(File(name), a1);
    return QtPath(File(name));
  }
  // Writes the tree selection and width under the "Desktop" key of the desktop file, as a previous
  // run would, so the next Start restores them.
  void StoreDesktop(const QString& shellTree, int treeWidth) const {
    TXMLIni ini(settings.DesktopFile());
    ini.OpenKey("Desktop", true);
    ini.WriteString("ShellTree", shellTree);
    ini.WriteInteger("TreeWidth", treeWidth);
    ASSERT_TRUE(ini.Flush());
  }
  QString Status() const { return form->statusBar()->currentMessage(); }

  testing::TSettingsSandbox settings;
  std::unique_ptr<TMainForm> form;
};

// The default placement lies 100 pixels in from every screen edge; a 1920x1080 screen gives
// QRect(100, 100, 1720, 880). The tree is 210 wide, the home folder is selected, and starting
// alone writes no desktop file.
TEST_F(MainFormTest, FirstStartUsesTheDefaultPlacementAndTreeWidth) {
  TMainForm& main = Start();
  const QRect screen = main.screen()->geometry();
  EXPECT_EQ(main.geometry(), QRect(100, 100, screen.width() - 200, screen.height() - 200));
  EXPECT_EQ(main.TreePanel().width(), 210);
  EXPECT_EQ(main.windowTitle(), "Tabulora[*]");
  EXPECT_EQ(main.Tree().SelectedPath(), QDir::homePath());
  EXPECT_FALSE(QFileInfo::exists(settings.DesktopFile()));
}

TEST_F(MainFormTest, PlacementTreePathAndWidthAreSavedAndRestored) {
  const QString folder = QtPath(settings.Folder());
  {
    TMainForm& main = Start();
    main.setGeometry(30, 40, 700, 500);
    main.findChild<QSplitter*>()->setSizes({260, 440});
    ASSERT_TRUE(main.Tree().BrowseTo(folder));
    // Closing saves the settings, and it must succeed because nothing was modified.
    ASSERT_TRUE(main.close());
  }
  TXMLIni ini(settings.DesktopFile());
  ASSERT_TRUE(ini.OpenKey("Desktop", false));
  EXPECT_EQ(ini.ReadString("ShellTree", ""), folder);
  EXPECT_EQ(ini.ReadInteger("TreeWidth", 0), 260);
  TxRegistry registry;
  // The placement goes to the per-user store under the form's name: the rectangle as bracketed
  // text plus a Maximize flag.
  ASSERT_TRUE(registry.OpenKey("Quillmark\\Tabulora\\MainForm", false));
  EXPECT_EQ(registry.ReadString("Rect"), "[30,40,700,500]");
  EXPECT_FALSE(registry.ReadBool("Maximize", true));

  form.reset();
  TMainForm& again = Start();
  EXPECT_EQ(again.geometry(), QRect(30, 40, 700, 500));
  EXPECT_EQ(again.TreePanel().width(), 260);
  EXPECT_EQ(again.Tree().SelectedPath(), folder);
}

// Cancelling the question about the modified sheet makes close return false and keeps the window
// open. Neither the desktop file nor the placement key is written, so saving happens only once
// closing is agreed.
TEST_F(MainFormTest, AClosingThatTheModifiedQuestionCancelsWritesNothing) {
  TMainForm& main = Start();
  TypeText(main.Frame().Book(), 0, 0, u"unsaved");
  TDialogAnswers answers;
  answers.Then(PressButton(QMessageBox::Cancel));
  EXPECT_FALSE(main.close());
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(QFileInfo::exists(settings.DesktopFile()));
  EXPECT_FALSE(TxRegistry().KeyExists("Quillmark\\Tabulora\\MainForm"));
}

TEST_F(MainFormTest, SelectingAWorkbookInTheTreeOpensOnlyXlsFiles) {
  const QString lower = Workbook("lower.xls", u"lower");
  const QString upper = Workbook("UPPER.XLS", u"upper");
  const QString newer = Workbook("newer.xlsx", u"not opened");
  TMainForm& main = Start();
  struct TCase {
    QString Path;
    QString OpenFile;  // the frame's file afterwards
  };
  // The tree opens only files ending in .xls, in either letter case. Selecting the .xlsx file or
  // the folder leaves the last opened workbook, UPPER.XLS, in the frame.
  for (const TCase& c : {TCase{lower, lower}, TCase{upper, upper}, TCase{newer, upper},
                         TCase{QtPath(settings.Folder()), upper}}) {
    SCOPED_TRACE(c.Path.toStdString());
    ASSERT_TRUE(main.Tree().BrowseTo(c.Path));
    EXPECT_EQ(main.Frame().FileName(), c.OpenFile);
  }
  EXPECT_EQ(CellText(main.Frame().Book(), 0, 0), u"upper");
  ASSERT_TRUE(main.Tree().BrowseTo(newer));
  // Selecting a file that is not .xls puts its name and the explanation in the status bar.
  EXPECT_TRUE(Status().contains("newer.xlsx")) << Status().toStdString();
  EXPECT_TRUE(Status().startsWith("Only .xls files can be opened")) << Status().toStdString();
}

TEST_F(MainFormTest, TheTreeAsksBeforeReplacingUnsavedChanges) {
  const QString first = Workbook("first.xls", u"first");
  const QString second = Workbook("second.xls", u"second");
  TMainForm& main = Start();
  ASSERT_TRUE(main.Tree().BrowseTo(first));
  TypeText(main.Frame().Book(), 0, 0, u"edited");
  TDialogAnswers answers;
  // Cancelling the question about unsaved edits keeps the first workbook and its edited cell, even
  // though the tree selection moved.
  answers.Then(PressButton(QMessageBox::Cancel));
  ASSERT_TRUE(main.Tree().BrowseTo(second));
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(main.Frame().FileName(), first);
  EXPECT_EQ(CellText(main.Frame().Book(), 0, 0), u"edited");
}

// When a file is named on the command line, the restored tree selection must not load its workbook
// first. OpenCommandLineFile then opens the named file, retitles the window, moves the tree to it
// and gives the grid the focus.
TEST_F(MainFormTest, TheCommandLineFileWinsOverTheRestoredTreeSelection) {
  const QString inTree = Workbook("tree.xls", u"tree");
  const QString named = Workbook("named.xls", u"named");
  StoreDesktop(inTree, 210);
  TMainForm& main = Start({named});
  EXPECT_TRUE(main.Frame().FileName().isEmpty());  // the tree's workbook was not loaded first
  main.OpenCommandLineFile();
  EXPECT_EQ(main.Frame().FileName(), named);
  EXPECT_EQ(CellText(main.Frame().Book(), 0, 0), u"named");
  // The title is the application name, " - ", the file's base name, then the modified marker
  // placeholder.
  EXPECT_EQ(main.windowTitle(), "Tabulora - named[*]");
  EXPECT_EQ(main.Tree().SelectedPath(), named);  // the tree follows the opened file
  EXPECT_EQ(main.focusWidget(), static_cast<QWidget*>(&main.Frame().GridView()));  // keys go to the opened sheet

  // Without a command line the restored selection opens its workbook.
  form.reset();
  StoreDesktop(inTree, 210);
  EXPECT_EQ(Start().Frame().FileName(), inTree);
}

// With two arguments the first is opened and a warning names the second. A file that does not
// exist brings an error naming it and leaves the frame with no file.
TEST_F(MainFormTest, ExtraOrUnreadableCommandLineArgumentsAreReported) {
  const QString named = Workbook("named.xls", u"named");
  TMainForm& main = Start({named, "second.xls"});
  QString warning;
  TDialogAnswers answers;
  answers.Then(PressButton(QMessageBox::Ok, &warning));
  main.OpenCommandLineFile();
  EXPECT_TRUE(warning.contains("second.xls")) << warning.toStdString();
  EXPECT_EQ(main.Frame().FileName(), named);

  form.reset();
  TMainForm& other = Start({QtPath(File("missing.xls"))});
  QString error;
  TDialogAnswers more;
  more.Then(PressButton(QMessageBox::Ok, &error));
  other.OpenCommandLineFile();
  EXPECT_TRUE(error.contains("missing.xls")) << error.toStdString();
  EXPECT_TRUE(other.Frame().FileName().isEmpty());
}

TEST_F(MainFormTest, ADroppedXlsFileOpens) {
  const QString file = Workbook("dropped.xls", u"dropped");
  WriteWorkbook(File("other.txt"), u"x");
  TMainForm& main = Start();
  struct TCase {
    QList<QUrl> Urls;
    bool Accepted;
  };
  const QUrl xls = QUrl::fromLocalFile(file);
  const QUrl txt = QUrl::fromLocalFile(QtPath(File("other.txt")));
  // Drag enter is accepted only for exactly one URL naming an .xls file; a text file or two URLs
  // are refused. A drop is sent only after an accepted enter.
  for (const TCase& c : {TCase{{txt}, false}, TCase{{xls, xls}, false}, TCase{{xls}, true}}) {
    QMimeData data;
    data.setUrls(c.Urls);
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&main, &enter);
    EXPECT_EQ(enter.isAccepted(), c.Accepted) << c.Urls.size();
    if (!c.Accepted) continue;
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&main, &drop);
  }
  EXPECT_EQ(main.Frame().FileName(), file);
  EXPECT_EQ(CellText(main.Frame().Book(), 0, 0), u"dropped");
}

TEST_F(MainFormTest, HelpMenuWritesUsOpensTheWebSiteAndShowsTheAboutBox) {
  // The help module lives for the whole test, across the menu triggers below.
  TDataModuleHelp help;
  TMainForm& main = Start();
  QStringList items;
  for (QAction* action : main.Frame().Menu(TFrameMenu::Help)->actions())
    items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(items, QStringList({"Write us...", "Web Site...", "-", "About"}));

  // Handlers for mailto and https catch what the first two Help items open.
  TLinkCatcher mail(QStringLiteral("mailto"));
  TLinkCatcher web(QStringLiteral("https"));
  main.Frame().Menu(TFrameMenu::Help)->actions()[0]->trigger();
  main.Frame().Menu(TFrameMenu::Help)->actions()[1]->trigger();
  ASSERT_EQ(mail.Links.size(), 1);
  EXPECT_EQ(mail.Links[0].scheme(), "mailto");
  // "Write us..." opens a mail link whose only query is the subject Tabulora.
  EXPECT_EQ(mail.Links[0].query(QUrl::FullyDecoded), "subject=Tabulora");
  ASSERT_EQ(web.Links.size(), 1);
  EXPECT_EQ(web.Links[0].scheme(), "https");

  QString title;
  TDialogAnswers answers;
  // The About box is cancelled and its title recorded, and that title must be the application
  // name.
  answers.Then(testing::Cancel(&title));
  main.Frame().miHelpAbout->trigger();
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(title, "Tabulora");
}

// With a folder rather than a file selected, Delete opens no dialog and explains itself in the
// status bar.
TEST_F(MainFormTest, FileCommandsWithoutASelectedFileSaySo) {
  TMainForm& main = Start();
  ASSERT_TRUE(main.Tree().BrowseTo(QtPath(settings.Folder())));
  TDialogAnswers none;
  main.miFileDelete->trigger();
  EXPECT_TRUE(none.Unexpected().isEmpty());
  EXPECT_EQ(Status(), "Select one or more files in the folder tree first.");
}

} // namespace
} // namespace tabulora

#include "main_form_test.moc"
