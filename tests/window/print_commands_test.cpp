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
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QFileInfo>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>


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
  // findExecutable searches PATH, so a missing pdftotext gives an empty result and the whole
  // function returns an empty string, which the caller turns into a skip rather than a failure.
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return {};
  QProcess process;
  // The output file "-" makes pdftotext write the text to standard output; after waiting up to 60
  // seconds, whatever it has written is read, even if it has not finished.
  process.start(tool, {file, QStringLiteral("-")});
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

bool IsPdf(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
  // Only a file of more than five bytes whose first five are the "%PDF-" header counts as a PDF.
  return bytes.size() > 5 && std::string(bytes.begin(), bytes.begin() + 5) == "%PDF-";
}

class PrintCommandsTest : public ::testing::Test {
protected:
  // The members are built in declaration order (settings, frame, then commands), so the frame
  // already exists here; it must own a TPrintCommands child, because the reference is bound to
  // whatever findChild returns.
  PrintCommandsTest() : commands(*frame.findChild<TPrintCommands*>()) {
    frame.resize(800, 600);
    // The frame is shown and exposed so that its menu actions and the dialogs they open have a
    // visible window.
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }

  // Every file a test writes lives in the settings sandbox folder.
  std::filesystem::path File(const std::string& name) const { return settings.Folder() / name; }

  // The answers are queued in order before the action runs, and each modal dialog the action opens
  // takes the next one; afterwards every answer must be used up, and no dialog may have appeared
  // without one.
  void Run(QAction* action, std::initializer_list<TDialogAnswers::TAnswer> answers) {
    TDialogAnswers dialogs;
    for (const auto& answer : answers) dialogs.Then(answer);
    action->trigger();
    EXPECT_EQ(dialogs.Pending(), 0u) << action->text().toStdString();
    EXPECT_TRUE(dialogs.Unexpected().isEmpty()) << dialogs.Unexpected().join(u'\n').toStdString();
  }

  // Declared before frame, so the sandbox exists when the frame is constructed and outlives it on
  // teardown.
  testing::TSettingsSandbox settings;
  TExcelFrame frame;
  TPrintCommands& commands;
};

