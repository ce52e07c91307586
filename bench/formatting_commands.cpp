// The engine's work behind the formatting toolbar, AutoSum and the formula
// bar, on a large sheet of 65,000 rows by 10 columns with 10,000 formulas:
// making a whole column bold and undoing it, one keystroke of the formula
// bar's live text in a cell that formulas read, ending such an edit by
// entering the text or by Escape, and AutoSum over a whole column. Thread CPU
// time in milliseconds, recalculation included.

#include "bench_support.h"
#include "editing/auto_sum.h"
#include "editing/cells_style_change.h"
#include "platform/resource_strings.h"
#include "styles/cell_style.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tabulora;

using bench::kLargeSheetRows;
using bench::MakeLargeSheetBook;
using bench::ThreadMs;

void BM_BoldWholeColumnAndUndo(benchmark::State& state) {
  const auto book = MakeLargeSheetBook(false);
  TcxSSBookSheet& sheet = book->Pages(0);
  double boldMs = 0, undoMs = 0;
  for (auto _ : state) {
    double start = ThreadMs();
    ChangeCellsStyle(sheet, {1, 0, 1, kLargeSheetRows - 1},
                     [](TcxSSCellStyle&, TFontStyles& fontStyles) { fontStyles |= FontStyleBit(fsBold); });
    boldMs += ThreadMs() - start;
    start = ThreadMs();
    book->History().Undo(1);
    undoMs += ThreadMs() - start;
  }
  state.counters["bold_ms"] = boldMs / static_cast<double>(state.iterations());
  state.counters["undo_ms"] = undoMs / static_cast<double>(state.iterations());
  bench::SetCellCounters(state, kLargeSheetRows);
}
BENCHMARK(BM_BoldWholeColumnAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke: the field's whole text stored as plain text into A2, which
// a formula reads, inside the edit's open undo group.
void BM_FormulaBarKeystroke(benchmark::State& state) {
  const auto book = MakeLargeSheetBook(false);
  TcxSSBookSheet& sheet = book->Pages(0);
  IcxSSHistory& history = book->History();
  history.StartComplexAction(ResString(TResString::sHistChangeCells));
  std::u16string text = u"=1";
  double keyMs = 0;
  for (auto _ : state) {
    text += u"+1";
    const double start = ThreadMs();
    sheet.GetCellObject(0, 1)->SetCellText(text, false);
    keyMs += ThreadMs() - start;
  }
  history.CancelComplexAction();
  state.counters["keystroke_ms"] = keyMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FormulaBarKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// An edit of A2 ended by Enter (the text entered by the typing rules, the
// group closed) and one ended by Escape (the group undone).
void BM_FormulaBarEnterAndEscape(benchmark::State& state) {
  const auto book = MakeLargeSheetBook(false);
  TcxSSBookSheet& sheet = book->Pages(0);
  IcxSSHistory& history = book->History();
  double enterMs = 0, escapeMs = 0;
  for (auto _ : state) {
    history.StartComplexAction(ResString(TResString::sHistChangeCells));
    sheet.GetCellObject(0, 1)->SetCellText(u"=2*21", false);
    double start = ThreadMs();
    sheet.GetCellObject(0, 1)->SetText(u"=2*21");
    history.StopComplexAction();
    enterMs += ThreadMs() - start;

    history.StartComplexAction(ResString(TResString::sHistChangeCells));
    sheet.GetCellObject(0, 1)->SetCellText(u"typed", false);
    start = ThreadMs();
    history.CancelComplexAction();
    escapeMs += ThreadMs() - start;
  }
  state.counters["enter_ms"] = enterMs / static_cast<double>(state.iterations());
  state.counters["escape_ms"] = escapeMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FormulaBarEnterAndEscape)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutoSumWholeColumnAndUndo(benchmark::State& state) {
  const auto book = MakeLargeSheetBook(false);
  book->SetSelectionRect({0, 0, 0, kLargeSheetRows - 1});
  double sumMs = 0, undoMs = 0;
  for (auto _ : state) {
    double start = ThreadMs();
    AutoSum(*book, asfSum);
    sumMs += ThreadMs() - start;
    start = ThreadMs();
    book->History().Undo(1);
    undoMs += ThreadMs() - start;
  }
  state.counters["autosum_ms"] = sumMs / static_cast<double>(state.iterations());
  state.counters["undo_ms"] = undoMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutoSumWholeColumnAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
