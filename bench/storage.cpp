// Cell storage: storing and reading back 1,000,000 short numeric texts row by
// row in one sheet (10,000 rows of 100 columns), with the time per cell and
// the heap bytes per stored cell (measured with mallinfo2).

#include "bench_support.h"
#include "model/book.h"
#include "model/data_storage.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace tabulora;

constexpr int kRows = 10000;
constexpr int kCols = 100;
constexpr double kCells = static_cast<double>(kRows) * kCols;

std::u16string NumericText(int row, int col) {
  // Short numbers with and without a fraction, as typed numbers look.
  const std::string text = std::to_string(row * kCols + col) + ((col & 1) ? ".25" : "");
  return std::u16string(text.begin(), text.end());
}

// CPU time of this thread: the machine is shared, so wall time would count
// other programs too.
double ThreadNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> texts;
  texts.reserve(static_cast<std::size_t>(kCells));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) texts.push_back(NumericText(r, c));
  return texts;
}

void Fill(TcxSSDataStorage& storage, const std::vector<std::u16string>& texts) {
  bench::FillStorage(storage, texts, kCols);
}

void BM_StoreShortNumericTexts(benchmark::State& state) {
  const std::vector<std::u16string> texts = Texts();
  double totalNs = 0, totalBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<TcxSpreadSheetBook>();
    TcxSSDataStorage& storage = book->Pages(0).DataStorage();
    const std::size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    const double start = ThreadNs();
    Fill(storage, texts);
    const double stop = ThreadNs();
    state.PauseTiming();
    totalBytes += static_cast<double>(mallinfo2().uordblks - before);
    totalNs += stop - start;
    book.reset();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ns_per_write"] = totalNs / runs / kCells;
  state.counters["bytes_per_cell"] = totalBytes / runs / kCells;
}
BENCHMARK(BM_StoreShortNumericTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadShortNumericTexts(benchmark::State& state) {
  const std::vector<std::u16string> texts = Texts();
  TcxSpreadSheetBook book;
  TcxSSDataStorage& storage = book.Pages(0).DataStorage();
  Fill(storage, texts);
  double totalNs = 0;
  std::size_t checksum = 0;
  for (auto _ : state) {
    TcxSSCellRec rec;
    const double start = ThreadNs();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        storage.GetCellRec(c, r, rec);
        checksum += rec.Text.size();
      }
    totalNs += ThreadNs() - start;
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["ns_per_read"] = totalNs / static_cast<double>(state.iterations()) / kCells;
}
BENCHMARK(BM_ReadShortNumericTexts)->Unit(benchmark::kMillisecond);

// The view's per-paint geometry: pixel offset of a row and the row at a pixel
// in a header of 65,536 rows with scattered custom heights and hidden rows.
void BM_HeaderOffsetQueries(benchmark::State& state) {
  TcxSpreadSheetBook book;
  TcxSSHeader& rows = book.Pages(0).Rows();
  for (int i = 0; i < 65536; i += 7) rows.SetElementSize(i, 15 + i % 20);
  for (int i = 3; i < 65536; i += 101) rows.SetElementVisible(i, false);
  std::int64_t sink = 0;
  int i = 0;
  for (auto _ : state) {
    i = (i + 7919) & 65535;
    sink += rows.GetOffset(i);
    sink += rows.GetIndexAtOffset(sink & 0xFFFFF);
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_HeaderOffsetQueries);

} // namespace
