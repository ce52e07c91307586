/*
 * Keeps the undo and redo lists as trees of actions, each newest first, with FCurrentAction
 * marking where the next action goes: the undo list itself or an open group. InsertAction places
 * simple actions and groups there, StopComplexAction closes a group and drops it if it is empty,
 * and Replay moves steps between the lists while the owner is locked and recording is off. A
 * failure while recording or replaying empties both lists through EmergencyClear before it is
 * passed on. TcxSpreadSheetHistory adds the book's lock, a full recalculation after each replay,
 * and the Record entry points that create and fill actions.
 */
#include "editing/history.h"

#include "model/book.h"
#include "model/formulas_cache_link.h"

#include <algorithm>
#include <exception>

namespace tabulora {

namespace {

// Runs a closing step, keeping the first failure to pass on at the end.
template <class TStep>
void RunClosingStep(std::exception_ptr& failure, TStep&& step) {
  try {
    step();
  } catch (...) {
    // Only the first failure is kept; a later one from another closing step is dropped, so every
    // closing step still runs.
    if (!failure) failure = std::current_exception();
  }
}

} // namespace

// New actions go to the top of the undo list until a group is opened.
TcxCustomHistory::TcxCustomHistory()
    : FUndoList(std::make_unique<TcxActionList>(this)),
      FRedoList(std::make_unique<TcxActionList>(this)),
      FCurrentAction(FUndoList.get()) {}

TcxCustomHistory::~TcxCustomHistory() = default;

void TcxCustomHistory::Changed() {
  if (FOnChange) FOnChange();
}

void TcxCustomHistory::LockOwner(bool) {}

void TcxCustomHistory::AfterUndoRedo() {}

// Unbalanced calls stop at zero instead of leaving the count negative.
void TcxCustomHistory::EndUpdate() {
  if (FUpdateRef > 0) --FUpdateRef;
}

void TcxCustomHistory::Clear() {
  // The current node is reset before freeing, as it may point at a group inside the undo list.
  FCurrentAction = FUndoList.get();
  FUndoList->FreeChildren();
  FRedoList->FreeChildren();
  Changed();
}

void TcxCustomHistory::EmergencyClear() {
  // The flag makes a nested call return at once while a clear is under way.
  if (FIsSafeException) return;
  FIsSafeException = true;
  try {
    Clear();
  } catch (...) {
    // Whatever the freeing left behind, both lists start again empty.
    FUndoList = std::make_unique<TcxActionList>(this);
    FRedoList = std::make_unique<TcxActionList>(this);
    FCurrentAction = FUndoList.get();
  }
  FIsSafeException = false;
}

void TcxCustomHistory::SetMaxActions(std::int32_t AValue) {
  // Any other value empties both lists, also when the limit grows.
  if (AValue == FMaxActionCount) return;
  FMaxActionCount = AValue;
  Clear();
}

void TcxCustomHistory::TrimUndoList() {
  // A limit of zero or below still keeps one step. The oldest step is the last child because
  // Insert puts new ones at the head; with the default 15 and 16 steps, the last one is freed.
  const std::int32_t limit = std::max(FMaxActionCount, 1);
  while (FUndoList->ChildCount() > limit) {
    TcxCustomAction* oldest = FUndoList->LastChild();
    oldest->Unlink();
    delete oldest;
  }
}

TcxCustomAction* TcxCustomHistory::InsertAction(
    const std::function<std::unique_ptr<TcxCustomAction>()>& ACreate, bool AIsGroup) {
  try {
    // The action is created before anything changes, so a failing constructor leaves the lists as
    // they were until EmergencyClear empties them.
    std::unique_ptr<TcxCustomAction> action = ACreate();
    // A new change discards what could have been redone; a group alone does not.
    if (!AIsGroup) FRedoList->FreeChildren();
    TcxCustomAction* result = action.release();
    FCurrentAction->Insert(result);
    // An opened group becomes the current node and sends no notification until it is closed.
    if (AIsGroup) {
      FCurrentAction = result;
    } else {
      // A top-level group is held to the limit when it closes with content,
      // so that a command that changed nothing costs no older step.
      if (FCurrentAction == FUndoList.get()) TrimUndoList();
      Changed();
    }
    return result;
  } catch (...) {
    EmergencyClear();
    throw;
  }
}

bool TcxCustomHistory::PruneGroup(TcxCustomAction* AGroup) {
  // Only the leading run of groups, the newest children, is walked; the first simple child ends
  // it. Example: a group holding an empty group and then a simple action keeps the action and
  // returns true; a group holding only empty groups frees them, then itself, and returns false.
  TcxCustomAction* child = AGroup->Child();
  while (child && child->IsGroup()) {
    // The next sibling is read first, as the child may be freed.
    TcxCustomAction* next = child->Next();
    PruneGroup(child);
    child = next;
  }
  if (AGroup->Child()) return true;
  AGroup->Unlink();
  delete AGroup;
  return false;
}

void TcxCustomHistory::StopComplexAction() {
  if (!FCurrentAction->IsGroup()) return;
  TcxCustomAction* group = FCurrentAction;
  // The parent is made current before pruning, since the group may be deleted.
  FCurrentAction = group->Parent();
  if (!PruneGroup(group)) return;
  if (FCurrentAction == FUndoList.get()) TrimUndoList();
  Changed();
}

void TcxCustomHistory::CancelComplexAction() {
  if (!FCurrentAction->IsGroup()) return;
  // The group is owned here and unlinked, so it is freed at the end of the scope even when its
  // undo fails, and EmergencyClear cannot reach it.
  std::unique_ptr<TcxCustomAction> group(FCurrentAction);
  FCurrentAction = group->Parent();
  group->Unlink();
  ReplayLocked([&] { group->Undo(); });
}

void TcxCustomHistory::Undo(std::int32_t ACount) { Replay(ACount, TReplayDirection::rdUndo); }

void TcxCustomHistory::Redo(std::int32_t ACount) { Replay(ACount, TReplayDirection::rdRedo); }

// Replays up to ACount steps from one list and moves them to the other.
void TcxCustomHistory::Replay(std::int32_t ACount, TReplayDirection ADirection) {
  const bool isUndo = ADirection == TReplayDirection::rdUndo;
  TcxActionList& from = isUndo ? *FUndoList : *FRedoList;
  TcxActionList& to = isUndo ? *FRedoList : *FUndoList;
  ReplayLocked([&] {
    // Each step goes to the head of the other list, so the order turns round: undoing A and then
    // the older B leaves B first in the redo list, and Redo replays B before A. A count of zero or
    // below replays nothing but still recalculates and notifies.
    TcxCustomAction* step = from.Child();
    for (std::int32_t i = 0; i < ACount && step; ++i) {
      if (isUndo)
        step->Undo();
      else
        step->Redo();
      // Next is read before Insert, which unlinks the step and rewires its siblings.
      TcxCustomAction* next = step->Next();
      to.Insert(step);
      step = next;
    }
    // A group still open was undone with the rest: new actions go to the top again.
    if (isUndo) FCurrentAction = FUndoList.get();
  });
}

// Runs recorded actions with the owner locked and nothing recorded, then
// recalculates; a failure empties both lists and passes on after the closing steps.
void TcxCustomHistory::ReplayLocked(const std::function<void()>& AReplay) {
  // The book is locked and recording is stopped before the replay, so the cell changes it makes
  // are not recorded again.
  LockOwner(false);
  BeginUpdate();
  std::exception_ptr failure;
  try {
    AReplay();
  } catch (...) {
    failure = std::current_exception();
    EmergencyClear();
  }
  // Recalculation runs while both locks are still held; EndUpdate comes after the book is
  // unlocked, and the notification comes last.
  RunClosingStep(failure, [&] { AfterUndoRedo(); });
  RunClosingStep(failure, [&] { LockOwner(true); });
  EndUpdate();
  RunClosingStep(failure, [&] { Changed(); });
  if (failure) std::rethrow_exception(failure);
}

// ---- the book's history -------------------------------------------------------

void TcxSpreadSheetHistory::LockOwner(bool AUnlock) {
  if (AUnlock)
    FOwner.EndUpdate();
  else
    FOwner.BeginUpdate();
}

void TcxSpreadSheetHistory::AfterUndoRedo() {
  IcxSSFormulasCache& formulas = FOwner.FormulasCache();
  // The lock count is set to 0 for the recalculation and restored on both paths. With three pages,
  // FullReCalc runs six times.
  const std::int32_t lockCount = formulas.LockCount();
  formulas.SetLockCount(0);
  try {
    // One pass per page and direction, as formulas on one page may read
    // results of formulas on any other.
    const std::int32_t passes = 2 * FOwner.PageCount();
    for (std::int32_t i = 0; i < passes; ++i) formulas.FullReCalc();
  } catch (...) {
    formulas.SetLockCount(lockCount);
    throw;
  }
  formulas.SetLockCount(lockCount);
}

template <class TAction, class TFill>
bool TcxSpreadSheetHistory::Record(TAction* AAction, TFill&& AFill) {
  // A null action, as AddAction gives while locked, is not filled and yields false.
  if (!AAction) return false;
  try {
    AFill(*AAction);
  } catch (...) {
    // The half-filled action is already in the tree, so the whole history is discarded with it.
    EmergencyClear();
    throw;
  }
  return true;
}

void TcxSpreadSheetHistory::RecordCellChange(TcxSSBookSheet& ASheet, std::int32_t ACol,
                                             std::int32_t ARow) {
  Record(AddAction<TcxChangeDataAction>(), [&](TcxChangeDataAction& action) {
    // A single cell, given as an inclusive rectangle.
    action.BeforeAction(ASheet, {ACol, ARow, ACol, ARow});
  });
}

void TcxSpreadSheetHistory::RecordCellsChange(TcxSSBookSheet& ASheet, const TRect& ARect) {
  Record(AddAction<TcxChangeDataAction>(),
         [&](TcxChangeDataAction& action) { action.BeforeAction(ASheet, ARect); });
}

void TcxSpreadSheetHistory::RecordMergeSplit(TcxSSBookSheet& ASheet, const TRect& ARect,
                                             bool AIsMerge) {
  // Both kinds share TcxMergeSplitActions and its BeforeAction; the cast gives the conditional one
  // type.
  TcxMergeSplitActions* action = AIsMerge
                                     ? static_cast<TcxMergeSplitActions*>(AddAction<TcxMergeCellsAction>())
                                     : AddAction<TcxSplitCellsAction>();
  Record(action, [&](TcxMergeSplitActions& a) { a.BeforeAction(ASheet, ARect); });
}

void TcxSpreadSheetHistory::RecordHeaderChange(TcxSSBookSheet& ASheet, TcxSSHeaderType AKind,
                                               std::int32_t AIndex,
                                               const TcxSSHeaderElement& ABefore) {
  Record(AddAction<TcxHeaderSizeAction>(),
         [&](TcxHeaderSizeAction& action) { action.BeforeAction(ASheet, AKind, AIndex, ABefore); });
}

bool TcxSpreadSheetHistory::RecordInsertCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                                              TcxSSCellsModify AModifyType) {
  // The check comes first because the action's constructor takes the structure by reference.
  if (!FCellsStructure || IsLocked()) return false;
  return Record(AddAction<TcxInsertCellsAction>(*FCellsStructure),
                [&](TcxInsertCellsAction& a) { a.BeforeAction(ASheet, ARect, AModifyType); });
}

bool TcxSpreadSheetHistory::RecordDeleteCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                                              TcxSSCellsModify AModifyType) {
  if (!FCellsStructure || IsLocked()) return false;
  return Record(AddAction<TcxDeleteCellsAction>(*FCellsStructure),
                [&](TcxDeleteCellsAction& a) { a.BeforeAction(ASheet, ARect, AModifyType); });
}

} // namespace tabulora
