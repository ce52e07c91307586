// Painting a full sheet with the grid view, offscreen: a 1920 x 1080
// viewport of a 65,536-row, 20-column sheet of mixed styled cells (numbers,
// decimals, texts, dates, booleans and formulas; fills, borders, fonts and
// alignments), at the top, in the middle and at the last rows; scrolling by
// one page; jumping from A1 to the last row. The memory counters compare the
// heap the view takes (created, shown and painted) with the heap the book
// takes.

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"
#include "view/grid_view.h"
#include "view/qt_clipboard.h"
#include "view/qt_text_measurer.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tabulora::bench {
namespace {

constexpr std::int32_t kRows = 65536;
constexpr std::int32_t kCols = 20;
constexpr int kViewportWidth = 1920;
constexpr int kViewportHeight = 1080;

std::size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// The style of each column, made through the engine's style objects on row
// 0; every other band of eight rows has a fill of its own.
std::vector<TcxSSCellStyleRec*> ColumnStyles(TcxSSBookSheet& sheet, bool filled) {
  std::vector<TcxSSCellStyleRec*> styles;
  for (std::int32_t col = 0; col < kCols; ++col) {
    auto object = sheet.GetCellObject(col, filled ? 1 : 0);
    TcxSSCellStyle& style = object->Style();
    switch (col % 6) {
      case 0: style.SetFormat(3); break;                   // #,##0
      case 1: style.SetFormat(4); break;                   // #,##0.00
      case 2: style.Font().AssignInfo(u"Arial", 10, FontStyleBit(fsBold), 1, 8); break;
      case 3: style.SetFormat(14); break;                  // a date
      case 4: style.SetHorzTextAlign(haCENTER); break;
      case 5: style.Font().AssignInfo(u"Times New Roman", 11, FontStyleBit(fsItalic), 1, 57); break;
    }
    if (col % 4 == 0) style.Borders().Edges(eBottom).AssignInfo(lsThin, 0);
    if (col % 7 == 3) style.Borders().Edges(eRight).AssignInfo(lsMedium, 12);
    if (filled) style.Brush().AssignInfo(fsSolid, static_cast<TcxSSColor>(col % 3 == 0 ? 26 : 41), 57);
    object.reset();
    TcxSSCellRec rec;
    sheet.DataStorage().GetCellRec(col, filled ? 1 : 0, rec);
    styles.push_back(rec.StylePtr);
  }
  return styles;
}

std::u16string CellText(std::int32_t col, std::int32_t row) {
  const std::string number = std::to_string(row + 1);
  std::string text;
  switch (col % 6) {
    case 0: text = std::to_string((row + 1) * 37 % 100000); break;
    case 1: text = number + "." + std::to_string(row % 100); break;
    case 2: text = "Item " + number; break;
    case 3: text = std::to_string(40000 + row % 3000); break;
    case 4: text = row % 2 ? "TRUE" : "FALSE"; break;
    case 5: text = "Note " + std::to_string(row % 997) + " of the list"; break;
  }
  return std::u16string(text.begin(), text.end());
}

// The Qt services, the book and the view, made once for all benchmarks.
class TPaintFixture {
public:
  TPaintFixture() {
    const std::size_t before = HeapInUse();
    Book = std::make_unique<TcxSpreadSheetBook>();
    Fill(Book->ActiveSheet());
    BookBytes = HeapInUse() - before;

    // The window the view goes into is there before it, as in the program:
    // its backing store is the window's, not the view's.
    Frame = QImage(kViewportWidth, kViewportHeight, QImage::Format_ARGB32_Premultiplied);
    Window.resize(kViewportWidth + 100, kViewportHeight + 100);
    Window.show();
    QCoreApplication::processEvents();

    const std::size_t beforeView = HeapInUse();
    View = std::make_unique<TcxSSGridView>(*Book, &Window);
    View->resize(kViewportWidth, kViewportHeight);
    View->show();
    QCoreApplication::processEvents();
    // Make the viewport itself 1920 x 1080 (scroll bars and tabs come on top).
    View->resize(kViewportWidth + (kViewportWidth - View->viewport()->width()),
                 kViewportHeight + (kViewportHeight - View->viewport()->height()));
    QCoreApplication::processEvents();
    for (std::int32_t row : {0, kRows / 2, kRows - 1}) {
      Book->ActiveSheet().SetActiveCell({0, row});
      Paint();
    }
    Book->ActiveSheet().SetActiveCell({0, 0});
    Paint();
    ViewBytes = HeapInUse() - beforeView;
  }

