#pragma once
// Small stand-ins for the book and a sheet's cell storage, implementing only
// what the style cache and the cell style objects need of them.

#include "model/cell_record.h"
#include "platform/platform_services.h"
#include "platform/text_measurer.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"
#include "styles/style_model_links.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace tabulora::testing {

class TFakeStyleBook : public IcxSSStyleCacheOwner {
public:
  TcxSSControlFont ControlFontValue;
  TcxExcelPalette PaletteValue = DefaultExcelPalette();
  bool Loading = false;
  bool ReadOnlyValue = false;
  int ModifiedCount = 0;
  std::vector<std::pair<TcxSSCellStyleRec, TcxSSCellStyleRec>> DefaultStyleChanges;

  TcxSSControlFont ControlFont() const override { return ControlFontValue; }
  const TcxExcelPalette& Palette() const override { return PaletteValue; }
  void MarkModified() override { ++ModifiedCount; }
  bool IsLoading() const override { return Loading; }
  bool IsReadOnly() const override { return ReadOnlyValue; }
  void DefaultStyleChanged(const TcxSSCellStyleRec& oldStyle,
                           const TcxSSCellStyleRec& newStyle) override {
    DefaultStyleChanges.emplace_back(oldStyle, newStyle);
  }
};

struct TRowHeightChange {
  std::int32_t Row;
  int OldHeight;
  int NewHeight;
  bool operator==(const TRowHeightChange&) const = default;
};

// A map of (column, row) to cell records. Like the real storage, a position
// without a record reads as the default record and a cell of a merged area
// without a record of its own reads as the area's top-left cell.
class TFakeStyleStorage : public IcxSSStyleStorage {
public:
  explicit TFakeStyleStorage(TcxSSStyleCache& cache) : FCache(cache) {}

  std::map<std::pair<std::int32_t, std::int32_t>, TcxSSCellRec> Cells;
  std::vector<TRect> MergedAreas;
  bool SheetReadOnly = false;
  int SetCellRecCount = 0;
  std::vector<TRowHeightChange> RowHeightChanges;

  void GetCellRec(std::int32_t col, std::int32_t row, TcxSSCellRec& rec) const override {
    auto found = Cells.find({col, row});
    if (found != Cells.end()) {
      rec = found->second;
      return;
    }
    rec = TcxSSCellRec{};
    rec.StylePtr = FCache.DefaultStyleRec();
    TRect area;
    if (CheckInMergeRange(col, row, area) && (area.Left != col || area.Top != row)) {
      GetCellRec(area.Left, area.Top, rec);
    }
  }

  void SetCellRec(std::int32_t col, std::int32_t row, const TcxSSCellRec& rec) override {
    if (col < 0 || row < 0) return;
    ++SetCellRecCount;
    Cells[{col, row}] = rec;
  }

  bool IsSheetReadOnly() const override { return SheetReadOnly; }

  bool CheckInMergeRange(std::int32_t col, std::int32_t row,
                         TRect& area) const override {
    for (const TRect& merged : MergedAreas) {
      if (col >= merged.Left && col <= merged.Right && row >= merged.Top && row <= merged.Bottom) {
        area = merged;
        return true;
      }
    }
    return false;
  }

  void RowFontHeightChanged(std::int32_t row, int oldHeight, int newHeight) override {
    RowHeightChanges.push_back({row, oldHeight, newHeight});
  }

  // The style record the cell uses.
  TcxSSCellStyleRec* StyleOf(std::int32_t col, std::int32_t row) const {
    TcxSSCellRec rec;
    GetCellRec(col, row, rec);
    return rec.StylePtr;
  }

private:
  TcxSSStyleCache& FCache;
};

// A measurer that remembers the attributes of every font it realised.
class TRecordingTextMeasurer : public TApproximateTextMeasurer {
public:
  using TApproximateTextMeasurer::TApproximateTextMeasurer;
  std::vector<TFontAttributes> Created;

  TFontHandle CreateFontHandle(const TFontAttributes& attributes) override {
    Created.push_back(attributes);
    return TApproximateTextMeasurer::CreateFontHandle(attributes);
  }
};

// A book with its style cache and one sheet's storage, with the measurer
// installed for the lifetime of the fixture.
class TStyleFixture {
public:
  explicit TStyleFixture(int pixelsPerInch = 96)
      : Measurer(pixelsPerInch), FScope(Measurer), Cache(Book), Storage(Cache) {}

  std::unique_ptr<TcxSSCellStyle> Style(std::int32_t col, std::int32_t row) {
    return Cache.GetCellStyle(&Storage, col, row);
  }

  TRecordingTextMeasurer Measurer;

private:
  TScopedTextMeasurer FScope;

public:
  TFakeStyleBook Book;
  TcxSSStyleCache Cache;
  TFakeStyleStorage Storage;
};

} // namespace tabulora::testing
