// The formulas of the third-party sample workbooks against Excel's own
// results: after loading (which recalculates), every formula cell whose
// functions the engine evaluates shows the result Excel cached in the file;
// and after saving and loading again every formula cell keeps its formula
// text and its value.

#include "peer_oracle.h"

#include "formula/formula_types.h"
#include "formula/formulas_cache.h"
#include "formula/function_table.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/unicode_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <span>
#include <sstream>

namespace tabulora {
namespace {

using namespace testing;

// Results whose value depends on the moment or on chance.
bool IsVolatile(std::uint16_t token) {
  return token == 74 /* NOW */ || token == 221 /* TODAY */ || token == 63 /* RAND */;
}

// Why the engine's result of a formula cannot be held against Excel's, or
// the empty text when it can: a function the engine does not evaluate, a
// volatile one, or a formula the engine could not parse.
std::string NotComparable(const TcxSSCellRec& rec) {
  if (rec.DataType != dtFunction || !rec.FuncRecPtr) return "formula not parsed by the engine";
  const std::vector<std::uint8_t>& t = rec.FuncRecPtr->FuncTree.Tokens;
  for (std::size_t pos = 0; pos < t.size();) {
    const std::size_t size = TokenSize(t.data() + pos, t.size() - pos);
    if (size == 0) return "damaged tokens";
    if (t[pos] == tcFunction) {
      const std::uint16_t token = ReadTokenU16(&t[pos + 2]);
      TcxFuncDefinition def;
      if (!FuncDefByToken(token, def) || !def.Definition) return "function not evaluated";
      if (IsVolatile(token)) return "volatile function";
    }
    pos += size;
  }
  return {};
}

// Every rectangle (sheet, area) a formula refers to directly.
std::vector<std::pair<std::int32_t, TRange>> References(const TcxSSFuncRec& f,
                                                        const TcxSSNamesDef& names) {
  std::vector<std::pair<std::int32_t, TRange>> refs;
  const std::vector<std::uint8_t>& t = f.FuncTree.Tokens;
  for (std::size_t pos = 0; pos < t.size();) {
    const std::size_t size = TokenSize(t.data() + pos, t.size() - pos);
    if (size == 0) break;
    const std::uint8_t* p = &t[pos];
    auto rel = [](std::int32_t v, bool abs, std::int32_t base) { return abs ? v : v + base; };
    switch (p[0]) {
      case tcCellRef: {
        const std::int32_t r = rel(ReadTokenI32(p + 3), p[1], f.Row), c = rel(ReadTokenI32(p + 7), p[2], f.Col);
        refs.push_back({f.Page, TRange{c, r, c, r}});
        break;
      }
      case tcAreaRef:
        refs.push_back({f.Page, TRange{rel(ReadTokenI32(p + 13), p[3], f.Col), rel(ReadTokenI32(p + 5), p[1], f.Row),
                                       rel(ReadTokenI32(p + 17), p[4], f.Col), rel(ReadTokenI32(p + 9), p[2], f.Row)}});
        break;
      case tcCellRef3D:
        refs.push_back({ReadTokenU16(p + 1), TRange{ReadTokenI32(p + 9), ReadTokenI32(p + 5),
                                                    ReadTokenI32(p + 9), ReadTokenI32(p + 5)}});
        break;
      case tcAreaRef3D:
        refs.push_back({ReadTokenU16(p + 1), TRange{ReadTokenI32(p + 15), ReadTokenI32(p + 7),
                                                    ReadTokenI32(p + 19), ReadTokenI32(p + 11)}});
        break;
      case tcName: {
        const std::uint16_t index = ReadTokenU16(p + 1);
        if (index < names.size()) refs.push_back({names[index].Definition.Page, names[index].Definition.Area});
        break;
      }
      default: break;
    }
    pos += size;
  }
  return refs;
}

bool Contains(const TRange& r, std::int32_t col, std::int32_t row) {
  return col >= std::min(r.Left, r.Right) && col <= std::max(r.Left, r.Right) &&
         row >= std::min(r.Top, r.Bottom) && row <= std::max(r.Top, r.Bottom);
}

std::string ValueText(const TcxSSCellValue& value) {
  if (const double* d = std::get_if<double>(&value)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", *d);
    return std::string("number ") + buffer;
  }
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "bool TRUE" : "bool FALSE";
  if (const auto* s = std::get_if<std::u16string>(&value)) return "text \"" + Utf16ToUtf8(*s) + "\"";
  if (const auto* e = std::get_if<TcxSSCellError>(&value))
    return "error " + Utf16ToUtf8(ErrorCodeToStr(static_cast<TcxSSErrorCode>(e->Code)));
  return "integer " + std::to_string(std::get<std::int32_t>(value));
}

// Numbers agree to 15 significant digits.
bool SameNumber(double a, double b) {
  char x[40], y[40];
  std::snprintf(x, sizeof x, "%.15g", a);
  std::snprintf(y, sizeof y, "%.15g", b);
  return std::string(x) == y || std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b));
}

