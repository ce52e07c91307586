// The book on paper: how pages are cut from the sheets, what a page shows
// where, and a corpus workbook printed to PDF and read back with pdftotext.

#include "gui_support/workbook_files.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "styles/cell_style.h"
#include "support/test_support.h"
#include "view/cell_painter.h"
#include "view/qt_text_support.h"
#include "window/book_printer.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace tabulora {
namespace {

using testing::TypeText;

// Paper of APoints x APoints without margins.
QPageLayout SquarePaper(double points) {
  // With zero margins the printable rectangle is the whole square, so each test can reason from
  // one side length alone.
  return QPageLayout(QPageSize(QSizeF(points, points), QPageSize::Point), QPageLayout::Portrait, QMarginsF());
}

// Every page fits the paper and is as large as it can be; the pages of a
// sheet cover its used range once, in order down, then over.
void ExpectSoundLayout(const TcxCustomSpreadSheetBook& book, const std::vector<TPrintPage>& pages,
                       const QSizeF& area) {
  // Each covered cell is keyed by its sheet and by its column shifted into the high 32 bits over
  // its row, so (col 2, row 5) becomes 2 << 32 | 5; a failed insert means a cell landed on two
  // pages.
  std::set<std::pair<std::int32_t, std::int64_t>> covered;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const TPrintPage& page = pages[i];
    SCOPED_TRACE(::testing::Message() << "page " << i + 1);
    const TcxSSBookSheet& sheet = book.Pages(page.Sheet);
    // The block is measured from the page's own top-left cell, so only its width and height are
    // used below.
    const QRect block = SheetCellsRect(sheet, {page.Cells.Left, page.Cells.Top}, page.Cells);
    const bool singleColumn = page.Cells.Left == page.Cells.Right;
    const bool singleRow = page.Cells.Top == page.Cells.Bottom;
    // A lone column or row wider than the area still gets a page (see the oversized cell test), so
    // only blocks of two or more must fit; the added pixel is the leading gridline painted before
    // the first cell.
    if (!singleColumn) {
      EXPECT_LE(block.width() + 1, area.width());
    }
    if (!singleRow) {
      EXPECT_LE(block.height() + 1, area.height());
    }
    // One more column (row) would not have fitted.
    if (page.Cells.Right + 1 < sheet.ContentColCount()) {
      EXPECT_GT(block.width() + 1 + sheet.Cols().GetElementSize(page.Cells.Right + 1), area.width());
    }
    if (page.Cells.Bottom + 1 < sheet.ContentRowCount()) {
      EXPECT_GT(block.height() + 1 + sheet.Rows().GetElementSize(page.Cells.Bottom + 1), area.height());
    }
    for (std::int32_t col = page.Cells.Left; col <= page.Cells.Right; ++col)
      for (std::int32_t row = page.Cells.Top; row <= page.Cells.Bottom; ++row)
        EXPECT_TRUE(covered.insert({page.Sheet, std::int64_t{col} << 32 | row}).second) << col << "," << row;
    // Consecutive pages of one sheet either continue the same column band one row further down or
    // start a new band just right of the previous one, back at row 0.
    if (i > 0 && pages[i - 1].Sheet == page.Sheet) {
      const TRect& previous = pages[i - 1].Cells;
      const bool down = previous.Left == page.Cells.Left && previous.Bottom + 1 == page.Cells.Top;
      const bool over = previous.Right + 1 == page.Cells.Left && page.Cells.Top == 0;
      EXPECT_TRUE(down || over);
    }
  }
  // Every cell of every visible sheet's used range, hidden columns and rows included, must lie on
  // exactly one page for the two counts to match.
  std::size_t used = 0;
  for (std::int32_t page = 0; page < book.PageCount(); ++page)
    if (book.PageVisible(page))
      used += static_cast<std::size_t>(book.Pages(page).ContentColCount()) *
              static_cast<std::size_t>(book.Pages(page).ContentRowCount());
  EXPECT_EQ(covered.size(), used);
}

