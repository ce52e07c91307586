// Finding the record of a style among many distinct ones: a cell style
// change and a record copy from another book must not get slower as a book
// gathers more distinct styles.

#include "model/cell_record.h"
#include "platform/platform_services.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"

#include <benchmark/benchmark.h>

#include <map>
#include <utility>

namespace tabulora {
namespace {

// Owner with fixed answers: a default font, the default palette, not loading and not read-only.
// Its notifications do nothing.
class TBenchBook : public IcxSSStyleCacheOwner {
public:
  TcxSSControlFont ControlFont() const override { return {}; }
  const TcxExcelPalette& Palette() const override { return DefaultExcelPalette(); }
  void MarkModified() override {}
  bool IsLoading() const override { return false; }
  bool IsReadOnly() const override { return false; }
  void DefaultStyleChanged(const TcxSSCellStyleRec&, const TcxSSCellStyleRec&) override {}
};

// Cells live in an ordered map keyed by (column, row), and the storage keeps a reference to the
// cache that owns the default style.
class TBenchStorage : public IcxSSStyleStorage {
public:
  explicit TBenchStorage(TcxSSStyleCache& cache) : FCache(cache) {}
  void GetCellRec(std::int32_t col, std::int32_t row, TcxSSCellRec& rec) const override {
    auto found = FCells.find({col, row});
    rec = found != FCells.end() ? found->second : TcxSSCellRec{};
    // A cell that was never set reads as an empty record pointing at the cache's default style
    // record.
    if (found == FCells.end()) rec.StylePtr = FCache.DefaultStyleRec();
  }
  void SetCellRec(std::int32_t col, std::int32_t row, const TcxSSCellRec& rec) override {
    FCells[{col, row}] = rec;
  }
  bool IsSheetReadOnly() const override { return false; }
  bool CheckInMergeRange(std::int32_t, std::int32_t, TRect&) const override { return false; }
  void RowFontHeightChanged(std::int32_t, int, int) override {}

private:
  TcxSSStyleCache& FCache;
  std::map<std::pair<std::int32_t, std::int32_t>, TcxSSCellRec> FCells;
};

// A cache holding `count` distinct records besides the default one.
void FillCache(TcxSSStyleCache& cache, std::int64_t count) {
  // Starts from a copy of the default record. Each i sets FormatIndex to its low 16 bits and
  // BrushBkColor to the bits above, so no two i give the same pair; for example, i=65537 gives
  // format 1 with colour 1, and i=1 gives format 1 with colour 0.
  TcxSSCellStyleRec probe = *cache.DefaultStyleRec();
  for (std::int64_t i = 1; i <= count; ++i) {
    probe.FormatIndex = static_cast<TxlsDataFormat>(i & 0xFFFF);
    probe.BrushBkColor = static_cast<TcxSSColor>(i >> 16);
    cache.Clone(probe);
  }
}

void BM_CellStyleChange(benchmark::State& state) {
  // The measurer is declared before the scope, so it is destroyed after it and outlives its
  // installation.
  TApproximateTextMeasurer measurer;
  TScopedTextMeasurer scope(measurer);
  TBenchBook book;
  TcxSSStyleCache cache(book);
  FillCache(cache, state.range(0));
  TBenchStorage storage(cache);
  // Cell (0,0) was never stored, so this style starts on the default record.
  auto style = cache.GetCellStyle(&storage, 0, 0);
  bool centred = false;
  for (auto _ : state) {
    // Flipping the flag makes every pass switch between the two alignments, so no pass leaves the
    // style unchanged.
    centred = !centred;
    style->SetHorzTextAlign(centred ? haCENTER : haGENERAL);  // a new record, then entry 0 again
    benchmark::DoNotOptimize(style->StylePtr());
  }
  // Reports the cache size after the run, to check that the toggling did not keep adding records.
  state.counters["records"] = static_cast<double>(cache.StyleCount());
}
// Runs with 10, 100, 1000, 10000 and 100000 filled records.
BENCHMARK(BM_CellStyleChange)->RangeMultiplier(10)->Range(10, 100000);

void BM_CloneExistingRecord(benchmark::State& state) {
  TApproximateTextMeasurer measurer;
  TScopedTextMeasurer scope(measurer);
  TBenchBook book;
  TcxSSStyleCache cache(book);
  FillCache(cache, state.range(0));
  // The value of the record at the last index, so Clone is given contents the cache already holds.
  // Each Clone is paired with a ReleaseRef on the pointer it returned.
  const TcxSSCellStyleRec wanted = *cache.GetStyleByIndex(cache.StyleCount() - 1);
  for (auto _ : state) {
    TcxSSCellStyleRec* rec = cache.Clone(wanted);
    cache.ReleaseRef(rec);
    benchmark::DoNotOptimize(rec);
  }
}
BENCHMARK(BM_CloneExistingRecord)->RangeMultiplier(10)->Range(10, 100000);

} // namespace
} // namespace tabulora
