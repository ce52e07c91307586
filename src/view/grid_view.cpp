/*
 * Shows the book's active sheet in a scrolling viewport, with column and row headers above and to
 * the left and a sheet tab bar below. The top-left cell shown (FLeftCol, FTopRow) plus the
 * headers' offsets turn pixels into cells and cells into pixels; painting, hit testing, scrolling
 * and editor placement all use these conversions. The book calls Refresh, RefreshTabs and
 * InvalidateCells. Commands run on the sheet through RunCommand, which first commits any open edit
 * and turns engine exceptions into a warning box. One lazily created in-place editor is laid over
 * the active cell (or its merged area) and writes its text back through a cell object.
 */
#include "view/grid_view.h"

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "styles/cell_style.h"
#include "styles/excel_palette.h"
#include "styles/style_cache.h"
#include "view/grid_navigation.h"
#include "view/qt_text_support.h"
#include "view/sheet_tab_bar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tabulora {

namespace {

// Beyond the sheet's last column or row, where no cells are.
const QColor kOutsideSheetColor(0xE0, 0xE0, 0xE0);

// Header distances are 64-bit, and a far-off column can lie millions of pixels away; clamping to
// ±2^30 keeps the values usable as QRect coordinates without overflow.
int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, -(1 << 30), 1 << 30));
}

} // namespace

