// The folder tree's filter and selection, and the file commands on its files.

#include "gui_support/dialog_answers.h"
#include "gui_support/settings_sandbox.h"
#include "shell/file_operations.h"
#include "shell/shell_tree.h"

#include <QFileSystemModel>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

namespace tabulora {
namespace {

using testing::ChooseFile;
using testing::PressButton;
using testing::QtPath;
using testing::TDialogAnswers;

// Writes the text as raw bytes, replacing any existing file.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file as bytes; a missing file yields an empty string because the stream fails at
// once.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names the tree lists in a folder, once the model has read it.
QStringList ListedNames(TShellTree& tree, const QString& folder) {
  // Expanding the folder and fetching more make QFileSystemModel read it. The wait succeeds once
  // the folder has at least one row and nothing more to fetch, within five seconds.
  QFileSystemModel& model = tree.Model();
  const QModelIndex index = model.index(folder);
  tree.expand(index);
  QStringList names;
  const bool loaded = QTest::qWaitFor([&] {
    if (model.canFetchMore(index)) model.fetchMore(index);
    return model.rowCount(index) > 0 && !model.canFetchMore(index);
  }, 5000);
  EXPECT_TRUE(loaded) << folder.toStdString();
  // Rows can still arrive after the first batch, hence the fixed extra wait.
  QTest::qWait(200);  // let the model's reader deliver the whole folder
  for (int row = 0; row < model.rowCount(index); ++row) names.append(model.index(row, 0, index).data().toString());
  // Sorting makes the comparison independent of the model's row order.
  names.sort();
  return names;
}

TEST(ShellTreeTest, ListsFoldersAndWorkbooksOnly) {
  testing::TTempDirectory folder;
  for (const char* name : {"a.xls", "b.XLS", "c.xlsx", "d.XlSx", "notes.txt", "archive.zip",
                           "book.xls.zip", "xls", "noextension"})
    WriteText(folder.Path() / name, "x");
  std::filesystem::create_directory(folder.Path() / "sub");
  std::filesystem::create_directory(folder.Path() / "folder.zip");
  TShellTree tree;
  tree.show();
  EXPECT_EQ(ListedNames(tree, QtPath(folder.Path())),
            QStringList({"a.xls", "b.XLS", "c.xlsx", "d.XlSx", "folder.zip", "sub"}));
}

// ItemSelected fires once, for the path BrowseTo chose. Adding b.xls and the sub folder to the
// selection emits nothing more. SelectedFiles returns only the files among the selected rows, and
// SelectedPath stays a.xls.
TEST(ShellTreeTest, OneSelectedItemIsReportedSeveralAreForTheFileCommands) {
  testing::TTempDirectory folder;
  for (const char* name : {"a.xls", "b.xls"}) WriteText(folder.Path() / name, "x");
  std::filesystem::create_directory(folder.Path() / "sub");
  TShellTree tree;
  tree.show();
  ListedNames(tree, QtPath(folder.Path()));
  QStringList reported;
  QObject::connect(&tree, &TShellTree::ItemSelected, [&](const QString& path) { reported.append(path); });
  const QString a = QtPath(folder.Path() / "a.xls");
  const QString b = QtPath(folder.Path() / "b.xls");
  ASSERT_TRUE(tree.BrowseTo(a));
  tree.selectionModel()->select(tree.Model().index(b), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  tree.selectionModel()->select(tree.Model().index(QtPath(folder.Path() / "sub")),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(reported, QStringList({a}));
  QStringList files = tree.SelectedFiles();
  files.sort();
  EXPECT_EQ(files, QStringList({a, b}));
  EXPECT_EQ(tree.SelectedPath(), a);
  // BrowseTo fails for a path that does not exist.
  EXPECT_FALSE(tree.BrowseTo(QtPath(folder.Path() / "missing.xls")));
}

// The 300 folders sort before zz.xls and push it far below a 200-pixel-high viewport. The test
// checks that once the folder is read and sorted, the view still shows the file's row.
TEST(ShellTreeTest, BrowsingToAFileKeepsItInViewWhileItsFolderIsReadAndSorted) {
  testing::TTempDirectory folder;
  std::filesystem::path deep = folder.Path();
  for (const char* name : {"one", "two", "three"}) deep /= name;
  std::filesystem::create_directories(deep);
  // Enough items above the file that it lies far below the first screen.
  for (int i = 0; i < 300; ++i) std::filesystem::create_directory(deep / ("folder" + std::to_string(1000 + i)));
  WriteText(deep / "zz.xls", "x");
  TShellTree tree;
  tree.resize(300, 200);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  const QString file = QtPath(deep / "zz.xls");
  bool folderRead = false;
  // directoryLoaded also fires for other folders; only the deep folder sets the flag.
  QObject::connect(&tree.Model(), &QFileSystemModel::directoryLoaded,
                   [&](const QString& loaded) { folderRead = folderRead || loaded == QtPath(deep); });
  ASSERT_TRUE(tree.BrowseTo(file));
  ASSERT_TRUE(QTest::qWaitFor([&] { return folderRead; }, 5000));
  QTest::qWait(100);  // the sorted rows settle
  const QModelIndex index = tree.Model().index(file);
  EXPECT_EQ(tree.SelectedPath(), file);
  EXPECT_GT(tree.Model().rowCount(index.parent()), 300);
  EXPECT_TRUE(tree.viewport()->rect().contains(tree.visualRect(index).center()));
}

class FileOperationTest : public ::testing::Test {
protected:
  // Each test gets source and target folders inside its own temporary directory, plus two source
  // workbooks with known contents.
  FileOperationTest() {
    std::filesystem::create_directory(Source());
    std::filesystem::create_directory(Target());
    WriteText(Source() / "a.xls", "new a");
    WriteText(Source() / "b.xls", "new b");
  }
  std::filesystem::path Source() const { return folder.Path() / "source"; }
  std::filesystem::path Target() const { return folder.Path() / "target"; }
  QStringList Files() const { return {QtPath(Source() / "a.xls"), QtPath(Source() / "b.xls")}; }

  testing::TTempDirectory folder;
  QWidget window;
};

// A folder dialog titled after the operation picks the target. Exactly one clash question then
// comes, for a.xls: Yes overwrites it and No keeps "old a". b.xls, which does not clash, always
// arrives, and a move removes it from the source.
TEST_F(FileOperationTest, CopyAndMoveAskForTheFolderAndForEveryNameClash) {
  struct TCase {
    TFileOperationKind Kind;
    QMessageBox::StandardButton Clash;
    std::string TargetA;
    bool SourcesKept;
  };
  const TCase cases[] = {
      {TFileOperationKind::foCopy, QMessageBox::Yes, "new a", true},
      {TFileOperationKind::foCopy, QMessageBox::No, "old a", true},
      {TFileOperationKind::foMove, QMessageBox::Yes, "new a", false},
  };
  for (const TCase& c : cases) {
    // The trace label is the kind's value times ten, plus one when the clash answer is Yes.
    SCOPED_TRACE(static_cast<int>(c.Kind) * 10 + (c.Clash == QMessageBox::Yes));
    WriteText(Source() / "a.xls", "new a");
    WriteText(Source() / "b.xls", "new b");
    WriteText(Target() / "a.xls", "old a");
    // Each round resets the target so that a.xls exists there and b.xls does not, making a.xls the
    // only clash.
    std::filesystem::remove(Target() / "b.xls");
    QString folderTitle, question;
    TDialogAnswers answers;
    answers
        .Then([&](QWidget* dialog) {
          folderTitle = dialog->windowTitle();
          ChooseFile(QtPath(Target()))(dialog);
        })
        .Then(PressButton(c.Clash, &question));
    RunFileOperation(&window, c.Kind, Files());
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_TRUE(answers.Unexpected().isEmpty()) << answers.Unexpected().join(u'\n').toStdString();
    EXPECT_EQ(folderTitle, c.Kind == TFileOperationKind::foCopy ? "Copy" : "Move");
    EXPECT_TRUE(question.contains(QtPath(Target() / "a.xls"))) << question.toStdString();
    EXPECT_EQ(ReadText(Target() / "a.xls"), c.TargetA);
    EXPECT_EQ(ReadText(Target() / "b.xls"), "new b");
    EXPECT_EQ(std::filesystem::exists(Source() / "b.xls"), c.SourcesKept);
  }
}

// Cancelling the folder choice leaves the source files and the empty target untouched.
TEST_F(FileOperationTest, ACancelledFolderDialogDoesNothing) {
  TDialogAnswers answers;
  answers.Then(testing::Cancel());
  RunFileOperation(&window, TFileOperationKind::foMove, Files());
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(std::filesystem::exists(Source() / "a.xls"));
  EXPECT_TRUE(std::filesystem::is_empty(Target()));
}

// A non-empty folder named a.xls in the target makes copying a.xls fail after the clash is
// confirmed. The report gives the source path, a colon and the reason, and it does not mention
// b.xls, which was copied.
TEST_F(FileOperationTest, FailuresAreShownWithFileAndReason) {
  std::filesystem::create_directory(Target() / "a.xls");  // a folder where the copy should go
  WriteText(Target() / "a.xls" / "inside", "x");
  QString report;
  TDialogAnswers answers;
  answers.Then(ChooseFile(QtPath(Target())))
      .Then(PressButton(QMessageBox::Yes))
      .Then(PressButton(QMessageBox::Ok, &report));
  RunFileOperation(&window, TFileOperationKind::foCopy, Files());
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(report.contains(QtPath(Source() / "a.xls") + ": ")) << report.toStdString();
  EXPECT_FALSE(report.contains("b.xls")) << report.toStdString();
  EXPECT_TRUE(std::filesystem::is_directory(Target() / "a.xls"));
  EXPECT_EQ(ReadText(Target() / "b.xls"), "new b");

  // Into the files' own folder: nothing to do but say so.
  QString sameFolder;
  // Choosing the files' own folder as the target of a move only reports that the file is already
  // there, and its content is unchanged.
  TDialogAnswers again;
  again.Then(ChooseFile(QtPath(Source()))).Then(PressButton(QMessageBox::Ok, &sameFolder));
  RunFileOperation(&window, TFileOperationKind::foMove, {QtPath(Source() / "a.xls")});
  EXPECT_TRUE(sameFolder.contains("already in this folder")) << sameFolder.toStdString();
  EXPECT_EQ(ReadText(Source() / "a.xls"), "new a");
}

// The user's home folder, and with it the trash, in a folder of the test.
class TScopedHome {
public:
  // Points HOME at a test folder for this object's lifetime and restores the old value on
  // destruction, so the trash the delete uses lies inside the test's directory.
  explicit TScopedHome(const std::filesystem::path& home) : FOld(qgetenv("HOME")) {
    qputenv("HOME", QByteArray::fromStdString(home.string()));
  }
  ~TScopedHome() { qputenv("HOME", FOld); }

private:
  QByteArray FOld;
};

TEST_F(FileOperationTest, DeleteNamesTheFilesAndMovesThemToTheTrashWhenConfirmed) {
  std::filesystem::create_directory(folder.Path() / "home");
  TScopedHome home(folder.Path() / "home");
  // No keeps both files and Yes removes them; either way the question names each file.
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    QString question;
    TDialogAnswers answers;
    answers.Then(PressButton(answer, &question));
    RunFileOperation(&window, TFileOperationKind::foDelete, Files());
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_TRUE(question.contains(QtPath(Source() / "a.xls"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QtPath(Source() / "b.xls"))) << question.toStdString();
    EXPECT_EQ(std::filesystem::exists(Source() / "a.xls"), answer == QMessageBox::No);
    EXPECT_EQ(std::filesystem::exists(Source() / "b.xls"), answer == QMessageBox::No);
  }
  // A relative files/a.xls must not exist in the working directory.
  EXPECT_FALSE(std::filesystem::exists("files/a.xls"));
  std::size_t trashed = 0;
  // Counts entries under the test home whose parent folder is named "files", where the trash keeps
  // deleted files; two deleted workbooks give 2.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path() / "home"))
    trashed += entry.path().parent_path().filename() == "files";
  EXPECT_EQ(trashed, 2u);
}

} // namespace
} // namespace tabulora
