// Every formula of the third-party sample workbooks: its tokens read as text,
// the engine parses the text, and the engine's tokens written as BIFF8 read
// back as the same text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "biff_workbook_builder.h"
#include "formula/fake_formula_book.h"
#include "formula/formulas_cache.h"
#include "formula/function_table.h"
#include "formula/function_handler.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "platform/unicode_text.h"
#include "support/test_support.h"
#include "xls/biff_formula_codec.h"
#include "xls/compound_document_reader.h"

namespace tabulora {
namespace {

using namespace testing;

// Converts with the codec and keeps every call with its text.
class TRecordingCodec : public IcxBiffFormulaConverter {
public:
  struct TCall {
    std::int32_t Col, Row;
    std::vector<std::uint8_t> Tokens, Extra;
    TcxBiffFormulaSource Source;
    std::u16string Text;
    std::int32_t Sheet;  // BOUNDSHEET index of the formula's sheet, -1 for a name's
  };

  std::u16string ConvertFormulas(std::int32_t col, std::int32_t row,
                                 std::span<const std::uint8_t> tokens,
                                 std::span<const std::uint8_t> extra, TcxBiffFormulaSource source,
                                 const TcxBiffFormulaContext& context) override {
    std::u16string text = FReader.ConvertFormulas(col, row, tokens, extra, source, context);
    Calls.push_back({col, row, {tokens.begin(), tokens.end()}, {extra.begin(), extra.end()}, source,
                     text, context.CurrentSheet});
    Context = context;
    return text;
  }
  bool UnknownFunction() const override { return FReader.UnknownFunction(); }
  bool ReadsOtherBooks() const override { return FReader.ReadsOtherBooks(); }

  std::vector<TCall> Calls;
  TcxBiffFormulaContext Context;

private:
  TFormatSettings FSettings;
  TcxFormulaReader FReader{FSettings};
};

// Why a text the engine's parser refuses could not be parsed, judged from
// the text: the constructs the engine's formulas have no token for.
std::string RefusalReason(const std::u16string& text) {
  // A function name the engine's table does not hold: add-in, user-defined
  // and future (_xlfn.) functions, called through function 255.
  for (std::size_t open = text.find(u'('); open != std::u16string::npos; open = text.find(u'(', open + 1)) {
    std::size_t start = open;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1] < 0x80 ? text[start - 1] : 'a')) ||
                         text[start - 1] == u'.' || text[start - 1] == u'_'))
      --start;
    TcxFuncDefinition def;
    if (start < open && !FuncDefByName(text.substr(start, open - start), def))
      return "function named by the file (add-in, user-defined or _xlfn.)";
  }
  const std::string t = Utf16ToUtf8(text);
  if (t.find('{') != std::string::npos) return "array constant";
  if (t.find("#REF!") != std::string::npos) return "deleted or external reference";
  for (const char* error : {"#NULL!", "#DIV/0!", "#VALUE!", "#NAME!", "#NUM!", "#N/A!"})
    if (t.find(error) != std::string::npos) return "error constant";
  return "other";
}

