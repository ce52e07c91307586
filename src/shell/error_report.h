#pragma once
// What the user sees of an error that reached the event loop unhandled: a
// dialog with the error's message and a "Report by mail" button that opens
// the pre-filled bug-report mail in the desktop's mail program.

#include <QDialog>
#include <QString>

#include <functional>

namespace tabulora {

class TErrorReportDialog : public QDialog {
  Q_OBJECT

public:
  explicit TErrorReportDialog(const QString& message, QWidget* parent = nullptr);

  const QString& Message() const { return FMessage; }

private:
  void ReportByMail();

  QString FMessage;
};

// Shows the dialog for an error; an error raised while one is shown waits
// for nothing and is only written to standard error.
void ApplicationEventsException(const QString& message);

// Runs the delivery of an event; an exception that escapes it is shown with
// ApplicationEventsException and the event counts as not handled.
bool DeliverReportingErrors(const std::function<bool()>& deliver);

} // namespace tabulora
