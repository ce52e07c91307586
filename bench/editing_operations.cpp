// Editing operations on a large sheet of 65,000 rows by 10 columns: inserting
// one whole row at the top while 10,000 formulas refer down the sheet, and
// sorting all rows by the first column; each operation and its undo are
// timed separately (thread CPU time in milliseconds, recalculation included).

#include "bench_support.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "model/cell_object.h"
#include "model/data_storage.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tabulora;

using bench::kLargeSheetColumns;
using bench::kLargeSheetRows;
using bench::MakeLargeSheetBook;
using bench::ThreadMs;

void BM_InsertRowAtTopAndUndo(benchmark::State& state) {
  const auto book = MakeLargeSheetBook(false);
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
  const auto book = MakeLargeSheetBook(state.range(0) == 1);
  TcxSSBookSheet& sheet = book->Pages(0);
  double sortMs = 0, undoMs = 0;
  for (auto _ : state) {
    double start = ThreadMs();
    sheet.Sort({0, 0, kLargeSheetColumns - 1, kLargeSheetRows - 1}, {stAscending});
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
