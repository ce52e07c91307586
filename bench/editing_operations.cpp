// Editing operations on a large sheet of 65,000 rows by 10 columns: inserting
// one whole row at the top while 10,000 formulas refer down the sheet, and
// sorting all rows by the first column; each operation and its undo are
// timed separately (thread CPU time in milliseconds, recalculation included).

#include "model/book.h"
#include "model/book_sheet.h"
#include "model/cell_object.h"
#include "model/data_storage.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace tabulora;

constexpr int kRows = 65000;
constexpr int kCols = 10;
constexpr int kFormulas = 10000;

std::u16string Utf16(const std::string& text) { return {text.begin(), text.end()}; }

// Column A random numbers (or words), columns B to I short texts and numbers,
// and in column J of every sixth or seventh row a formula reading cells
// further down.
std::unique_ptr<TcxSpreadSheetBook> MakeBook(bool textKeys) {
  auto book = std::make_unique<TcxSpreadSheetBook>();
  TcxSSBookSheet& sheet = book->Pages(0);
  TcxSSDataStorage& storage = sheet.DataStorage();
  book->BeginUpdate();
  book->History().BeginUpdate();
  std::mt19937 random(42);
  TcxSSCellRec rec;
  storage.GetCellRec(-1, -1, rec);
  for (int r = 0; r < kRows; ++r) {
    const unsigned key = random() % 1000000;
    rec.Text = textKeys ? Utf16("item" + std::to_string(key)) : Utf16(std::to_string(key));
    storage.SetCellRec(0, r, rec);
    for (int c = 1; c < kCols - 1; ++c) {
      rec.Text = c % 2 ? Utf16("t" + std::to_string(r * c)) : Utf16(std::to_string(r + c));
      storage.SetCellRec(c, r, rec);
    }
  }
  const int step = kRows / kFormulas;
  for (int i = 0; i < kFormulas; ++i) {
    const int row = i * step;
    const std::string below = std::to_string(row + 2);
    const std::string further = std::to_string(std::min(row + 50, kRows));
    sheet.GetCellObject(kCols - 1, row)
        ->SetText(Utf16("=A" + below + "+SUM(C" + below + ":C" + further + ")"));
  }
  book->History().EndUpdate();
  book->EndUpdate();
  book->History().Clear();
  return book;
}

double ThreadMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_InsertRowAtTopAndUndo(benchmark::State& state) {
  const auto book = MakeBook(false);
  TcxSSBookSheet& sheet = book->Pages(0);
  double insertMs = 0, undoMs = 0;
  for (auto _ : state) {
    double start = ThreadMs();
    sheet.InsertCells({0, 0, 0, 0}, msAllRow);
    insertMs += ThreadMs() - start;
    start = ThreadMs();
    book->History().Undo(1);
    undoMs += ThreadMs() - start;
  }
  state.counters["insert_ms"] = insertMs / static_cast<double>(state.iterations());
  state.counters["undo_ms"] = undoMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InsertRowAtTopAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument: 0 sorts by numbers, 1 by texts (the locale's case-insensitive order).
void BM_SortAllRowsAndUndo(benchmark::State& state) {
  const auto book = MakeBook(state.range(0) == 1);
  TcxSSBookSheet& sheet = book->Pages(0);
  double sortMs = 0, undoMs = 0;
  for (auto _ : state) {
    double start = ThreadMs();
    sheet.Sort({0, 0, kCols - 1, kRows - 1}, {stAscending});
    sortMs += ThreadMs() - start;
    start = ThreadMs();
    book->History().Undo(1);
    undoMs += ThreadMs() - start;
  }
  state.counters["sort_ms"] = sortMs / static_cast<double>(state.iterations());
  state.counters["undo_ms"] = undoMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SortAllRowsAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
