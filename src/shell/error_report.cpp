/*
 * Turns an exception that escaped an event's delivery into a modal dialog. DeliverReportingErrors
 * catches the exception and passes its message to ApplicationEventsException, which logs it and
 * shows TErrorReportDialog. The dialog's mail button builds the bug-report mailto URL from that
 * message and asks the desktop to open it.
 */
#include "shell/error_report.h"

#include "shell/maker_contacts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>
#include <iostream>

namespace tabulora {

TErrorReportDialog::TErrorReportDialog(const QString& message, QWidget* parent)
    : QDialog(parent), FMessage(message) {
  setWindowTitle(QCoreApplication::applicationName());
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  auto* text = new QLabel(tr("An error occurred:\n\n%1\n\nYou can send a report about it to the "
                             "makers of Tabulora by mail.")
                              .arg(message),
                          this);
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* report = buttons->addButton(tr("Report by mail"), QDialogButtonBox::ActionRole);
  report->setObjectName(QStringLiteral("reportByMail"));
  connect(report, &QPushButton::clicked, this, &TErrorReportDialog::ReportByMail);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
}

void TErrorReportDialog::ReportByMail() {
  try {
    OpenLink(BugReportMailUrl(FMessage));
    // The dialog closes only after the desktop has accepted the link. When OpenLink throws
    // ELinkError, the warning appears and the dialog stays open, so the user can try again or
    // press Close.
    accept();
  } catch (const ELinkError& error) {
    QMessageBox::warning(this, windowTitle(), QString::fromUtf8(error.what()));
  }
}

void ApplicationEventsException(const QString& message) {
  // Guards against nesting: exec runs its own event loop, so an error delivered during it would
  // otherwise open a second dialog on top of the first. While one dialog is shown, later messages
  // go only to standard error.
  static bool showing = false;
  std::cerr << "tabulora: " << message.toStdString() << '\n';
  if (showing) return;
  showing = true;
  TErrorReportDialog dialog(message, QApplication::activeWindow());
  dialog.exec();
  showing = false;
}

bool DeliverReportingErrors(const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (const std::exception& error) {
    ApplicationEventsException(QString::fromUtf8(error.what()));
  } catch (...) {
    ApplicationEventsException(TErrorReportDialog::tr("Unknown error"));
  }
  return false;
}

} // namespace tabulora
