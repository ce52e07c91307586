// The frame's printing commands: Preview, Print and Export as PDF...,
// answered as a user would, with their failures shown.

#include "gui_support/dialog_answers.h"
#include "gui_support/settings_sandbox.h"
#include "gui_support/workbook_files.h"
#include "model/book.h"
#include "window/book_printer.h"
#include "window/excel_frame.h"
#include "window/print_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>


namespace tabulora {
namespace {

using testing::ChooseFile;
using testing::PressButton;
using testing::QtPath;
using testing::ReadFileBytes;
using testing::TDialogAnswers;
using testing::TypeText;

// The text pdftotext reads from a PDF file; empty when the tool is missing.
QString PdfText(const QString& file) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return {};
  QProcess process;
  process.start(tool, {file, QStringLiteral("-")});
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

bool IsPdf(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
  return bytes.size() > 5 && std::string(bytes.begin(), bytes.begin() + 5) == "%PDF-";
}

class PrintCommandsTest : public ::testing::Test {
protected:
  PrintCommandsTest() : commands(*frame.findChild<TPrintCommands*>()) {
    frame.resize(800, 600);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }

  std::filesystem::path File(const std::string& name) const { return settings.Folder() / name; }

  void Run(QAction* action, std::initializer_list<TDialogAnswers::TAnswer> answers) {
    TDialogAnswers dialogs;
    for (const auto& answer : answers) dialogs.Then(answer);
    action->trigger();
    EXPECT_EQ(dialogs.Pending(), 0u) << action->text().toStdString();
    EXPECT_TRUE(dialogs.Unexpected().isEmpty()) << dialogs.Unexpected().join(u'\n').toStdString();
  }

  testing::TSettingsSandbox settings;
  TExcelFrame frame;
  TPrintCommands& commands;
};

TEST_F(PrintCommandsTest, TheFileMenuOffersPreviewPrintAndPdfBeforeExit) {
  QStringList items;
  for (QAction* action : frame.Menu(TFrameMenu::File)->actions()) {
    if (action == frame.miMruSep) break;
    if (action->isVisible()) items.append(action->text());
  }
  EXPECT_EQ(items, QStringList({"New", "Open...", "Save", "Save As..", "Preview", "Print", "Export as PDF...", "Exit"}));
  EXPECT_EQ(commands.miFilePrint->shortcut(), QKeySequence("Ctrl+P"));
  for (QAction* action : {commands.miFilePreview, commands.miFilePrint, commands.miFileExportPdf})
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
}

TEST_F(PrintCommandsTest, ExportAsPdfWritesThePagesToTheChosenFile) {
  TypeText(frame.Book(), 1, 2, u"printed text");
  frame.Book().AddSheetPage(u"Second");
  frame.Book().SetActivePage(1);
  TypeText(frame.Book(), 0, 0, u"second sheet");
  QString title;
  Run(commands.miFileExportPdf, {[&](QWidget* dialog) {
        title = dialog->windowTitle();
        ChooseFile(QtPath(File("book")))(dialog);
      }});
  EXPECT_EQ(title, "Export as PDF");
  ASSERT_TRUE(IsPdf(File("book.pdf")));
  const QString text = PdfText(QtPath(File("book.pdf")));
  if (text.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the file back";
  EXPECT_TRUE(text.contains("printed text"));
  EXPECT_TRUE(text.contains("second sheet"));
  EXPECT_TRUE(text.contains("Page 2 of 2"));
}

TEST_F(PrintCommandsTest, AFileThatCannotBeWrittenIsTold) {
  TypeText(frame.Book(), 0, 0, u"x");
  std::filesystem::create_directory(File("folder.pdf"));
  // A folder that is not there, and a folder where the file should go.
  for (const std::filesystem::path& target : {File("missing") / "book.pdf", File("folder.pdf")}) {
    QString message;
    TDialogAnswers dialogs;
    dialogs.Then(PressButton(QMessageBox::Ok, &message));
    EXPECT_FALSE(commands.ExportPdf(QtPath(target)));
    EXPECT_TRUE(message.startsWith("Could not write the file\n" + QtPath(target) + "\n\n")) << message.toStdString();
    EXPECT_GT(message.size(), QtPath(target).size() + 30);  // with the system's reason
    EXPECT_FALSE(std::filesystem::is_regular_file(target));
  }
}

TEST_F(PrintCommandsTest, PrintWithoutAPrinterOffersAPdfInstead) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
  TypeText(frame.Book(), 0, 0, u"on paper");
  QString question;
  Run(commands.miFilePrint, {PressButton(QMessageBox::No, &question)});
  EXPECT_EQ(question, "There is no printer on this computer.\nDo you want to save the book as a PDF file instead?");
  EXPECT_TRUE(QDir(QtPath(settings.Folder())).entryList({"*.pdf"}).isEmpty());

  Run(commands.miFilePrint, {PressButton(QMessageBox::Yes), ChooseFile(QtPath(File("instead.pdf")))});
  EXPECT_TRUE(IsPdf(File("instead.pdf")));
}

TEST_F(PrintCommandsTest, AnEmptyBookHasNothingToPrint) {
  frame.Book().AddSheetPage();
  for (QAction* action : {commands.miFilePreview, commands.miFilePrint, commands.miFileExportPdf}) {
    QString message;
    Run(action, {PressButton(QMessageBox::Ok, &message)});
    EXPECT_EQ(message, "There is nothing to print: the visible sheets of the book are empty.");
  }
}

TEST_F(PrintCommandsTest, PreviewShowsThePagesOfTheLayout) {
  // Enough rows for three pages on the default paper.
  for (int row = 0; row < 120; ++row) TypeText(frame.Book(), 0, row, u"row " + QString::number(row + 1).toStdU16String());
  const std::size_t expected =
      TBookPrinter(frame.Book()).LayoutPages(TBookPrinter::DefaultPageLayout()).size();
  ASSERT_GE(expected, 2u);
  int pages = -1;
  QString artifact;
  Run(commands.miFilePreview, {[&](QWidget* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (!preview) {
          ADD_FAILURE() << "not the preview: " << dialog->windowTitle().toStdString();
          return;
        }
        preview->resize(900, 700);
        auto* view = preview->findChild<QPrintPreviewWidget*>();
        pages = view->pageCount();
        // What the preview looks like, kept beside the program for the record.
        const QString folder = QFileInfo(QStringLiteral(TABULORA_GUI_PATH)).absolutePath() + "/artifacts";
        QDir().mkpath(folder);
        artifact = folder + "/preview_offscreen.png";
        preview->grab().save(artifact);
        preview->reject();
      }});
  EXPECT_EQ(pages, static_cast<int>(expected));
  EXPECT_TRUE(QFileInfo(artifact).size() > 0);
}

} // namespace
} // namespace tabulora