// The tab bar lives in a bottom viewport margin sized to its height hint, and PlaceTabBar puts it
// there. The view registers with the book before the first Refresh so that later book changes
// reach it.
TcxSSGridView::TcxSSGridView(TcxCustomSpreadSheetBook& book, QWidget* parent)
    : QAbstractScrollArea(parent), FBook(book), FTabBar(new TcxSSSheetTabBar(book, this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(FTabBar, &TcxSSSheetTabBar::pageRequested, this, &TcxSSGridView::PageRequested);
  FAutoScrollTimer.setInterval(50);
  connect(&FAutoScrollTimer, &QTimer::timeout, this, &TcxSSGridView::AutoScroll);
  setViewportMargins(0, 0, 0, FTabBar->sizeHint().height());
  FBook.SetView(this);
  Refresh();
}

// Unregisters so that the book never calls a destroyed view.
TcxSSGridView::~TcxSSGridView() { FBook.SetView(nullptr); }

bool TcxSSGridView::HasSheet() const { return FBook.PageCount() > 0; }

// Compares addresses only, so a stale pointer can be tested without being dereferenced.
bool TcxSSGridView::BookHasSheet(const TcxSSBookSheet* sheet) const {
  for (std::int32_t page = 0; page < FBook.PageCount(); ++page)
    if (&FBook.Pages(page) == sheet) return true;
  return false;
}

TcxSSBookSheet& TcxSSGridView::Sheet() const { return FBook.ActiveSheet(); }

// ---- the book's requests ----------------------------------------------------

void TcxSSGridView::Refresh() {
  // With no sheet there is nothing to scroll to; the whole viewport is repainted in the outside
  // colour.
  if (!HasSheet()) {
    FShownSheet = nullptr;
    viewport()->update();
    return;
  }
  const TcxSSBookSheet& sheet = Sheet();
  if (&sheet != FShownSheet) {
    // Saves the scroll position per sheet, so switching back restores where the user was.
    if (FShownSheet) FSheetPositions[FShownSheet] = {FLeftCol, FTopRow};
    const auto known = FSheetPositions.find(&sheet);
    const TPoint position = known != FSheetPositions.end() ? known->second : TPoint{0, 0};
    FShownSheet = &sheet;
    FLeftCol = position.X;
    FTopRow = position.Y;
    // An impossible rectangle never equals a real selection, so the new sheet's selection is
    // always followed once.
    FKnownSelection = {-1, -1, -1, -1};
  }
  // Scrolls only when the selection changed since it was last seen (and not while FSelecting is
  // set), so a refresh for other reasons never snaps the view back to the cursor.
  if (sheet.SelectionRect() != FKnownSelection && !FSelecting) FollowSelection();
  UpdateScrollBars();
  PlaceEditor();
  viewport()->update();
}

void TcxSSGridView::RefreshTabs() {
  FTabBar->Rebuild();
  // Positions are kept only for the sheets the book still has.
  for (auto it = FSheetPositions.begin(); it != FSheetPositions.end();)
    it = BookHasSheet(it->first) ? std::next(it) : FSheetPositions.erase(it);
}

void TcxSSGridView::InvalidateCells(TcxSSBookSheet& sheet, const TRect& rect) {
  if (!HasSheet() || &sheet != &Sheet()) return;
  // Whole rows: a changed text may spill into its neighbours or stop doing so.
  const TRect cells = NormalizedRect(rect);
  // The band runs from the first row's top, clamped at 0 when it starts above the view, to the top
  // of the row after the last; for the sheet's last row the index kSheetRowCount is used instead.
  const std::int64_t top = std::max<std::int64_t>(RowY(cells.Top), 0);
  const std::int64_t bottom = std::min<std::int64_t>(
      RowY(cells.Bottom < kSheetRowCount ? cells.Bottom + 1 : kSheetRowCount), viewport()->height());
  if (bottom > top)
    viewport()->update(QRect(0, static_cast<int>(top), viewport()->width(), static_cast<int>(bottom - top)));
}

void TcxSSGridView::FollowSelection() {
  const TRect& selection = Sheet().SelectionRect();
  FKnownSelection = selection;
  FAnchor = FCursor = {selection.Left, selection.Top};
  MakeCellVisible(selection.Left, selection.Top);
}

// ---- geometry ---------------------------------------------------------------

int TcxSSGridView::HeaderHeight() const {
  if (!HasSheet() || !Sheet().ShowHeaders()) return 0;
  // At least 20 pixels, more for a large font.
  return std::max(20, QFontMetrics(font()).height() + 5);
}

int TcxSSGridView::HeaderWidth() const {
  if (!HasSheet() || !Sheet().ShowHeaders()) return 0;
  // Room for the largest row number shown, at least three digits.
  const TcxSSHeader& rows = Sheet().Rows();
  const std::int32_t lastRow =
      rows.GetIndexAtOffset(rows.GetOffset(FTopRow) + std::max(viewport()->height(), 0));
  // The digit count is taken from the last row visible at the bottom of the viewport, clamped to
  // 100..65536, so it is 3 to 5 digits. Example: top row 9990 with 30 rows shown gives about
  // 10021, that is 5 digits, and the width is 5 zero-widths plus 12. The header therefore widens
  // as scrolling crosses 1000 or 10000.
  const int digits = static_cast<int>(QString::number(std::clamp(lastRow + 1, 100, kSheetRowCount)).size());
  const QFontMetrics metrics(font());
  return metrics.horizontalAdvance(QLatin1Char('0')) * digits + 12;
}

QRect TcxSSGridView::CellArea() const {
  const int width = HeaderWidth();
  const int height = HeaderHeight();
  return QRect(width, height, std::max(viewport()->width() - width, 0),
               std::max(viewport()->height() - height, 0));
}

std::int64_t TcxSSGridView::ColumnX(std::int32_t col) const {
  return HeaderWidth() + Sheet().Cols().GetDistance(FLeftCol, col);
}

std::int64_t TcxSSGridView::RowY(std::int32_t row) const {
  return HeaderHeight() + Sheet().Rows().GetDistance(FTopRow, row);
}

std::int32_t TcxSSGridView::ColumnAtX(int x) const {
  const TcxSSHeader& cols = Sheet().Cols();
  // The viewport x is turned into a header offset counted from FLeftCol's offset; offsets before
  // the sheet's start are clamped to 0.
  const std::int64_t offset = std::max<std::int64_t>(cols.GetOffset(FLeftCol) + x - HeaderWidth(), 0);
  // The clamp keeps the result a valid column even for x beyond the last column; callers such as
  // HitTest check whether the point really lies inside it.
  return std::clamp(cols.GetIndexAtOffset(offset), 0, kSheetColumnCount - 1);
}

std::int32_t TcxSSGridView::RowAtY(int y) const {
  const TcxSSHeader& rows = Sheet().Rows();
  const std::int64_t offset = std::max<std::int64_t>(rows.GetOffset(FTopRow) + y - HeaderHeight(), 0);
  return std::clamp(rows.GetIndexAtOffset(offset), 0, kSheetRowCount - 1);
}

std::int32_t TcxSSGridView::FullyShownColumns() const {
  const TcxSSHeader& cols = Sheet().Cols();
  const std::int32_t after = cols.GetIndexAtOffset(cols.GetOffset(FLeftCol) + CellArea().width());
  // The column holding the offset one area-width on is the first not fully shown. The minimum of 1
  // keeps the page step above 0 when one column is wider than the area.
  return std::max(after - FLeftCol, 1);
}

std::int32_t TcxSSGridView::FullyShownRows() const {
  const TcxSSHeader& rows = Sheet().Rows();
  const std::int32_t after = rows.GetIndexAtOffset(rows.GetOffset(FTopRow) + CellArea().height());
  return std::max(after - FTopRow, 1);
}

QRect TcxSSGridView::CellRect(std::int32_t col, std::int32_t row) const {
  if (!HasSheet()) return {};
  TRect area;
  // Widens the cell to the merge range the storage reports, so a merged cell's rectangle covers
  // the whole area.
  Sheet().DataStorage().CheckInMergeRange({col, row}, area);
  const QRect rect = SheetCellsRect(Sheet(), {FLeftCol, FTopRow}, area)
                         .translated(HeaderWidth(), HeaderHeight());
  // Cells off screen give an empty rectangle.
  return rect.intersects(CellArea()) ? rect : QRect();
}

bool TcxSSGridView::CellAt(const QPoint& pos, TPoint& cell) const {
  const THit hit = HitTest(pos);
  if (hit.Part != THit::TPart::Cell) return false;
  cell = {hit.Col, hit.Row};
  return true;
}

QRect TcxSSGridView::ColumnHeaderRect(std::int32_t col) const {
  if (!HasSheet() || HeaderHeight() == 0) return {};
  const int size = Sheet().Cols().GetElementSize(col);
  const QRect rect(ClampToInt(ColumnX(col)), 0, size, HeaderHeight());
  // Hidden columns (size 0) and columns outside the header strip give an empty rectangle.
  return size > 0 && rect.intersects(QRect(HeaderWidth(), 0, CellArea().width(), HeaderHeight())) ? rect
                                                                                                   : QRect();
}

QRect TcxSSGridView::RowHeaderRect(std::int32_t row) const {
  if (!HasSheet() || HeaderWidth() == 0) return {};
  const int size = Sheet().Rows().GetElementSize(row);
  const QRect rect(0, ClampToInt(RowY(row)), HeaderWidth(), size);
  return size > 0 && rect.intersects(QRect(0, HeaderHeight(), HeaderWidth(), CellArea().height())) ? rect
                                                                                                    : QRect();
}

TcxSSGridView::THit TcxSSGridView::HitTest(const QPoint& pos) const {
  THit hit;
  if (!HasSheet() || !viewport()->rect().contains(pos)) return hit;
  const int headerWidth = HeaderWidth();
  const int headerHeight = HeaderHeight();
  const TcxSSBookSheet& sheet = Sheet();
  // The reach is asymmetric: up to 3 pixels left of a right side grabs the column's own border,
  // fewer than 3 right of a left side grabs the previous column's. Example: with a border at
  // x=100, x=98 grabs this column and x=102 grabs the previous one.
  constexpr int kBorderReach = 3;  // pixels on each side of a header border that grab it
  if (pos.y() < headerHeight && pos.x() < headerWidth) {
    hit.Part = THit::TPart::Corner;
    return hit;
  }
  if (pos.y() < headerHeight) {
    const std::int32_t col = ColumnAtX(pos.x());
    if (ColumnX(col) > pos.x()) return hit;  // beyond the sheet's last column
    const std::int64_t right = ColumnX(col) + sheet.Cols().GetElementSize(col);
    const std::int32_t previous = NextShownIndex(sheet.Cols(), col, -1, kSheetColumnCount);
    hit.Col = col;
    if (right - pos.x() <= kBorderReach) {
      hit.Part = THit::TPart::ColumnBorder;
    } else if (pos.x() - ColumnX(col) < kBorderReach && previous < col && previous >= FLeftCol) {
      hit.Part = THit::TPart::ColumnBorder;
      hit.Col = previous;
    } else {
      hit.Part = THit::TPart::ColumnHeader;
    }
    return hit;
  }
  if (pos.x() < headerWidth) {
    const std::int32_t row = RowAtY(pos.y());
    if (RowY(row) > pos.y()) return hit;
    const std::int64_t bottom = RowY(row) + sheet.Rows().GetElementSize(row);
    const std::int32_t previous = NextShownIndex(sheet.Rows(), row, -1, kSheetRowCount);
    hit.Row = row;
    if (bottom - pos.y() <= kBorderReach) {
      hit.Part = THit::TPart::RowBorder;
    } else if (pos.y() - RowY(row) < kBorderReach && previous < row && previous >= FTopRow) {
      hit.Part = THit::TPart::RowBorder;
      hit.Row = previous;
    } else {
      hit.Part = THit::TPart::RowHeader;
    }
    return hit;
  }
  const std::int32_t col = ColumnAtX(pos.x());
  const std::int32_t row = RowAtY(pos.y());
  if (ColumnX(col) + sheet.Cols().GetElementSize(col) <= pos.x() ||
      RowY(row) + sheet.Rows().GetElementSize(row) <= pos.y())
    return hit;  // beyond the sheet's last column or row
  hit.Part = THit::TPart::Cell;
  hit.Col = col;
  hit.Row = row;
  return hit;
}

// ---- scrolling --------------------------------------------------------------

void TcxSSGridView::ScrollTo(std::int32_t leftCol, std::int32_t topRow) {
  leftCol = std::clamp(leftCol, 0, kSheetColumnCount - 1);
  topRow = std::clamp(topRow, 0, kSheetRowCount - 1);
  // An unchanged position costs no scroll bar update and no repaint.
  if (leftCol == FLeftCol && topRow == FTopRow) return;
  FLeftCol = leftCol;
  FTopRow = topRow;
  UpdateScrollBars();
  PlaceEditor();
  viewport()->update();
}

void TcxSSGridView::MakeCellVisible(std::int32_t col, std::int32_t row) {
  if (!HasSheet()) return;
  const TcxSSBookSheet& sheet = Sheet();
  const QRect area = CellArea();
  col = std::clamp(col, 0, kSheetColumnCount - 1);
  row = std::clamp(row, 0, kSheetRowCount - 1);
  // The first column (row) from which the cell's far side is still shown.
  auto firstShowing = [](const TcxSSHeader& header, std::int32_t index, int room) {
    const std::int64_t end = header.GetOffset(index) + header.GetElementSize(index);
    if (header.GetElementSize(index) >= room) return index;
    const std::int32_t first = header.GetIndexAtOffset(end - room);
    return header.GetOffset(first) < end - room ? first + 1 : first;
  };
  std::int32_t left = FLeftCol;
  std::int32_t top = FTopRow;
  // A cell before the view becomes the first column. A cell cut off on the right scrolls forward
  // just enough, and the max keeps the view from ever moving back.
  if (col < left) left = col;
  else if (sheet.Cols().GetDistance(left, col) + sheet.Cols().GetElementSize(col) > area.width())
    left = std::max(firstShowing(sheet.Cols(), col, area.width()), left);
  if (row < top) top = row;
  else if (sheet.Rows().GetDistance(top, row) + sheet.Rows().GetElementSize(row) > area.height())
    top = std::max(firstShowing(sheet.Rows(), row, area.height()), top);
  ScrollTo(left, top);
}

void TcxSSGridView::UpdateScrollBars() {
  // Set while ranges and values change, so that scrollContentsBy, which those changes can trigger,
  // leaves the position alone.
  FUpdatingScrollBars = true;
  if (!HasSheet()) {
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    FUpdatingScrollBars = false;
    return;
  }
  const TcxSSBookSheet& sheet = Sheet();
  // The used range, the place the user went to and one page more: the range
  // grows as the user moves beyond it, up to the sheet's limits.
  const TPoint active = sheet.ActiveCell();
  const std::int32_t columns = FullyShownColumns();
  const std::int32_t rows = FullyShownRows();
  // Example: 10 used columns, active cell in column 3, FLeftCol 0 and 8 columns shown give max(10,
  // 4, ..., 8) + 8 = 18, so the bar ranges 0..17. Moving on pushes the extent up, never past 256.
  const std::int32_t colExtent =
      std::min(std::max({sheet.ContentColCount(), active.X + 1, FCursor.X + 1, FLeftCol + columns}) + columns,
               kSheetColumnCount);
  const std::int32_t rowExtent =
      std::min(std::max({sheet.ContentRowCount(), active.Y + 1, FCursor.Y + 1, FTopRow + rows}) + rows,
               kSheetRowCount);
  QScrollBar* horizontal = horizontalScrollBar();
  // The maximum is at least FLeftCol, so the value set next is never clamped by the bar.
  horizontal->setRange(0, std::max(colExtent - 1, FLeftCol));
  horizontal->setPageStep(columns);
  horizontal->setSingleStep(1);
  horizontal->setValue(FLeftCol);
  QScrollBar* vertical = verticalScrollBar();
  vertical->setRange(0, std::max(rowExtent - 1, FTopRow));
  vertical->setPageStep(rows);
  vertical->setSingleStep(1);
  vertical->setValue(FTopRow);
  FUpdatingScrollBars = false;
}

void TcxSSGridView::scrollContentsBy(int, int) {
  if (FUpdatingScrollBars || !HasSheet()) return;
  // The scroll bars' values are the new top-left cell. Updating the bars again lets the range grow
  // as the user scrolls toward its end.
  FLeftCol = horizontalScrollBar()->value();
  FTopRow = verticalScrollBar()->value();
  UpdateScrollBars();
  PlaceEditor();
  viewport()->update();
}

void TcxSSGridView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  PlaceTabBar();
  // A new size changes how many columns and rows fit, and with them the page steps and extents.
  if (HasSheet()) UpdateScrollBars();
}

