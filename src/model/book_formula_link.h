#pragma once
// The formula engine of a book: the formulas cache reads and writes the
// book's cells, sheet captions and locale through TcxSSBookFormulaLink.
// Every new book gets this engine unless the program installs other makers
// (SetBookEngineFactories).

#include "formula/formula_book.h"
#include "model/formulas_cache_link.h"

#include <array>
#include <cstddef>
#include <memory>

namespace tabulora {

class TcxCustomSpreadSheetBook;

class TcxSSBookFormulaLink : public IcxFormulaBook {
public:
  explicit TcxSSBookFormulaLink(TcxCustomSpreadSheetBook& book) : FBook(book) {}

  int PageCount() const override;
  std::u16string PageCaption(int page) const override;
  // A copy of the stored record, null when the cell has none. The storage
  // keeps cells in a packed form, so the copy lives in a small ring: the
  // cache holds such a pointer only while it reads the cell.
  const TcxSSCellRec* GetCellRecPtr(int page, int col, int row) const override;
  // The columns of the page's storage and the most row slots any of them has.
  TcxStoredExtent StoredExtent(int page) const override;
  void SetCellRec(int page, int col, int row, const TcxSSCellRec& rec) override;
  const TFormatSettings& FormatSettings() const override;
  bool ShowFormulas() const override;
  std::u16string FormatCellNumber(int page, int col, int row, double value,
                                  std::uint16_t& color) const override;

private:
  TcxCustomSpreadSheetBook& FBook;
  mutable std::array<TcxSSCellRec, 16> FScratch;
  mutable std::size_t FNext = 0;
};

// The real formulas cache (with the built-in function library) working on the book.
std::unique_ptr<IcxSSFormulasCache> CreateBookFormulasCache(TcxCustomSpreadSheetBook& book);

} // namespace tabulora
