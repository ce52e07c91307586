// Speed of loading a book from an .xls file and saving it again, end to end
// (container, records, typing rules, styles, formulas, recalculation), over
// two workbooks written by python3-xlwt before any timing starts: 650,000
// numbers, and a mixed book of numbers, texts, booleans, dates and formulas.

#include "bench_support.h"
#include "model/book.h"
#include "platform/platform_services.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace tabulora {
namespace {

// The 'numeric' kind writes two sheets of 65,000 × 5 numbers. Any other kind writes two sheets of
// 32,500 × 10 mixed cells. Both come to 650,000 cells.
constexpr const char* kWriterScript = R"PY(
import datetime, sys, xlwt
path, kind = sys.argv[1], sys.argv[2]
book = xlwt.Workbook()
if kind == 'numeric':
    for s in range(2):
        sheet = book.add_sheet('Numbers%d' % s)
        for r in range(65000):
            row = sheet.row(r)
            for c in range(5):
                row.write(c, r * 5 + c + 0.25 * (c % 2))
else:
    date_style = xlwt.easyxf(num_format_str='yyyy-mm-dd')
    bold = xlwt.easyxf('font: bold on')
    for s in range(2):
        sheet = book.add_sheet('Mixed%d' % s)
        for r in range(32500):
            row = sheet.row(r)
            row.write(0, r * 1.5)
            row.write(1, 'text %d' % (r % 2000))
            row.write(2, r % 3 == 0)
            row.write(3, datetime.date(2000, 1, 1) + datetime.timedelta(days=r % 9000), date_style)
            row.write(4, 'label', bold)
            row.write(5, r)
            row.write(6, 'unique text number %d' % r)
            row.write(7, -r / 7.0)
            row.write(8, xlwt.Formula('A%d*2+F%d' % (r + 1, r + 1)) if r % 4 == 0 else r)
            row.write(9, r % 2 == 1)
book.save(path)
)PY";

// Both kinds hold this many cells (2 × 65,000 × 5 and 2 × 32,500 × 10), so one constant serves
// every per-cell counter.
constexpr std::int64_t kCells = 650000;

// The workbook of a kind, written once per run; empty when xlwt is missing.
const std::string& Workbook(const std::string& kind) {
  // Both kinds share one folder but are cached under separate keys, so the script runs at most
  // once per kind per process.
  return bench::PythonWrittenWorkbook(kWriterScript, "tabulora_bench_book_io", kind);
}

void BM_Load(benchmark::State& state, const std::string& kind) {
  const std::string& bytes = Workbook(kind);
  if (bench::SkippedWithoutWorkbook(state, bytes)) return;
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  for (auto _ : state) {
    // A new book and input stream in every pass means each iteration parses the whole file from
    // the start.
    TcxSpreadSheetBook book;
    std::istringstream in(bytes);
    book.LoadFromStream(in);
    benchmark::DoNotOptimize(book.PageCount());
  }
  bench::SetCellCounters(state, static_cast<double>(kCells));
  state.counters["file_bytes_per_cell"] = static_cast<double>(bytes.size()) / kCells;
}

void BM_Save(benchmark::State& state, const std::string& kind) {
  const std::string& bytes = Workbook(kind);
  if (bench::SkippedWithoutWorkbook(state, bytes)) return;
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  // The book is loaded once, outside the timed loop, so only SaveToStream is measured.
  TcxSpreadSheetBook book;
  std::istringstream in(bytes);
  book.LoadFromStream(in);
  std::size_t written = 0;
  for (auto _ : state) {
    std::ostringstream out;
    book.SaveToStream(out);
    // Only the size from the last pass is kept, and it feeds saved_bytes_per_cell. That value can
    // be set against BM_Load's file_bytes_per_cell for the same kind.
    written = out.str().size();
    benchmark::DoNotOptimize(written);
  }
  bench::SetCellCounters(state, static_cast<double>(kCells));
  state.counters["saved_bytes_per_cell"] = static_cast<double>(written) / kCells;
}

// BENCHMARK_CAPTURE passes the kind as an extra argument and names each case, such as
// BM_Load/numeric.
BENCHMARK_CAPTURE(BM_Load, numeric, std::string("numeric"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, numeric, std::string("numeric"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, mixed, std::string("mixed"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, mixed, std::string("mixed"))->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tabulora
