#pragma once
// The maker's web site and support mail address, and the links the program
// opens with them: the Help menu's "Web Site..." and "Write us...", the
// about box's links, and the bug-report mail of the error dialog.

#include <QString>
#include <QUrl>

#include <stdexcept>

namespace tabulora {

QString MakerWebSite();
QString SupportMailAddress();

// A new mail to the support address with the subject "Tabulora".
QUrl WriteUsMailUrl();
// The bug-report mail for an error message: subject "Bug Report" and the
// body naming the message. Every character that is not plain in a URL is
// percent-encoded, so "&", "#", "%" and line breaks arrive as written.
QUrl BugReportMailUrl(const QString& errorMessage);

// The desktop could not open a link (no browser or mail program set up).
class ELinkError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The link of an address shown in a label: a mail link as it is, a web
// address with "http://" in front unless it begins with "http".
QUrl LinkUrl(const QString& address);

// Opens a web or mail link with the desktop's program for it; ELinkError
// when the desktop reports failure.
void OpenLink(const QUrl& url);

} // namespace tabulora