// Content ending at J40 plus one 150-wide column and one 60-high row makes uneven cuts on
// 300-point paper; because pages run down before over, the last page must end at the content's
// corner.
TEST(BookPrinter, PagesAreCutAtCellBoundariesAcrossAndDown) {
  TcxSpreadSheetBook book;
  TcxSSBookSheet& sheet = book.ActiveSheet();
  TypeText(book, 9, 39, u"corner");
  sheet.SetHeaderSize(htCol, 2, 150);
  sheet.SetHeaderSize(htRow, 7, 60);
  const QPageLayout paper = SquarePaper(300);
  const std::vector<TPrintPage> pages = TBookPrinter(book).LayoutPages(paper);
  ExpectSoundLayout(book, pages, TBookPrinter::CellArea(paper));
  ASSERT_GT(pages.size(), 4u);
  EXPECT_EQ(pages.front().Cells.Left, 0);
  EXPECT_EQ(pages.front().Cells.Top, 0);
  // Down first: the second page continues the first one's columns.
  EXPECT_EQ(pages[1].Cells.Left, 0);
  EXPECT_EQ(pages.back().Cells.Right, 9);
  EXPECT_EQ(pages.back().Cells.Bottom, 39);
}

// Column B is 2000 wide, far beyond the 300-point area, and the content runs A1:C1, so the pages
// are A1, B1 alone and C1.
TEST(BookPrinter, ACellLargerThanThePageGetsAPageOfItsOwn) {
  TcxSpreadSheetBook book;
  TcxSSBookSheet& sheet = book.ActiveSheet();
  TypeText(book, 2, 0, u"x");
  sheet.SetHeaderSize(htCol, 1, 2000);
  const QPageLayout paper = SquarePaper(300);
  const std::vector<TPrintPage> pages = TBookPrinter(book).LayoutPages(paper);
  ExpectSoundLayout(book, pages, TBookPrinter::CellArea(paper));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].Cells, (TRect{1, 0, 1, 0}));
}

// Sheet 2 is hidden and sheet 3 has no content; sheet 4 has the same content as sheet 1 but with
// part of it hidden, and it is expected to need fewer pages than sheet 1.
TEST(BookPrinter, HiddenSheetsColumnsAndRowsAndEmptySheetsArePassedOver) {
  TcxSpreadSheetBook book;
  book.SetPageCount(4);
  for (int page : {0, 1, 3}) {
    book.SetActivePage(page);
    TypeText(book, 11, 59, u"last");
  }
  book.SetPageVisible(1, false);
  // Sheet 3 stays empty; on sheet 4 columns A..F and rows 1..40 are hidden.
  TcxSSBookSheet& narrow = book.Pages(3);
  narrow.SetVisibleState({0, 0, 5, 39}, true, true, false);
  const QPageLayout paper = SquarePaper(400);
  const std::vector<TPrintPage> pages = TBookPrinter(book).LayoutPages(paper);
  ExpectSoundLayout(book, pages, TBookPrinter::CellArea(paper));
  std::vector<std::int32_t> perSheet(4);
  // The sheet index is used directly as a vector index, so it must stay below the four sheets set
  // up above.
  for (const TPrintPage& page : pages) ++perSheet[static_cast<std::size_t>(page.Sheet)];
  EXPECT_EQ(perSheet[1], 0);
  EXPECT_EQ(perSheet[2], 0);
  EXPECT_GT(perSheet[0], perSheet[3]);
  EXPECT_GT(perSheet[3], 0);
}

