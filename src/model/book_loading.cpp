/*
 * Implements the loading interfaces a file reader drives. TcxSSBookLoading forwards book-level
 * calls to the book and hands out one TcxSSSheetLoading per page, made on first request, and each
 * sheet loader forwards headers, dimensions, view options, array formulas and data tables to its
 * sheet. Merged areas are tested against the file's bounds, against areas merged earlier in the
 * load, and against a cell budget the book loader keeps for all sheets. A cell is written straight
 * into vacant storage only during a quiet file load, reusing style records remembered per style
 * key for one style-cache generation; every other cell takes the generic IcxBookSheet::LoadCell
 * path.
 */
#include "model/book_loading.h"

#include "model/book.h"
#include "model/cell_object.h"
#include "styles/style_cache.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace tabulora {

namespace {

// XF indexes are 16-bit.
constexpr std::int32_t kMaxStyleKey = 0xFFFF;
// The last column and row a file's sheet can have (IV65536).
constexpr std::int32_t kLastFileColumn = 255;
constexpr std::int32_t kLastFileRow = 65535;

// Every kind other than hkColumns selects the rows header.
TcxSSHeader& HeaderOf(TcxSSBookSheet& sheet, TcxSSHeaderKind kind) {
  return kind == hkColumns ? sheet.Cols() : sheet.Rows();
}

} // namespace

void TcxSSSheetLoading::SetHeaderElement(TcxSSHeaderKind kind, std::int32_t index,
                                         std::int32_t size, std::int32_t originalSize,
                                         bool locked, bool visible) {
  TcxSSHeader& header = HeaderOf(FSheet, kind);
  header.SetElementSize(index, size);
  header.SetElementLockProtect(index, locked);
  header.SetElementVisible(index, visible);
  header.SetElementOriginalSize(index, originalSize);
}

void TcxSSSheetLoading::SetDefaultSize(TcxSSHeaderKind kind, std::int32_t size,
                                       std::int32_t originalSize) {
  TcxSSHeader& header = HeaderOf(FSheet, kind);
  header.SetDefaultSize(size);
  header.SetDefaultOriginalSize(originalSize);
}

void TcxSSSheetLoading::MergeCells(const TRect& rect, bool isMerge) {
  TcxSSMergedCellsStorage& merged = FSheet.DataStorage().MergedCells();
  // A split goes to the storage unchecked and leaves FMergedRows as it was, so later areas meeting
  // the split one are still left out.
  if (!isMerge) {
    merged.ApplyMerge(rect, false);
    return;
  }
  const bool onSheet = rect.Left >= 0 && rect.Top >= 0 && rect.Left <= rect.Right &&
                       rect.Top <= rect.Bottom && rect.Right <= kLastFileColumn &&
                       rect.Bottom <= kLastFileRow;
  // Counted in 64 bits: A1:B3 gives (1 - 0 + 1) * (2 - 0 + 1) = 6. The budget test subtracts from
  // MaxMergedCells, which FMergedCells never passes, so no sum can overflow.
  const std::int64_t cells =
      onSheet ? (std::int64_t{rect.Right} - rect.Left + 1) * (std::int64_t{rect.Bottom} - rect.Top + 1) : 0;
  // Merging an area that meets one read before would widen both and flag
  // the cells of the union again, over and over for a file full of them.
  if (!onSheet || cells > TcxSSBookLoading::MaxMergedCells - FBook.FMergedCells ||
      MeetsLoadedMerge(rect)) {
    ++FBook.FMergedAreasLeftOut;
    return;
  }
  FBook.FMergedCells += cells;
  // Right is at most 255 here, so the table never has more than 256 columns.
  if (FMergedRows.size() <= static_cast<std::size_t>(rect.Right))
    FMergedRows.resize(static_cast<std::size_t>(rect.Right) + 1);
  for (std::int32_t col = rect.Left; col <= rect.Right; ++col)
    FMergedRows[static_cast<std::size_t>(col)].emplace(rect.Top, rect.Bottom);
  merged.AddDisjointMerge(rect);
}

