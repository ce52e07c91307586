// Automatic row height: a row takes the height its texts need.

#include "model/book.h"
#include "model/book_sheet.h"
#include "platform/platform_services.h"
#include "platform/text_measurer.h"
#include "styles/style_cache.h"

#include <algorithm>
#include <vector>

namespace tabulora {

namespace {

constexpr std::int32_t kTextMargin = 2;  // pixels on each side of a cell's text
constexpr std::int32_t kLineMargin = 2;  // pixels added to a font's line height

} // namespace

void TcxSSBookSheet::ApplyAutoHeight(std::int32_t ARow) {
  const TcxCustomSpreadSheetBook& book = Book();
  if (book.IsDataLoading() || !book.RowsAutoHeight() || ARow < 0) return;
  std::int32_t height = 0;
  const std::int32_t lastCol = ContentColCount();
  for (std::int32_t col = 0; col <= lastCol; ++col)
    height = std::max(height, GetCellAutoHeight(col, ARow));
  ApplyRowAutoHeight(ARow, height);
}

void TcxSSBookSheet::ApplyRowAutoHeight(std::int32_t ARow, std::int32_t AHeight) {
  if (AHeight == 0) return;
  // While editing the row starts again from the default height, so that it
  // shrinks when a wrapped text gets shorter; a loaded row only grows.
  if (!Book().FormulasCache().IsLoading()) Rows().ResetDefault(ARow);
  Rows().ApplyAutoSize(ARow, AHeight);
}

void TcxSSBookSheet::ApplyAutoHeights() {
  const TcxCustomSpreadSheetBook& book = Book();
  if (book.IsDataLoading() || !book.RowsAutoHeight()) return;
  // Only texts count, and a text cell always lies within the content
  // extent: the stored cells of each column give every row's height.
  const TcxSSDataStorage& storage = DataStorage();
  std::vector<std::int32_t> heights(static_cast<std::size_t>(std::max(RowCount(), 0)), 0);
  const std::int32_t rowCount = RowCount();
  storage.ForEachOwnCell([&](std::int32_t col, std::int32_t row, const TcxSSStoredCell&) {
    if (row < rowCount)
      heights[static_cast<std::size_t>(row)] =
          std::max(heights[static_cast<std::size_t>(row)], GetCellAutoHeight(col, row));
  });
  for (std::int32_t row = 0; row < RowCount(); ++row)
    ApplyRowAutoHeight(row, heights[static_cast<std::size_t>(row)]);
}

std::int32_t TcxSSBookSheet::GetCellAutoHeight(std::int32_t ACol, std::int32_t ARow) const {
  const TcxSSDataStorage& storage = DataStorage();
  // The own record, read in place: every row of a loaded sheet passes here.
  const TcxSSStoredCell* cell = storage.OwnCell(ACol, ARow);
  if (!cell || cell->DataType() != dtText || cell->TextEmpty() || !cell->StylePtr ||
      !cell->StylePtr->FontPtr)
    return 0;
  TRect area;
  if (storage.CheckInMergeRange(TPoint{ACol, ARow}, area)) return 0;
  const std::int32_t width = Cols().GetElementSize(ACol);
  if (width <= 2 * kTextMargin) return 0;
  const TcxSSCellStyleRec& style = *cell->StylePtr;
  const bool loading = Book().FormulasCache().IsLoading();
  if (!loading && !style.WordBreak) return 0;

  const std::int32_t lineHeight = style.FontPtr->Extents.Height + kLineMargin;
  if (!style.WordBreak) return lineHeight;
  // The text as shown, broken into lines for the cell's text area.
  const std::u16string text = storage.GetCellValueDisplayText(ACol, ARow);
  const auto lines = static_cast<std::int32_t>(
      TextMeasurer().WrapText(style.FontPtr->FontHandle, text, width - 2 * kTextMargin).size());
  if (lines <= 1 && lineHeight < Rows().DefaultSize()) return Rows().DefaultSize();
  return lineHeight * std::max(lines, 1);
}

} // namespace tabulora
