#include "model/book_loading.h"

#include "model/book.h"
#include "model/cell_object.h"

namespace tabulora {

namespace {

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
  FSheet.DataStorage().MergedCells().ApplyMerge(rect, isMerge);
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

IcxBookSheet* TcxSSBookLoading::AddSheet(const std::u16string& name, bool /*isMacroSheet*/) {
  FBook.AddSheetPage(name);
  return GetSheet(FBook.PageCount() - 1);
}

void TcxSSBookLoading::BeginUpdate() { FBook.BeginUpdate(); }

void TcxSSBookLoading::DefineName(const std::u16string& name, std::int32_t page,
                                  const TRect& area) {
  FBook.DefineName(name, page, area);
}

void TcxSSBookLoading::EndUpdate() { FBook.EndUpdate(); }

IcxBookSheet* TcxSSBookLoading::GetSheet(std::int32_t page) {
  if (page < 0 || page >= FBook.PageCount()) return nullptr;
  if (FSheets.size() < static_cast<std::size_t>(FBook.PageCount()))
    FSheets.resize(static_cast<std::size_t>(FBook.PageCount()));
  auto& sheet = FSheets[static_cast<std::size_t>(page)];
  if (!sheet) sheet = std::make_unique<TcxSSSheetLoading>(FBook.Pages(page));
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