void TcxSSGridView::PlaceTabBar() {
  const QRect port = viewport()->geometry();
  // Directly below the viewport, in the margin the constructor reserves.
  FTabBar->setGeometry(port.left(), port.bottom() + 1, port.width(), FTabBar->sizeHint().height());
}

void TcxSSGridView::PageRequested(std::int32_t page) {
  try {
    FBook.SetActivePage(page);
  } catch (const EdxException& e) {
    ShowEngineMessage(e.Message());
  }
  // A refused change leaves the tab of the active page current.
  FTabBar->Rebuild();
}

// ---- painting ---------------------------------------------------------------

TcxSSPaintOptions TcxSSGridView::PaintOptions() const {
  TcxSSPaintOptions options;
  options.ShowGrid = Sheet().ShowGrid();
  options.ShowFormulas = Sheet().ShowFormulas();
  // Unfilled cells take the widget palette's base colour.
  options.WindowColor = palette().color(QPalette::Base);
  return options;
}

TcxSSHeaderLook TcxSSGridView::HeaderLook() const {
  TcxSSHeaderLook look;
  look.Font = font();
  return look;
}

void TcxSSGridView::paintEvent(QPaintEvent* event) {
  // Never while the book is locked: the model may be half-way through a
  // change. The last picture stays; the book refreshes when it unlocks.
  if (FBook.Listener().IsLocked()) return;
  QPainter painter(viewport());
  PaintViewport(painter, event->rect());
}

