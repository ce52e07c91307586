// Printing a 10,000-row x 10-column sheet of texts and numbers on A4: laying
// out its pages alone, and laying them out and writing them as a PDF (in
// memory), in pages per second.

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "styles/style_cache.h"
#include "view/qt_text_measurer.h"
#include "window/book_printer.h"

#include <QBuffer>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tabulora::bench {
namespace {

constexpr std::int32_t kRows = 10000;
constexpr std::int32_t kCols = 10;

// Cell text depends on col % 4. For example, column 0, row 0 gives 1; column 1, row 200 gives Item
// 400; and column 2, row 123 gives 123.23.
std::u16string CellText(std::int32_t col, std::int32_t row) {
  std::string text;
  switch (col % 4) {
    case 0: text = std::to_string(row + 1); break;
    case 1: text = "Item " + std::to_string(row * 7 % 1000); break;
    case 2: text = std::to_string(row % 500) + "." + std::to_string(row % 100); break;
    case 3: text = "Note of row " + std::to_string(row + 1); break;
  }
  return std::u16string(text.begin(), text.end());
}

// A4 portrait with 15 mm margins on every side.
QPageLayout A4() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                     QPageLayout::Millimeter);
}

class TPrintFixture {
public:
  TPrintFixture() {
    Book = std::make_unique<TcxSpreadSheetBook>();
    TcxSSDataStorage& storage = Book->ActiveSheet().DataStorage();
    TcxSSStyleCache& styles = Book->StyleCache();
    // Both update brackets are open while 100,000 cells are stored, and they close in the reverse
    // order. Each cell gets its own clone of the default style.
    Book->History().BeginUpdate();
    Book->BeginUpdate();
    for (std::int32_t row = 0; row < kRows; ++row)
      for (std::int32_t col = 0; col < kCols; ++col)
        storage.StoreVacantCell(col, row, styles.Clone(*styles.DefaultStyleRec()), CellText(col, row), lkNone);
    Book->EndUpdate();
    Book->History().EndUpdate();
  }

  // Members are initialised in declaration order. The measurer exists before its scope is entered,
  // and the book is made after that scope and destroyed before it.
  TQtTextMeasurer Measurer;
  TScopedTextMeasurer MeasurerScope{Measurer};
  std::unique_ptr<TcxSpreadSheetBook> Book;
};

// A function-local static: built on first use, outside any timed loop, and shared by both
// benchmarks.
TPrintFixture& Fixture() {
  static TPrintFixture fixture;
  return fixture;
}

void BM_LayoutPages(benchmark::State& state) {
  const TBookPrinter printer(*Fixture().Book);
  std::size_t pages = 0;
  for (auto _ : state) {
    // The page count is the size of the layout's result.
    pages = printer.LayoutPages(A4()).size();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = static_cast<double>(pages);
}

void BM_PrintToPdf(benchmark::State& state) {
  const TBookPrinter printer(*Fixture().Book);
  std::size_t pages = 0;
  qint64 bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter writer(&buffer);
      writer.setPageLayout(A4());
      // The layout uses the writer's own page layout, which was just set to A4.
      pages = printer.LayoutPages(writer.pageLayout()).size();
      if (printer.Print(writer) != TPrintOutcome::poPrinted) state.SkipWithError("printing failed");
    }
    bytes = buffer.size();
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // pages and bytes come from the last iteration.
  state.counters["bytes/page"] = static_cast<double>(bytes) / static_cast<double>(pages);
}

BENCHMARK(BM_LayoutPages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tabulora::bench
