// A helper program of the window tests: shows the desktop program's main
// window with a workbook on the display it is given (the tests start it
// under xvfb-run), saves a picture of the whole screen, and prints where the
// formatting toolbar's two colour buttons painted their colour bars and
// faces, in the picture's coordinates, one line each:
//   NAME LEFT TOP WIDTH HEIGHT #RRGGBB
//
// Usage: tabulora_window_screenshot PICTURE.png WORKBOOK.xls

#include "shell/main_form.h"
#include "view/qt_colors.h"
#include "window/color_button.h"
#include "window/excel_frame.h"
#include "window/formatting_toolbar.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

void PrintPlace(const char* name, const tabulora::TColorButton& button, const QRect& rect,
                const QColor& color) {
  const QPoint topLeft = button.mapToGlobal(rect.topLeft()) - button.screen()->geometry().topLeft();
  std::printf("%s %d %d %d %d %s\n", name, topLeft.x(), topLeft.y(), rect.width(), rect.height(),
              qPrintable(color.name()));
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: tabulora_window_screenshot PICTURE.png WORKBOOK.xls\n");
    return 2;
  }
  QCoreApplication::setOrganizationName(QStringLiteral("Quillmark"));
  QCoreApplication::setApplicationName(QStringLiteral("Tabulora"));

  tabulora::TMainForm form(tabulora::DefaultDesktopSettingsFile(), {QString::fromLocal8Bit(argv[2])});
  form.setGeometry(20, 20, 1180, 720);
  form.show();
  form.activateWindow();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "the window was never shown\n");
    return 3;
  }
  form.OpenCommandLineFile();
  // The grid and the toolbars paint.
  QTest::qWait(400);

  const QPixmap picture = form.screen()->grabWindow(0);
  if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "the picture could not be taken or saved\n");
    return 4;
  }
  const tabulora::TFormattingToolbar& toolbar = *form.Frame().tbFormating;
  const QColor navy = tabulora::ToQColor(0x800000);
  for (const auto& [name, button] : {std::pair{"font-color", toolbar.miFontColor},
                                     std::pair{"background", toolbar.miBackground}}) {
    PrintPlace((std::string(name) + "-bar").c_str(), *button, button->ColorBarRect(),
               tabulora::ToQColor(button->SelectedColor()));
    PrintPlace((std::string(name) + "-face").c_str(), *button, button->FaceRect(), navy);
  }
  return 0;
}