void TcxSSGridView::PaintViewport(QPainter& painter, const QRect& rect) {
  if (!HasSheet()) {
    painter.fillRect(rect, kOutsideSheetColor);
    return;
  }
  const TcxSSBookSheet& sheet = Sheet();
  const QRect area = CellArea();
  const QRect cells = area & rect;
  if (!cells.isEmpty()) {
    // Filled first because the viewport paints opaquely: any part of the dirty area beyond the
    // sheet's last column or row must still be painted.
    painter.fillRect(cells, kOutsideSheetColor);
    const std::int32_t firstCol = ColumnAtX(cells.left());
    const std::int32_t lastCol = ColumnAtX(cells.right());
    const std::int32_t firstRow = RowAtY(cells.top());
    const std::int32_t lastRow = RowAtY(cells.bottom());
    painter.save();
    painter.setClipRect(cells);
    // The first column or row may be only partly shown, so the origin can lie left of or above the
    // area; the clip cuts off what falls outside.
    PaintSheetCells(painter, sheet, {firstCol, firstRow, lastCol, lastRow},
                    QPoint(ClampToInt(ColumnX(firstCol)), ClampToInt(RowY(firstRow))), PaintOptions());
    // Painted under the same clip, after the cells, so the frame and tint lie on top of them.
    PaintSelection(painter, area);
    painter.restore();
  }
  const int headerWidth = HeaderWidth();
  const int headerHeight = HeaderHeight();
  if (headerHeight > 0) {
    const TcxSSHeaderLook look = HeaderLook();
    const TRect& selection = sheet.SelectionRect();
    const QRect columns(headerWidth, 0, area.width(), headerHeight);
    if (columns.intersects(rect))
      PaintColumnHeader(painter, sheet, columns, FLeftCol, kSheetColumnCount, selection,
                        FBook.R1C1ReferenceStyle() ? TcxReferenceStyle::rsR1C1 : TcxReferenceStyle::rsA1,
                        look);
    const QRect rows(0, headerHeight, headerWidth, area.height());
    if (rows.intersects(rect))
      PaintRowHeader(painter, sheet, rows, FTopRow, kSheetRowCount, selection, look);
    const QRect corner(0, 0, headerWidth, headerHeight);
    // The corner is painted after both headers, with one-pixel lines on its right and bottom.
    painter.fillRect(corner, look.Background);
    painter.fillRect(QRect(corner.right(), 0, 1, headerHeight), look.Line);
    painter.fillRect(QRect(0, corner.bottom(), headerWidth, 1), look.Line);
  }
  // Where a dragged header border would put the column's or row's grid line.
  if (FDrag == TDrag::ColumnSize)
    painter.fillRect(QRect(FDragPosition - 1, 0, 1, viewport()->height()), palette().color(QPalette::Text));
  if (FDrag == TDrag::RowSize)
    painter.fillRect(QRect(0, FDragPosition - 1, viewport()->width(), 1), palette().color(QPalette::Text));
}

