#pragma once
// A real book with its history, helpers that write and read cells the way
// the editing commands do, and fakes for the formulas cache and for the
// sheet's structural edits.

#include "editing/history.h"
#include "formula/formula_types.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "model/data_storage.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace tabulora::testing {

// Keeps every formula record it hands out, so that tests see what is live;
// counts full recalculations and the lock count each one ran under.
class TTrackingFormulasCache : public TcxSSBasicFormulasCache {
public:
  using TcxSSBasicFormulasCache::Add;
  TcxSSFuncRec* Add(std::int32_t marker) {
    auto rec = std::make_unique<TcxSSFuncRec>();
    rec->IterationCount = marker;
    TcxSSFuncRec* raw = rec.get();
    Live[raw] = std::move(rec);
    return raw;
  }
  TcxSSFuncRec* Clone(const TcxSSFuncRec* funcRec) override {
    if (!funcRec) return nullptr;
    if (FailClone) throw std::bad_alloc();
    auto rec = std::make_unique<TcxSSFuncRec>(*funcRec);
    TcxSSFuncRec* raw = rec.get();
    Live[raw] = std::move(rec);
    return raw;
  }
  void DestroyFunction(TcxSSFuncRec* funcRec) override { Live.erase(funcRec); }
  void SetFunctionPage(TcxSSFuncRec* funcRec, std::int32_t page) override {
    if (Live.count(funcRec)) funcRec->Page = page;
  }
  std::int32_t FuncCount() const override { return static_cast<std::int32_t>(Live.size()); }
  void FullReCalc() override {
    ++FullRecalcs;
    LockCountsSeen.push_back(LockCount());
  }

  std::map<TcxSSFuncRec*, std::unique_ptr<TcxSSFuncRec>> Live;
  bool FailClone = false;
  int FullRecalcs = 0;
  std::vector<std::int32_t> LockCountsSeen;
};

// Structural edits reduced to what the history relies on: deleting empties
// the rectangle's cells and drops the merged areas inside it, inserting
// leaves empty cells. Every call is logged; a failure can be requested.
class TFakeCellsStructure : public IcxSSCellsStructure {
public:
  struct TCall {
    bool IsInsert;
    TRect Rect;
    TcxSSCellsModify Mode;
    bool operator==(const TCall&) const = default;
  };
  void InsertCells(TcxSSBookSheet&, const TRect& rect, TcxSSCellsModify mode) override {
    Calls.push_back({true, rect, mode});
    if (FailInsert) throw std::runtime_error("insert failed");
  }
  void DeleteCells(TcxSSBookSheet& sheet, const TRect& rect, TcxSSCellsModify mode) override {
    Calls.push_back({false, rect, mode});
    TcxSSDataStorage& storage = sheet.DataStorage();
    for (std::int32_t c = rect.Left; c <= std::min(rect.Right, storage.MaxColumn() - 1); ++c)
      for (std::int32_t r = rect.Top; r <= std::min(rect.Bottom, storage.MaxRow() - 1); ++r)
        storage.DeleteCellRec(c, r);
    storage.MergedCells().RemoveMergesInside(rect);
  }
  std::vector<TCall> Calls;
  bool FailInsert = false;
};

// Everything a snapshot must bring back, the font by its attributes.
struct TCellState {
  bool HasRecord = false;
  std::u16string Text;
  TcxSSDataType Kind = dtText;
  double DateTime = 0.0;
  std::int32_t FormulaMarker = -1;  // IterationCount of the formula record, -1 when none
  std::u16string FontName;
  std::tuple<TcxSSColor, TFontStyles, std::uint8_t, std::int8_t> Font;
  std::tuple<TxlsDataFormat, TcxHorzTextAlign, TcxVertTextAlign, bool, bool, TcxSSCellStates,
             TcxSSFillStyle, TcxSSColor, TcxSSColor>
      Style;
  TcxSSBordersStyle Borders{};
  bool operator==(const TCellState&) const = default;
};

inline void PrintTo(const TCellState& state, std::ostream* out) {
  if (!state.HasRecord) {
    *out << "(no record)";
    return;
  }
  *out << "text of " << state.Text.size() << " units, kind " << int(state.Kind) << ", date "
       << state.DateTime << ", formula " << state.FormulaMarker << ", font size "
       << int(std::get<3>(state.Font)) << ", format " << std::get<0>(state.Style) << ", state "
       << int(std::get<5>(state.Style));
}

