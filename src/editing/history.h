#pragma once
// The undo/redo history: two lists of top-level steps (the newest first),
// groups that collect the actions of one command, a limit on the number of
// undo steps, and a lock under which nothing is recorded. TcxSpreadSheetHistory
// is the book's history: it records the cell changes, merges, splits,
// insertions and deletions of the sheets, locks the book while it replays
// them and recalculates afterwards.

#include "editing/history_actions.h"
#include "model/history_link.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tabulora {

class TcxCustomSpreadSheetBook;

class TcxCustomHistory : public IcxSSHistory {
public:
  static constexpr std::int32_t kDefaultMaxActions = 15;

  TcxCustomHistory();
  ~TcxCustomHistory() override;
  TcxCustomHistory(const TcxCustomHistory&) = delete;
  TcxCustomHistory& operator=(const TcxCustomHistory&) = delete;

  // Sends the change notification.
  virtual void Changed();
  // Locks (AUnlock false) or unlocks the owner of the history while it replays.
  virtual void LockOwner(bool AUnlock);
  // Clear that leaves both lists empty whatever happens; not re-entered.
  virtual void EmergencyClear();
  // Runs after every undo or redo, also when it failed.
  virtual void AfterUndoRedo();
  void Clear() override;
  // Redoes up to ACount steps, the most recently undone first.
  void Redo(std::int32_t ACount) override;
  // Undoes up to ACount steps, the newest first.
  void Undo(std::int32_t ACount) override;

  void BeginUpdate() override { ++FUpdateRef; }
  void EndUpdate() override;
  bool IsLocked() const { return FUpdateRef > 0; }
  bool AcceptsActions() const override { return !IsLocked(); }

  // Creates a simple action in the current node; null while locked. The
  // caller fills it through its BeforeAction.
  template <class TAction, class... TArgs>
  TAction* AddAction(TArgs&&... AArgs) {
    if (IsLocked()) return nullptr;
    return static_cast<TAction*>(
        InsertAction([&] { return std::make_unique<TAction>(this, std::forward<TArgs>(AArgs)...); },
                     false));
  }
  // Creates a group with its description and makes it the current node; null while locked.
  template <class TGroup = TcxComplexAction>
  TGroup* AddComplexAction(const std::u16string& ADescription) {
    if (IsLocked()) return nullptr;
    return static_cast<TGroup*>(
        InsertAction([&] { return std::make_unique<TGroup>(this, ADescription); }, true));
  }
  bool StartComplexAction(const std::u16string& ADescription) override {
    return AddComplexAction(ADescription) != nullptr;
  }
  // Closes the current group: an empty group leaves no trace.
  void StopComplexAction() override;
  // Takes the current group out of the history and undoes it; nothing when no
  // group is open. A failure empties both lists and is passed on.
  void CancelComplexAction() override;

  // Limit of top-level undo steps (at least one is always kept); changing it clears the history.
  std::int32_t MaxActions() const { return FMaxActionCount; }
  void SetMaxActions(std::int32_t AValue);
  TcxActionList& UndoActions() const { return *FUndoList; }
  TcxActionList& RedoActions() const { return *FRedoList; }
  TcxCustomAction& CurrentAction() const { return *FCurrentAction; }

  void SetOnChange(std::function<void()> AHandler) override { FOnChange = std::move(AHandler); }

private:
  enum class TReplayDirection { rdUndo, rdRedo };
  void Replay(std::int32_t ACount, TReplayDirection ADirection);
  void ReplayLocked(const std::function<void()>& AReplay);

  TcxCustomAction* InsertAction(const std::function<std::unique_ptr<TcxCustomAction>()>& ACreate,
                                bool AIsGroup);
  // Drops the oldest top-level undo steps beyond the limit.
  void TrimUndoList();
  // Frees empty groups at the head of AGroup and AGroup itself when left
  // empty; false when it was freed.
  static bool PruneGroup(TcxCustomAction* AGroup);

  std::unique_ptr<TcxActionList> FUndoList;
  std::unique_ptr<TcxActionList> FRedoList;
  TcxCustomAction* FCurrentAction;
  bool FIsSafeException = false;
  std::int32_t FMaxActionCount = kDefaultMaxActions;
  std::int32_t FUpdateRef = 0;
  std::function<void()> FOnChange;
};

class TcxSpreadSheetHistory : public TcxCustomHistory {
public:
  explicit TcxSpreadSheetHistory(TcxCustomSpreadSheetBook& AOwner) : FOwner(AOwner) {}

  // The book's BeginUpdate (AUnlock false) or EndUpdate.
  void LockOwner(bool AUnlock) override;
  // Every formula is recalculated, regardless of the formulas cache's lock.
  void AfterUndoRedo() override;

  void RecordCellChange(TcxSSBookSheet& ASheet, std::int32_t ACol, std::int32_t ARow) override;
  void RecordCellsChange(TcxSSBookSheet& ASheet, const TRect& ARect) override;
  void RecordMergeSplit(TcxSSBookSheet& ASheet, const TRect& ARect, bool AIsMerge) override;
  // Record an insertion or deletion of the rectangle before it happens; false
  // (nothing recorded) while locked or when no structural operations are
  // installed to replay it.
  void RecordHeaderChange(TcxSSBookSheet& ASheet, TcxSSHeaderType AKind, std::int32_t AIndex,
                          const TcxSSHeaderElement& ABefore) override;
  bool RecordInsertCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                         TcxSSCellsModify AModifyType) override;
  bool RecordDeleteCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                         TcxSSCellsModify AModifyType) override;

  // The sheet operations that insertion and deletion steps replay (not owned).
  IcxSSCellsStructure* CellsStructure() const { return FCellsStructure; }
  void SetCellsStructure(IcxSSCellsStructure* AStructure) { FCellsStructure = AStructure; }

  TcxCustomSpreadSheetBook& Owner() const { return FOwner; }

private:
  // Fills a new action; a failure empties the history and is passed on.
  template <class TAction, class TFill>
  bool Record(TAction* AAction, TFill&& AFill);

  TcxCustomSpreadSheetBook& FOwner;
  IcxSSCellsStructure* FCellsStructure = nullptr;
};

} // namespace tabulora
