/*
 * Paints a rectangle of a sheet's cells with fills, grid lines, borders and texts, placing the
 * first shown cell of the range at the painter's origin. TCellsPaint first builds bands for the
 * shown columns and rows of the range plus the nearest shown one on each side. Over all these
 * bands it sets up a grid of cells holding styles, content flags and merged-area indices, and
 * collects the merged areas that touch the bands. Run lays out every text before painting, because
 * layout marks where text spills and the grid lines read those marks. Fills, grid lines, borders
 * and texts follow, each drawn over the last.
 */
#include "view/cell_painter.h"

#include "model/book.h"
#include "model/book_sheet.h"
#include "model/data_storage.h"
#include "styles/excel_palette.h"
#include "styles/style_cache.h"
#include "view/border_lines.h"
#include "view/qt_colors.h"
#include "view/qt_text_support.h"
#include "view/text_line.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tabulora {

namespace {

// A column or row that takes room: its sheet index, its start in pixels from
// the origin and its size.
struct TBand {
  std::int32_t Index;
  int Start;
  int Size;
  int End() const { return Start + Size; }
};

bool HasFill(const TcxSSCellStyleRec& style) {
  // A cell counts as filled with any pattern, or with a solid background whose colour index is
  // below kPaletteColorCount; a solid fill with a higher index counts as no fill and lets grid
  // lines show.
  return style.BrushStyle != fsSolid || style.BrushBkColor < kPaletteColorCount;
}

Qt::BrushStyle PatternOf(TcxSSFillStyle style) {
  // Thick and thin variants of a strip or hatch map to the same Qt pattern.
  switch (style) {
    case fsSolid: return Qt::SolidPattern;
    case fsGray75: return Qt::Dense3Pattern;
    case fsGray50: return Qt::Dense4Pattern;
    case fsGray25: return Qt::Dense5Pattern;
    case fsGray12: return Qt::Dense6Pattern;
    case fsGray6: return Qt::Dense7Pattern;
    case fsHorzStrip:
    case fsThinHorzStrip: return Qt::HorPattern;
    case fsVertStrip:
    case fsThinVertStrip: return Qt::VerPattern;
    case fsRevDiagonalStrip:
    case fsThinRevDiagonalStrip: return Qt::BDiagPattern;
    case fsDiagonalStrip:
    case fsThinDiagonalStrip: return Qt::FDiagPattern;
    case fsDiagCrossHatch:
    case fsThinDiagCrossHatch: return Qt::DiagCrossPattern;
    case fsThickCrossHatch:
    case fsThinThickCrossHatch: return Qt::CrossPattern;
  }
  // Values outside the cases fall back to a solid fill.
  return Qt::SolidPattern;
}

// Line breaks of a text shown on one line read as blanks.
QString OnOneLine(QString text) {
  // CR LF is replaced first, so it becomes one blank instead of two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

// One text to draw: a single line at a baseline, or wrapped lines.
struct TTextItem {
  const TcxSSFontFace* Font = nullptr;
  QColor Color;
  std::vector<TcxSSTextLine> Lines;
  std::vector<QPointF> Baselines;  // one per line
  std::optional<QRect> Clip;       // set when the text would leave its room
};

class TCellsPaint {
public:
  TCellsPaint(QPainter& painter, const TcxSSBookSheet& sheet, const TRect& cells,
              const TcxSSPaintOptions& options);
  void Run();
  QSize Size() const { return {FWidth, FHeight}; }

private:
  struct TCell {
    const TcxSSCellStyleRec* Style = nullptr;  // the position's own style, or the default
    std::int32_t Merge = -1;                   // index into FMerges
    bool Content = false;                      // holds a value (text, number, formula, date)
    bool SpillRight = false;                   // text runs across its right side
  };

  void CollectBands(const TcxSSHeader& header, std::int32_t first, std::int32_t last,
                    std::vector<TBand>& bands, std::size_t& innerBegin, std::size_t& innerEnd,
                    int& extent) const;
  void CollectCells();
  void CollectMerges();

  // FCells is row-major over all bands, margin bands included: one row of FColBands.size() entries
  // per row band.
  TCell& Cell(std::size_t row, std::size_t col) { return FCells[row * FColBands.size() + col]; }
  const TCell& Cell(std::size_t row, std::size_t col) const {
    return FCells[row * FColBands.size() + col];
  }
  // Position of a sheet index among the bands, or none.
  static std::optional<std::size_t> BandOf(const std::vector<TBand>& bands, std::int32_t index);
  // Indexed by a merge index; holds the style of the area's top-left cell, or the default style.
  const TcxSSCellStyleRec& MergeStyle(std::int32_t merge) const { return *FMergeStyles[merge]; }
  const TcxSSCellStyleRec& ShownStyle(const TCell& cell) const {
    return cell.Merge >= 0 ? MergeStyle(cell.Merge) : *cell.Style;
  }
  const TcxSSFontRec& FontRecOf(const TcxSSCellStyleRec& style) const {
    return style.FontPtr ? *style.FontPtr : *FDefaultStyle->FontPtr;
  }
  const TcxSSFontFace& FontOf(const TcxSSFontRec& font);

  // The edge a position shows on one side: none inside a merged area; on an
  // area's outline the position's own edge, else that of the top-left cell.
  TcxSSEdgeStyleRec EdgeOf(std::size_t row, std::size_t col, TcxSSEdgeBorder side) const;
  // A cell among the bands, or none (beyond the first or last band).
  struct TPlace {
    std::size_t Row = 0;
    std::size_t Col = 0;
    bool Present = false;
  };
  TPlace Place(std::size_t row, std::size_t col) const {
    // Present is false past the last band; a missing neighbour before the first band is a default
    // TPlace.
    return {row, col, row < FRowBands.size() && col < FColBands.size()};
  }
  // What is drawn between two neighbours (either may be missing).
  struct TEdge {
    TcxSSEdgeStyleRec Line;  // a line style, or lsDefault for none
    bool GridLine = false;
  };
  TEdge EdgeBetween(const TPlace& before, const TPlace& after, Qt::Orientation across) const;

  // Whether a position outside the bands holds content or lies in a merged area.
  bool BlocksOutside(std::int32_t col, std::int32_t row) const;
  bool Blocks(std::size_t rowBand, std::int32_t col) const;
  void MarkSpill(std::size_t rowBand, std::int32_t leftCol);

  void LayOutTexts();
  void LayOutRowSides(std::size_t rowBand);
  void LayOutText(std::size_t rowBand, std::int32_t col, std::int32_t row, const QRect& cellRect,
                  const TcxSSCellStyleRec& style, bool merged);
  void PaintFills();
  void FillRect(const QRect& rect, const TcxSSCellStyleRec& style);
  void PaintGridLines();
  void PaintBorders();
  void PaintTexts();

  QPainter& FPainter;
  const TcxSSBookSheet& FSheet;
  const TcxSSDataStorage& FStorage;
  const TcxCustomSpreadSheetBook& FBook;
  const TcxSSPaintOptions& FOptions;
  const TcxSSCellStyleRec* FDefaultStyle;
  TRect FRange;
  std::vector<TBand> FColBands, FRowBands;
  // Margin bands lie outside [FColBegin, FColEnd) and [FRowBegin, FRowEnd); only inner bands are
  // painted, and FWidth and FHeight are the inner bands' total size.
  std::size_t FColBegin = 0, FColEnd = 0, FRowBegin = 0, FRowEnd = 0;  // the inner bands
  int FWidth = 0, FHeight = 0;
  std::vector<TCell> FCells;
  // Inclusive, while the storage's merged areas have exclusive right and bottom sides.
  std::vector<TRect> FMerges;  // inclusive
  std::vector<const TcxSSCellStyleRec*> FMergeStyles;
  std::unordered_map<const TcxSSFontRec*, TcxSSFontFace> FFonts;
  std::vector<TTextItem> FTexts;
};

TCellsPaint::TCellsPaint(QPainter& painter, const TcxSSBookSheet& sheet, const TRect& cells,
                         const TcxSSPaintOptions& options)
    : FPainter(painter),
      FSheet(sheet),
      FStorage(sheet.DataStorage()),
      FBook(sheet.Book()),
      FOptions(options),
      FDefaultStyle(sheet.Book().StyleCache().DefaultStyleRec()),
      FRange(NormalizedRect(cells)) {
  // Bands come first, because cells need their indices and merges write their indices into the
  // cells.
  CollectBands(sheet.Cols(), FRange.Left, FRange.Right, FColBands, FColBegin, FColEnd, FWidth);
  CollectBands(sheet.Rows(), FRange.Top, FRange.Bottom, FRowBands, FRowBegin, FRowEnd, FHeight);
  CollectCells();
  CollectMerges();
}

// The shown elements first..last, with the nearest shown element on each
// side as a margin band (their edges and spills reach into the range).
void TCellsPaint::CollectBands(const TcxSSHeader& header, std::int32_t first, std::int32_t last,
                               std::vector<TBand>& bands, std::size_t& innerBegin,
                               std::size_t& innerEnd, int& extent) const {
  int position = 0;
  std::vector<TBand> inner;
  // Inner bands start at pixel 0; hidden elements (size 0 or less) get no band, and a negative
  // first is raised to 0.
  for (std::int32_t index = std::max(first, 0); index <= last && index >= 0; ++index) {
    const int size = header.GetElementSize(index);
    if (size <= 0) continue;
    inner.push_back({index, position, size});
    position += size;
  }
  extent = position;
  for (std::int32_t index = first - 1; index >= 0; --index) {
    const int size = header.GetElementSize(index);
    if (size > 0) {
      // The band before the range gets a negative start, so it ends at pixel 0, where the first
      // inner band begins.
      bands.push_back({index, -size, size});
      break;
    }
  }
  // innerBegin is 1 when a band before the range exists, else 0.
  innerBegin = bands.size();
  bands.insert(bands.end(), inner.begin(), inner.end());
  innerEnd = bands.size();
  if (last < std::numeric_limits<std::int32_t>::max()) {
    // No band after is sought when last is the largest index; one is added only when
    // NextVisibleIndex returns an index past last, and it starts where the inner bands end.
    const std::int32_t next = header.NextVisibleIndex(last, true);
    if (next > last) bands.push_back({next, position, header.GetElementSize(next)});
  }
}

void TCellsPaint::CollectCells() {
  FCells.assign(FRowBands.size() * FColBands.size(), TCell{});
  for (std::size_t r = 0; r < FRowBands.size(); ++r) {
    for (std::size_t c = 0; c < FColBands.size(); ++c) {
      TCell& cell = Cell(r, c);
      const TcxSSStoredCell* own = FStorage.OwnCell(FColBands[c].Index, FRowBands[r].Index);
      cell.Style = own && own->StylePtr ? own->StylePtr : FDefaultStyle;
      // A position has content when it holds any non-text value or a non-empty text; BlocksOutside
      // applies the same test to positions outside the bands.
      cell.Content = own && (own->DataType() != dtText || !own->TextEmpty());
    }
  }
}

std::optional<std::size_t> TCellsPaint::BandOf(const std::vector<TBand>& bands,
                                               std::int32_t index) {
  // Bands are sorted by index (the band before, the inner bands, the band after), so a binary
  // search finds one; a hidden column has no band and yields none.
  const auto found = std::lower_bound(bands.begin(), bands.end(), index,
                                      [](const TBand& band, std::int32_t i) { return band.Index < i; });
  if (found == bands.end() || found->Index != index) return std::nullopt;
  return static_cast<std::size_t>(found - bands.begin());
}

void TCellsPaint::CollectMerges() {
  if (FColBands.empty() || FRowBands.empty()) return;
  // The covered range with exclusive right and bottom, spanning the margin bands too, so merged
  // areas beside the range are found.
  const TRect stored{FColBands.front().Index, FRowBands.front().Index, FColBands.back().Index + 1,
                     FRowBands.back().Index + 1};
  for (const TRect& area : FStorage.MergedCells().IntersectMergedCells(stored)) {
    const TRect inclusive{area.Left, area.Top, area.Right - 1, area.Bottom - 1};
    const auto merge = static_cast<std::int32_t>(FMerges.size());
    FMerges.push_back(inclusive);
    const TcxSSStoredCell* topLeft = FStorage.OwnCell(inclusive.Left, inclusive.Top);
    FMergeStyles.push_back(topLeft && topLeft->StylePtr ? topLeft->StylePtr : FDefaultStyle);
    // Gives the half-open range of bands whose indices lie in from..to; hidden columns or rows of
    // the area have no band, and an area wholly outside the bands gives an empty range.
    auto within = [](const std::vector<TBand>& bands, std::int32_t from, std::int32_t to) {
      const auto less = [](const TBand& band, std::int32_t i) { return band.Index < i; };
      const auto begin = std::lower_bound(bands.begin(), bands.end(), from, less);
      const auto end = std::lower_bound(bands.begin(), bands.end(), to + 1, less);
      return std::pair<std::size_t, std::size_t>(begin - bands.begin(), end - bands.begin());
    };
    const auto [colBegin, colEnd] = within(FColBands, inclusive.Left, inclusive.Right);
    const auto [rowBegin, rowEnd] = within(FRowBands, inclusive.Top, inclusive.Bottom);
    for (std::size_t r = rowBegin; r < rowEnd; ++r)
      for (std::size_t c = colBegin; c < colEnd; ++c) Cell(r, c).Merge = merge;
  }
}

const TcxSSFontFace& TCellsPaint::FontOf(const TcxSSFontRec& font) {
  auto found = FFonts.find(&font);
  if (found == FFonts.end())
    found = FFonts.try_emplace(&font, QtFontOfRecord(font), FPainter.device()).first;
  return found->second;
}

TcxSSEdgeStyleRec TCellsPaint::EdgeOf(std::size_t row, std::size_t col,
                                       TcxSSEdgeBorder side) const {
  const TCell& cell = Cell(row, col);
  if (cell.Merge < 0) return cell.Style->Borders[side];
  const TRect& area = FMerges[static_cast<std::size_t>(cell.Merge)];
  const std::int32_t c = FColBands[col].Index;
  const std::int32_t r = FRowBands[row].Index;
  const bool interior = (side == eLeft && c != area.Left) || (side == eRight && c != area.Right) ||
                        (side == eTop && r != area.Top) || (side == eBottom && r != area.Bottom);
  // Sides inside a merged area are lsNone, which EdgeBetween reads as no grid line.
  if (interior) return {lsNone, kAutomaticColor};
  const TcxSSEdgeStyleRec own = cell.Style->Borders[side];
  // On the outline a position's own edge wins unless it is lsDefault; then the top-left cell's
  // edge for that side applies, so a border set on the top-left cell runs around the whole area.
  return own.Style != lsDefault ? own : MergeStyle(cell.Merge).Borders[side];
}

// Between two cells side by side (a vertical edge) or one above the other.
TCellsPaint::TEdge TCellsPaint::EdgeBetween(const TPlace& before, const TPlace& after,
                                            Qt::Orientation across) const {
  const bool vertical = across == Qt::Vertical;
  const TcxSSEdgeStyleRec none{lsDefault, kAutomaticColor};
  const TcxSSEdgeStyleRec a =
      before.Present ? EdgeOf(before.Row, before.Col, vertical ? eRight : eBottom) : none;
  const TcxSSEdgeStyleRec b = after.Present ? EdgeOf(after.Row, after.Col, vertical ? eLeft : eTop) : none;
  TEdge edge;
  // A drawn border wins over the grid line, and the two sides' edges compete by weight.
  edge.Line = StrongerEdge(a, b);
  if (IsBorderLine(edge.Line.Style)) return edge;
  edge.Line = none;
  // lsNone on either side, as inside merged areas, hides the grid line; lsDefault does not.
  if (a.Style == lsNone || b.Style == lsNone) return edge;
  // A filled cell hides the grid lines around it; so does text spilling over.
  if (before.Present) {
    const TCell& cell = Cell(before.Row, before.Col);
    // Spill only hides vertical edges, the side to the right of a marked cell.
    if (HasFill(ShownStyle(cell)) || (vertical && cell.SpillRight)) return edge;
  }
  if (after.Present && HasFill(ShownStyle(Cell(after.Row, after.Col)))) return edge;
  edge.GridLine = true;
  return edge;
}

bool TCellsPaint::BlocksOutside(std::int32_t col, std::int32_t row) const {
  const TcxSSStoredCell* own = FStorage.OwnCell(col, row);
  if (own && (own->DataType() != dtText || !own->TextEmpty())) return true;
  TRect area;
  // Any position of a merged area blocks, even an empty one.
  return FStorage.MergedCells().FindMergeAt({col, row}, area);
}

bool TCellsPaint::Blocks(std::size_t rowBand, std::int32_t col) const {
  if (const auto band = BandOf(FColBands, col)) {
    const TCell& cell = Cell(rowBand, *band);
    return cell.Content || cell.Merge >= 0;
  }
  // Columns without a band (hidden, or beyond the margin bands) are looked up in the storage.
  return BlocksOutside(col, FRowBands[rowBand].Index);
}

// Text runs across the side between column leftCol and the next one.
void TCellsPaint::MarkSpill(std::size_t rowBand, std::int32_t leftCol) {
  // Only columns with a band record the mark; others are ignored.
  if (const auto band = BandOf(FColBands, leftCol)) Cell(rowBand, *band).SpillRight = true;
}

void TCellsPaint::LayOutTexts() {
  for (std::size_t r = FRowBegin; r < FRowEnd; ++r) {
    // The side texts of a row are laid out before its own cells and are drawn in that order.
    LayOutRowSides(r);
    for (std::size_t c = FColBegin; c < FColEnd; ++c) {
      const TCell& cell = Cell(r, c);
      // Empty cells have nothing to lay out; merged cells are laid out once per area below, from
      // the area's top-left cell.
      if (!cell.Content || cell.Merge >= 0) continue;
      const QRect rect(FColBands[c].Start, FRowBands[r].Start, FColBands[c].Size, FRowBands[r].Size);
      LayOutText(r, FColBands[c].Index, FRowBands[r].Index, rect, *cell.Style, false);
    }
  }
  const TcxSSHeader& cols = FSheet.Cols();
  const TcxSSHeader& rows = FSheet.Rows();
  const std::int32_t firstCol = FColBands[FColBegin].Index;
  const std::int32_t firstRow = FRowBands[FRowBegin].Index;
  for (std::size_t m = 0; m < FMerges.size(); ++m) {
    const TRect& area = FMerges[m];
    const TcxSSStoredCell* topLeft = FStorage.OwnCell(area.Left, area.Top);
    if (!topLeft || (topLeft->DataType() == dtText && topLeft->TextEmpty())) continue;
    // Measured with header distances from the first inner column and row rather than from bands,
    // since an area can start or end outside them.
    const QRect rect(static_cast<int>(cols.GetDistance(firstCol, area.Left)),
                     static_cast<int>(rows.GetDistance(firstRow, area.Top)),
                     static_cast<int>(cols.GetDistance(area.Left, area.Right + 1)),
                     static_cast<int>(rows.GetDistance(area.Top, area.Bottom + 1)));
    if (rect.isEmpty()) continue;
    // rowBand is not used for merged text, which never spills.
    LayOutText(FRowBegin, area.Left, area.Top, rect, MergeStyle(static_cast<std::int32_t>(m)), true);
  }
}

// Texts of cells beside the range may spill into it: the nearest cell with
// content on each side of the row is laid out too.
void TCellsPaint::LayOutRowSides(std::size_t rowBand) {
  const std::int32_t row = FRowBands[rowBand].Index;
  const TcxSSHeader& cols = FSheet.Cols();
  const std::int32_t firstCol = FColBands[FColBegin].Index;
  const std::int32_t lastCol = FColBands[FColEnd - 1].Index;
  // Lays out one outside cell unless it lies in a merged area, is hidden or is empty.
  auto layOut = [&](std::int32_t col) {
    TRect area;
    if (FStorage.MergedCells().FindMergeAt({col, row}, area)) return;
    const int size = cols.GetElementSize(col);
    if (size <= 0) return;
    const TcxSSStoredCell* own = FStorage.OwnCell(col, row);
    if (!own || (own->DataType() == dtText && own->TextEmpty())) return;
    const QRect rect(static_cast<int>(cols.GetDistance(firstCol, col)), FRowBands[rowBand].Start,
                     size, FRowBands[rowBand].Size);
    LayOutText(rowBand, col, row, rect, own->StylePtr ? *own->StylePtr : *FDefaultStyle, false);
  };
  // Searches leftwards for the first position that holds content or lies in a merged area, and
  // stops there even when layOut skips it.
  for (std::int32_t col = firstCol - 1; col >= 0; --col) {
    if (BlocksOutside(col, row)) {
      layOut(col);
      break;
    }
  }
  const std::int32_t contentCols = FStorage.GetContentColCount();
  // To the right, the search ends at the storage's content column count.
  for (std::int32_t col = lastCol + 1; col < contentCols; ++col) {
    if (BlocksOutside(col, row)) {
      layOut(col);
      break;
    }
  }
}

void TCellsPaint::LayOutText(std::size_t rowBand, std::int32_t col, std::int32_t row,
                             const QRect& cellRect, const TcxSSCellStyleRec& style, bool merged) {
  // Whether the cell overlaps the painted width; a wrapped text outside it is dropped, since
  // wrapped text never spills in.
  const bool inside = cellRect.right() >= 0 && cellRect.left() < FWidth;
  const TcxSSFontRec& fontRec = FontRecOf(style);
  TcxSSColor colorIndex = fontRec.FontColor;
  QString text;
  TcxDisplayTextAlignment align = dtaLEFT;
  TcxSSCellRec formula;
  // With ShowFormulas, a formula cell shows its formula text, left aligned, in the font colour.
  if (FOptions.ShowFormulas && FStorage.GetOwnCellRec(col, row, formula) &&
      formula.DataType == dtFunction && formula.FuncRecPtr) {
    text = ToQString(FBook.FormulasCache().FormulaText(*formula.FuncRecPtr));
  } else {
    text = ToQString(FStorage.GetCellDisplayText(col, row, colorIndex));
    align = FStorage.GetCellDisplayTextAlignment(col, row);
  }
  if (text.isEmpty()) return;

  TTextItem item;
  item.Font = &FontOf(fontRec);
  item.Color = QtColor(FontColorToRGB(colorIndex, FBook.Palette()));
  const QFontMetricsF& metrics = item.Font->Metrics();
  const int textLeft = cellRect.left() + kCellTextMargin;
  const int textWidth = std::max(cellRect.width() - 2 * kCellTextMargin, 0);
  // Wrapping comes from the style's word break or from justified horizontal or vertical alignment.
  const bool wrap = style.WordBreak || align == dtaJUSTIFY || style.VertAlign == vaJUSTIFY;

  const qreal lineHeight = metrics.height();
  auto blockTop = [&](qreal blockHeight) {
    switch (style.VertAlign) {
      case vaTOP:
      // Top and justified blocks start one pixel below the cell top, and bottom-aligned blocks end
      // at the cell's last pixel row (QRect::bottom). Centred blocks are floored: top 20, height
      // 17 and a block of 15 start at 21.
      case vaJUSTIFY: return static_cast<qreal>(cellRect.top() + 1);
      case vaBOTTOM: return cellRect.bottom() - blockHeight;
      case vaCENTER: break;
    }
    return std::floor(cellRect.top() + (cellRect.height() - blockHeight) / 2);
  };
  auto lineLeft = [&](qreal width) {
    switch (align) {
      // Right-aligned text ends where the right margin begins; centred text is floored to whole
      // pixels.
      case dtaRIGHT: return std::floor(textLeft + textWidth - width);
      case dtaCENTER: return std::floor(textLeft + (textWidth - width) / 2);
      default: return static_cast<qreal>(textLeft);
    }
  };

  if (wrap) {
    if (!inside) return;
    const QStringList lines = WrapTextLines(item.Font->Font(), text, textWidth);
    // A block taller than the cell still starts at the top and is clipped below.
    const qreal top = std::max(blockTop(lines.size() * lineHeight), static_cast<qreal>(cellRect.top() + 1));
    // fits needs the whole block inside the cell and every line within textWidth; otherwise the
    // cell rectangle clips the item.
    bool fits = top + lines.size() * lineHeight <= cellRect.bottom() + 1;
    for (int i = 0; i < lines.size(); ++i) {
      item.Lines.push_back(item.Font->Line(lines[i]));
      const qreal width = item.Lines.back().Width;
      fits = fits && width <= textWidth;
      item.Baselines.emplace_back(lineLeft(width), top + i * lineHeight + metrics.ascent());
    }
    if (!fits) item.Clip = cellRect;
    FTexts.push_back(std::move(item));
    return;
  }

  TcxSSTextLine line = item.Font->Line(OnOneLine(std::move(text)));
  int spanLeft = cellRect.left();
  int spanRight = cellRect.right() + 1;
  if (align == dtaFILL && line.Width > 0) {
    // Fill repeats the text as many whole times as textWidth holds, at least once, then draws it
    // left aligned; textWidth 50 and a 12-pixel text give 4 copies.
    line = item.Font->Line(line.Text.repeated(std::max(1, static_cast<int>(textWidth / line.Width))));
    align = dtaLEFT;
  } else if (line.Width > textWidth && !merged && !FOptions.ShowFormulas) {
    // Only an overflowing double value is replaced; texts and other values stay as they are and
    // may spill.
    const TcxSSCellValue value = FStorage.GetCellValue(col, row);
    if (std::holds_alternative<double>(value)) {
      // A number is never cut or spilled: it shows as "#" signs.
      const qreal hash = std::max(metrics.horizontalAdvance(u'#'), 1.0);
      // As many '#' as fit, at least one: textWidth 30 and a 7-pixel '#' give 4.
      line = item.Font->Line(QString(std::max(1, static_cast<int>(textWidth / hash)), u'#'));
    }
  }
  const qreal width = line.Width;
  const qreal left = lineLeft(width);
  const qreal right = left + width;

  // Merged texts never spill. Otherwise text past a side extends its span over neighbours that
  // neither hold content nor lie in a merged area: rightwards unless right aligned, leftwards
  // unless left aligned, so centred text can go both ways.
  if (!merged && (left < spanLeft || right > spanRight)) {
    const TcxSSHeader& cols = FSheet.Cols();
    // Into empty neighbours, as far as the text needs and no further than shown.
    for (std::int32_t next = col + 1; right > spanRight && spanRight < FWidth && align != dtaRIGHT &&
                                      !Blocks(rowBand, next);
         ++next) {
      // Marks the side being crossed, which hides its grid line.
      MarkSpill(rowBand, next - 1);
      spanRight += cols.GetElementSize(next);
    }
    // The leftward walk also stops at column 0, or once the span reaches the painted area's left
    // side.
    for (std::int32_t previous = col - 1; left < spanLeft && spanLeft > 0 && previous >= 0 &&
                                          align != dtaLEFT && !Blocks(rowBand, previous);
         --previous) {
      MarkSpill(rowBand, previous);
      spanLeft -= cols.GetElementSize(previous);
    }
  }
  // A span wholly left or right of the painted area has nothing to draw.
  if (spanRight <= 0 || spanLeft >= FWidth) return;
  const qreal top = blockTop(lineHeight);
  item.Lines.push_back(std::move(line));
  item.Baselines.emplace_back(left, top + metrics.ascent());
  // The item is clipped to the span across and to the cell's rows whenever the text reaches past
  // either.
  if (left < spanLeft || right > spanRight || top < cellRect.top() ||
      top + lineHeight > cellRect.bottom() + 1)
    item.Clip = QRect(QPoint(spanLeft, cellRect.top()), QPoint(spanRight - 1, cellRect.bottom()));
  FTexts.push_back(std::move(item));
}

void TCellsPaint::FillRect(const QRect& rect, const TcxSSCellStyleRec& style) {
  const TcxExcelPalette& palette = FBook.Palette();
  const TColorRef window = ColorRefOf(FOptions.WindowColor);
  // The background goes first, with the window colour passed to the background conversion; a
  // pattern is then drawn over it in the foreground colour.
  FPainter.fillRect(rect, QtColor(BackgroundColorToRGB(style.BrushBkColor, palette, window)));
  if (style.BrushStyle != fsSolid)
    FPainter.fillRect(rect, QBrush(QtColor(FontColorToRGB(style.BrushFgColor, palette)),
                                   PatternOf(style.BrushStyle)));
}

void TCellsPaint::PaintFills() {
  // Painting starts from the window colour over the whole inner area; only filled styles draw
  // more.
  FPainter.fillRect(QRect(0, 0, FWidth, FHeight), FOptions.WindowColor);
  for (std::size_t r = FRowBegin; r < FRowEnd; ++r) {
    const TBand& row = FRowBands[r];
    // Neighbours with the same style are filled as one run; merged areas
    // are filled whole below.
    std::size_t c = FColBegin;
    while (c < FColEnd) {
      const TCell& first = Cell(r, c);
      std::size_t end = c + 1;
      if (first.Merge < 0) {
        while (end < FColEnd && Cell(r, end).Merge < 0 && Cell(r, end).Style == first.Style) ++end;
        if (HasFill(*first.Style))
          FillRect(QRect(FColBands[c].Start, row.Start, FColBands[end - 1].End() - FColBands[c].Start,
                         row.Size),
                   *first.Style);
      }
      c = end;
    }
  }
  const TcxSSHeader& cols = FSheet.Cols();
  const TcxSSHeader& rows = FSheet.Rows();
  const std::int32_t firstCol = FColBands[FColBegin].Index;
  const std::int32_t firstRow = FRowBands[FRowBegin].Index;
  for (std::size_t m = 0; m < FMerges.size(); ++m) {
    const TcxSSCellStyleRec& style = MergeStyle(static_cast<std::int32_t>(m));
    if (!HasFill(style)) continue;
    const TRect& area = FMerges[m];
    // A merged area is filled as one rectangle measured with header distances; anything outside
    // the range is cut off by the clip set in PaintSheetCells.
    FillRect(QRect(static_cast<int>(cols.GetDistance(firstCol, area.Left)),
                   static_cast<int>(rows.GetDistance(firstRow, area.Top)),
                   static_cast<int>(cols.GetDistance(area.Left, area.Right + 1)),
                   static_cast<int>(rows.GetDistance(area.Top, area.Bottom + 1))),
             style);
  }
}

void TCellsPaint::PaintGridLines() {
  if (!FOptions.ShowGrid) return;
  // The grid line of a cell is its last column and row of pixels; runs of
  // shown line pieces are drawn as one rectangle.
  for (std::size_t c = FColBegin; c < FColEnd; ++c) {
    const int x = FColBands[c].End() - 1;
    int runTop = -1;
    int runBottom = -1;
    // The loop goes one past the last row, so a run reaching the bottom is flushed.
    for (std::size_t r = FRowBegin; r <= FRowEnd; ++r) {
      const bool shown =
          r < FRowEnd && EdgeBetween(Place(r, c), Place(r, c + 1), Qt::Vertical).GridLine;
      if (shown && runTop < 0) runTop = FRowBands[r].Start;
      if (shown) runBottom = FRowBands[r].End();
      if (!shown && runTop >= 0) {
        // Only EdgeBetween's GridLine decides; a run covers whole rows, from the first shown piece
        // to the last.
        FPainter.fillRect(QRect(x, runTop, 1, runBottom - runTop), FOptions.GridColor);
        runTop = -1;
      }
    }
  }
  for (std::size_t r = FRowBegin; r < FRowEnd; ++r) {
    const int y = FRowBands[r].End() - 1;
    int runLeft = -1;
    int runRight = -1;
    for (std::size_t c = FColBegin; c <= FColEnd; ++c) {
      const bool shown =
          c < FColEnd && EdgeBetween(Place(r, c), Place(r + 1, c), Qt::Horizontal).GridLine;
      if (shown && runLeft < 0) runLeft = FColBands[c].Start;
      if (shown) runRight = FColBands[c].End();
      if (!shown && runLeft >= 0) {
        FPainter.fillRect(QRect(runLeft, y, runRight - runLeft, 1), FOptions.GridColor);
        runLeft = -1;
      }
    }
  }
}

void TCellsPaint::PaintBorders() {
  const TcxExcelPalette& palette = FBook.Palette();
  // The edges left of every inner column and right of the last one (k is
  // the band after the edge), in every inner row; then likewise across.
  for (std::size_t r = FRowBegin; r < FRowEnd; ++r) {
    const TBand& row = FRowBands[r];
    // k runs to FColEnd so the edge right of the last inner column is drawn; with no band there,
    // after is absent and only the left cell's edge counts.
    for (std::size_t k = FColBegin; k <= FColEnd; ++k) {
      const TPlace before = k > 0 ? Place(r, k - 1) : TPlace{};
      const TPlace after = Place(r, k);
      if (!before.Present && !after.Present) continue;
      const TEdge edge = EdgeBetween(before, after, Qt::Vertical);
      if (!IsBorderLine(edge.Line.Style)) continue;
      // The grid line is the pixel before the cell after the edge, or else the last pixel of the
      // cell before it; with no band before the range, the left edge lies at x = -1.
      const int x = after.Present ? FColBands[k].Start - 1 : FColBands[k - 1].End() - 1;
      // From the grid line above the row to the row's own grid line, so DrawBorderLine can close
      // corners with the crossing lines.
      DrawBorderLine(FPainter, Qt::Vertical, x, row.Start - 1, row.End() - 1, edge.Line.Style,
                     QtColor(FontColorToRGB(edge.Line.Color, palette)));
    }
  }
  for (std::size_t k = FRowBegin; k <= FRowEnd; ++k) {
    for (std::size_t c = FColBegin; c < FColEnd; ++c) {
      const TBand& col = FColBands[c];
      const TPlace before = k > 0 ? Place(k - 1, c) : TPlace{};
      const TPlace after = Place(k, c);
      if (!before.Present && !after.Present) continue;
      const TEdge edge = EdgeBetween(before, after, Qt::Horizontal);
      if (!IsBorderLine(edge.Line.Style)) continue;
      const int y = after.Present ? FRowBands[k].Start - 1 : FRowBands[k - 1].End() - 1;
      DrawBorderLine(FPainter, Qt::Horizontal, y, col.Start - 1, col.End() - 1, edge.Line.Style,
                     QtColor(FontColorToRGB(edge.Line.Color, palette)));
    }
  }
}

void TCellsPaint::PaintTexts() {
  const TcxSSFontFace* font = nullptr;
  QColor color;
  for (const TTextItem& item : FTexts) {
    // Font and pen are set only when they change; the pen is also set when the painter has none.
    if (item.Font != font) {
      font = item.Font;
      FPainter.setFont(font->Font());
    }
    if (item.Color != color || FPainter.pen().style() == Qt::NoPen) {
      color = item.Color;
      FPainter.setPen(color);
    }
    if (item.Clip) {
      // save and restore confine the clip to this item; IntersectClip keeps the range clip from
      // PaintSheetCells.
      FPainter.save();
      FPainter.setClipRect(*item.Clip, Qt::IntersectClip);
    }
    for (std::size_t i = 0; i < item.Lines.size(); ++i)
      DrawTextLine(FPainter, item.Baselines[i], item.Lines[i]);
    if (item.Clip) FPainter.restore();
  }
}

void TCellsPaint::Run() {
  // With no inner column or row nothing is drawn; LayOutTexts reads the first inner bands and
  // needs them.
  if (FColBegin == FColEnd || FRowBegin == FRowEnd) return;
  // Layout comes first because it marks the spills that PaintGridLines reads; texts are drawn
  // last, over fills, grid lines and borders.
  LayOutTexts();
  PaintFills();
  PaintGridLines();
  PaintBorders();
  PaintTexts();
}

} // namespace

void PaintSheetCells(QPainter& APainter, const TcxSSBookSheet& ASheet, const TRect& ACells,
                     const QPoint& AOrigin, const TcxSSPaintOptions& AOptions) {
  APainter.save();
  // After translating, the first cell of the range is at (0, 0); the clip below then cuts off the
  // margin bands and any spill or merged area beyond the range.
  APainter.translate(AOrigin);
  TCellsPaint paint(APainter, ASheet, ACells, AOptions);
  APainter.setClipRect(QRect(QPoint(0, 0), paint.Size()), Qt::IntersectClip);
  paint.Run();
  APainter.restore();
}

QRect SheetCellsRect(const TcxSSBookSheet& ASheet, const TPoint& AFrom, const TRect& ACells) {
  const TcxSSHeader& cols = ASheet.Cols();
  const TcxSSHeader& rows = ASheet.Rows();
  const TRect cells = NormalizedRect(ACells);
  auto after = [](std::int32_t index) {
    // The largest index has no next one, so it is kept as it is.
    return index < std::numeric_limits<std::int32_t>::max() ? index + 1 : index;
  };
  // The position is the header distance from AFrom to the range's first cell; the size is the
  // distance from the first cell to one past the last.
  return QRect(static_cast<int>(cols.GetDistance(AFrom.X, cells.Left)),
               static_cast<int>(rows.GetDistance(AFrom.Y, cells.Top)),
               static_cast<int>(cols.GetDistance(cells.Left, after(cells.Right))),
               static_cast<int>(rows.GetDistance(cells.Top, after(cells.Bottom))));
}

} // namespace tabulora
