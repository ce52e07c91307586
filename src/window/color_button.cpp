/*
 * Builds a split tool button whose drop-down menu holds a TColorPalette, and paints the button's
 * face itself. The style draws the frame and arrow, then the button draws either a bold italic "A"
 * or the fill picture, then a bar in the palette's selected colour. Every face rectangle comes
 * from the style's button-part rectangle, so the layout follows the style. The selected colour is
 * held only by the palette, and the button forwards the palette's picks.
 */
#include "window/color_button.h"

#include "view/qt_colors.h"

#include "window/color_palette.h"
#include "window/program_icons.h"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QWidgetAction>

#include <algorithm>

namespace tabulora {

namespace {

// The letter's colour, navy.
constexpr TColorRef kLetterColor = 0x800000;
// Width of the button part alone; sizeHint adds the menu arrow's width to it, so an arrow 12 wide
// gives at least 48.
constexpr int kMinimumButtonWidth = 36;
// Height of the colour bar; the background face's square loses this much so that square and bar
// together fit the icon height.
constexpr int kBarHeight = 4;

// The caption leaves room for the bar under it and for the letter drawn
// above its top.
QRect CaptionOf(const QRect& part) { return part.adjusted(4, 4, -4, -9); }

} // namespace

TColorButton::TColorButton(TKind kind, TColorRef selected, QWidget* parent)
    : QToolButton(parent), FKind(kind), FMenu(new QMenu(this)), FPalette(new TColorPalette(selected)) {
  setPopupMode(QToolButton::MenuButtonPopup);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  auto* paletteAction = new QWidgetAction(FMenu);
  paletteAction->setDefaultWidget(FPalette);
  FMenu->addAction(paletteAction);
  setMenu(FMenu);
  // A pick closes the drop-down and repaints the bar; the palette already holds the new colour
  // when this runs, so SelectedColor returns it.
  connect(FPalette, &TColorPalette::ColorPicked, this, [this](TColorRef color) {
    FMenu->close();
    update();
    emit ColorPicked(color);
  });
}

TColorRef TColorButton::SelectedColor() const { return FPalette->SelectedColor(); }

QFont TColorButton::LetterFont() {
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSize(14);
  font.setBold(true);
  font.setItalic(true);
  return font;
}

QSize TColorButton::sizeHint() const {
  QSize size = QToolButton::sizeHint();
  QStyleOptionToolButton option;
  initStyleOption(&option);
  const int arrow = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
  size.setWidth(std::max(size.width(), kMinimumButtonWidth + arrow));
  return size;
}

QRect TColorButton::ButtonPartRect() const {
  QStyleOptionToolButton option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
}

QRect TColorButton::CaptionRect() const { return CaptionOf(ButtonPartRect()); }

QRect TColorButton::FaceRect() const {
  const QRect part = ButtonPartRect();
  if (FKind == TKind::FontColor) {
    const QRect caption = CaptionOf(part);
    const QFontMetrics metrics(LetterFont());
    // Example: a caption from x 4, 20 wide, and an "A" 10 wide give x = (4 + 4 + 20 - 10) / 2 + 2
    // = 11.
    const int width = metrics.horizontalAdvance(QLatin1Char('A'));
    // Centred two pixels to the right, four pixels above the caption.
    const int x = (caption.left() + caption.left() + caption.width() - width) / 2 + 2;
    return {x, caption.top() - 4, width, metrics.height()};
  }
  // The square is the icon height less the bar, at least 8, and square plus bar are centred in the
  // button part; an icon 16 high gives a 12-pixel square.
  const int side = std::max(iconSize().height() - kBarHeight, 8);
  return {part.left() + (part.width() - side) / 2,
          part.top() + (part.height() - side - kBarHeight) / 2, side, side};
}

QRect TColorButton::ColorBarRect() const {
  if (FKind == TKind::FontColor) {
    const QRect caption = CaptionRect();
    // Undoing CaptionOf's 4-pixel sides, the bar spans the button part's full width and, one pixel
    // under the caption, ends 4 pixels above the part's bottom.
    return {caption.left() - 4, caption.top() + caption.height() + 1, caption.width() + 8, kBarHeight};
  }
  const QRect image = FaceRect();
  return {image.left(), image.top() + image.height(), image.width(), kBarHeight};
}

void TColorButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // Icon and text are cleared so the style draws only the frame and arrow; the face is then
  // painted over them.
  option.icon = QIcon();
  option.text.clear();
  painter.drawComplexControl(QStyle::CC_ToolButton, option);

  const QRect face = FaceRect();
  if (FKind == TKind::FontColor) {
    painter.setFont(LetterFont());
    painter.setPen(ToQColor(kLetterColor));
    painter.drawText(face, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("A"));
  } else {
    const QIcon fill = ProgramIcon(TProgramIcon::Fill);
    painter.drawPixmap(face.topLeft(), fill.pixmap(face.size(), devicePixelRatioF()));
  }
  painter.fillRect(ColorBarRect(), ToQColor(SelectedColor()));
}

} // namespace tabulora