void TcxSSGridView::PaintSelection(QPainter& painter, const QRect& cellArea) {
  const TcxSSBookSheet& sheet = Sheet();
  const TRect& selection = sheet.SelectionRect();
  const QPoint headers(cellArea.left(), cellArea.top());
  const QRect rect = SheetCellsRect(sheet, {FLeftCol, FTopRow}, selection).translated(headers);
  // The frame reaches beyond the cells, so a selection just outside the area can still show; one
  // with no part this close is skipped.
  if (!rect.intersects(cellArea.adjusted(-2, -2, 2, 2))) return;
  TRect activeArea;
  sheet.DataStorage().CheckInMergeRange(sheet.ActiveCell(), activeArea);
  const QRect active = SheetCellsRect(sheet, {FLeftCol, FTopRow}, activeArea).translated(headers);
  QColor highlight = palette().color(QPalette::Highlight);
  // The selection is tinted except for the active cell (or its merged area); a selection that is
  // just the active cell gets only the frame.
  if (active != rect) {
    QColor tint = highlight;
    tint.setAlpha(48);
    painter.save();
    painter.setClipRegion(QRegion(rect.intersected(cellArea)) - QRegion(active));
    painter.fillRect(rect.intersected(cellArea), tint);
    painter.restore();
  }
  // A two-pixel frame over the grid lines around the selection.
  const QRect frame = rect.adjusted(-1, -1, 0, 0);
  painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 2), highlight);
  painter.fillRect(QRect(frame.left(), frame.bottom() - 1, frame.width(), 2), highlight);
  painter.fillRect(QRect(frame.left(), frame.top(), 2, frame.height()), highlight);
  painter.fillRect(QRect(frame.right() - 1, frame.top(), 2, frame.height()), highlight);
}

