#include "cli/engine_setup.h"

#include "formula/formula_book.h"
#include "formula/formulas_cache.h"
#include "model/book.h"
#include "platform/unicode_text.h"
#include "styles/ss_utils.h"

#include <array>
#include <iostream>
#include <memory>

namespace tabulora::cli {

namespace {

// The formula engine's view of a book: sheets, cells, locale and display options.
class TBookFormulaLink : public IcxFormulaBook {
public:
  explicit TBookFormulaLink(TcxCustomSpreadSheetBook& book) : FBook(book) {}

  int PageCount() const override { return FBook.PageCount(); }
  std::u16string PageCaption(int page) const override { return FBook.Pages(page).Caption(); }
  const TcxSSCellRec* GetCellRecPtr(int page, int col, int row) const override {
    if (page < 0 || page >= FBook.PageCount()) return nullptr;
    const TcxSSDataStorage& storage = FBook.Pages(page).DataStorage();
    if (!storage.HasCell(col, row)) return nullptr;
    // The engine holds a cell pointer only for the next few reads, so a small
    // ring of copies keeps each one valid long enough.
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

// The formulas cache together with the link it reads the book through.
class TLinkedFormulasCache : public TcxSSFormulasCache {
public:
  explicit TLinkedFormulasCache(std::unique_ptr<TBookFormulaLink> link)
      : TcxSSFormulasCache(*link), FLink(std::move(link)) {}

private:
  std::unique_ptr<TBookFormulaLink> FLink;
};

} // namespace

void InstallFormulaEngine() {
  TcxBookEngineFactories factories;
  factories.FormulasCache = [](TcxCustomSpreadSheetBook& book) -> std::unique_ptr<IcxSSFormulasCache> {
    return std::make_unique<TLinkedFormulasCache>(std::make_unique<TBookFormulaLink>(book));
  };
  SetBookEngineFactories(std::move(factories));
}

void ApplyLocale(TcxCustomSpreadSheetBook& book, const TFormatSettings& settings) {
  SetCollationLocale(settings.LocaleName);
  book.SetFormatSettings(settings);
}

void TCliMessageReporter::Report(TMessageKind kind, const std::u16string& text) {
  // Not "error:", which marks a failed script command: the engine's messages
  // accompany commands that still succeed (a formula kept as text, say).
  const char* prefix = kind == TMessageKind::mkInformation ? "engine message: " : "engine warning: ";
  std::cerr << prefix << Utf16ToUtf8(text) << std::endl;
  FPending.push_back(text);
}

std::vector<std::u16string> TCliMessageReporter::Take() {
  std::vector<std::u16string> messages;
  messages.swap(FPending);
  return messages;
}

} // namespace tabulora::cli
