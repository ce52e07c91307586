#pragma once
// The start routine of the desktop program.

namespace tabulora {

// Sets the application's title and creates the main window; returns the
// message loop's exit code once the main window has closed.
int ExecuteApplication(int argc, char** argv);

} // namespace tabulora