// ---- commands ---------------------------------------------------------------

template <typename TCommand>
void TcxSSGridView::RunCommand(TCommand&& command) {
  if (!HasSheet()) return;
  // An open edit is committed first, so the command works on the typed value.
  DeactivateEditor();
  try {
    command(Sheet());
  } catch (const EdxException& e) {
    // Engine errors become a warning box and do not propagate out of the Qt slot.
    ShowEngineMessage(e.Message());
  }
}

void TcxSSGridView::ShowEngineMessage(const std::u16string& message) {
  QMessageBox::warning(this, QApplication::applicationDisplayName(), ToQString(message));
}

void TcxSSGridView::Undo() {
  RunCommand([this](TcxSSBookSheet&) { FBook.History().Undo(1); });
}

void TcxSSGridView::Redo() {
  RunCommand([this](TcxSSBookSheet&) { FBook.History().Redo(1); });
}

void TcxSSGridView::ClearSelection(bool AndFormats) {
  RunCommand([AndFormats](TcxSSBookSheet& sheet) { sheet.ClearCells(sheet.SelectionRect(), AndFormats); });
}

void TcxSSGridView::CopySelection(bool Cut) {
  RunCommand([Cut](TcxSSBookSheet& sheet) {
    // Whole columns or rows are copied as far as the sheet holds cells,
    // not as millions of empty ones.
    TRect rect = sheet.SelectionRect();
    const TcxSSDataStorage& storage = sheet.DataStorage();
    // The max with Left keeps the rectangle from inverting when the storage holds nothing at or
    // past the selection's start. Example: a whole-column selection with data in the first 100
    // rows, if MaxRow gives 100, keeps rows 0..99.
    rect.Right = std::max(rect.Left, std::min(rect.Right, storage.MaxColumn() - 1));
    rect.Bottom = std::max(rect.Top, std::min(rect.Bottom, storage.MaxRow() - 1));
    sheet.Copy(rect, Cut);
  });
}

