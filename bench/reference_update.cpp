// Reference update speed: one whole row inserted at the top of a 65,000-row
// sheet whose formulas refer down the sheet, then deleted again. Every
// formula moves and gets a new text, so the work must grow linearly with the
// number of formulas. Moving the cells themselves (the storage's part) is not
// timed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "formula/formula_book.h"
#include "formula/formulas_cache.h"
#include "platform/format_settings.h"

namespace {

using namespace tabulora;

constexpr int kSheetRows = 65000;

// One sheet of cells in a hash map, keyed by column and row.
class TBenchBook : public IcxFormulaBook {
public:
  int PageCount() const override { return 1; }
  std::u16string PageCaption(int) const override { return u"Sheet1"; }
  const TcxSSCellRec* GetCellRecPtr(int page, int col, int row) const override {
    if (page != 0) return nullptr;
    auto it = FCells.find(Key(col, row));
    return it == FCells.end() ? nullptr : &it->second;
  }
  void SetCellRec(int, int col, int row, const TcxSSCellRec& rec) override {
    FCells[Key(col, row)] = rec;
  }
  const TFormatSettings& FormatSettings() const override { return FSettings; }
  bool ShowFormulas() const override { return false; }
  std::u16string FormatCellNumber(int, int, int, double, std::uint16_t&) const override {
    return {};
  }

  // What the storage does after the update: every cell moves by delta rows.
  void MoveRows(int delta) {
    std::unordered_map<std::uint64_t, TcxSSCellRec> moved;
    moved.reserve(FCells.size());
    for (auto& [key, rec] : FCells) {
      auto col = static_cast<int>(key >> 32);
      auto row = static_cast<int>(key & 0xFFFFFFFFu);
      moved.emplace(Key(col, row + delta), std::move(rec));
    }
    FCells = std::move(moved);
  }

private:
  static std::uint64_t Key(int col, int row) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) |
           static_cast<std::uint32_t>(row);
  }
  std::unordered_map<std::uint64_t, TcxSSCellRec> FCells;
  TFormatSettings FSettings;
};

std::u16string Utf16(const std::string& text) { return {text.begin(), text.end()}; }

void BM_InsertAndDeleteRowAtTop(benchmark::State& state) {
  const int formulas = static_cast<int>(state.range(0));
  TBenchBook book;
  TcxSSFormulasCache cache(book);
  cache.SetLock(true);  // as inside the book's update bracket: no evaluation
  for (int i = 0; i < formulas; ++i) {
    const int row = 1 + static_cast<int>(static_cast<std::int64_t>(i) * (kSheetRows - 2) / formulas);
    const int last = std::min(row + 100, kSheetRows);
    TcxSSCellRec cell;
    cell.Text = Utf16("=SUM(A" + std::to_string(row + 2) + ":A" + std::to_string(last) +
                      ")+$A$" + std::to_string(kSheetRows));
    book.SetCellRec(0, 1, row, cell);
    cache.AddFunction(0, 1, row);
  }
  cache.DefineName(u"Column", 0, TRange{0, 0, 0, kSheetRows - 1}, TNameValidation::Validate);
  const TRect topRow{0, 0, 0, 0};
  for (auto _ : state) {
    cache.UpdateRef(0, topRow, TcxSSBandEdit::Insert, TcxSSBandAxis::Rows);
    state.PauseTiming();
    book.MoveRows(1);
    state.ResumeTiming();
    cache.UpdateRef(0, topRow, TcxSSBandEdit::Delete, TcxSSBandAxis::Rows);
    state.PauseTiming();
    book.MoveRows(-1);
    state.ResumeTiming();
  }
  if (cache.FuncCount() != formulas) state.SkipWithError("formulas were lost");
  state.SetItemsProcessed(state.iterations() * 2 * formulas);
  state.SetComplexityN(formulas);
}
BENCHMARK(BM_InsertAndDeleteRowAtTop)
    ->RangeMultiplier(2)
    ->Range(2500, 20000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
