// Speed of loading the workbooks of the peer comparison
// (bench/peers/compare_with_peers.py: 65,000 rows x 10 columns written by
// python3-xlwt, numbers only and every other column text) into a book, and of
// loading them and then reading every cell back as tabulora-cli cat does:
// its value, and its display text.

#include "bench_support.h"
#include "formula/general_number.h"
#include "model/book.h"
#include "platform/platform_services.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <variant>

namespace tabulora {
namespace {

// As compare_with_peers.py writes them.
constexpr const char* kWriterScript = R"PY(
import sys, xlwt
path, mixed = sys.argv[1], sys.argv[2] == 'mixed'
book = xlwt.Workbook()
sheet = book.add_sheet('Data')
for r in range(65000):
    row = sheet.row(r)
    for c in range(10):
        if mixed and c % 2 == 1:
            row.write(c, 'text %d-%d' % (r % 5000, c))
        elif c % 3 == 0:
            row.write(c, r * 10 + c)
        elif c % 3 == 1:
            row.write(c, (r * 10 + c) / 100.0)
        else:
            row.write(c, (r + 1) * 1234567.891 + c)
book.save(path)
)PY";

constexpr std::int64_t kCells = 650000;

// The workbook of a kind, written once per run; empty when xlwt is missing.
const std::string& Workbook(const std::string& kind) {
  return bench::PythonWrittenWorkbook(kWriterScript, "tabulora_bench_book_load", kind);
}

enum class TDump { dNone, dValues, dDisplay };

// Every stored cell read back: its value as text (numbers in the general
// form), or the display text the grid shows.
std::size_t Dump(const TcxSpreadSheetBook& book, TDump dump) {
  std::size_t characters = 0;
  const char16_t decimal = book.FormatSettings().DecimalSeparator;
  for (std::int32_t page = 0; page < book.PageCount(); ++page) {
    const TcxSSDataStorage& storage = book.Pages(page).DataStorage();
    for (std::int32_t row = 0; row < storage.GetContentRowCount(); ++row)
      for (std::int32_t col = 0; col < storage.GetContentColCount(); ++col) {
        if (dump == TDump::dDisplay) {
          characters += storage.GetCellValueDisplayText(col, row).size();
          continue;
        }
        const TcxSSCellValue value = storage.GetCellValue(col, row);
        if (const auto* number = std::get_if<double>(&value))
          characters += FloatToGeneralText(*number, decimal).size();
        else if (const auto* text = std::get_if<std::u16string>(&value))
          characters += text->size();
      }
  }
  return characters;
}

void BM_Load(benchmark::State& state, const std::string& kind, TDump dump) {
  const std::string& bytes = Workbook(kind);
  if (bench::SkippedWithoutWorkbook(state, bytes)) return;
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  for (auto _ : state) {
    TcxSpreadSheetBook book;
    std::istringstream in(bytes);
    book.LoadFromStream(in);
    benchmark::DoNotOptimize(Dump(book, dump));
  }
  bench::SetCellCounters(state, static_cast<double>(kCells));
}

BENCHMARK_CAPTURE(BM_Load, numeric, std::string("numeric"), TDump::dNone)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, numeric_values, std::string("numeric"), TDump::dValues)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, numeric_display, std::string("numeric"), TDump::dDisplay)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, mixed, std::string("mixed"), TDump::dNone)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, mixed_values, std::string("mixed"), TDump::dValues)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tabulora