void TcxSSGridView::PasteAtSelection() {
  // The sheet refuses a paste onto a protected cell without a word; the
  // user is told why nothing happened, as when typing there.
  if (HasSheet()) {
    const TRect& selection = Sheet().SelectionRect();
    // Only the top-left cell of the selection is checked.
    if (!CanEditCell(FBook, Sheet(), selection.Left, selection.Top)) {
      ShowEngineMessage(ResString(TResString::sCellProtected));
      return;
    }
  }
  RunCommand([](TcxSSBookSheet& sheet) {
    const TRect& selection = sheet.SelectionRect();
    sheet.Paste({selection.Left, selection.Top});
  });
}

void TcxSSGridView::ResizeHeaderElement(TcxSSHeaderType kind, std::int32_t index, std::int32_t size) {
  // A negative size is clamped to 0.
  RunCommand([&](TcxSSBookSheet& sheet) { sheet.SetHeaderSize(kind, index, std::max(size, 0)); });
}

// ---- the in-place editor ----------------------------------------------------

bool TcxSSGridView::IsEditing() const {
  // The edited sheet must still be one of the book's.
  return FEditSheet != nullptr && FEditor && BookHasSheet(FEditSheet);
}

void TcxSSGridView::ShowEditor() { BeginEdit(nullptr, TcxSSEditMode::emText); }

bool TcxSSGridView::BeginEdit(const QString* AText, TcxSSEditMode AMode) {
  // A second request while editing leaves the open edit as it is and reports success.
  if (IsEditing()) return true;
  if (!HasSheet()) return false;
  TcxSSBookSheet& sheet = Sheet();
  const TPoint cell = sheet.ActiveCell();
  if (!CanEditCell(FBook, sheet, cell.X, cell.Y)) {
    ShowEngineMessage(ResString(TResString::sCellProtected));
    return false;
  }
  // The listener may refuse the edit; nothing is set up then.
  if (!FBook.Listener().Editing(sheet, cell.X, cell.Y)) return false;
  // Scrolls first, so that PlaceEditor positions the editor over a cell that is on screen.
  MakeCellVisible(cell.X, cell.Y);
  // The editor is created once and reused; its signals are connected only at creation.
  if (!FEditor) {
    FEditor = new TcxSSCellEditor(viewport());
    connect(FEditor, &TcxSSCellEditor::commitRequested, this, &TcxSSGridView::CommitEdit);
    connect(FEditor, &TcxSSCellEditor::cancelRequested, this, &TcxSSGridView::CancelEdit);
    connect(FEditor, &TcxSSCellEditor::focusLeft, this, [this] { CommitEdit(TcxSSEditExit::eeStay); });
    connect(FEditor, &QPlainTextEdit::textChanged, this, &TcxSSGridView::PlaceEditor);
  }
  const TcxSSDataStorage& storage = sheet.DataStorage();
  TcxSSCellRec record;
  storage.GetCellRec(cell.X, cell.Y, record);
  // A cell with no style of its own, or a style with no font, falls back to the default style's
  // record.
  const TcxSSCellStyleRec& style = record.StylePtr ? *record.StylePtr : *FBook.StyleCache().DefaultStyleRec();
  const TcxSSFontRec& font = style.FontPtr ? *style.FontPtr : *FBook.StyleCache().DefaultStyleRec()->FontPtr;
  // The editor looks like the cell: its font, its text colour, its fill.
  const TColorRef window = ColorRefOf(palette().color(QPalette::Base));
  QPalette colors = FEditor->palette();
  // Only a solid fill colours the editor; other patterns show the window colour.
  colors.setColor(QPalette::Base, QtColor(style.BrushStyle == fsSolid
                                              ? BackgroundColorToRGB(style.BrushBkColor, FBook.Palette(), window)
                                              : window));
  colors.setColor(QPalette::Text, QtColor(FontColorToRGB(font.FontColor, FBook.Palette())));
  FEditor->setPalette(colors);
  FEditor->setFont(QtFontOfRecord(font));
  FEditor->SetMode(AMode);
  // Set before placing the editor, because PlaceEditor does nothing unless IsEditing holds.
  FEditSheet = &sheet;
  FEditCell = cell;
  // Given text (as when typing starts the edit) replaces the cell's edit text.
  FEditor->setPlainText(AText ? *AText : ToQString(storage.GetCellEditText(cell.X, cell.Y)));
  FEditor->moveCursor(QTextCursor::End);
  PlaceEditor();
  FEditor->show();
  FEditor->setFocus(Qt::OtherFocusReason);
  return true;
}

