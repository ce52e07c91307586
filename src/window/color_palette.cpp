/*
 * Shows a fixed 8 by 5 grid whose cells take their colours from the current palette through a
 * table of .xls codes. The widget keeps a hot cell, which follows the mouse or the arrow keys, and
 * a selected colour. Painting marks the hot cell and the first cell that holds the selected
 * colour. A left click or Return, Enter or Space goes through Pick, which stores the colour and
 * then emits ColorPicked.
 */
#include "window/color_palette.h"

#include "view/qt_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace tabulora {

namespace {

// The .xls colour codes of the grid, row by row.
constexpr std::array<std::array<int, kColorGridColumns>, kColorGridRows> kColorCodes = {{
    {8, 60, 59, 58, 56, 18, 62, 63},
    {16, 53, 19, 17, 21, 12, 54, 23},
    {10, 52, 50, 57, 49, 48, 20, 55},
    {14, 51, 13, 11, 15, 40, 61, 22},
    {45, 47, 43, 42, 41, 44, 46, 9},
}};

constexpr int kCellSize = 18;
constexpr int kCellGap = 3;
constexpr int kMargin = 4;

} // namespace

int ColorGridCode(int col, int row) { return kColorCodes[row][col]; }

TColorRef ColorGridColor(const TcxExcelPalette& palette, int col, int row) {
  // Codes start at 8, so code 8 reads palette entry 0 and code 63 reads entry 55.
  return palette[ColorGridCode(col, row) - 8];
}

TColorPalette::TColorPalette(TColorRef ASelected, QWidget* parent)
    : QWidget(parent), FPalette(DefaultExcelPalette()), FSelected(ASelected) {
  // Tracking makes mouseMoveEvent run with no button held, so the hot cell and tooltip follow the
  // pointer; strong focus lets the arrow keys move the hot cell.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void TColorPalette::SetPalette(const TcxExcelPalette& palette) {
  FPalette = palette;
  update();
}

void TColorPalette::SetSelectedColor(TColorRef color) {
  FSelected = color;
  update();
}

// Example: 2·4 + 8·18 + 7·3 = 173 pixels wide and 2·4 + 5·18 + 4·3 = 110 high.
QSize TColorPalette::sizeHint() const {
  return {2 * kMargin + kColorGridColumns * kCellSize + (kColorGridColumns - 1) * kCellGap,
          2 * kMargin + kColorGridRows * kCellSize + (kColorGridRows - 1) * kCellGap};
}

QRect TColorPalette::CellRect(int col, int row) const {
  return {kMargin + col * (kCellSize + kCellGap), kMargin + row * (kCellSize + kCellGap), kCellSize,
          kCellSize};
}

// On false the out parameters are left past the grid, so callers reset them.
bool TColorPalette::CellAt(const QPoint& pos, int& col, int& row) const {
  for (row = 0; row < kColorGridRows; ++row)
    for (col = 0; col < kColorGridColumns; ++col)
      if (CellRect(col, row).contains(pos)) return true;
  return false;
}

void TColorPalette::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor frame = palette().color(QPalette::Mid);
  const QColor mark = palette().color(QPalette::Highlight);
  bool selectedShown = false;  // a colour held twice is marked once, where it comes first
  for (int row = 0; row < kColorGridRows; ++row)
    for (int col = 0; col < kColorGridColumns; ++col) {
      const QRect cell = CellRect(col, row);
      painter.fillRect(cell, ToQColor(Color(col, row)));
      painter.setPen(frame);
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
      // Only the low 24 bits are compared, so any bits above the colour in either value are
      // ignored.
      const bool selected = !selectedShown && (Color(col, row) & 0xFFFFFF) == (FSelected & 0xFFFFFF);
      selectedShown = selectedShown || selected;
      if (selected || (col == FHotCol && row == FHotRow)) {
        painter.setPen(QPen(mark, 2));
        painter.drawRect(cell.adjusted(-1, -1, 0, 0));
      }
    }
}

void TColorPalette::mouseMoveEvent(QMouseEvent* event) {
  int col = -1, row = -1;
  if (!CellAt(event->position().toPoint(), col, row)) col = row = -1;
  // Moving within the same cell, or from one point outside every cell to another, repaints
  // nothing.
  if (col == FHotCol && row == FHotRow) return;
  FHotCol = col;
  FHotRow = row;
  setToolTip(col < 0 ? QString() : ToQColor(Color(col, row)).name().toUpper());
  update();
}

void TColorPalette::leaveEvent(QEvent*) {
  FHotCol = FHotRow = -1;
  update();
}

void TColorPalette::mouseReleaseEvent(QMouseEvent* event) {
  int col = 0, row = 0;
  // The pick happens when the left button is released over a cell; a release anywhere else picks
  // nothing.
  if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), col, row)) Pick(col, row);
}

void TColorPalette::keyPressEvent(QKeyEvent* event) {
  // Without a hot cell the keys start from the top-left cell, so Return picks it and Left wraps to
  // (0 + 8 - 1) % 8 = 7.
  if (FHotCol < 0) FHotCol = FHotRow = 0;
  switch (event->key()) {
    case Qt::Key_Left: FHotCol = (FHotCol + kColorGridColumns - 1) % kColorGridColumns; break;
    case Qt::Key_Right: FHotCol = (FHotCol + 1) % kColorGridColumns; break;
    case Qt::Key_Up: FHotRow = (FHotRow + kColorGridRows - 1) % kColorGridRows; break;
    case Qt::Key_Down: FHotRow = (FHotRow + 1) % kColorGridRows; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: Pick(FHotCol, FHotRow); return;
    default: QWidget::keyPressEvent(event); return;
  }
  update();
}

void TColorPalette::Pick(int col, int row) {
  // The colour is stored before the signal, so receivers that read SelectedColor see the new one.
  SetSelectedColor(Color(col, row));
  emit ColorPicked(FSelected);
}

} // namespace tabulora