class THistoryTest : public ::testing::Test {
protected:
  THistoryTest() {
    Book.OnHistoryChanged = [this](TcxCustomSpreadSheetBook&) { ++HistoryChanges; };
  }

  TcxSpreadSheetHistory& History() { return dynamic_cast<TcxSpreadSheetHistory&>(Book.History()); }
  TcxSSDataStorage& Storage(std::int32_t page = 0) { return Book.Pages(page).DataStorage(); }

  // Stores a new text in a cell, keeping its style, as a typed value would be.
  void Write(std::int32_t col, std::int32_t row, std::u16string text, std::int32_t page = 0) {
    TcxSSCellRec rec;
    Storage(page).GetCellRec(col, row, rec);
    TcxSSFuncRec* oldFormula = rec.DataType == dtFunction ? rec.FuncRecPtr : nullptr;
    rec.Text = std::move(text);
    rec.DataType = dtText;
    rec.FuncRecPtr = nullptr;
    rec.DateTime = 0.0;
    Storage(page).SetCellRec(col, row, rec);
    if (oldFormula) Book.FormulasCache().DestroyFunction(oldFormula);
  }
  // Stores a record of another kind (date or formula) in a cell.
  void WriteKind(std::int32_t col, std::int32_t row, std::u16string text, TcxSSDataType kind,
                 double dateTime, TcxSSFuncRec* formula) {
    TcxSSCellRec rec;
    Storage().GetCellRec(col, row, rec);
    rec.Text = std::move(text);
    rec.DataType = kind;
    rec.DateTime = dateTime;
    rec.FuncRecPtr = formula;
    Storage().SetCellRec(col, row, rec);
  }
  std::u16string Read(std::int32_t col, std::int32_t row, std::int32_t page = 0) {
    TcxSSCellRec rec;
    Storage(page).GetCellRec(col, row, rec);
    return rec.Text;
  }
  void Style(std::int32_t col, std::int32_t row, const std::function<void(TcxSSCellStyle&)>& change) {
    auto style = Book.StyleCache().GetCellStyle(&Storage(), col, row);
    change(*style);
  }
  TCellState State(std::int32_t col, std::int32_t row) {
    TCellState state;
    TcxSSCellRec rec;
    state.HasRecord = Storage().GetOwnCellRec(col, row, rec);
    if (!state.HasRecord) return state;
    state.Text = rec.Text;
    state.Kind = rec.DataType;
    state.DateTime = rec.DateTime;
    if (rec.DataType == dtFunction && rec.FuncRecPtr) state.FormulaMarker = rec.FuncRecPtr->IterationCount;
    const TcxSSCellStyleRec& s = *rec.StylePtr;
    state.FontName = s.FontPtr->Name;
    state.Font = {s.FontPtr->FontColor, s.FontPtr->Style, s.FontPtr->Charset, s.FontPtr->Size};
    state.Style = {s.FormatIndex, s.HorzAlign,    s.VertAlign,    s.WordBreak,   s.ShrinkToFit,
                   s.CellState,   s.BrushStyle,   s.BrushFgColor, s.BrushBkColor};
    state.Borders = s.Borders;
    return state;
  }
  std::vector<TCellState> States(const TRect& rect) {
    std::vector<TCellState> states;
    for (std::int32_t c = rect.Left; c <= rect.Right; ++c)
      for (std::int32_t r = rect.Top; r <= rect.Bottom; ++r) states.push_back(State(c, r));
    return states;
  }
  std::int32_t UndoCount() { return History().UndoActions().ChildCount(); }
  std::int32_t RedoCount() { return History().RedoActions().ChildCount(); }

  // Typed into a cell of the first sheet as a user would, and read back as
  // the formula bar (edit text) and the grid (display text) show it.
  void Put(std::int32_t col, std::int32_t row, const std::u16string& text) {
    Book.Pages(0).GetCellObject(col, row)->SetText(text);
  }
  std::u16string Edit(std::int32_t col, std::int32_t row) { return Storage().GetCellEditText(col, row); }
  std::u16string Value(std::int32_t col, std::int32_t row) { return Storage().GetCellValueDisplayText(col, row); }

  TcxSpreadSheetBook Book;
  int HistoryChanges = 0;
};

} // namespace tabulora::testing
