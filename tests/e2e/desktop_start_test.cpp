// The real program, started as a user starts it: `tabulora FILE` on a
// (virtual) display with a sample workbook. Its window is found by its title
// and photographed; the first cell of the photograph must show the same
// pixels as the first cell of the same window made here, on the same
// display, with the same workbook, and those pixels must hold text. The
// photograph is kept beside the test log.
//
// Runs under xvfb-run (see tests/CMakeLists.txt); skips without the sample
// workbooks or without xdotool and ImageMagick's import.

#include "gui_support/settings_sandbox.h"
#include "model/book.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "shell/main_form.h"
#include "support/test_support.h"
#include "view/grid_view.h"
#include "view/qt_text_measurer.h"
#include "window/excel_frame.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tabulora {
namespace {

using testing::QtPath;

bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Standard output of a short command, trimmed; empty when it failed.
QString Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(10000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::u16string FirstCellText(const std::filesystem::path& file) {
  TcxSpreadSheetBook book;
  try {
    book.LoadFromFile(file.string());
  } catch (const EdxException&) {
    return {};
  }
  std::uint16_t color = 0;
  return book.ActiveSheet().DataStorage().GetCellDisplayText(0, 0, color);
}

bool IsInk(QRgb pixel) { return qGray(pixel) < 128; }

// The window the program shows, made in this process for comparison.
struct TMirror {
  testing::TSettingsSandbox Settings;
  std::unique_ptr<TMainForm> Form;
  QRect FirstCell;  // in window coordinates
};

// The first sample workbook whose first cell shows text that the window shows
// in view when the workbook opens.
std::unique_ptr<TMirror> MirrorOfASampleWorkbook(std::filesystem::path& chosen) {
  const auto corpus = testing::CorpusDirectory();
  if (!corpus) return nullptr;
  for (const testing::TCorpusEntry& entry : testing::CorpusCatalogue(*corpus)) {
    if (entry.Category != "biff8" || FirstCellText(entry.File).empty()) continue;
    auto mirror = std::make_unique<TMirror>();
    mirror->Form = std::make_unique<TMainForm>(mirror->Settings.DesktopFile(),
                                               QStringList{QtPath(entry.File)});
    mirror->Form->show();
    if (!QTest::qWaitForWindowExposed(mirror->Form.get())) return nullptr;
    mirror->Form->OpenCommandLineFile();
    QTest::qWait(300);
    const TcxSSGridView& view = mirror->Form->Frame().GridView();
    const QRect cell = view.CellRect(0, 0);
    if (cell.width() < 12 || cell.height() < 8) continue;
    mirror->FirstCell = QRect(view.viewport()->mapTo(mirror->Form.get(), cell.topLeft()), cell.size());
    chosen = entry.File;
    return mirror;
  }
  return nullptr;
}

TEST(DesktopProgram, StartsWithTheWorkbookOfItsCommandLine) {
  if (!testing::CorpusDirectory()) GTEST_SKIP() << "the sample workbooks (../shared/corpus) are absent";
  if (!HaveTool("xdotool") || !HaveTool("import"))
    GTEST_SKIP() << "xdotool and ImageMagick's import are needed to find and photograph the window";
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";

  // Rows get their heights from the same fonts as in the program.
  TQtTextMeasurer measurer;
  TScopedTextMeasurer measurerScope(measurer);
  std::filesystem::path file;
  const std::unique_ptr<TMirror> mirror = MirrorOfASampleWorkbook(file);
  ASSERT_NE(mirror, nullptr) << "no sample workbook shows text in its first cell";
  const QString title = QStringLiteral("Tabulora - ") + QFileInfo(QtPath(file)).completeBaseName();
  EXPECT_EQ(mirror->Form->windowTitle(), title + QStringLiteral("[*]"));

  // The program, with settings of its own in a fresh folder.
  testing::TTempDirectory home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("XDG_CONFIG_HOME", QtPath(home.Path() / "config"));
  environment.insert("XDG_RUNTIME_DIR", QtPath(home.Path()));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TABULORA_GUI_PATH), {QtPath(file)});
  ASSERT_TRUE(program.waitForStarted());

  // Its title names the workbook once it has opened it.
  QString window;
  for (int attempt = 0; attempt < 300 && window.isEmpty(); ++attempt) {
    // The program's window, not the mirror of the same title.
    window = Output("xdotool", {"search", "--all", "--pid", QString::number(program.processId()), "--name",
                                QStringLiteral("^%1$").arg(QRegularExpression::escape(title))})
                 .section(u'\n', 0, 0);
    if (window.isEmpty()) QTest::qWait(100);
  }
  ASSERT_FALSE(window.isEmpty()) << "no window titled " << title.toStdString();
  EXPECT_EQ(Output("xdotool", {"getwindowname", window}), title);

  // Photographed until its first cell shows what the mirror shows (the grid
  // paints right after the title changes).
  const QString output = qEnvironmentVariable("TABULORA_TEST_OUTPUT", QDir::tempPath());
  const QString photo = QDir(output).filePath("desktop_start.png");
  const QImage expected = mirror->Form->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Both windows sit at the same default place; the display keeps no pixels
  // of a covered window.
  mirror->Form->hide();
  const QRect inside = mirror->FirstCell.adjusted(3, 3, -3, -3);  // within the selection frame
  int differing = -1, ink = 0;
  for (int attempt = 0; attempt < 20 && differing != 0; ++attempt) {
    QTest::qWait(250);
    ASSERT_EQ(Output("import", {"-window", window, photo}), QString());
    const QImage shot = QImage(photo).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), expected.size()) << "the window's size differs from the mirror's";
    differing = 0;
    ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) {
        differing += shot.pixel(x, y) != expected.pixel(x, y);
        ink += IsInk(shot.pixel(x, y));
      }
    }
  }
  EXPECT_EQ(differing, 0) << "the first cell differs from the mirror's; see " << photo.toStdString();
  EXPECT_GT(ink, 10) << "no text in the first cell; see " << photo.toStdString();

  program.terminate();
  EXPECT_TRUE(program.waitForFinished(10000));
}

} // namespace
} // namespace tabulora
