// Undo history: the cost of recording every stored cell change (100,000 short
// texts written one by one, each its own step, and the same inside one group),
// and of undoing and redoing one group of 100,000 changes. Reported per cell,
// in thread CPU time.

#include "editing/history.h"
#include "bench_support.h"
#include "model/book.h"
#include "model/data_storage.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tabulora;

// 1000 rows by 100 columns gives 100,000 cells, the divisor of each per-cell counter.
constexpr int kRows = 1000;
constexpr int kCols = 100;
constexpr double kCells = static_cast<double>(kRows) * kCols;

// CPU time of the calling thread in nanoseconds. For example, 2 s plus 500 ns gives 2,000,000,500.
double ThreadNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// The texts 0 to 99999, one for each cell.
std::vector<std::u16string> Texts() {
  std::vector<std::u16string> texts;
  for (int i = 0; i < kRows * kCols; ++i) {
    const std::string text = std::to_string(i);
    texts.emplace_back(text.begin(), text.end());
  }
  return texts;
}

void Fill(TcxSSDataStorage& storage, const std::vector<std::u16string>& texts) {
  bench::FillStorage(storage, texts, kCols);
}

// The values 0, 1 and 2 are passed as the benchmark argument and cast back.
enum TRecording { rcUnrecorded, rcSeparateSteps, rcOneGroup };

void BM_RecordedWrites(benchmark::State& state) {
  const auto recording = static_cast<TRecording>(state.range(0));
  const std::vector<std::u16string> texts = Texts();
  double totalNs = 0;
  for (auto _ : state) {
    // Making the book, choosing the recording mode and destroying the book are all paused, so only
    // the writes are timed.
    state.PauseTiming();
    auto book = std::make_unique<TcxSpreadSheetBook>();
    IcxSSHistory& history = book->History();
    // rcUnrecorded suspends the history, rcOneGroup opens a group that is never closed, and
    // rcSeparateSteps leaves the history as created. The book is discarded afterwards in every
    // case.
    if (recording == rcUnrecorded) history.BeginUpdate();
    if (recording == rcOneGroup) history.StartComplexAction(u"fill");
    state.ResumeTiming();
    const double start = ThreadNs();
    Fill(book->Pages(0).DataStorage(), texts);
    totalNs += ThreadNs() - start;
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  // Average nanoseconds per write: total over iterations, divided by 100,000 cells.
  state.counters["ns_per_write"] = totalNs / static_cast<double>(state.iterations()) / kCells;
}
BENCHMARK(BM_RecordedWrites)
    ->Arg(rcUnrecorded)
    ->Arg(rcSeparateSteps)
    ->Arg(rcOneGroup)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The group is recorded once. Each pass undoes and then redoes it, leaving the sheet filled for
// the next pass.
void BM_UndoRedoOneGroup(benchmark::State& state) {
  const std::vector<std::u16string> texts = Texts();
  TcxSpreadSheetBook book;
  IcxSSHistory& history = book.History();
  history.StartComplexAction(u"fill");
  Fill(book.Pages(0).DataStorage(), texts);
  history.StopComplexAction();
  double totalNs = 0;
  for (auto _ : state) {
    const double start = ThreadNs();
    history.Undo(1);
    history.Redo(1);
    totalNs += ThreadNs() - start;
  }
  state.counters["ns_per_cell_undo_redo"] =
      totalNs / static_cast<double>(state.iterations()) / kCells;
}
BENCHMARK(BM_UndoRedoOneGroup)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
