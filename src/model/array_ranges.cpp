/*
 * Checks that an edit to a sheet keeps array formulas and data tables whole, throwing
 * ESpreadSheetError before anything changes. Each check fetches the sheet's array ranges from the
 * book's formulas cache and gets none while a file loads. It normalizes the edited rectangle and
 * tests each array against it with two predicates: Meets (they share a cell) and Inside
 * (containment). CellArrayRange asks the cache for the array of a single formula cell.
 */
#include "model/array_ranges.h"

#include "model/book.h"
#include "model/book_sheet.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"

#include <limits>

namespace tabulora {

namespace {

// Stands in for an open right or bottom edge, so a rectangle reaches to the end of the sheet.
constexpr std::int32_t kFar = std::numeric_limits<std::int32_t>::max();

// Closed rectangles meet when they share at least one cell: columns 2..4 and 4..6 meet at column
// 4.
bool Meets(const TRect& a, const TRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
         inner.Bottom <= outer.Bottom;
}

// The arrays of the sheet, none while the book loads a file.
std::vector<TRect> SheetArrays(const TcxSSBookSheet& sheet) {
  const IcxSSFormulasCache& formulas = sheet.Book().FormulasCache();
  if (formulas.IsLoading()) return {};
  return formulas.ArrayRanges(sheet.PageIndex());
}

[[noreturn]] void Refuse() { throw ESpreadSheetError(ResString(TResString::sCannotChangeArrayPart)); }

} // namespace

bool CellArrayRange(const TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TRect& range) {
  const TcxSSStoredCell* cell = sheet.DataStorage().OwnCell(col, row);
  // Only a formula cell with a record can belong to an array; the cache decides from that record.
  if (!cell || cell->DataType() != dtFunction || !cell->FuncRecPtr()) return false;
  return sheet.Book().FormulasCache().ArrayRange(cell->FuncRecPtr(), range);
}

void CheckArrayParts(const TcxSSBookSheet& sheet, const TRect& rect) {
  // The whole sheet contains every array, so nothing can be cut.
  if (rect.Left < 0 && rect.Top < 0 && rect.Right < 0 && rect.Bottom < 0) return;
  const TRect area = NormalizedRect(rect);
  for (const TRect& array : SheetArrays(sheet))
    if (Meets(array, area) && !Inside(array, area)) Refuse();
}

void CheckNoArrays(const TcxSSBookSheet& sheet, const TRect& rect) {
  const TRect area = NormalizedRect(rect);
  // A one-cell array cannot be split, so only larger arrays refuse.
  for (const TRect& array : SheetArrays(sheet))
    if ((array.Left != array.Right || array.Top != array.Bottom) && Meets(array, area)) Refuse();
}

void CheckArrayShift(const TcxSSBookSheet& sheet, const TRect& cells, TcxSSCellsModify modify,
                     bool isDelete) {
  const std::vector<TRect> arrays = SheetArrays(sheet);
  if (arrays.empty()) return;
  TRect band = NormalizedRect(cells);
  // Negative left or top edges are clamped to 0, so the band starts on the sheet.
  band.Left = std::max(band.Left, 0);
  band.Top = std::max(band.Top, 0);
  // The cells deleted, and those that move.
  TRect removed{0, 0, -1, -1};
  TRect moved{0, 0, -1, -1};
  switch (modify) {
    case msShiftCol:
      // Cells moved sideways keep the column their formulas were made in:
      // no array may lie in the rows from the band's left column on.
      for (const TRect& array : arrays)
        if (Meets(array, TRect{band.Left, band.Top, kFar, band.Bottom})) Refuse();
      return;
    case msShiftRow:
      removed = band;
      // Insertion moves the band's columns from its top row down; deletion moves only the rows
      // below it. Deleting rows 3..5 of columns 1..2 moves rows 6 onward of columns 1..2.
      moved = TRect{band.Left, isDelete ? band.Bottom + 1 : band.Top, band.Right, kFar};
      break;
    case msAllRow:
      removed = TRect{0, band.Top, kFar, band.Bottom};
      moved = TRect{0, isDelete ? band.Bottom + 1 : band.Top, kFar, kFar};
      break;
    case msAllCol:
      removed = TRect{band.Left, 0, band.Right, kFar};
      moved = TRect{isDelete ? band.Right + 1 : band.Left, 0, kFar, kFar};
      break;
  }
  for (const TRect& array : arrays) {
    // An array wholly inside the deleted or the moved cells goes or moves whole; one that only
    // partly overlaps either is refused.
    if (isDelete && Meets(array, removed) && !Inside(array, removed)) Refuse();
    if (Meets(array, moved) && !Inside(array, moved)) Refuse();
  }
}

} // namespace tabulora
