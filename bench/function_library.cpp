// Function library speed: SUM over a full 65,536-row column, and a full
// recalculation of a sheet of 50,000 mixed formulas (products, a SUM over a
// row, a running total down a column, IF/ROUND/ABS, MAX-MIN+AVERAGE).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formula/formula_book.h"
#include "formula/formulas_cache.h"
#include "platform/format_settings.h"

namespace {

using namespace tabulora;

// One sheet of 8 columns by 65,536 rows held densely, as a grid view's book
// would answer cell reads in constant time.
class TBenchBook : public IcxFormulaBook {
public:
  // 8 columns by 65,536 rows gives 524,288 preallocated slots.
  static constexpr int kCols = 8;
  static constexpr int kRows = 65536;

  // Every slot starts as a default record with its FUsed flag false, so no cell exists until
  // SetCellRec marks it.
  TBenchBook() : FCells(static_cast<std::size_t>(kCols) * kRows), FUsed(FCells.size(), false) {}

  int PageCount() const override { return 1; }
  std::u16string PageCaption(int) const override { return u"Sheet1"; }
  // Reads outside page 0 or outside the 8 x 65,536 grid, and slots never written, yield nullptr.
  const TcxSSCellRec* GetCellRecPtr(int page, int col, int row) const override {
    if (page != 0 || col < 0 || col >= kCols || row < 0 || row >= kRows) return nullptr;
    std::size_t at = Index(col, row);
    return FUsed[at] ? &FCells[at] : nullptr;
  }
  void SetCellRec(int, int col, int row, const TcxSSCellRec& rec) override {
    FCells[Index(col, row)] = rec;
    FUsed[Index(col, row)] = true;
  }
  const TFormatSettings& FormatSettings() const override { return FSettings; }
  bool ShowFormulas() const override { return false; }
  // No number formatting: always empty text.
  std::u16string FormatCellNumber(int, int, int, double, std::uint16_t&) const override {
    return {};
  }

  void SetText(int col, int row, const std::string& text) {
    TcxSSCellRec rec;
    rec.Text.assign(text.begin(), text.end());
    SetCellRec(0, col, row, rec);
  }

private:
  // The layout is column-major: col * 65,536 + row. For example, column 1, row 0 is slot 65,536.
  static std::size_t Index(int col, int row) {
    return static_cast<std::size_t>(col) * kRows + static_cast<std::size_t>(row);
  }
  std::vector<TcxSSCellRec> FCells;
  std::vector<bool> FUsed;
  TFormatSettings FSettings;
};

void AddFormula(TBenchBook& book, TcxSSFormulasCache& cache, int col, int row,
                const std::string& text) {
  book.SetText(col, row, text);
  cache.AddFunction(0, col, row);
}

void BM_SumOfFullColumn(benchmark::State& state) {
  TBenchBook book;
  TcxSSFormulasCache cache(book);
  // Column A holds row % 1000 followed by .5, for example 234.5 for row 1234.
  for (int row = 0; row < 65536; ++row) book.SetText(0, row, std::to_string(row % 1000) + ".5");
  // The formula goes in B1 and reads all 65,536 cells of column A.
  AddFormula(book, cache, 1, 0, "=SUM(A1:A65536)");
  for (auto _ : state) cache.FullReCalc();
  // The rate counts the 65,536 cells summed in each pass.
  state.counters["cells/s"] =
      benchmark::Counter(65536.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SumOfFullColumn)->Unit(benchmark::kMillisecond);

// At namespace scope this kRows is 10,000, while TBenchBook's own kRows stays 65,536 inside that
// class.
constexpr int kRows = 10000;  // five formula columns: 50,000 formulas

void BM_FullRecalcMixedSheet(benchmark::State& state) {
  TBenchBook book;
  TcxSSFormulasCache cache(book);
  for (int row = 0; row < kRows; ++row) {
    // Column A holds 1 to 97 (row % 97 + 1). Column B holds (row * 7) % 89 plus .25, for example
    // 7.25 for row 1.
    book.SetText(0, row, std::to_string(row % 97 + 1));
    book.SetText(1, row, std::to_string((row * 7) % 89) + ".25");
  }
  for (int row = 0; row < kRows; ++row) {
    std::string r = std::to_string(row + 1);
    AddFormula(book, cache, 2, row, "=A" + r + "*B" + r);
    AddFormula(book, cache, 3, row, "=SUM(A" + r + ":C" + r + ")");
    // A running total down column E. Row 0 is =C1, and row 5 is =E5+C6, adding this row's product
    // to the total above.
    AddFormula(book, cache, 4, row, row == 0 ? "=C1" : "=E" + std::to_string(row) + "+C" + r);
    AddFormula(book, cache, 5, row,
               "=IF(A" + r + ">B" + r + ",ROUND(A" + r + "/3,2),ABS(B" + r + "-A" + r + "))");
    AddFormula(book, cache, 6, row,
               "=MAX(A" + r + ":B" + r + ")-MIN(A" + r + ":B" + r + ")+AVERAGE(A" + r + ":D" + r + ")");
  }
  // Time only a sheet whose formulas really compute values.
  cache.FullReCalc();
  // The first recalculation checks every formula. Any one that is not in state fsSource, has an
  // empty result, or has a first result token other than a number marks the run as an error, and
  // the timing is skipped.
  for (const auto& rec : cache.FuncList())
    if (rec->States != fsSource || rec->CalcResult.Empty() || rec->CalcResult.Tokens[0] != tcNumber) {
      state.SkipWithError("a formula of the sheet gives no number");
      return;
    }
  for (auto _ : state) cache.FullReCalc();
  const double formulas = 5.0 * kRows;
  state.counters["formulas"] = formulas;
  // kIsRate combined with kInvert turns formulas per second into seconds per formula.
  state.counters["time/formula"] = benchmark::Counter(
      formulas * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullRecalcMixedSheet)->Unit(benchmark::kMillisecond);

} // namespace
