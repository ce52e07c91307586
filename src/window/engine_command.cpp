/*
 * Runs a command and turns an engine exception into a warning box titled with the program's
 * display name; any other exception passes through.
 */
#include "window/engine_command.h"

#include "platform/exceptions.h"

#include <QApplication>
#include <QMessageBox>

namespace tabulora {

bool RunEngineCommand(QWidget* parent, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const EdxException& error) {
    QMessageBox::warning(parent, QApplication::applicationDisplayName(),
                         QString::fromStdU16String(error.Message()));
    return false;
  }
}

} // namespace tabulora
