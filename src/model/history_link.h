#pragma once
// What the book, the sheets and the cell storage ask of the undo/redo
// history. The editing subsystem implements this interface (TcxSpreadSheetHistory),
// and every book owns one; TcxSSNoHistory records nothing.

#include "model/model_types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tabulora {

class TcxSSBookSheet;
struct TcxSSHeaderElement;

class IcxSSHistory {
public:
  virtual ~IcxSSHistory() = default;

  // True when an action would be recorded now (the history is not locked).
  virtual bool AcceptsActions() const = 0;
  // Records one cell of a sheet as it is now, before the storage changes it:
  // a "Change cells" action for the one-cell rectangle in the current group.
  // Called only when AcceptsActions is true.
  virtual void RecordCellChange(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) = 0;
  // Records an inclusive rectangle of cells as they are now, as one "Change
  // cells" action (for operations that rearrange many cells at once).
  // Called only when AcceptsActions is true.
  virtual void RecordCellsChange(TcxSSBookSheet& sheet, const TRect& rect) = 0;
  // Records a merge (isMerge) or split of the inclusive rectangle before it
  // happens: snapshot of its cells and a copy of the sheet's merged areas.
  // Called only when AcceptsActions is true.
  virtual void RecordMergeSplit(TcxSSBookSheet& sheet, const TRect& rect, bool isMerge) = 0;

  // Records an insertion or deletion of cells (TcxSSCellsModify) before it
  // happens, replayed in the opposite sense on undo. False when nothing was
  // recorded (locked, or no structural operations to replay it).
  virtual bool RecordInsertCells(TcxSSBookSheet& sheet, const TRect& rect,
                                 TcxSSCellsModify modify) = 0;
  virtual bool RecordDeleteCells(TcxSSBookSheet& sheet, const TRect& rect,
                                 TcxSSCellsModify modify) = 0;

  // Records a column width (htCol) or row height as it was before the user
  // changed it; undone and redone, the element's size and states change
  // places with it. Called only when AcceptsActions is true. A history
  // that keeps no sizes records nothing.
  virtual void RecordHeaderChange(TcxSSBookSheet& /*sheet*/, TcxSSHeaderType /*kind*/,
                                  std::int32_t /*index*/, const TcxSSHeaderElement& /*before*/) {}

  // Nesting lock: nothing is recorded while at least one BeginUpdate is open.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // Opens a group undone and redone as one step; false when the history is locked.
  virtual bool StartComplexAction(const std::u16string& description) = 0;
  // Closes the innermost open group (an empty group leaves no trace).
  virtual void StopComplexAction() = 0;
  // Closes the innermost open group and undoes what it recorded: its cells are
  // as they were when it started, and no step is left to undo or redo.
  virtual void CancelComplexAction() = 0;
  // Frees every undo and redo step.
  virtual void Clear() = 0;
  virtual void Undo(std::int32_t count) = 0;
  virtual void Redo(std::int32_t count) = 0;

  // The book's handler, to be called after every change of the undo or redo list.
  virtual void SetOnChange(std::function<void()> handler) = 0;
};

// The stand-in used until the history is installed: accepts nothing.
class TcxSSNoHistory : public IcxSSHistory {
public:
  bool AcceptsActions() const override { return false; }
  void RecordCellChange(TcxSSBookSheet&, std::int32_t, std::int32_t) override {}
  void RecordCellsChange(TcxSSBookSheet&, const TRect&) override {}
  void RecordMergeSplit(TcxSSBookSheet&, const TRect&, bool) override {}
  bool RecordInsertCells(TcxSSBookSheet&, const TRect&, TcxSSCellsModify) override { return false; }
  bool RecordDeleteCells(TcxSSBookSheet&, const TRect&, TcxSSCellsModify) override { return false; }
  void BeginUpdate() override {}
  void EndUpdate() override {}
  bool StartComplexAction(const std::u16string&) override { return false; }
  void StopComplexAction() override {}
  void CancelComplexAction() override {}
  void Clear() override {}
  void Undo(std::int32_t) override {}
  void Redo(std::int32_t) override {}
  void SetOnChange(std::function<void()>) override {}
};

} // namespace tabulora
