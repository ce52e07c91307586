/*
 * Shows each engine message as a modal Qt message box, titled with the application name, with its
 * icon chosen by the message kind.
 */
#include "shell/qt_message_reporter.h"

#include <QApplication>
#include <QMessageBox>

namespace tabulora {

void TQtMessageReporter::Report(TMessageKind kind, const std::u16string& text) {
  const QString title = QCoreApplication::applicationName();
  const QString message = QString::fromStdU16String(text);
  // May be null when no window of the program is active; the box then has no parent.
  QWidget* parent = QApplication::activeWindow();
  switch (kind) {
    case TMessageKind::mkInformation: QMessageBox::information(parent, title, message); break;
    case TMessageKind::mkWarning: QMessageBox::warning(parent, title, message); break;
    case TMessageKind::mkError: QMessageBox::critical(parent, title, message); break;
  }
}

} // namespace tabulora
