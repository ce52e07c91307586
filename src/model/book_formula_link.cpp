/*
 * Adapts a book to the formula engine's IcxFormulaBook interface, reading and writing the book and
 * its pages' data storage for page count, captions, cell records, extents, locale and number
 * formatting. CreateBookFormulasCache puts one such link and a TcxSSFormulasCache in a single
 * object, with the link in an earlier base so that it outlives every use the cache makes of it.
 */
#include "model/book_formula_link.h"

#include "formula/formulas_cache.h"
#include "model/book.h"
#include "styles/cell_style.h"
#include "styles/ss_utils.h"

namespace tabulora {

int TcxSSBookFormulaLink::PageCount() const { return FBook.PageCount(); }

std::u16string TcxSSBookFormulaLink::PageCaption(int page) const {
  return FBook.Pages(page).Caption();
}

// Pages out of range and cells the storage lacks give null. Each hit takes the next of the 16
// scratch slots (FNext 17 uses slot 1). A returned record therefore stays intact through the next
// 15 hits, and the 16th overwrites it.
const TcxSSCellRec* TcxSSBookFormulaLink::GetCellRecPtr(int page, int col, int row) const {
  if (page < 0 || page >= FBook.PageCount()) return nullptr;
  const TcxSSDataStorage& storage = FBook.Pages(page).DataStorage();
  if (!storage.HasCell(col, row)) return nullptr;
  TcxSSCellRec& rec = FScratch[FNext++ % FScratch.size()];
  storage.GetCellRec(col, row, rec);
  return &rec;
}

TcxStoredExtent TcxSSBookFormulaLink::StoredExtent(int page) const {
  // A page out of range has an empty extent.
  if (page < 0 || page >= FBook.PageCount()) return {0, 0};
  const TcxSSDataStorage& storage = FBook.Pages(page).DataStorage();
  return {storage.MaxColumn(), storage.MaxRow()};
}

void TcxSSBookFormulaLink::SetCellRec(int page, int col, int row, const TcxSSCellRec& rec) {
  FBook.Pages(page).DataStorage().SetCellRec(col, row, rec);
}

const TFormatSettings& TcxSSBookFormulaLink::FormatSettings() const {
  return FBook.FormatSettings();
}

bool TcxSSBookFormulaLink::ShowFormulas() const { return FBook.ShowFormulas(); }

std::u16string TcxSSBookFormulaLink::FormatCellNumber(int page, int col, int row, double value,
                                                      std::uint16_t& color) const {
  TcxSSCellRec rec;
  FBook.Pages(page).DataStorage().GetCellRec(col, row, rec);
  return TcxSSUtils::FormatText(value, rec.StylePtr->FormatIndex, FBook.Precision(), color,
                                FBook.FormatSettings());
}

namespace {

// The link is a base so that it exists before the cache that refers to it
// and goes after it.
struct TBookFormulaLinkHolder {
  explicit TBookFormulaLinkHolder(TcxCustomSpreadSheetBook& book) : FLink(book) {}
  TcxSSBookFormulaLink FLink;
};

class TcxSSBookFormulasCache : private TBookFormulaLinkHolder, public TcxSSFormulasCache {
public:
  explicit TcxSSBookFormulasCache(TcxCustomSpreadSheetBook& book)
      : TBookFormulaLinkHolder(book), TcxSSFormulasCache(FLink) {}
};

} // namespace

std::unique_ptr<IcxSSFormulasCache> CreateBookFormulasCache(TcxCustomSpreadSheetBook& book) {
  return std::make_unique<TcxSSBookFormulasCache>(book);
}

} // namespace tabulora