void TcxSSGridView::PlaceEditor() {
  if (!IsEditing()) return;
  TRect area;
  FEditSheet->DataStorage().CheckInMergeRange(FEditCell, area);
  const QRect cell = SheetCellsRect(*FEditSheet, {FLeftCol, FTopRow}, area)
                         .translated(HeaderWidth(), HeaderHeight());
  // Inside the selection's frame (which covers the grid lines and one pixel
  // within), growing to the right and down as the text needs.
  const QRect inside = cell.adjusted(1, 1, -2, -2);
  const QSize needed = FEditor->TextExtent();
  // The width may grow up to the viewport's right edge. Taking the max with the cell width keeps
  // the clamp's bounds in order when the cell already reaches past that edge.
  const int room = std::max(viewport()->width() - inside.left(), inside.width());
  FEditor->setGeometry(inside.left(), inside.top(), std::clamp(needed.width(), inside.width(), room),
                       std::max(needed.height(), inside.height()));
}

void TcxSSGridView::CloseEditor() {
  if (!IsEditing()) return;
  const bool hadFocus = FEditor->hasFocus();
  // Cleared before hiding, so a commit reached while the editor hides finds no edit open and
  // returns.
  FEditSheet = nullptr;
  FEditor->hide();
  // Focus returns to the grid only when the editor held it, so closing never takes focus away from
  // another widget.
  if (hadFocus) setFocus(Qt::OtherFocusReason);
  viewport()->update();
}

void TcxSSGridView::CancelEdit() { CloseEditor(); }

void TcxSSGridView::CommitEdit(TcxSSEditExit AExit) {
  if (!IsEditing()) return;
  TcxSSBookSheet& sheet = *FEditSheet;
  const TPoint cell = FEditCell;
  // Sheet, cell and text are copied before CloseEditor clears the edit state.
  const std::u16string text = FromQString(FEditor->toPlainText());
  CloseEditor();
  try {
    {
      // The inner scope releases the cell object before the listener hears EndEdit.
      const std::unique_ptr<TcxSSCellObject> object = sheet.GetCellObject(cell.X, cell.Y);
      // A line break typed into the text shows only in a wrapped cell.
      if (text.find(u'\n') != std::u16string::npos && !object->Style().WordBreak())
        object->Style().SetWordBreak(true);
      object->SetText(text);
    }
    FBook.Listener().EndEdit(sheet);
  } catch (const EdxException& e) {
    ShowEngineMessage(e.Message());
  }
  // The move is skipped when the active sheet is no longer the edited one; it still runs after an
  // engine error was shown.
  if (!HasSheet() || &Sheet() != &sheet) return;
  switch (AExit) {
    case TcxSSEditExit::eeStay: break;
    case TcxSSEditExit::eeDown: MoveActiveCell(0, 1); break;
    case TcxSSEditExit::eeUp: MoveActiveCell(0, -1); break;
    case TcxSSEditExit::eeRight: MoveActiveCell(1, 0); break;
    case TcxSSEditExit::eeLeft: MoveActiveCell(-1, 0); break;
  }
}

void TcxSSGridView::DeactivateEditor() {
  // Receivers act before the edit is committed.
  emit EditsEnding();
  CommitEdit(TcxSSEditExit::eeStay);
}

} // namespace tabulora