TEST(BiffFormulaCodecCorpus, EveryFormulaReadsParsesAndRoundTrips) {
  const auto corpus = CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "sample workbooks not present";

  std::map<std::string, int> tally;
  std::map<std::string, std::vector<std::string>> examples;
  auto note = [&](const std::string& kind, const std::string& example) {
    ++tally[kind];
    if (examples[kind].size() < 6) examples[kind].push_back(example);
  };

  for (const TCorpusEntry& entry : CorpusCatalogue(*corpus)) {
    if (entry.Category != "biff8") continue;
    const std::filesystem::path& file = entry.File;
    SCOPED_TRACE(file.string());
    std::vector<std::uint8_t> stream;
    try {
      stream = ReadWorkbookStream(ReadFileBytes(file));
    } catch (const std::exception&) {
      continue;  // the container's own tests cover this
    }
    TRecordingBook book;
    TRecordingCodec codec;
    TcxExcelFileReader reader(&book, codec, FakeClassifyFormat, TFormatSettings());
    if (!reader.AssignWorkbookStream(stream)) continue;
    try {
      reader.OpenStream();
    } catch (const std::exception&) {
      // What was read before the damage still counts.
    }

    // The engine's view of the file: its sheets (chart sheets among them, so
    // that pages are BOUNDSHEET indexes), its names with their sheets in
    // file order, and the other books.
    TFakeFormulaBook formulaBook;
    formulaBook.Captions = codec.Context.BoundSheets;
    TCollectingMessageReporter reporter;
    TScopedMessageReporter scoped(reporter);
    TcxSSFormulasCache cache(formulaBook);
    std::vector<TcxSSDefinedNameInfo> names;
    for (std::size_t i = 0; i < codec.Context.Names.size(); ++i) {
      TcxSSDefinedNameInfo name;
      name.Name = codec.Context.Names[i];
      name.Scope = codec.Context.NameSheets[i];
      names.push_back(name);
    }
    static_cast<IcxSSFormulasCache&>(cache).DefineNames(names, false);
    cache.SetExternalBooks(book.ExternalBooks);
    // What our writer writes: this workbook's SUPBOOK with an EXTERNSHEET
    // entry per sheet, the other books' SUPBOOKs, then the add-in book; the
    // table's entries follow the sheets'.
    TcxBiffFormulaContext written;
    written.BoundSheets = formulaBook.Captions;
    written.Names = codec.Context.Names;
    written.NameSheets = codec.Context.NameSheets;
    using TKind = TcxBiffFormulaContext::TSupBook::TKind;
    written.SupBooks = {TcxBiffFormulaContext::TSupBook(TKind::Internal)};
    for (const TcxBiffFormulaContext::TSupBook& other : codec.Context.SupBooks)
      if (other.Kind == TKind::Workbook || other.Kind == TKind::Link) written.SupBooks.push_back(other);
    const auto externalBooks = static_cast<int>(written.SupBooks.size() - 1);
    written.SupBooks.emplace_back(TKind::AddIn);
    TcxExternSheetTable externSheets(static_cast<std::uint16_t>(formulaBook.Captions.size()));
    TcxAddInFunctionNames addIns(externSheets);
    auto writtenEntries = [&] {
      written.SheetXlt.clear();
      written.SheetXltLast.clear();
      written.XtiSupBook.clear();
      for (std::uint16_t i = 0; i < formulaBook.Captions.size(); ++i) {
        written.SheetXlt.push_back(i);
        written.SheetXltLast.push_back(i);
        written.XtiSupBook.push_back(0);
      }
      for (const TcxExternSheetTable::TEntry& entry : externSheets.Entries()) {
        written.SheetXlt.push_back(entry.First);
        written.SheetXltLast.push_back(entry.Last);
        written.XtiSupBook.push_back(entry.Book == TcxExternSheetTable::kAddInBook
                                         ? static_cast<std::uint16_t>(externalBooks + 1)
                                         : entry.Book);
      }
    };
    TFormatSettings settings;
    TcxFormulaReader readBack(settings);

    const std::string where = file.filename().string();
    for (const auto& call : codec.Calls) {
      const std::string text = Utf16ToUtf8(call.Text);
      const std::string at = where + " R" + std::to_string(call.Row + 1) + "C" +
                             std::to_string(call.Col + 1) + ": " + text;
      ++tally["conversions"];
      if (call.Text.empty()) {
        note("no formula of its own (shared, array or table cell)", at);
        continue;
      }
      if (call.Text[0] != u'=') {
        std::string hex;
        for (std::uint8_t b : call.Tokens) {
          char buffer[4];
          std::snprintf(buffer, sizeof buffer, "%02X ", b);
          hex += buffer;
        }
        note("not converted: " + text, at + " [" + hex + "]");
        // The only documented tokens the codec does not read are the
        // natural-language label tokens of old files (code 0x18).
        if (text == "Formula not construct") {
          EXPECT_NE(std::find(call.Tokens.begin(), call.Tokens.end(), 0x18), call.Tokens.end()) << at;
        }
        continue;
      }
      TcxSSFuncRec rec;
      rec.Col = call.Col;
      rec.Row = call.Row;
      rec.Page = std::max(call.Sheet, 0);
      rec.States = fsSource;
      cache.FuncHandler().StringToTokens(call.Text, rec);
      reporter.Take();
      if (rec.FuncTree.Empty()) {
        note("parser refuses: " + RefusalReason(call.Text), at);
        continue;
      }
      ++tally["parsed"];
      const std::u16string canonical = cache.FuncHandler().TokensToString(rec);
      std::vector<std::uint8_t> arrayData;
      const TcxStackItem tokens = TokensToExcelFormat(
          rec, {formulaBook.PageCount(), &externSheets, &addIns, &arrayData, externalBooks});
      ASSERT_FALSE(tokens.Empty()) << at;
      written.SupBooks.back().ExternNames = addIns.Names();
      writtenEntries();
      written.CurrentSheet = call.Sheet;
      const std::u16string again = readBack.ConvertFormulas(
          call.Col, call.Row, tokens.Tokens, arrayData, TcxBiffFormulaSource::fsCellFormula, written);
      EXPECT_EQ(Utf16ToUtf8(again), Utf16ToUtf8(canonical)) << at;
      if (again == canonical) ++tally["round trips"];
      if (canonical != call.Text) note("engine's canonical text differs from the file's", at + "  ->  " + Utf16ToUtf8(canonical));
    }
  }

  std::cout << "[ corpus  ] formula conversions:\n";
  for (const auto& [kind, count] : tally) {
    std::cout << "  " << count << "  " << kind << "\n";
    for (const auto& e : examples[kind]) std::cout << "      " << e << "\n";
  }
  // Every parsed formula round-trips; unparsed texts are explained above.
  EXPECT_EQ(tally["round trips"], tally["parsed"]);
  EXPECT_EQ(tally["not converted: Unknown function"], 0);
}

} // namespace
} // namespace tabulora
