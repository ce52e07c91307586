#pragma once
// Runs a command of the spreadsheet window on the book. An error the engine
// raises (a rule of the book refusing the command, a style that cannot be
// stored) is shown to the user as a warning over the window; any other
// failure goes on to the program's error report.

#include <functional>

class QWidget;

namespace tabulora {

// True when the command ran through.
bool RunEngineCommand(QWidget* parent, const std::function<void()>& command);

} // namespace tabulora