TEST_F(PrintCommandsTest, TheFileMenuOffersPreviewPrintAndPdfBeforeExit) {
  QStringList items;
  for (QAction* action : frame.Menu(TFrameMenu::File)->actions()) {
    // Items after the recent-files separator are not counted, and neither are hidden actions.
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
  // A second sheet made active and filled, so the export must cover both sheets; "Page 2 of 2"
  // below expects exactly two pages.
  frame.Book().AddSheetPage(u"Second");
  frame.Book().SetActivePage(1);
  TypeText(frame.Book(), 0, 0, u"second sheet");
  QString title;
  Run(commands.miFileExportPdf, {[&](QWidget* dialog) {
        title = dialog->windowTitle();
        // The name is given without an extension; the check below expects the command to add
        // ".pdf".
        ChooseFile(QtPath(File("book")))(dialog);
      }});
  EXPECT_EQ(title, "Export as PDF");
  ASSERT_TRUE(IsPdf(File("book.pdf")));
  const QString text = PdfText(QtPath(File("book.pdf")));
  // The header check above has already passed; only reading the text back needs the tool.
  if (text.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the file back";
  EXPECT_TRUE(text.contains("printed text"));
  EXPECT_TRUE(text.contains("second sheet"));
  EXPECT_TRUE(text.contains("Page 2 of 2"));
}

TEST_F(PrintCommandsTest, AFileThatCannotBeWrittenIsTold) {
  TypeText(frame.Book(), 0, 0, u"x");
  // A directory with the target's name, so the export cannot create a file there.
  std::filesystem::create_directory(File("folder.pdf"));
  // A folder that is not there, and a folder where the file should go.
  for (const std::filesystem::path& target : {File("missing") / "book.pdf", File("folder.pdf")}) {
    QString message;
    TDialogAnswers dialogs;
    dialogs.Then(PressButton(QMessageBox::Ok, &message));
    // ExportPdf is called directly, so no file dialog opens; the only dialog is the error box,
    // answered with Ok and its text captured.
    EXPECT_FALSE(commands.ExportPdf(QtPath(target)));
    EXPECT_TRUE(message.startsWith("Could not write the file\n" + QtPath(target) + "\n\n")) << message.toStdString();
    // The fixed part is the path plus 27 characters (25 for the first line, 2 for the blank line),
    // so a size above path plus 30 needs at least four characters of reason after it.
    EXPECT_GT(message.size(), QtPath(target).size() + 30);  // with the system's reason
    EXPECT_FALSE(std::filesystem::is_regular_file(target));
  }
}

TEST_F(PrintCommandsTest, PrintWithoutAPrinterOffersAPdfInstead) {
  // The question below only appears when there is no default printer.
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
  TypeText(frame.Book(), 0, 0, u"on paper");
  QString question;
  // Answering No must leave the sandbox folder without any PDF.
  Run(commands.miFilePrint, {PressButton(QMessageBox::No, &question)});
  EXPECT_EQ(question, "There is no printer on this computer.\nDo you want to save the book as a PDF file instead?");
  EXPECT_TRUE(QDir(QtPath(settings.Folder())).entryList({"*.pdf"}).isEmpty());

  // Yes leads on to a file dialog, answered with instead.pdf.
  Run(commands.miFilePrint, {PressButton(QMessageBox::Yes), ChooseFile(QtPath(File("instead.pdf")))});
  EXPECT_TRUE(IsPdf(File("instead.pdf")));
}

TEST_F(PrintCommandsTest, AnEmptyBookHasNothingToPrint) {
  // No cell of the book has text, so each of the three commands shows the same message instead of
  // its dialog.
  frame.Book().AddSheetPage();
  for (QAction* action : {commands.miFilePreview, commands.miFilePrint, commands.miFileExportPdf}) {
    QString message;
    Run(action, {PressButton(QMessageBox::Ok, &message)});
    EXPECT_EQ(message, "There is nothing to print: the visible sheets of the book are empty.");
  }
}

// Where a picture of the preview is kept for the record: beside the program.
QString ArtifactPath(const QString& name) {
  // The folder sits beside the path built in as TABULORA_GUI_PATH; mkpath creates any missing
  // levels.
  const QString folder = QFileInfo(QStringLiteral(TABULORA_GUI_PATH)).absolutePath() + "/artifacts";
  QDir().mkpath(folder);
  return folder + "/" + name;
}

// The share of an image's pixels that are white paper, and that are dark ink.
std::pair<double, double> PaperAndInk(const QImage& image) {
  qint64 white = 0, dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Pure white (gray 255) counts as paper and gray below 100 as ink; for a 900x700 picture of
      // 630000 pixels, ink above 0.0005 needs more than 315 dark pixels.
      const int gray = qGray(image.pixel(x, y));
      white += gray == 255 ? 1 : 0;
      dark += gray < 100 ? 1 : 0;
    }
  const double all = static_cast<double>(image.width()) * image.height();
  return {white / all, dark / all};
}

TEST_F(PrintCommandsTest, PreviewShowsThePagesOfTheLayout) {
  // Enough rows for three pages on the default paper.
  for (int row = 0; row < 120; ++row) TypeText(frame.Book(), 0, row, u"row " + QString::number(row + 1).toStdU16String());
  const std::size_t expected =
      TBookPrinter(frame.Book()).LayoutPages(TBookPrinter::DefaultPageLayout()).size();
  // At least two pages, so the comparison of counts shows that the preview pages through the
  // layout.
  ASSERT_GE(expected, 2u);
  int pages = -1;
  QImage picture;
  Run(commands.miFilePreview, {[&](QWidget* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (!preview) {
          ADD_FAILURE() << "not the preview: " << dialog->windowTitle().toStdString();
          return;
        }
        // The 900x700 size is the one the xvfb-run test checks on the kept picture.
        preview->setGeometry(0, 0, 900, 700);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
        // A short wait lets the preview render its pages before they are counted and photographed.
        QTest::qWait(100);
        pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        // On a display the screen is photographed, offscreen the dialog paints itself.
        const bool display = QGuiApplication::platformName() == "xcb";
        picture = display ? preview->screen()->grabWindow(preview->winId()).toImage() : preview->grab().toImage();
        picture.save(ArtifactPath(display ? "preview_xvfb.png" : "preview_offscreen.png"));
        // Rejecting closes the dialog, so the action's trigger returns.
        preview->reject();
      }});
  EXPECT_EQ(pages, static_cast<int>(expected));
  // The page on show: white paper with the dark text of its cells.
  const auto [paper, ink] = PaperAndInk(picture);
  EXPECT_GT(paper, 0.1);
  EXPECT_GT(ink, 0.0005);
}

TEST(PrintPreviewOnADisplay, AScreenshotUnderXvfbRunIsKept) {
  // The shell's command -v gives a nonzero status when xvfb-run is not on PATH.
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is missing";
  const QString artifact = ArtifactPath("preview_xvfb.png");
  // An old picture is removed so that only one made by this run can pass.
  QFile::remove(artifact);
  // This test program again, on a virtual X display, for the preview test alone.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // -a picks a free display number; the child runs only the preview test with the xcb platform,
  // and that test saves preview_xvfb.png, which is checked here for its 900x700 size and its ink.
  const std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' env QT_QPA_PLATFORM=xcb '" + self +
                              "' --gtest_filter=PrintCommandsTest.PreviewShowsThePagesOfTheLayout >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const QImage picture(artifact);
  ASSERT_FALSE(picture.isNull()) << artifact.toStdString();
  EXPECT_EQ(picture.size(), QSize(900, 700));
  EXPECT_GT(PaperAndInk(picture).second, 0.0005);
}

} // namespace
} // namespace tabulora