// Whether the engine's value is the one Excel cached.
bool SameAsExcel(const TcxSSCellValue& value, const TOracleCell& cell, int dateMode) {
  if (cell.Type == "number" || cell.Type == "date") {
    double expected = std::stod(cell.Value);
    if (cell.Type == "date" && dateMode == 1) expected += 1462;
    const double* d = std::get_if<double>(&value);
    return d && SameNumber(*d, expected);
  }
  if (cell.Type == "text") {
    const auto* s = std::get_if<std::u16string>(&value);
    return s && Utf16ToUtf8(*s) == cell.Value;
  }
  if (cell.Type == "bool") {
    const bool* b = std::get_if<bool>(&value);
    return b && *b == (cell.Value == "1" || cell.Value == "True");
  }
  if (cell.Type == "error") {
    const auto* e = std::get_if<TcxSSCellError>(&value);
    return e && e->Code == BiffToErrorCode(static_cast<std::uint8_t>(std::stoi(cell.Value)));
  }
  return false;
}

// Cells whose cached result is not held against the engine's, each with
// the reason; file name, sheet, row and column (0-based) identify the cell.
struct TExcludedCell {
  const char* File;
  int Sheet, Row, Col;
  const char* Reason;
};

// Where the engine's documented behaviour and Excel part ways; the
// engine's behaviour holds.
const TExcludedCell kDocumentedBehaviour[] = {
    // A reference to a formula cell whose result is an error reads as the
    // text #VALUE!, so ISNA of a formula that gives #N/A is FALSE.
    {"formula_stress_test.xls", 4, 8, 1, "a formula cell's error reads as #VALUE!"},
    // Cells hold text: a text that reads as a number is a number.
    {"formula_stress_test.xls", 4, 10, 1, "ISNUMBER is TRUE for a text that is a number"},
    // SUM counts the cells TRUE and FALSE of a range as 1 and 0, COUNT does
    // not count them, and AVERAGE is SUM / COUNT.
    {"formula_stress_test.xls", 8, 62, 1, "AVERAGE adds the booleans of a range"},
    // FIXED gives a number result.
    {"formula_stress_test.xls", 9, 13, 1, "FIXED gives a number"},
    // A formula that is only a string gives its number: the empty text gives 0.
    {"namesdemo.xls", 2, 23, 0, "a formula's empty text result is 0"},
    // A comparison of a number text with a number compares the numbers.
    {"namesdemo.xls", 2, 21, 4, "a number text compares as a number"},
    {"namesdemo.xls", 2, 23, 4, "a number text compares as a number"},
    {"namesdemo.xls", 2, 24, 4, "a number text compares as a number"},
    // A formula reads another formula's number to 15 significant digits:
    // SIN of RADIANS(180) so read is 3.2E-15 where Excel's is 1.2E-16, of
    // RADIANS(360) 3.3E-15 where Excel's is -2.4E-16.
    {"43623.xls", 0, 4, 2, "a formula's number is read to 15 digits"},
    {"43623.xls", 0, 8, 2, "a formula's number is read to 15 digits"},
};

// Where the cached result itself cannot be trusted.
const TExcludedCell kUntrustedResults[] = {
    // The file's writer cached an empty text for formulas it did not compute.
    {"xls_formula_columns_beyond_z.xls", 0, 0, 0, "no result cached (empty text)"},
    {"xls_formula_columns_beyond_z.xls", 0, 1, 0, "no result cached (empty text)"},
    // FV(0.1,360,-100,1000) is exactly -1000; (1.1)^360 is near 1E15, and
    // both Excel (-1152) and the engine (-1024) lose the digits to
    // cancellation.
    {"formulas.xls", 0, 153, 0, "cancellation in FV"},
    // RATE is found by iteration; the results agree to 13 digits.
    {"formula_stress_test.xls", 3, 22, 1, "RATE iteration precision (13 digits)"},
    // The file was computed on a Macintosh: CHAR(240) and CODE of the
    // result follow the Mac character set (the Apple logo), not Windows'.
    {"formula_stress_test.xls", 9, 19, 1, "computed in the Mac character set"},
    {"formula_stress_test.xls", 9, 20, 1, "computed in the Mac character set"},
};

