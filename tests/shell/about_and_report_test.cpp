// The about box, the bug-report mail of the error dialog and the links.

#include "gui_support/dialog_answers.h"
#include "platform/exceptions.h"
#include "shell/about_dialog.h"
#include "shell/error_report.h"
#include "shell/maker_contacts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tabulora {
namespace {

TEST(AboutBoxTest, VersionDropsTheThirdNumber) {
  struct TCase {
    const char* FileVersion;
    const char* Shown;
  };
  for (const TCase& c : {TCase{"3.1.0.17", "3.1.17"}, TCase{"1.0.0.0", "1.0.0"},
                         TCase{"2.5.3.120", "2.5.120"}, TCase{"", "-"}, TCase{"1.2.3", "-"},
                         TCase{"1.x.3.4", "-"}}) {
    EXPECT_EQ(AboutVersionText(QString::fromLatin1(c.FileVersion)), QString::fromLatin1(c.Shown))
        << c.FileVersion;
  }
  // A dialog built from a file version shows the shortened form after "Version" and two spaces.
  TUniAboutDlg dialog("3.1.0.17");
  EXPECT_EQ(dialog.VersionLine(), "Version  3.1.17");
}

TEST(AboutBoxTest, CaptionFollowsTheApplicationTitle) {
  // The application name is process-wide, so it is saved here and put back at the end; later tests
  // then see the usual title.
  const QString saved = QCoreApplication::applicationName();
  for (const char* title : {"Tabulora", "Another Title"}) {
    QCoreApplication::setApplicationName(QString::fromLatin1(title));
    TUniAboutDlg dialog("1.0.0.0");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), title);
    // The shown dialog must be at least 398 by 245 pixels whatever title it carries.
    EXPECT_GE(dialog.width(), 398);
    EXPECT_GE(dialog.height(), 245);
  }
  QCoreApplication::setApplicationName(saved);
}

// Reads the "body" item from the mail link's encoded query and fully decodes it, so it can be
// compared with the text as written.
QString BodyOf(const QUrl& url) {
  return QUrlQuery(url.query(QUrl::FullyEncoded)).queryItemValue("body", QUrl::FullyDecoded);
}

TEST(BugReportMailTest, TheBodyArrivesAsWrittenWhateverTheMessageHolds) {
  // These messages would break a hand-built query: an ampersand, an equals sign, a percent sign, a
  // plus, a hash, a newline, a forged "body=" item, and UTF-8 accented and currency characters.
  for (const char* message : {"plain words", "A & B", "#REF! at 100% +1", "line one\nline two",
                              "a=b&body=forged", "caf\xc3\xa9 \xe2\x82\xac"}) {
    const QString text = QString::fromUtf8(message);
    const QUrl url = BugReportMailUrl(text);
    EXPECT_TRUE(url.isValid()) << message;
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), SupportMailAddress());
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Bug Report");
    EXPECT_EQ(BodyOf(url), "Hello Tabulora's Developers!\r\n  I would like to report a bug (" + text +
                               ")\r\n  Steps to reproduce the bug: ")
        << message;
    // Exactly two items, subject and body, prove that "a=b&body=forged" stayed inside the body and
    // added no items of its own.
    EXPECT_EQ(query.queryItems().size(), 2) << message;
    // Spaces in the message must come out percent-encoded in the encoded link.
    EXPECT_FALSE(url.toEncoded().contains(' ')) << message;
  }
}

TEST(BugReportMailTest, LinksGetASchemeWhenTheyHaveNone) {
  EXPECT_EQ(LinkUrl("www.example.org/x").toString(), "http://www.example.org/x");
  EXPECT_EQ(LinkUrl("https://example.org").toString(), "https://example.org");
  EXPECT_EQ(LinkUrl("mailto:someone@example.org").toString(), "mailto:someone@example.org");
  EXPECT_TRUE(LinkUrl(MakerWebSite()).isValid());
}

// Registers itself as the desktop handler for mailto links, so opening a mail link records the URL
// instead of starting a mail program. The destructor removes the handler so later tests are
// unaffected.
class TMailCatcher : public QObject {
  Q_OBJECT

public:
  TMailCatcher() { QDesktopServices::setUrlHandler("mailto", this, "Open"); }
  ~TMailCatcher() override { QDesktopServices::unsetUrlHandler("mailto"); }
  QList<QUrl> Links;

public slots:
  // The slot's name must match the "Open" string given to setUrlHandler.
  void Open(const QUrl& url) { Links.append(url); }
};

TEST(ErrorDialogTest, ShowsTheMessageAndReportsItByMail) {
  TMailCatcher mail;
  testing::TDialogAnswers answers;
  QString shown;
  // Scripted answer for the next dialog: it must be the error report dialog, its message is
  // recorded, and its button named "reportByMail" is clicked.
  answers.Then([&](QWidget* dialog) {
    auto* report = qobject_cast<TErrorReportDialog*>(dialog);
    ASSERT_NE(report, nullptr);
    shown = report->Message();
    report->findChild<QPushButton*>("reportByMail")->click();
  });
  // Raising the exception shows the error dialog, and the scripted answer runs while it is open.
  ApplicationEventsException("Invalid page number & more");
  // No pending answer means the error dialog did appear and consumed the script.
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(shown, "Invalid page number & more");
  ASSERT_EQ(mail.Links.size(), 1);
  // The link handed to the desktop equals the one built directly from the same message.
  EXPECT_EQ(mail.Links[0], BugReportMailUrl("Invalid page number & more"));
  EXPECT_TRUE(BodyOf(mail.Links[0]).contains("(Invalid page number & more)"));
}

// A delivery that returns true passes through with no dialog. A thrown ESpreadSheetError shows its
// own message, and any other thrown value shows "Unknown error". In both failure cases the
// delivery reports false.
TEST(ErrorDialogTest, AnErrorEscapingAnEventIsShownAndTheEventUnhandled) {
  struct TCase {
    std::function<bool()> Deliver;
    bool Handled;
    QString Shown;
  };
  const TCase cases[] = {
      {[] { return true; }, true, ""},
      {[]() -> bool { throw ESpreadSheetError(u"Invalid page number"); }, false, "Invalid page number"},
      {[]() -> bool { throw 42; }, false, "Unknown error"},
  };
  for (const TCase& c : cases) {
    QString shown;
    testing::TDialogAnswers answers;
    // Only cases that should show a dialog script an answer; a dialog appearing without one would
    // be listed as unexpected.
    if (!c.Shown.isEmpty()) {
      answers.Then([&](QWidget* dialog) {
        if (auto* report = qobject_cast<TErrorReportDialog*>(dialog)) shown = report->Message();
        // Cancelling closes the dialog so that the delivery call can return.
        testing::Cancel()(dialog);
      });
    }
    EXPECT_EQ(DeliverReportingErrors(c.Deliver), c.Handled);
    EXPECT_EQ(shown, c.Shown);
    EXPECT_TRUE(answers.Unexpected().isEmpty());
  }
}

} // namespace
} // namespace tabulora

#include "about_and_report_test.moc"
