#include "shell/application.h"

#include "platform/platform_services.h"
#include "platform/unicode_text.h"
#include "shell/error_report.h"
#include "shell/help_module.h"
#include "shell/main_form.h"
#include "shell/qt_message_reporter.h"
#include "shell/translations.h"
#include "view/grid_view.h"
#include "view/qt_clipboard.h"
#include "view/qt_text_measurer.h"
#include "window/desktop_locale.h"
#include "window/excel_frame.h"
#include "window/program_icons.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace tabulora {

namespace {

// Without a display Qt would abort with a long message; one line says what to do.
bool HasDisplay() {
  if (std::getenv("QT_QPA_PLATFORM")) return true;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return true;
  }
  return false;
}

// Quits the program once the grid has painted (the benchmark aid).
class TQuitAfterPaint : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return false;
  }
};

} // namespace

TTabuloraApplication::TTabuloraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTabuloraApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverReportingErrors([&] { return QApplication::notify(receiver, event); });
}

int ExecuteApplication(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "tabulora: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it as "
                 "`xvfb-run tabulora [FILE]`, or use tabulora-cli\n");
    return 1;
  }
  TTabuloraApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Quillmark"));
  QCoreApplication::setApplicationName(QStringLiteral("Tabulora"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tabulora"));
  QApplication::setWindowIcon(BundledIcon(TProgramIcon::Application));
  InstallTranslations(app);
  SetCollationLocale(DesktopFormatSettings().LocaleName);

  // The engine measures text with the fonts the grid paints with, uses the
  // desktop's clipboard and shows its messages in message boxes.
  TQtTextMeasurer measurer;
  TScopedTextMeasurer measurerScope(measurer);
  TQtClipboard clipboard;
  TScopedClipboard clipboardScope(clipboard);
  TQtMessageReporter reporter;
  TScopedMessageReporter reporterScope(reporter);

  TDataModuleHelp help;
  TMainForm form(DefaultDesktopSettingsFile(), app.arguments().mid(1));
  form.show();
  form.OpenCommandLineFile();

  TQuitAfterPaint quitAfterPaint;
  if (qEnvironmentVariableIntValue("TABULORA_QUIT_AFTER_FIRST_PAINT") == 1)
    form.Frame().GridView().viewport()->installEventFilter(&quitAfterPaint);
  return app.exec();
}

} // namespace tabulora
