// Speed of saving a large book built in memory (no file to read first):
// 650,000 cells of numbers, short and repeated texts, long texts that go to
// the shared string table, booleans, dates and formulas, with a handful of
// shared styles, as the save flow walks them into a Workbook stream.

#include "bench_support.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "styles/cell_style.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace tabulora {
namespace {

constexpr std::int32_t kRows = 65000;
constexpr std::int32_t kCols = 10;

std::u16string Text(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::unique_ptr<TcxSpreadSheetBook> LargeBook() {
  auto book = std::make_unique<TcxSpreadSheetBook>();
  book->BeginUpdate();
  TcxSSBookSheet& sheet = book->Pages(0);
  for (std::int32_t col = 0; col < kCols; ++col) {
    for (std::int32_t row = 0; row < kRows; ++row) {
      auto cell = sheet.GetCellObject(col, row);
      switch (col) {
        case 0: cell->SetText(Text(std::to_string(row * 10 + col))); break;
        case 1: cell->SetText(Text(std::to_string(row) + ".25")); break;
        case 2: cell->SetText(Text("text " + std::to_string(row % 2000))); break;
        case 3: cell->SetText(Text("unique text number " + std::to_string(row))); break;
        case 4: cell->SetText(row % 3 ? u"TRUE" : u"FALSE"); break;
        case 5: cell->SetDateTime(36526.0 + row % 9000); break;
        case 6:
          cell->SetText(row % 100 == 0 ? Text(std::string(300, 'x') + std::to_string(row))
                                       : Text(std::to_string(-row / 7.0)));
          break;
        case 7:
          if (row % 4 == 0)
            cell->SetText(Text("=A" + std::to_string(row + 1) + "*2+B" + std::to_string(row + 1)));
          else
            cell->SetText(Text(std::to_string(row)));
          break;
        default: cell->SetText(Text(std::to_string(row * 1234567.891))); break;
      }
      if (row % 10 == 0) cell->Style().Font().SetStyle(FontStyleBit(fsBold));
      if (col == 5) cell->Style().SetFormat(14);
      if (col == 9) cell->Style().Brush().SetBackgroundColor(5);
    }
  }
  book->EndUpdate();
  return book;
}

void BM_SaveLargeBook(benchmark::State& state) {
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  const auto book = LargeBook();
  std::size_t written = 0;
  for (auto _ : state) {
    std::ostringstream out;
    book->SaveToStream(out);
    written = static_cast<std::size_t>(out.tellp());
    benchmark::DoNotOptimize(written);
  }
  const double cells = static_cast<double>(kRows) * kCols;
  bench::SetCellCounters(state, cells);
  state.counters["saved_bytes_per_cell"] = static_cast<double>(written) / cells;
}
BENCHMARK(BM_SaveLargeBook)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tabulora
