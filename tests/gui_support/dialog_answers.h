#pragma once
// Answers the modal dialogs a command opens, in the order they appear, as a
// user would: each answer gets the dialog once it is the active modal
// widget. A dialog that appears when no answer is left is rejected and noted,
// so that a test fails instead of hanging. Of several objects alive, the
// newest answers.

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

namespace tabulora::testing {

class TDialogAnswers {
public:
  using TAnswer = std::function<void(QWidget* dialog)>;

  TDialogAnswers();
  ~TDialogAnswers();

  TDialogAnswers& Then(TAnswer answer);
  // Answers not used yet.
  std::size_t Pending() const { return FAnswers.size(); }
  // Window titles and texts of the dialogs that came with no answer left.
  const QStringList& Unexpected() const { return FUnexpected; }

private:
  void Poll();

  TDialogAnswers* FPrevious;
  QTimer FTimer;
  std::deque<TAnswer> FAnswers;
  QPointer<QWidget> FLastSeen;
  QStringList FUnexpected;
};

// Presses a button of a message box; its text goes to *text when given.
TDialogAnswers::TAnswer PressButton(QMessageBox::StandardButton button, QString* text = nullptr);
// Chooses a file or folder in a file dialog (typed into its name field) and accepts it.
TDialogAnswers::TAnswer ChooseFile(const QString& path);
// Closes a dialog as with Escape; its title goes to *title when given.
TDialogAnswers::TAnswer Cancel(QString* title = nullptr);

} // namespace tabulora::testing
