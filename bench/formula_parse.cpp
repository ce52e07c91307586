// Parsing speed: formulas of the shape =A1*B1+SUM(C1:E1), each in its own
// cell, through the handler that AddFunction uses; rebuilding their text; and
// recalculating a long chain of formulas.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench_support.h"
#include "formula/formula_book.h"
#include "formula/formulas_cache.h"
#include "formula/function_handler.h"
#include "platform/format_settings.h"

namespace {

using namespace tabulora;


// The number of formulas handled in each timed pass.
constexpr int kFormulas = 100000;

// Row numbers wrap at 65,536. For example, i = 70000 gives row 4465 and the text
// =A4465*B4465+SUM(C4465:E4465). The ASCII text is widened into char16_t one byte at a time.
std::vector<std::u16string> MakeFormulas() {
  std::vector<std::u16string> texts;
  texts.reserve(kFormulas);
  for (int i = 0; i < kFormulas; ++i) {
    std::string row = std::to_string(i % 65536 + 1);
    std::string text = "=A" + row + "*B" + row + "+SUM(C" + row + ":E" + row + ")";
    texts.emplace_back(text.begin(), text.end());
  }
  return texts;
}

void BM_ParseFormulas(benchmark::State& state) {
  bench::TEmptyFormulaBook book;
  TcxSSFormulasCache cache(book);
  std::vector<std::u16string> texts = MakeFormulas();
  for (auto _ : state) {
    for (int i = 0; i < kFormulas; ++i) {
      // A fresh record for each formula, so tokens from an earlier parse are never carried into
      // the next one.
      TcxSSFuncRec rec;
      rec.Col = 6;
      // The record's position is column index 6 and a zero-based row one less than the row written
      // in its text.
      rec.Row = i % 65536;
      cache.FuncHandler().StringToTokens(texts[i], rec);
      // Keeps the token buffer observable, so the parse is not optimised away.
      benchmark::DoNotOptimize(rec.FuncTree.Tokens.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFormulas);
  state.counters["formulas/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFormulas,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseFormulas)->Unit(benchmark::kMillisecond);

// Parses every formula once before timing, so each pass measures only TokensToString rebuilding
// text from the stored tokens.
void BM_FormulaTextFromTokens(benchmark::State& state) {
  bench::TEmptyFormulaBook book;
  TcxSSFormulasCache cache(book);
  std::vector<std::u16string> texts = MakeFormulas();
  std::vector<TcxSSFuncRec> records(kFormulas);
  for (int i = 0; i < kFormulas; ++i) {
    records[i].Col = 6;
    records[i].Row = i % 65536;
    cache.FuncHandler().StringToTokens(texts[i], records[i]);
  }
  for (auto _ : state) {
    for (const TcxSSFuncRec& rec : records) {
      std::u16string text = cache.FuncHandler().TokensToString(rec);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.counters["formulas/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFormulas,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormulaTextFromTokens)->Unit(benchmark::kMillisecond);

// A sheet whose cells live in a hash map: inputs in A..E, formulas in F.
class TMapBook : public bench::TEmptyFormulaBook {
public:
  // The key packs the row above the low 8 bits, which hold the column. For example, row 2, column
  // 5 gives 512 | 5 = 517. The page argument is ignored, and an absent cell yields nullptr.
  const TcxSSCellRec* GetCellRecPtr(int, int col, int row) const override {
    auto it = FCells.find((static_cast<std::int64_t>(row) << 8) | col);
    return it == FCells.end() ? nullptr : &it->second;
  }
  void SetCellRec(int, int col, int row, const TcxSSCellRec& rec) override {
    // operator[] inserts a new cell or overwrites the one already at that key.
    FCells[(static_cast<std::int64_t>(row) << 8) | col] = rec;
  }

private:
  std::unordered_map<std::int64_t, TcxSSCellRec> FCells;
};

// Full recalculation of 100,000 formulas of the shape =A2*B2+C2+F1, each
// reading the one above: fetching, operators and the walk over referenced
// formulas.
void BM_RecalcChain(benchmark::State& state) {
  TMapBook book;
  TcxSSFormulasCache cache(book);
  // Each row gets inputs A to E, with column col holding row % 7 + col as text, and a formula in
  // F. Row 0 gets =A1*B1+C1, and row 1 gets =A2*B2+C2+F1, so every formula after the first depends
  // on the one above.
  for (int row = 0; row < kFormulas; ++row) {
    std::string r = std::to_string(row + 1);
    for (int col = 0; col < 5; ++col) {
      TcxSSCellRec input;
      std::string value = std::to_string(row % 7 + col);
      input.Text.assign(value.begin(), value.end());
      book.SetCellRec(0, col, row, input);
    }
    std::string text = "=A" + r + "*B" + r + "+C" + r + (row > 0 ? "+F" + std::to_string(row) : "");
    TcxSSCellRec formula;
    formula.Text.assign(text.begin(), text.end());
    // The text is stored before AddFunction, which receives only the formula's position and so can
    // find its text only in the book.
    book.SetCellRec(0, 5, row, formula);
    cache.AddFunction(0, 5, row);
  }
  // Only ReCalc is timed; building the sheet stays outside the loop.
  for (auto _ : state) cache.ReCalc();
  state.counters["formulas/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFormulas,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecalcChain)->Unit(benchmark::kMillisecond);

} // namespace
