/*
 * Builds the maker's mailto and web URLs and opens them through QDesktopServices. When the desktop
 * refuses to open a URL, this becomes an ELinkError exception, which callers such as the error
 * dialog catch.
 */
#include "shell/maker_contacts.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace tabulora {

namespace {

QString MailUrlText(const QString& subject, const QString& body) {
  QString text = QStringLiteral("mailto:") + SupportMailAddress() + QStringLiteral("?subject=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(subject));
  if (!body.isEmpty())
    text += QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
  return text;
}

} // namespace

// The maker's endpoints, kept here and nowhere else.
QString MakerWebSite() { return QStringLiteral("https://www.quillmark.example/tabulora"); }
QString SupportMailAddress() { return QStringLiteral("support@quillmark.example"); }

QUrl WriteUsMailUrl() {
  return QUrl(MailUrlText(QStringLiteral("Tabulora"), QString()), QUrl::StrictMode);
}

QUrl BugReportMailUrl(const QString& errorMessage) {
  const QString body = QStringLiteral("Hello Tabulora's Developers!\r\n  I would like to report a bug (") +
                       errorMessage + QStringLiteral(")\r\n  Steps to reproduce the bug: ");
  return QUrl(MailUrlText(QStringLiteral("Bug Report"), body), QUrl::StrictMode);
}

QUrl LinkUrl(const QString& address) {
  if (address.startsWith(QStringLiteral("mailto:")) || address.startsWith(QStringLiteral("http")))
    return QUrl(address);
  return QUrl(QStringLiteral("http://") + address);
}

void OpenLink(const QUrl& url) {
  if (!QDesktopServices::openUrl(url))
    throw ELinkError(QCoreApplication::translate("tabulora::OpenLink", "The desktop could not open %1")
                         .arg(url.toDisplayString())
                         .toStdString());
}

} // namespace tabulora
