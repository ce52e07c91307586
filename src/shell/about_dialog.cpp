/*
 * Builds the about box. The left column holds a timer-driven cell animation; the right column
 * holds the logo, a grid with the version and home link, the contact lines and the Close button.
 * The dialog's size is fixed once the layout is complete. AboutVersionText reformats the file
 * version for the bold label, which VersionLine reads back. The window title is taken from the
 * application name each time the box is shown.
 */
#include "shell/about_dialog.h"

#include "shell/maker_contacts.h"
#include "window/program_icons.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tabulora {

namespace {

// The decoration of the left panel: the cells of a small sheet fill one after
// another, then start again.
class TAboutAnimation : public QWidget {
public:
  // The timer is a child of the widget, so it stops and is deleted with it. FStep takes 28 values
  // (4 × 6 + 4); steps 24–27 show all cells filled as a pause before the animation restarts.
  explicit TAboutAnimation(QWidget* parent) : QWidget(parent) {
    setFixedSize(105, 149);
    // paintEvent fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
      FStep = (FStep + 1) % (kCols * kRows + 4);
      update();
    });
    timer->start(150);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFF, 0x80, 0x40));  // the panel's orange
    const int cell = 17;
    // Centres the grid: (105 − 68) / 2 gives x 18, and (149 − 102) / 2 gives y 23.
    const QPoint origin((width() - kCols * cell) / 2, (height() - kRows * cell) / 2);
    for (int i = 0; i < kCols * kRows; ++i) {
      const QRect r(origin + QPoint((i % kCols) * cell, (i / kCols) * cell), QSize(cell, cell));
      // Cells with an index below FStep are white, so step 0 shows all cells pale and step 24
      // shows all cells white.
      painter.fillRect(r, i < FStep ? QColor(255, 255, 255) : QColor(255, 200, 160));
      painter.setPen(QColor(0xC0, 0x50, 0x20));
      // The outline is shrunk by one pixel so it stays inside the 17-pixel cell.
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }

private:
  static constexpr int kCols = 4;
  static constexpr int kRows = 6;
  int FStep = 0;
};

// Both address and text are HTML-escaped so that characters such as & or < cannot break the
// rich-text link. Activation is handled only by the connected lambda, since openExternalLinks
// keeps its default of off.
QLabel* LinkLabel(const QString& address, const QString& text, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(),
                                                                     text.toHtmlEscaped()),
                           parent);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QObject::connect(label, &QLabel::linkActivated, label,
                   [](const QString& link) { OpenLink(LinkUrl(link)); });
  return label;
}

QFrame* Separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

} // namespace

QString AboutVersionText(const QString& fileVersion) {
  const QStringList parts = fileVersion.split(u'.');
  if (parts.size() != 4) return QStringLiteral("-");
  int numbers[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    numbers[i] = parts[i].toInt(&ok);
    if (!ok) return QStringLiteral("-");
  }
  return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[3]);
}

TUniAboutDlg::TUniAboutDlg(const QString& fileVersion, QWidget* parent) : QDialog(parent) {
  // With CustomizeWindowHint only the listed title hint applies, so the title bar carries no
  // system buttons; the Close button and Escape close the box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* animation = new TAboutAnimation(this);

  auto* logo = new QLabel(this);
  logo->setPixmap(BundledIcon(TProgramIcon::Application).pixmap(48, 48));

  auto* details = new QGridLayout;
  details->addWidget(new QLabel(tr("Version:"), this), 0, 0);
  FVersionLabel = new QLabel(tr("Version  %1").arg(AboutVersionText(fileVersion)), this);
  // The same bold font is used again for the contact label.
  QFont bold = FVersionLabel->font();
  bold.setBold(true);
  FVersionLabel->setFont(bold);
  details->addWidget(FVersionLabel, 0, 1);
  details->addWidget(new QLabel(tr("Home:"), this), 1, 0);
  details->addWidget(LinkLabel(MakerWebSite(), MakerWebSite(), this), 1, 1);
  details->setColumnStretch(1, 1);

  auto* contact = new QLabel(tr("Contact us any time"), this);
  contact->setFont(bold);

  auto* closeButton = new QPushButton(tr("&Close"), this);
  closeButton->setDefault(true);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);  // Escape does the same

  auto* right = new QVBoxLayout;
  right->addWidget(logo);
  right->addLayout(details);
  right->addWidget(Separator(this));
  right->addWidget(new QLabel(tr("Do you have an  excellent idea for the product?"), this));
  right->addWidget(new QLabel(tr("Want any feature to be added?"), this));
  right->addWidget(new QLabel(tr("Need a friendly advice?"), this));
  auto* contactLine = new QHBoxLayout;
  contactLine->addWidget(contact);
  contactLine->addWidget(LinkLabel(QStringLiteral("mailto:") + SupportMailAddress(),
                                   SupportMailAddress(), this));
  contactLine->addStretch();
  right->addLayout(contactLine);
  right->addWidget(Separator(this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(closeButton);
  right->addLayout(buttons);

  auto* left = new QVBoxLayout;
  left->addWidget(animation);
  left->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  // Stretch factor 1 gives any extra width to the right column.
  layout->addLayout(right, 1);
  // A fixed border: at least the box's classic 398 x 245, more when the
  // desktop's fonts need it.
  setFixedSize(sizeHint().expandedTo(QSize(398, 245)));
}

// FVersionLabel is created in the constructor, so it is valid for the dialog's whole life.
QString TUniAboutDlg::VersionLine() const { return FVersionLabel->text(); }

// The title is set on every show, so it follows whatever application name is current at that
// moment.
void TUniAboutDlg::showEvent(QShowEvent* event) {
  setWindowTitle(QCoreApplication::applicationName());
  QDialog::showEvent(event);
}

} // namespace tabulora