bool TcxSSSheetLoading::MeetsLoadedMerge(const TRect& rect) const {
  // Columns past the table hold no area; with an empty table lastCol is -1 and the loop is
  // skipped.
  const std::int32_t lastCol =
      std::min<std::int32_t>(rect.Right, static_cast<std::int32_t>(FMergedRows.size()) - 1);
  for (std::int32_t col = rect.Left; col <= lastCol; ++col) {
    const auto& rows = FMergedRows[static_cast<std::size_t>(col)];
    // The area starting last at or above the rectangle's bottom row is the
    // only one of the column that can reach into it.
    auto above = rows.upper_bound(rect.Bottom);
    // With areas 2->4 and 10->12 in a column, rows 5..9 find 2->4 and 4 < 5, so they do not meet;
    // rows 4..9 meet it.
    if (above != rows.begin() && std::prev(above)->second >= rect.Top) return true;
  }
  return false;
}

void TcxSSSheetLoading::SetArrayFormula(const TRect& range, const std::u16string& text) {
  FSheet.PlaceArrayFormula(range, text);
}

void TcxSSSheetLoading::SetDataTable(const TRect& range, const TcxSSDataTable& table) {
  FSheet.PlaceDataTable(range, table);
}

void TcxSSSheetLoading::SetDimension(std::int32_t cols, std::int32_t rows) {
  FSheet.SetDimension(cols, rows);
}

void TcxSSSheetLoading::SetProtected(bool value) { FSheet.SetProtected(value); }

void TcxSSSheetLoading::SetViewOptions(const TRect& selection, bool showFormulas, bool showGrid,
                                       bool showHeaders, bool /*unused*/) {
  FSheet.SetShowFormulas(showFormulas);
  FSheet.SetShowGrid(showGrid);
  FSheet.SetShowHeaders(showHeaders);
  FSheet.DataStorage().StoreSelection(selection);
  FSheet.Book().UpdateControl();
}

std::unique_ptr<IcxSpreadSheetCell> TcxSSSheetLoading::GetCell(std::int32_t col,
                                                               std::int32_t row) {
  return FSheet.GetCellObject(col, row);
}

TcxSSCellStyleRec*& TcxSSSheetLoading::RememberedStyle(std::int32_t styleKey) {
  const TcxSSStyleCache& styles = FSheet.Book().StyleCache();
  // A new generation means the cache may have freed or replaced a remembered record, so every
  // entry is dropped before any is read.
  if (FStyleGeneration != styles.Generation()) {
    std::fill(FKeyStyles.begin(), FKeyStyles.end(), nullptr);
    FStyleGeneration = styles.Generation();
  }
  const auto index = static_cast<std::size_t>(styleKey);
  // LoadCell comes here only with keys 0 .. 0xFFFF, so the table holds at most 65,536 entries.
  if (index >= FKeyStyles.size()) FKeyStyles.resize(index + 1, nullptr);
  return FKeyStyles[index];
}

