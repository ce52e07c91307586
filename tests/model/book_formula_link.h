#pragma once
// Connects a book to the real formulas cache for tests of the cell access:
// the cache reads and writes the book's cells through this link.

#include "formula/formula_book.h"
#include "formula/formulas_cache.h"
#include "model/book.h"
#include "styles/ss_utils.h"

#include <array>
#include <memory>

namespace tabulora::testing {

class TBookFormulaLink : public IcxFormulaBook {
public:
  explicit TBookFormulaLink(TcxCustomSpreadSheetBook& book) : FBook(book) {}

  // Installs a formulas cache working on this link's book.
  void Install() { FBook.SetFormulasCache(std::make_unique<TcxSSFormulasCache>(*this)); }
  TcxSSFormulasCache& Cache() const {
    return static_cast<TcxSSFormulasCache&>(FBook.FormulasCache());
  }

  int PageCount() const override { return FBook.PageCount(); }
  std::u16string PageCaption(int page) const override { return FBook.Pages(page).Caption(); }
  const TcxSSCellRec* GetCellRecPtr(int page, int col, int row) const override {
    if (page < 0 || page >= FBook.PageCount()) return nullptr;
    const TcxSSDataStorage& storage = FBook.Pages(page).DataStorage();
    if (!storage.HasCell(col, row)) return nullptr;
    // A small ring of copies: the cache keeps a pointer only briefly.
    TcxSSCellRec& rec = FScratch[FNext++ % FScratch.size()];
    storage.GetCellRec(col, row, rec);
    return &rec;
  }
  void SetCellRec(int page, int col, int row, const TcxSSCellRec& rec) override {
    FBook.Pages(page).DataStorage().SetCellRec(col, row, rec);
  }
  const TFormatSettings& FormatSettings() const override { return FBook.FormatSettings(); }
  bool ShowFormulas() const override { return FBook.ShowFormulas(); }
  std::u16string FormatCellNumber(int page, int col, int row, double value,
                                  std::uint16_t& color) const override {
    TcxSSCellRec rec;
    FBook.Pages(page).DataStorage().GetCellRec(col, row, rec);
    return TcxSSUtils::FormatText(value, rec.StylePtr->FormatIndex, FBook.Precision(), color,
                                  FBook.FormatSettings());
  }

private:
  TcxCustomSpreadSheetBook& FBook;
  mutable std::array<TcxSSCellRec, 16> FScratch;
  mutable std::size_t FNext = 0;
};

} // namespace tabulora::testing
