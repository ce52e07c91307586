#include "window/book_printer.h"

#include "model/book.h"
#include "view/cell_painter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinterInfo>

namespace tabulora {

namespace {

// The sheet's pixels per inch on paper.
constexpr double kSheetDpi = 96.0;
// The band at the foot of each page that holds the page number, in the
// sheet's pixels, and the height of its text.
constexpr int kFooterHeight = 28;
constexpr int kFooterFontPixels = 11;

// Columns or rows First .. Last that fill one page.
struct TBand {
  std::int32_t First;
  std::int32_t Last;
};

// Cuts the elements 0 .. count - 1 of a header into runs no larger than
// room; an element larger than room gets a run of its own. Hidden elements
// go with the run they fall into; a header with nothing shown gives none.
std::vector<TBand> CutIntoBands(const TcxSSHeader& header, std::int32_t count, double room) {
  std::vector<TBand> bands;
  std::int32_t first = 0;
  std::int64_t used = 0;
  bool shown = false;
  for (std::int32_t index = 0; index < count; ++index) {
    const std::int32_t size = header.GetElementSize(index);
    if (size == 0) continue;
    if (shown && static_cast<double>(used + size) > room) {
      bands.push_back({first, index - 1});
      first = index;
      used = 0;
    }
    used += size;
    shown = true;
  }
  if (shown) bands.push_back({first, count - 1});
  return bands;
}

QString PageNumberText(int number, int count) {
  return QCoreApplication::translate("tabulora::TBookPrinter", "Page %1 of %2").arg(number).arg(count);
}

} // namespace

TBookPrinter::TBookPrinter(const TcxCustomSpreadSheetBook& book) : FBook(book) {}

QSizeF TBookPrinter::CellArea(const QPageLayout& layout) {
  const QRectF printable = layout.paintRect(QPageLayout::Point);
  const double toSheet = kSheetDpi / 72.0;
  return {printable.width() * toSheet, printable.height() * toSheet - kFooterHeight};
}

std::vector<TPrintPage> TBookPrinter::LayoutPages(const QPageLayout& layout) const {
  const QSizeF area = CellArea(layout);
  std::vector<TPrintPage> pages;
  for (std::int32_t page = 0; page < FBook.PageCount(); ++page) {
    if (!FBook.PageVisible(page)) continue;
    const TcxSSBookSheet& sheet = FBook.Pages(page);
    // One pixel of each room goes to the gridline along the page's edge.
    const std::vector<TBand> columns = CutIntoBands(sheet.Cols(), sheet.ContentColCount(), area.width() - 1);
    const std::vector<TBand> rows = CutIntoBands(sheet.Rows(), sheet.ContentRowCount(), area.height() - 1);
    for (const TBand& across : columns)
      for (const TBand& down : rows) pages.push_back({page, {across.First, down.First, across.Last, down.Last}});
  }
  return pages;
}

void TBookPrinter::PaintPage(QPainter& painter, const QPageLayout& layout, double dpi, const TPrintPage& page,
                             int number, int count) const {
  const TcxSSBookSheet& sheet = FBook.Pages(page.Sheet);
  const QSizeF area = CellArea(layout);
  painter.save();
  const double scale = dpi / kSheetDpi;
  painter.scale(scale, scale);

  painter.save();
  painter.setClipRect(QRectF(QPointF(0, 0), area));
  TcxSSPaintOptions options;
  options.ShowGrid = sheet.ShowGrid();
  options.ShowFormulas = sheet.ShowFormulas();
  if (options.ShowGrid) {
    // The screen shows a cell's gridline on its right and bottom side; the
    // page's first column and row get theirs on the left and top as well.
    const QRect block = SheetCellsRect(sheet, {page.Cells.Left, page.Cells.Top}, page.Cells);
    painter.fillRect(QRect(0, 0, block.width() + 1, 1), options.GridColor);
    painter.fillRect(QRect(0, 0, 1, block.height() + 1), options.GridColor);
  }
  PaintSheetCells(painter, sheet, page.Cells, QPoint(1, 1), options);
  painter.restore();

  QFont footer = QGuiApplication::font();
  footer.setPixelSize(kFooterFontPixels);
  painter.setFont(footer);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(0, area.height(), area.width(), kFooterHeight), Qt::AlignHCenter | Qt::AlignBottom,
                   PageNumberText(number, count));
  painter.restore();
}

TPrintOutcome TBookPrinter::Print(QPagedPaintDevice& device,
                                  const std::function<bool(int page, int count)>& AProgress) const {
  const QPageLayout layout = device.pageLayout();
  const std::vector<TPrintPage> pages = LayoutPages(layout);
  const int count = static_cast<int>(pages.size());
  QPainter painter;
  if (!painter.begin(&device)) return TPrintOutcome::poFailed;
  const double dpi = device.logicalDpiX();
  for (int index = 0; index < count; ++index) {
    if (AProgress && !AProgress(index + 1, count)) {
      painter.end();
      return TPrintOutcome::poCancelled;
    }
    if (index > 0 && !device.newPage()) {
      painter.end();
      return TPrintOutcome::poFailed;
    }
    PaintPage(painter, layout, dpi, pages[static_cast<std::size_t>(index)], index + 1, count);
  }
  return painter.end() ? TPrintOutcome::poPrinted : TPrintOutcome::poFailed;
}

QPageLayout TBookPrinter::DefaultPageLayout() {
  QPageSize size = QPrinterInfo::defaultPrinter().defaultPageSize();
  if (!size.isValid())
    size = QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

} // namespace tabulora
