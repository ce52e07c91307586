// Arbitrary bytes through the formula codec in both directions. The first
// byte splits the input into token bytes and the trailing data of a file
// formula. Besides crashes and hangs it traps when a text the engine parses
// does not survive writing and reading back, and when the engine's own
// tokens, written as BIFF8, cannot be read at all.

#include "formula/formula_book.h"
#include "formula/formulas_cache.h"
#include "formula/function_handler.h"
#include "platform/format_settings.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "xls/biff_formula_codec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace tabulora;

class TFuzzBook : public IcxFormulaBook {
public:
  int PageCount() const override { return 3; }
  std::u16string PageCaption(int page) const override {
    static const std::u16string captions[] = {u"Sheet1", u"My Sheet", u"Data"};
    return captions[page];
  }
  const TcxSSCellRec* GetCellRecPtr(int, int, int) const override { return nullptr; }
  void SetCellRec(int, int, int, const TcxSSCellRec&) override {}
  const TFormatSettings& FormatSettings() const override { return FSettings; }
  bool ShowFormulas() const override { return false; }
  std::u16string FormatCellNumber(int, int, int, double, std::uint16_t&) const override { return {}; }

private:
  TFormatSettings FSettings;
};

TcxBiffFormulaContext Context() {
  TcxBiffFormulaContext c;
  c.BoundSheets = {u"Sheet1", u"My Sheet", u"Data"};
  c.SheetXlt = {0, 1, 2};
  c.XtiSupBook = {0, 0, 0, 1};
  using TKind = TcxBiffFormulaContext::TSupBook::TKind;
  c.SupBooks = {TcxBiffFormulaContext::TSupBook(TKind::Internal), TcxBiffFormulaContext::TSupBook(TKind::AddIn, {u"EDATE"})};
  c.Names = {u"Rate", u"_xlfn.IFERROR"};
  return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return 0;
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scoped(reporter);
  static const TcxBiffFormulaContext context = Context();
  TFormatSettings settings;
  TcxFormulaReader reader(settings);
  const std::span<const uint8_t> bytes(AData + 1, ASize - 1);
  const size_t split = std::min<size_t>(AData[0], bytes.size());
  const std::u16string text = reader.ConvertFormulas(3, 4, bytes.first(split), bytes.subspan(split),
                                                     TcxBiffFormulaSource::fsSharedFormula, context);

  TFuzzBook book;
  TcxSSFormulasCache cache(book);
  cache.DefineName(u"Rate", 0, TRange{0, 0, 0, 0}, TNameValidation::NoValidation);
  cache.DefineName(u"_xlfn.IFERROR", 0, TRange{0, 0, 0, 0}, TNameValidation::NoValidation);
  // What the writer wrote is read back as the file it makes: one
  // EXTERNSHEET entry per sheet, then those the encoder added (spans of
  // sheets, the add-in SUPBOOK whose EXTERNNAME entries name the functions
  // called by name); array constants' values follow the tokens.
  TcxExternSheetTable externSheets(3);
  TcxAddInFunctionNames addIns(externSheets);
  std::vector<std::uint8_t> arrayData;
  const TcxBiffWriteContext writeContext(book.PageCount(), &externSheets, &addIns, &arrayData);
  const auto written = [&] {
    using TKind = TcxBiffFormulaContext::TSupBook::TKind;
    TcxBiffFormulaContext file = context;
    file.SheetXlt = {0, 1, 2};
    file.SheetXltLast = {0, 1, 2};
    file.XtiSupBook = {0, 0, 0};
    file.SupBooks = {TcxBiffFormulaContext::TSupBook(TKind::Internal),
                     TcxBiffFormulaContext::TSupBook(TKind::AddIn, addIns.Names())};
    for (const TcxExternSheetTable::TEntry& entry : externSheets.Entries()) {
      file.XtiSupBook.push_back(entry.Book == TcxExternSheetTable::kAddInBook ? 1 : 0);
      file.SheetXlt.push_back(entry.First);
      file.SheetXltLast.push_back(entry.Last);
    }
    return file;
  };

  // A text the engine takes must come back from its BIFF8 form unchanged.
  if (!text.empty() && text[0] == u'=') {
    TcxSSFuncRec rec;
    rec.Col = 3;
    rec.Row = 4;
    cache.FuncHandler().StringToTokens(text, rec);
    if (!rec.FuncTree.Empty()) {
      const std::u16string canonical = cache.FuncHandler().TokensToString(rec);
      const TcxStackItem tokens = TokensToExcelFormat(rec, writeContext);
      if (tokens.Empty() && rec.FuncTree.Size() < 4000) __builtin_trap();
      if (!tokens.Empty() &&
          reader.ConvertFormulas(3, 4, tokens.Tokens, arrayData, TcxBiffFormulaSource::fsCellFormula,
                                 written()) != canonical)
        __builtin_trap();
    }
  }

  // The input taken as the engine's own tokens: written when they make one
  // expression, and then readable.
  TcxSSFuncRec engine;
  engine.Col = 3;
  engine.Row = 4;
  engine.FuncTree.Tokens.assign(bytes.begin(), bytes.end());
  const TcxStackItem biff = TokensToExcelFormat(engine, writeContext);
  if (!biff.Empty()) {
    const std::u16string back =
        reader.ConvertFormulas(3, 4, biff.Tokens, arrayData, TcxBiffFormulaSource::fsCellFormula, written());
    if (back.empty() || back == ResString(TResString::sUnknownFunction)) __builtin_trap();
  }
  return 0;
}