  void Paint() {
    QPainter painter(&Frame);
    View->PaintViewport(painter, Frame.rect());
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(View.get(), &press);
  }

  TQtTextMeasurer Measurer;
  TScopedTextMeasurer MeasurerScope{Measurer};
  std::unique_ptr<TcxSpreadSheetBook> Book;
  QWidget Window;
  std::unique_ptr<TcxSSGridView> View;
  QImage Frame;
  std::size_t BookBytes = 0;
  std::size_t ViewBytes = 0;

private:
  static void Fill(TcxSSBookSheet& sheet) {
    TcxCustomSpreadSheetBook& book = sheet.Book();
    book.History().BeginUpdate();
    book.BeginUpdate();
    const std::vector<TcxSSCellStyleRec*> plain = ColumnStyles(sheet, false);
    const std::vector<TcxSSCellStyleRec*> filled = ColumnStyles(sheet, true);
    TcxSSDataStorage& storage = sheet.DataStorage();
    TcxSSStyleCache& styles = book.StyleCache();
    for (std::int32_t row = 0; row < kRows; ++row) {
      const auto& band = (row / 8) % 2 ? filled : plain;
      for (std::int32_t col = 0; col < kCols; ++col) {
        if (col == kCols - 1) {
          // The last column holds formulas over the first one.
          sheet.GetCellObject(col, row)->SetText(u"=A" + CellText(2, row).substr(5) + u"*2");
          continue;
        }
        if (storage.IsVacant(col, row))
          storage.StoreVacantCell(col, row, styles.Clone(*band[static_cast<std::size_t>(col)]),
                                  CellText(col, row), lkNone);
        else  // a cell that lent its style
          sheet.GetCellObject(col, row)->SetText(CellText(col, row));
      }
    }
    book.EndUpdate();
    book.History().EndUpdate();
  }
};

TPaintFixture& Fixture() {
  static TPaintFixture fixture;
  return fixture;
}

void PaintAt(benchmark::State& state, std::int32_t row) {
  TPaintFixture& fixture = Fixture();
  fixture.Book->ActiveSheet().SetActiveCell({0, row});
  for (auto _ : state) {
    fixture.Paint();
    benchmark::DoNotOptimize(fixture.Frame.bits());
  }
  state.counters["top_row"] = fixture.View->TopLeftCell().Y;
}

void BM_PaintViewportTop(benchmark::State& state) { PaintAt(state, 0); }
void BM_PaintViewportMiddle(benchmark::State& state) { PaintAt(state, kRows / 2); }
void BM_PaintViewportBottom(benchmark::State& state) { PaintAt(state, kRows - 1); }

// Page Down and the new page painted; back to the middle when the end nears.
void BM_ScrollOnePage(benchmark::State& state) {
  TPaintFixture& fixture = Fixture();
  fixture.Book->ActiveSheet().SetActiveCell({0, kRows / 2});
  for (auto _ : state) {
    fixture.Key(Qt::Key_PageDown);
    fixture.Paint();
    if (fixture.View->TopLeftCell().Y > kRows - 200) {
      state.PauseTiming();
      fixture.Book->ActiveSheet().SetActiveCell({0, kRows / 2});
      state.ResumeTiming();
    }
  }
}

// Ctrl+Down from A1 runs to the end of the data, the last row, and paints there.
void BM_JumpToLastRow(benchmark::State& state) {
  TPaintFixture& fixture = Fixture();
  for (auto _ : state) {
    state.PauseTiming();
    fixture.Book->ActiveSheet().SetActiveCell({0, 0});
    fixture.Paint();
    state.ResumeTiming();
    fixture.Key(Qt::Key_Down, Qt::ControlModifier);
    fixture.Paint();
  }
  state.counters["active_row"] = fixture.Book->ActiveSheet().ActiveCell().Y;
}

void BM_ViewMemory(benchmark::State& state) {
  TPaintFixture& fixture = Fixture();
  for (auto _ : state) benchmark::DoNotOptimize(fixture.ViewBytes);
  state.counters["book_bytes"] = static_cast<double>(fixture.BookBytes);
  state.counters["view_bytes"] = static_cast<double>(fixture.ViewBytes);
  state.counters["view_percent"] = 100.0 * static_cast<double>(fixture.ViewBytes) /
                                   static_cast<double>(fixture.BookBytes);
}

BENCHMARK(BM_PaintViewportTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintViewportMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintViewportBottom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewMemory)->Iterations(1);

} // namespace
} // namespace tabulora::bench