void TcxSSSheetLoading::LoadCell(std::int32_t col, std::int32_t row,
                                 const TcxSSCellStyleRec* style, std::int32_t styleKey,
                                 TcxLoadedText kind, const std::u16string& text) {
  TcxCustomSpreadSheetBook& book = FSheet.Book();
  TcxSSDataStorage& storage = FSheet.DataStorage();
  // Reading a file: no cell is locked, no event is raised, nothing is
  // recorded, and a vacant position reads as the default cell.
  const bool direct = book.IsDataLoading() && book.Listener().IsLocked() &&
                      !book.History().AcceptsActions() && storage.IsRowAllowed(row) &&
                      storage.IsVacant(col, row) &&
                      (!style || (styleKey >= 0 && styleKey <= kMaxStyleKey));
  if (!direct) {
    IcxBookSheet::LoadCell(col, row, style, styleKey, kind, text);
    return;
  }
  TcxSSStyleCache& styles = book.StyleCache();
  TcxSSCellStyleRec* const defaultStyle = styles.DefaultStyleRec();
  // A cell without a style takes the default record.
  TcxSSCellStyleRec* target = defaultStyle;
  if (style) {
    target = RememberedStyle(styleKey);
    if (!target) {
      // The first cell of a key goes through the cell objects so that the style code finds or
      // makes the record; the record the cell then holds is remembered.
      const std::unique_ptr<IcxSpreadSheetCell> cell = GetCell(col, row);
      cell->GetStyle()->AssignStyleRec(*style, false);
      TcxSSCellRec rec;
      storage.GetCellRec(col, row, rec);
      // Called again because the assignment may have moved the style cache to a new generation.
      // That call clears the stale entries first, so the pointer is stored under the current
      // generation.
      RememberedStyle(styleKey) = rec.StylePtr;
      if (text.empty()) return;
      if (kind == ltPlain)
        cell->SetPlainText(text);
      else if (kind == ltNumber)
        cell->SetNumberText(text);
      else
        cell->AssignText(text, false, false);
      return;
    }
  }
  // A typed text takes the generic path unless the typing rules, under the target's format,
  // classify it as plain text.
  if (kind == ltTyped && !text.empty()) {
    TDateTime date = 0;
    std::int64_t amount = 0;
    // A "%" may make a percentage of the text in a percent format.
    if (text.find(u'%') != std::u16string::npos ||
        ClassifyTypedText(text, target->FormatIndex, book.FormatSettings(), date, amount) !=
            ttkText) {
      IcxBookSheet::LoadCell(col, row, style, styleKey, kind, text);
      return;
    }
  }
  if (style) {
    // The references the style object moves: it takes one on the default
    // record (which stops at the largest count), then the cell moves from
    // there to its new record.
    book.MarkModified();
    if (defaultStyle->RefCount < std::numeric_limits<std::int32_t>::max()) ++defaultStyle->RefCount;
    if (target != defaultStyle) {
      ++target->RefCount;
      styles.ReleaseRefCount(0);
    }
  }
  // ltPlain is stored as lkText and ltNumber as lkNumber. Any other kind, such as a typed text
  // that classified as plain or an empty one, is stored as lkNone.
  storage.StoreVacantCell(col, row, target, text,
                          kind == ltPlain ? lkText : kind == ltNumber ? lkNumber : lkNone);
}

IcxBookSheet* TcxSSBookLoading::AddSheet(const std::u16string& name, bool /*isMacroSheet*/) {
  // The new page is appended, so its index is PageCount() - 1; the macro-sheet flag is not used.
  FBook.AddSheetPage(name);
  return GetSheet(FBook.PageCount() - 1);
}

void TcxSSBookLoading::BeginUpdate() { FBook.BeginUpdate(); }

void TcxSSBookLoading::DefineNames(const std::vector<TcxSSDefinedNameInfo>& names) {
  FBook.FormulasCache().DefineNames(names, false);
}

void TcxSSBookLoading::SetExternalBooks(std::vector<TcxSSExternalBook> books) {
  FBook.FormulasCache().SetExternalBooks(std::move(books));
}

void TcxSSBookLoading::EndUpdate() { FBook.EndUpdate(); }

IcxBookSheet* TcxSSBookLoading::GetSheet(std::int32_t page) {
  if (page < 0 || page >= FBook.PageCount()) return nullptr;
  // The table grows to the page count on demand. Each page's loader is made once and kept, so its
  // merge table and remembered styles persist across calls.
  if (FSheets.size() < static_cast<std::size_t>(FBook.PageCount()))
    FSheets.resize(static_cast<std::size_t>(FBook.PageCount()));
  auto& sheet = FSheets[static_cast<std::size_t>(page)];
  if (!sheet) sheet = std::make_unique<TcxSSSheetLoading>(FBook.Pages(page), *this);
  return sheet.get();
}

std::int32_t TcxSSBookLoading::PageCount() const { return FBook.PageCount(); }

void TcxSSBookLoading::SetProtected(bool value) { FBook.SetProtected(value); }

void TcxSSBookLoading::SetDefaultStyle(const TcxSSCellStyleRec& rec) { FBook.SetDefaultStyle(rec); }

void TcxSSBookLoading::SetPalette(const TcxPaletteColors& colors) { FBook.SetPalette(colors); }

void TcxSSBookLoading::SetPageVisible(std::int32_t page, bool visible) {
  FBook.SetPageVisible(page, visible);
}

void TcxSSBookLoading::SetDate1904(bool /*value*/) {}

} // namespace tabulora
