/*
 * Computes the column width or row height that fits the display texts of one column or row. Each
 * cell that has content and lies outside merged areas is measured with its own font, or with the
 * book's default font. The width takes the widest line of any such cell; the height takes the most
 * lines times one font's height. Both fall back to the header's default size when nothing is
 * measured.
 */
#include "view/cell_fitting.h"

#include "model/book.h"
#include "styles/style_cache.h"
#include "view/cell_painter.h"
#include "view/grid_navigation.h"
#include "view/qt_text_support.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tabulora {

namespace {

// The line breaks of a cell's text: CR LF, CR or LF.
const QRegularExpression& LineBreaks() {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  return breaks;
}

// A cell with text of its own that is not part of a merged area.
const TcxSSStoredCell* MeasuredCell(const TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) {
  TRect area;
  if (!HasCellContent(sheet, col, row) || sheet.DataStorage().CheckInMergeRange({col, row}, area))
    return nullptr;
  return sheet.DataStorage().OwnCell(col, row);
}

} // namespace

std::int32_t FittedColumnWidth(const TcxSSBookSheet& ASheet, std::int32_t ACol) {
  const TcxSSDataStorage& storage = ASheet.DataStorage();
  const TcxSSFontRec* defaultFont = ASheet.Book().StyleCache().DefaultStyleRec()->FontPtr;
  // Metrics are built once per distinct font record address within this call.
  std::unordered_map<const TcxSSFontRec*, QFontMetricsF> metrics;
  qreal width = 0;
  for (std::int32_t row = 0; row < ASheet.ContentRowCount(); ++row) {
    const TcxSSStoredCell* cell = MeasuredCell(ASheet, ACol, row);
    if (!cell) continue;
    TcxSSColor color = 0;
    const QString text = ToQString(storage.GetCellDisplayText(ACol, row, color));
    const TcxSSFontRec* font = cell->StylePtr && cell->StylePtr->FontPtr ? cell->StylePtr->FontPtr : defaultFont;
    auto found = metrics.find(font);
    if (found == metrics.end()) found = metrics.emplace(font, QFontMetricsF(QtFontOfRecord(*font))).first;
    // A text with line breaks is measured line by line; only its widest line counts.
    for (const QString& line : text.split(LineBreaks()))
      width = std::max(width, found->second.horizontalAdvance(line));
  }
  if (width <= 0) return ASheet.Cols().DefaultSize();
  // A widest line of 40.3 pixels gives 41, plus a text margin on each side, plus 1 for the
  // column's last pixel, where the grid line lies.
  return static_cast<std::int32_t>(std::ceil(width)) + 2 * kCellTextMargin + 1;
}

std::int32_t FittedRowHeight(const TcxSSBookSheet& ASheet, std::int32_t ARow) {
  const TcxSSDataStorage& storage = ASheet.DataStorage();
  const TcxSSCellStyleRec& defaultStyle = *ASheet.Book().StyleCache().DefaultStyleRec();
  qreal height = 0;
  for (std::int32_t col = 0; col < ASheet.ContentColCount(); ++col) {
    const TcxSSStoredCell* cell = MeasuredCell(ASheet, col, ARow);
    if (!cell) continue;
    const TcxSSCellStyleRec& style = cell->StylePtr ? *cell->StylePtr : defaultStyle;
    const QFont font = QtFontOfRecord(style.FontPtr ? *style.FontPtr : *defaultStyle.FontPtr);
    qsizetype lines = 1;
    // Only word-wrapped cells count several lines; any other cell counts one line even when its
    // text holds line breaks.
    if (style.WordBreak) {
      TcxSSColor color = 0;
      const QString text = ToQString(storage.GetCellDisplayText(col, ARow, color));
      lines = WrapTextLines(font, text, ASheet.Cols().GetElementSize(col) - 2 * kCellTextMargin).size();
    }
    height = std::max(height, static_cast<qreal>(lines) * QFontMetricsF(font).height());
  }
  if (height <= 0) return ASheet.Rows().DefaultSize();
  // The margin the automatic row height adds to a line.
  return static_cast<std::int32_t>(std::ceil(height)) + 2;
}

} // namespace tabulora
