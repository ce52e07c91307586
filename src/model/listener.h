#pragma once
// The book's notification object: every model change that the outside world
// hears of passes through here and becomes one of the book's events or a
// request to the view. While the listener is locked (the book's update count
// is above zero) view refreshes and the events marked so are suppressed.

#include "model/model_types.h"
#include "styles/style_types.h"

#include <cstdint>
#include <string>

namespace tabulora {

class TcxCustomSpreadSheetBook;
class TcxSSBookSheet;

class TcxSSListener {
public:
  explicit TcxSSListener(TcxCustomSpreadSheetBook& owner) : FOwner(owner) {}

  TcxCustomSpreadSheetBook& Owner() const { return FOwner; }
  void Lock() { ++FLockCount; }
  // Never below zero.
  void Unlock() {
    if (FLockCount > 0) --FLockCount;
  }
  bool IsLocked() const { return FLockCount > 0; }
  std::int32_t LockCount() const { return FLockCount; }

  // Suppressed while locked.
  void CellChanged(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row);
  // After clearing, pasting and similar range operations: recalculates when
  // AutoRecalc is on and refreshes; nothing while locked.
  void CellsChanged(TcxSSBookSheet& sheet, const TRect& rect);
  // The answers (CanSelect, CanEdit, ...) are true when the event is not raised.
  bool ActiveCellChanging(TcxSSBookSheet& sheet, const TPoint& cell);
  bool ActiveSheetChanging(std::int32_t page);
  void SelectionChanged(TcxSSBookSheet& sheet);
  // Sets the modified flag in any case; the handler may replace the caption.
  void SheetCaptionChanging(TcxSSBookSheet& sheet, std::u16string& caption);
  bool Editing(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row);
  void HistoryChanged();
  // The decision: merge (true) or split; starts as isMerge.
  bool MergingCells(TcxSSBookSheet& sheet, const TRect& rect, bool isMerge);

  // Raised also while locked.
  void Resizing(TcxSSBookSheet& sheet, TcxSSHeaderType kind, std::int32_t index,
                std::int32_t& size);
  void VisibleChanged(TcxSSBookSheet& sheet, TcxSSHeaderType kind, std::int32_t index,
                      bool wasVisible, bool visible);
  bool ClearingCells(TcxSSBookSheet& sheet, const TRect& rect, bool& useDefaultStyle);
  void Progress(std::int32_t percent);
  bool DeletingSheet(std::int32_t page);
  bool ExchangingSheets(std::int32_t page1, std::int32_t page2);
  bool FormattingCells(TRect& rect);
  void EndEdit(TcxSSBookSheet& sheet);
  // Raised with the listener locked around the handler.
  void AfterCalculation();

  // The default record changed in place: every sheet's content extents may change.
  void DefaultStyleChanged(const TcxSSCellStyleRec& oldStyle, const TcxSSCellStyleRec& newStyle);
  // Asks the view to repaint unless locked.
  void Refresh();

private:
  TcxCustomSpreadSheetBook& FOwner;
  std::int32_t FLockCount = 0;
};

} // namespace tabulora