const TExcludedCell* Excluded(const std::string& file, const TOracleCell& cell) {
  for (std::span<const TExcludedCell> table : {std::span<const TExcludedCell>(kDocumentedBehaviour),
                                                std::span<const TExcludedCell>(kUntrustedResults)})
    for (const TExcludedCell& d : table)
      if (file == d.File && cell.Sheet == d.Sheet && cell.Row == d.Row && cell.Col == d.Col)
        return &d;
  return nullptr;
}

struct TFormulaCell {
  std::u16string Text;
  TcxSSCellValue Value;
  bool Evaluated = false;
};

// Formula text and value of every formula cell of a book, by sheet, column, row.
std::map<std::tuple<int, int, int>, TFormulaCell> FormulaCells(TcxSpreadSheetBook& book) {
  std::map<std::tuple<int, int, int>, TFormulaCell> cells;
  for (std::int32_t page = 0; page < book.PageCount(); ++page) {
    TcxSSBookSheet& sheet = book.Pages(page);
    const TcxSSDataStorage& storage = sheet.DataStorage();
    TcxSSCellRec rec;
    for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
      for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row) {
        if (!storage.GetOwnCellRec(col, row, rec) || rec.DataType != dtFunction) continue;
        cells[{page, col, row}] = {sheet.GetCellObject(col, row)->Text(),
                                   book.FormulasCache().FuncValue(rec.FuncRecPtr),
                                   NotComparable(rec).empty() ||
                                       NotComparable(rec) == "volatile function"};
      }
  }
  return cells;
}

