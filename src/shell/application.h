#pragma once
// The start routine of the desktop program.

#include <QApplication>

namespace tabulora {

// The application object: every exception that reaches the event loop is
// shown in the error dialog (with its bug-report mail) instead of ending the
// program.
class TTabuloraApplication : public QApplication {
public:
  TTabuloraApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Sets the application's title, installs the desktop's services for the
// engine (messages, text measurement, clipboard, locale) and the
// translations, creates the help module and the main window, opens the file
// the command line names, and returns the message loop's exit code once the
// main window has closed.
//
// A benchmark aid: with TABULORA_QUIT_AFTER_FIRST_PAINT=1 in the environment
// the program quits as soon as the grid has painted the book the command line
// opened (without saving settings), so that the time to the first painted
// grid can be measured from outside.
int ExecuteApplication(int argc, char** argv);

} // namespace tabulora
