#pragma once
// The book on paper: pages laid out from the used range of every visible
// sheet, in the order of the sheets, each sheet cut at cell boundaries into
// as many pages across and down as it needs (numbered down, then over, as
// spreadsheets print), and painted by the grid's own cell paint routine at
// the device's resolution, with the sheet's gridlines as on screen and the
// page number in the footer. Printers, PDF files and the preview all get the
// same pages; text stays text (a PDF keeps it searchable and small).
//
// Sizes on paper are the sheet's own: one pixel of a column width or row
// height is 1/96 inch. Hidden columns and rows are not printed; a column or
// row larger than a page gets a page of its own and is cut at its edge.

#include "model/model_types.h"

#include <QPageLayout>

#include <cstdint>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace tabulora {

class TcxCustomSpreadSheetBook;

// One page: a rectangle of cells of one sheet (a page index of the book).
struct TPrintPage {
  std::int32_t Sheet = 0;
  TRect Cells;
  bool operator==(const TPrintPage&) const = default;
};

enum class TPrintOutcome { poPrinted, poCancelled, poFailed };

class TBookPrinter {
public:
  explicit TBookPrinter(const TcxCustomSpreadSheetBook& book);

  // The pages of the book on paper of this layout (size, orientation,
  // margins). The cost follows the used columns and rows, not the cells.
  std::vector<TPrintPage> LayoutPages(const QPageLayout& layout) const;

  // Lays the book out for the device's page layout and paints every page on
  // it. AProgress, when given, hears of each page before it is painted (its
  // number from 1 and the count) and stops the work by returning false.
  // poFailed when the device cannot be painted on (a printer that cannot
  // start, a file that cannot be written).
  TPrintOutcome Print(QPagedPaintDevice& device,
                      const std::function<bool(int page, int count)>& AProgress = {}) const;

  // Paints one page of a layout: the painter draws on a page of the layout at
  // dpi dots per inch, from the top-left corner of the page's printable area.
  void PaintPage(QPainter& painter, const QPageLayout& layout, double dpi, const TPrintPage& page,
                 int number, int count) const;

  // The share of a page that the cells take, in the sheet's pixels: the
  // printable area above the footer (one pixel of it along the top and left
  // edges goes to the gridline there).
  static QSizeF CellArea(const QPageLayout& layout);

  // Paper for a book: the default printer's, else the locale's usual size
  // (Letter where inches are used, otherwise A4), portrait, with margins of
  // 15 mm.
  static QPageLayout DefaultPageLayout();

private:
  const TcxCustomSpreadSheetBook& FBook;
};

} // namespace tabulora
