// Typing into cells through the cell access object: many short values of
// every kind, one very long wrapped text, and one formula of many terms. The
// long entries run at several lengths so that the fitted complexity shows a
// step that grows faster than the length.

#include "../tests/model/book_formula_link.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "styles/cell_style.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace tabulora;

struct TBenchBook {
  TBenchBook() : Link(std::make_unique<testing::TBookFormulaLink>(Book)) { Link->Install(); }
  TcxSpreadSheetBook Book;
  std::unique_ptr<testing::TBookFormulaLink> Link;
};

void BM_TypeShortValues(benchmark::State& state) {
  const std::u16string inputs[] = {u"123",      u"1.5E3",  u"1/2/2013", u"12:30",
                                   u"$1,234.50", u"TRUE",  u"plain",    u"=A1+1"};
  constexpr int kRows = 2000;
  for (auto _ : state) {
    state.PauseTiming();
    auto bench = std::make_unique<TBenchBook>();
    state.ResumeTiming();
    // As a bulk caller does: one recalculation at the end, not one per cell.
    bench->Book.BeginUpdate();
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < 8; ++col)
        bench->Book.GetCellObject(col, row)->SetText(inputs[(row + col) % 8]);
    bench->Book.EndUpdate();
    state.PauseTiming();
    bench.reset();
    state.ResumeTiming();
  }
  state.counters["per_cell"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kRows * 8,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeShortValues)->Unit(benchmark::kMillisecond);

// One typed value in a book holding many formulas: every entry ends with a
// full recalculation, so its cost follows the number of formulas.
void BM_TypeIntoBookWithFormulas(benchmark::State& state) {
  TBenchBook bench;
  bench.Book.BeginUpdate();
  for (std::int64_t row = 1; row <= state.range(0); ++row)
    bench.Book.GetCellObject(1, static_cast<std::int32_t>(row))->SetText(u"=A1*2");
  bench.Book.EndUpdate();
  int value = 0;
  for (auto _ : state) bench.Book.GetCellObject(0, 0)->SetText(std::u16string(1, u'0' + (++value % 10)));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TypeIntoBookWithFormulas)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

void BM_TypeLongWrappedText(benchmark::State& state) {
  std::u16string text(static_cast<std::size_t>(state.range(0)), u'x');
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = u' ';
  TBenchBook bench;
  bench.Book.GetCellObject(0, 0)->Style().SetWordBreak(true);
  bool flip = false;
  for (auto _ : state) {
    text.back() = (flip = !flip) ? u'y' : u'z';  // a real change every time
    bench.Book.GetCellObject(0, 0)->SetText(text);
    benchmark::DoNotOptimize(bench.Book.GetCellObject(0, 0)->Text());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TypeLongWrappedText)
    ->RangeMultiplier(4)
    ->Range(6250, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_TypeLongFormula(benchmark::State& state) {
  std::u16string formula = u"=A2";
  for (std::int64_t i = 1; i < state.range(0); ++i) formula += u"+A2";
  TBenchBook bench;
  bench.Book.GetCellObject(0, 1)->SetText(u"1");
  for (auto _ : state) {
    bench.Book.GetCellObject(0, 0)->SetText(formula);
    bench.Book.Recalc();
    benchmark::DoNotOptimize(bench.Book.GetCellObject(0, 0)->CellValue());
    bench.Book.GetCellObject(0, 0)->SetText(u"");
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TypeLongFormula)
    ->RangeMultiplier(2)
    ->Range(625, 5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