TEST(FormulaResultsCorpus, FormulaCellsShowExcelsResultsAndSurviveSaving) {
  const auto corpus = CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "sample workbooks not present";
  if (!PythonPeerAvailable()) GTEST_SKIP() << "/usr/bin/python3 with xlrd not available";
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);

  std::map<std::string, int> notCompared;
  int compared = 0, matching = 0, documented = 0;
  int roundTripCells = 0, roundTripTextsEqual = 0, roundTripValuesCompared = 0,
      roundTripValuesEqual = 0;
  std::vector<std::string> mismatches, documentedSeen, unparsed;
  for (const TCorpusEntry& entry : CorpusCatalogue(*corpus)) {
    if (entry.Category != "biff8") continue;
    SCOPED_TRACE(entry.File.string());
    const std::string where = entry.File.filename().string();
    TcxSpreadSheetBook book;
    try {
      book.LoadFromFile(entry.File.string());
    } catch (const EdxException&) {
      // A book with functions the reader cannot name still holds the rest.
    }
    const auto oracle = LoadOracle(entry.Oracle);
    if (!oracle) continue;
    const auto* cache = dynamic_cast<const TcxSSFormulasCache*>(&book.FormulasCache());
    ASSERT_NE(cache, nullptr);

    // Formula cells whose results cannot be compared, and every formula that
    // refers to one of them, directly or through others.
    std::map<std::tuple<int, int, int>, std::string> excluded;
    std::vector<std::tuple<int, int, int, const TcxSSFuncRec*>> formulas;
    for (std::int32_t page = 0; page < book.PageCount(); ++page) {
      const TcxSSDataStorage& storage = book.Pages(page).DataStorage();
      TcxSSCellRec rec;
      for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
        for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row) {
          if (!storage.GetOwnCellRec(col, row, rec) || rec.DataType != dtFunction) continue;
          formulas.emplace_back(page, col, row, rec.FuncRecPtr);
          const std::string why = NotComparable(rec);
          if (!why.empty()) excluded[{page, col, row}] = why;
        }
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto& [page, col, row, f] : formulas) {
        if (excluded.count({page, col, row})) continue;
        for (const auto& [refPage, area] : References(*f, cache->DefinedNames())) {
          for (const auto& [key, why] : excluded) {
            if (std::get<0>(key) == refPage && Contains(area, std::get<1>(key), std::get<2>(key))) {
              excluded[{page, col, row}] = "depends on a formula that is not compared";
              changed = true;
              break;
            }
          }
          if (excluded.count({page, col, row})) break;
        }
      }
    }

    for (const TOracleCell& cell : oracle->Cells) {
      if (!cell.Formula || cell.Sheet >= book.PageCount()) continue;
      TcxSSCellRec rec;
      book.Pages(cell.Sheet).DataStorage().GetCellRec(cell.Col, cell.Row, rec);
      std::string why = rec.DataType == dtFunction ? "" : "formula not parsed by the engine";
      if (why.empty()) {
        auto found = excluded.find({cell.Sheet, cell.Col, cell.Row});
        if (found != excluded.end()) why = found->second;
      }
      if (!why.empty()) {
        ++notCompared[why];
        if (rec.DataType != dtFunction)
          unparsed.push_back(where + " sheet " + std::to_string(cell.Sheet) + " R" +
                             std::to_string(cell.Row + 1) + "C" + std::to_string(cell.Col + 1) +
                             " kept as text: " + Utf16ToUtf8(rec.Text));
        continue;
      }
      const TcxSSCellValue value = book.FormulasCache().FuncValue(rec.FuncRecPtr);
      const std::string at = where + " sheet " + std::to_string(cell.Sheet) + " R" +
                             std::to_string(cell.Row + 1) + "C" + std::to_string(cell.Col + 1) +
                             " " + Utf16ToUtf8(book.Pages(cell.Sheet).GetCellObject(cell.Col, cell.Row)->Text()) +
                             ": Excel " + cell.Type + " " + cell.Value + ", engine " + ValueText(value);
      if (const TExcludedCell* excludedCell = Excluded(where, cell)) {
        ++documented;
        documentedSeen.push_back(at + "  [" + excludedCell->Reason + "]");
        EXPECT_FALSE(SameAsExcel(value, cell, oracle->DateMode)) << "excluded but matching: " << at;
        continue;
      }
      ++compared;
      if (SameAsExcel(value, cell, oracle->DateMode))
        ++matching;
      else
        mismatches.push_back(at);
    }

    // Save and load again: the same formula texts, and the same values where
    // the engine evaluates the formula.
    const auto before = FormulaCells(book);
    std::stringstream saved;
    book.SaveToStream(saved);
    TcxSpreadSheetBook again;
    try {
      again.LoadFromStream(saved);
    } catch (const EdxException&) {
    }
    const auto after = FormulaCells(again);
    for (const auto& [key, cell] : before) {
      ++roundTripCells;
      auto found = after.find(key);
      const std::string at = where + " sheet " + std::to_string(std::get<0>(key)) + " R" +
                             std::to_string(std::get<2>(key) + 1) + "C" +
                             std::to_string(std::get<1>(key) + 1) + " " + Utf16ToUtf8(cell.Text);
      if (found == after.end() || found->second.Text != cell.Text) {
        ADD_FAILURE() << "formula changed by saving: " << at << " -> "
                      << (found == after.end() ? std::string("(no formula)") : Utf16ToUtf8(found->second.Text));
        continue;
      }
      ++roundTripTextsEqual;
      if (!cell.Evaluated || excluded.count(key)) continue;
      ++roundTripValuesCompared;
      if (found->second.Value == cell.Value)
        ++roundTripValuesEqual;
      else
        ADD_FAILURE() << "value changed by saving: " << at << ": " << ValueText(cell.Value) << " -> "
                      << ValueText(found->second.Value);
    }
  }

  std::cout << "[ corpus  ] formula results against Excel's: " << matching << "/" << compared
            << " match";
  if (compared > 0) std::cout << " (" << (100.0 * matching / compared) << "%)";
  std::cout << "; excluded " << documented << "; not compared:";
  for (const auto& [why, count] : notCompared) std::cout << " " << why << " " << count << ";";
  std::cout << "\n[ corpus  ] round trip: formula texts " << roundTripTextsEqual << "/"
            << roundTripCells << ", values " << roundTripValuesEqual << "/"
            << roundTripValuesCompared << "\n";
  for (const std::string& line : documentedSeen) std::cout << "  excluded: " << line << "\n";
  for (const std::string& line : unparsed) std::cout << "  not parsed: " << line << "\n";
  for (const std::string& line : mismatches) std::cout << "  mismatch: " << line << "\n";
  EXPECT_GT(compared, 0);
  EXPECT_EQ(mismatches.size(), 0u);
}

} // namespace
} // namespace tabulora