TEST(BookPrinter, APageShowsItsCellsGridlinesAndNumberWhereTheSheetHasThem) {
  TcxSpreadSheetBook book;
  TcxSSBookSheet& sheet = book.ActiveSheet();
  TypeText(book, 5, 30, u"far");
  sheet.GetCellObject(1, 1)->Style().Brush().AssignInfo(fsSolid, 10, 10);  // red
  const QPageLayout paper = SquarePaper(300);
  const TBookPrinter printer(book);
  const std::vector<TPrintPage> pages = printer.LayoutPages(paper);
  ASSERT_FALSE(pages.empty());
  const QColor red = QtColor(book.Palette()[10]);
  const QSizeF area = TBookPrinter::CellArea(paper);

  // Painting at 96 and 192 dpi checks that page geometry follows the resolution: scale is dpi /
  // 96, so at 192 a logical point (x, y) is read at (2x, 2y).
  for (const double dpi : {96.0, 192.0}) {
    SCOPED_TRACE(dpi);
    const double scale = dpi / 96;
    // At 96 dpi the 300-point square is 300 / 72 * 96 = 400 pixels on a side; without margins the
    // paint rectangle is the whole page.
    const QRect pagePixels = paper.paintRectPixels(static_cast<int>(dpi));
    for (const bool grid : {true, false}) {
      // The grid flag belongs to the sheet, so each pass paints the same page once with gridlines
      // and once without.
      sheet.SetShowGrid(grid);
      QImage image(pagePixels.size(), QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      printer.PaintPage(painter, paper, dpi, pages[0], 1, static_cast<int>(pages.size()));
      painter.end();
      // The page's cells start one pixel in, after the left and top gridlines.
      const QRect cell = SheetCellsRect(sheet, {0, 0}, {1, 1, 1, 1}).translated(1, 1);
      const QPointF middle = QPointF(cell.center()) * scale;
      EXPECT_EQ(image.pixelColor(middle.toPoint()), red);
      // Column 0 lies on the left gridline and the logical row 10 is inside the first row, so the
      // pixel is white exactly when the grid is off.
      const QColor edge = image.pixelColor(QPoint(0, static_cast<int>(10 * scale)));
      EXPECT_EQ(edge == QColor(Qt::white), !grid) << edge.name().toStdString();
      // The page number sits in the footer band under the cells.
      int dark = 0;
      // Pixels from the bottom of the cell area down are the footer band; any pixel with gray
      // below 128 counts as ink of the page number.
      for (int y = static_cast<int>(area.height() * scale); y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
      EXPECT_GT(dark, 0);
    }
  }
}

// ---- a corpus workbook on PDF ----

QString RunTool(const QString& tool, const QStringList& arguments) {
  // A timeout of 60 s or a non-zero exit yields a marker string instead of output, so the later
  // text checks fail rather than the test hanging.
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return QStringLiteral("<failed>");
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Removing every whitespace character makes the checks immune to how pdftotext breaks and spaces
// lines; "Page 1 of 3" becomes "Page1of3".
QString WithoutBlanks(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// The page shows the cell's text, or the "#" signs of a number too wide for its cell.
bool PageShows(const QString& page, const QString& shown) {
  // Only texts the C locale parses as numbers may be matched by the "####" that a too-narrow cell
  // prints in their place.
  bool number = false;
  QLocale::c().toDouble(shown, &number);
  return page.contains(shown) || (number && page.contains(QStringLiteral("####")));
}

// The display text of a cell the page shows, or empty: cells of merged
// areas other than their first, and hidden ones, show nothing of their own.
QString ShownText(const TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) {
  // Cells in hidden columns or rows and non-anchor cells of a merged area return empty, and
  // callers skip empty texts.
  if (!sheet.Cols().IsElementVisible(col) || !sheet.Rows().IsElementVisible(row)) return {};
  TRect area;
  if (sheet.DataStorage().CheckInMergeRange({col, row}, area) && (area.Left != col || area.Top != row)) return {};
  TcxSSColor color = 0;
  return WithoutBlanks(ToQString(sheet.DataStorage().GetCellDisplayText(col, row, color)));
}

// A corpus workbook is printed to A4 with 15 mm margins, then each page's extracted text must
// contain its footer and the display text of every cell the layout puts on it.
TEST(BookPrinterCorpus, EveryPageOfAPrintedWorkbookHoldsTheTextsOfItsCells) {
  const std::optional<std::filesystem::path> corpus = testing::CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "the sample workbooks (../shared/corpus) are not here";
  const std::filesystem::path workbook = *corpus / "gnumeric" / "ttest.xls";
  ASSERT_TRUE(std::filesystem::exists(workbook)) << workbook;
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
  if (pdftotext.isEmpty() || pdfimages.isEmpty()) GTEST_SKIP() << "pdftotext and pdfimages (poppler-utils) are needed";

  TcxSpreadSheetBook book;
  book.LoadFromFile(workbook.string());
  ASSERT_GE(book.PageCount(), 3);
  const TBookPrinter printer(book);
  const testing::TTempDirectory folder;
  const QString pdf = QString::fromStdString((folder.Path() / "book.pdf").string());
  std::vector<TPrintPage> pages;
  {
    QPdfWriter writer(pdf);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    // Pages are laid out from the writer's own page layout, so index i of this vector corresponds
    // to page i + 1 of the PDF.
    pages = printer.LayoutPages(writer.pageLayout());
    ASSERT_EQ(printer.Print(writer), TPrintOutcome::poPrinted);
  }
  std::set<std::int32_t> sheets;
  for (const TPrintPage& page : pages) sheets.insert(page.Sheet);
  EXPECT_GE(sheets.size(), 2u);

  const int count = static_cast<int>(pages.size());
  int checked = 0;
  for (int number = 1; number <= count; ++number) {
    SCOPED_TRACE(::testing::Message() << "page " << number);
    const TPrintPage& page = pages[static_cast<std::size_t>(number - 1)];
    const TcxSSBookSheet& sheet = book.Pages(page.Sheet);
    const QString text = WithoutBlanks(
        RunTool(pdftotext, {"-raw", "-f", QString::number(number), "-l", QString::number(number), pdf, "-"}));
    EXPECT_TRUE(text.contains(WithoutBlanks(QStringLiteral("Page %1 of %2").arg(number).arg(count))));
    for (std::int32_t col = page.Cells.Left; col <= page.Cells.Right; ++col)
      for (std::int32_t row = page.Cells.Top; row <= page.Cells.Bottom; ++row) {
        const QString shown = ShownText(sheet, col, row);
        if (shown.isEmpty()) continue;
        ++checked;
        EXPECT_TRUE(PageShows(text, shown)) << col << "," << row << ": " << shown.toStdString();
      }
  }
  // Guards against a vacuous pass where every cell was skipped as empty.
  EXPECT_GT(checked, 20);

  // Every visible sheet's cells are somewhere in the file.
  const QString whole = WithoutBlanks(RunTool(pdftotext, {"-raw", pdf, "-"}));
  for (std::int32_t index = 0; index < book.PageCount(); ++index) {
    if (!book.PageVisible(index)) continue;
    const TcxSSBookSheet& sheet = book.Pages(index);
    for (std::int32_t col = 0; col < sheet.ContentColCount(); ++col)
      for (std::int32_t row = 0; row < sheet.ContentRowCount(); ++row) {
        const QString shown = ShownText(sheet, col, row);
        if (!shown.isEmpty()) {
          EXPECT_TRUE(PageShows(whole, shown)) << index << ":" << col << "," << row;
        }
      }
  }

  // Vector pages: no images, and a size that pictures of pages could not have.
  const QStringList images = RunTool(pdfimages, {"-list", pdf}).split(u'\n', Qt::SkipEmptyParts);
  // pdfimages -list prints only its two heading lines when the file holds no images; each embedded
  // image would add a line.
  EXPECT_EQ(images.size(), 2) << images.join(u'\n').toStdString();  // the list's two heading lines
  // The bound is 100,000 bytes plus 20,000 per page, e.g. 200,000 for five pages.
  EXPECT_LT(std::filesystem::file_size(pdf.toStdString()), 100'000u + 20'000u * pages.size());
}

} // namespace
} // namespace tabulora
