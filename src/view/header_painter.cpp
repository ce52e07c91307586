/*
 * Paints one header strip of the grid by walking its elements from AFirst and giving each a box
 * sized by the sheet's header. Each box gets a fill that marks the selected range, a separating
 * line and a centred name. The two public functions pass a different header of the sheet,
 * different selection bounds and a different naming rule; all painting is shared by the template.
 */
#include "view/header_painter.h"

#include "model/book_sheet.h"
#include "view/qt_text_support.h"

#include <QPainter>

namespace tabulora {

namespace {

// One header: elements along the header from AFirst, each a box with its
// name, a line at its far side and along the cells.
template <typename TNameOf>
void PaintHeader(QPainter& APainter, const TcxSSHeader& AHeader, const QRect& ARect,
                 Qt::Orientation AAlong, std::int32_t AFirst, std::int32_t ALimit,
                 std::int32_t ASelectedFrom, std::int32_t ASelectedTo, const TcxSSHeaderLook& ALook,
                 TNameOf&& ANameOf) {
  const bool horizontal = AAlong == Qt::Horizontal;
  // One past the last pixel, since QRect's right() and bottom() are inclusive: a rect at 0 with
  // width 300 gives end 300.
  const int end = horizontal ? ARect.right() + 1 : ARect.bottom() + 1;
  int position = horizontal ? ARect.left() : ARect.top();
  APainter.setFont(ALook.Font);
  // Stops at ALimit or once the rect is filled. With 64-pixel columns in that rect, boxes start at
  // 0, 64, 128, 192 and 256, the last one clipped, and position 320 ends the loop.
  for (std::int32_t index = AFirst; index < ALimit && position < end; ++index) {
    const int size = AHeader.GetElementSize(index);
    // An element of size zero or less gets no box and does not move the position.
    if (size <= 0) continue;
    const QRect box = horizontal ? QRect(position, ARect.top(), size, ARect.height())
                                 : QRect(ARect.left(), position, ARect.width(), size);
    // Both selection bounds are inclusive.
    const bool selected = index >= ASelectedFrom && index <= ASelectedTo;
    APainter.fillRect(box, selected ? ALook.SelectedBackground : ALook.Background);
    if (horizontal)
      APainter.fillRect(QRect(box.right(), box.top(), 1, box.height()), ALook.Line);
    else
      APainter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), ALook.Line);
    APainter.setPen(ALook.Text);
    APainter.drawText(box, Qt::AlignCenter, ANameOf(index));
    position += size;
  }
  // Space left over after ALimit is painted as lying outside the sheet; with ALimit reached at 200
  // in that rect, the rest spans 200 to 299.
  if (position < end) {
    const QRect rest = horizontal ? QRect(position, ARect.top(), end - position, ARect.height())
                                  : QRect(ARect.left(), position, ARect.width(), end - position);
    APainter.fillRect(rest, ALook.OutsideSheet);
  }
  // The line between the header and the cells.
  if (horizontal)
    APainter.fillRect(QRect(ARect.left(), ARect.bottom(), ARect.width(), 1), ALook.Line);
  else
    APainter.fillRect(QRect(ARect.right(), ARect.top(), 1, ARect.height()), ALook.Line);
}

} // namespace

void PaintColumnHeader(QPainter& APainter, const TcxSSBookSheet& ASheet, const QRect& ARect,
                       std::int32_t AFirst, std::int32_t ALimit, const TRect& ASelection,
                       TcxReferenceStyle AStyle, const TcxSSHeaderLook& ALook) {
  PaintHeader(APainter, ASheet.Cols(), ARect, Qt::Horizontal, AFirst, ALimit, ASelection.Left,
              ASelection.Right, ALook, [AStyle](std::int32_t col) {
                // The reference style decides the label, so the same column index can show as a
                // letter name or as a number.
                return ToQString(TcxSSUtils::ColumnNameByIndex(col, AStyle));
              });
}

void PaintRowHeader(QPainter& APainter, const TcxSSBookSheet& ASheet, const QRect& ARect,
                    std::int32_t AFirst, std::int32_t ALimit, const TRect& ASelection,
                    const TcxSSHeaderLook& ALook) {
  // Row indexes start at 0, so row 0 is labelled 1.
  PaintHeader(APainter, ASheet.Rows(), ARect, Qt::Vertical, AFirst, ALimit, ASelection.Top,
              ASelection.Bottom, ALook, [](std::int32_t row) { return QString::number(row + 1); });
}

} // namespace tabulora
