// Assembling and writing a Workbook stream: numbers, short texts and long
// texts (shared string table), cell by cell as the save flow passes them.

#include "xls/biff_writer.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

using namespace tabulora;

void BM_WriteCells(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int longEvery = static_cast<int>(state.range(1));  // 0: no long texts
  TcxSSFontRec font;
  font.Name = u"Arial";
  TcxSSCellStyleRec style;
  style.FontPtr = &font;
  const std::u16string longText(300, u'w');
  for (auto _ : state) {
    TcxExcelFileWriter writer(96);
    writer.SetPageCount(1);
    writer.SetDefaultStyle(style);
    writer.AddSheet(u"Data", true, svVisible);
    for (int col = 0; col < 10; ++col) {
      for (int row = 0; row < rows; ++row) {
        writer.SelectStyle(style);
        if (longEvery != 0 && row % longEvery == 0) {
          // Distinct long texts that share their ending.
          std::u16string text = std::u16string(1, static_cast<char16_t>(u'A' + col)) +
                                std::u16string(1, static_cast<char16_t>(0x4E00 + row % 20000)) +
                                longText;
          writer.SetCellValue(0, col, row, std::u16string_view(text));
        } else if (row % 2 == 0) {
          writer.SetCellValue(0, col, row, row * 0.5);
        } else {
          writer.SetCellValue(0, col, row, std::u16string_view(u"short text"));
        }
      }
    }
    std::ostringstream out;
    writer.WriteWorkbookStream(out);
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(state.iterations() * rows * 10);
}
BENCHMARK(BM_WriteCells)->Args({10000, 0})->Args({60000, 0})->Args({60000, 3})
    ->Unit(benchmark::kMillisecond);

}  // namespace
