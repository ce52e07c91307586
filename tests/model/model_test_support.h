/*
 * The fakes record what the book asks for instead of acting on it, so tests can inspect the calls
 * afterwards. The history copies a cell's text at the moment a change is recorded, which shows
 * whether the book records before or after it writes. BeginUpdate and EndUpdate nest through a
 * counter, and AcceptsActions is true only when the counter is back at zero. TextRec builds a
 * record from the first sheet's default record, so only its text differs from an untouched cell.
 */
#pragma once
// Fakes shared by the model tests: a history and a view that record what the
// book asks of them, and a formulas cache that counts calculations.

#include "model/book.h"
#include "model/book_view.h"
#include "model/cell_record.h"
#include "model/formulas_cache_link.h"
#include "model/history_link.h"

#include <functional>
#include <string>
#include <vector>

namespace tabulora::testing {

class TRecordingHistory : public IcxSSHistory {
public:
  struct TCellChange {
    std::int32_t Col, Row;
    std::u16string TextBefore;  // what the cell held when the change was recorded
  };

  // Two BeginUpdate calls need two EndUpdate calls before actions are accepted again.
  bool AcceptsActions() const override { return FLock == 0; }
  void RecordCellChange(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) override {
    // The record is read before the book applies its change, so an empty or missing cell yields
    // whatever GetCellRec fills in.
    TcxSSCellRec rec;
    sheet.DataStorage().GetCellRec(col, row, rec);
    CellChanges.push_back({col, row, rec.Text});
  }
  void RecordCellsChange(TcxSSBookSheet&, const TRect& rect) override { CellsChanges.push_back(rect); }
  void RecordMergeSplit(TcxSSBookSheet&, const TRect& rect, bool isMerge) override {
    MergeSplits.push_back({rect, isMerge});
  }
  // Both structural records answer false, because this fake keeps no insert or delete entries.
  bool RecordInsertCells(TcxSSBookSheet&, const TRect&, TcxSSCellsModify) override { return false; }
  bool RecordDeleteCells(TcxSSBookSheet&, const TRect&, TcxSSCellsModify) override { return false; }
  void BeginUpdate() override { ++FLock; }
  void EndUpdate() override { --FLock; }
  // Complex actions are always accepted, and undo and redo do nothing, so only the recorded
  // vectors reflect what the book did.
  bool StartComplexAction(const std::u16string&) override { return true; }
  void StopComplexAction() override {}
  void CancelComplexAction() override {}
  void Clear() override { ++Clears; }
  void Undo(std::int32_t) override {}
  void Redo(std::int32_t) override {}
  // The handler is stored but never invoked here; a test calls OnChange itself if it needs to.
  void SetOnChange(std::function<void()> handler) override { OnChange = std::move(handler); }

  std::vector<TCellChange> CellChanges;
  std::vector<TRect> CellsChanges;
  std::vector<std::pair<TRect, bool>> MergeSplits;
  std::function<void()> OnChange;
  int Clears = 0;
  int FLock = 0;
};

class TRecordingView : public IcxSSBookView {
public:
  void Refresh() override { ++Refreshes; }
  void RefreshTabs() override { ++TabRefreshes; }
  void InvalidateCells(TcxSSBookSheet&, const TRect& rect) override { Invalidated.push_back(rect); }
  void DeactivateEditor() override { ++EditorDeactivations; }

  int Refreshes = 0;
  int TabRefreshes = 0;
  int EditorDeactivations = 0;
  std::vector<TRect> Invalidated;
};

class TCountingFormulasCache : public TcxSSBasicFormulasCache {
public:
  void ReCalc() override {
    // A calculation requested while Lock() reports a lock is not counted.
    if (!Lock()) ++Recalcs;
  }
  // Reports whatever count the test stores in Formulas.
  std::int32_t FuncCount() const override { return Formulas; }
  void UpdateOnDeleteSheet(std::int32_t sheet) override { DeletedSheets.push_back(sheet); }
  void UpdateOnExchangeSheets(std::int32_t a, std::int32_t b) override {
    Exchanges.push_back({a, b});
  }

  int Recalcs = 0;
  std::int32_t Formulas = 0;
  std::vector<std::int32_t> DeletedSheets;
  std::vector<std::pair<std::int32_t, std::int32_t>> Exchanges;
};

inline TcxSSCellRec TextRec(TcxSpreadSheetBook& book, std::u16string text) {
  TcxSSCellRec rec;
  // Column and row -1 fetch the default record, so the result keeps the default style and differs
  // only in its text.
  book.Pages(0).DataStorage().GetCellRec(-1, -1, rec);  // the default record
  rec.Text = std::move(text);
  return rec;
}

} // namespace tabulora::testing
