/*
 * Exercises the book's undo history through the THistoryTest fixture, whose helpers write, style
 * and snapshot cells and count undo and redo steps. The tests cover the step lists and their
 * limit, and groups closed by StopComplexAction or CancelComplexAction. They cover the BeginUpdate
 * lock and exact restoration of styles, kinds, dates, formula records, merged areas and header
 * sizes. Insertions and deletions are replayed through a TFakeCellsStructure, failures during
 * recording and replay are handled, and the action tree's links are checked. HistoryChanges counts
 * how often the history announces a change.
 */
#include "history_test_support.h"

#include "platform/resource_strings.h"

namespace tabulora {
namespace {

using testing::TCellState;
using testing::TFakeCellsStructure;
using testing::THistoryTest;
using testing::TTrackingFormulasCache;

class UndoHistory : public THistoryTest {};

// A new book's history starts empty with a limit of 15 and records straight into its undo list.
TEST_F(UndoHistory, EveryBookOwnsAnEmptyHistoryWithTheDefaultLimit) {
  TcxSpreadSheetHistory& history = History();
  EXPECT_EQ(&history.Owner(), &Book);
  EXPECT_EQ(history.MaxActions(), 15);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(RedoCount(), 0);
  EXPECT_EQ(&history.CurrentAction(), &history.UndoActions());
  EXPECT_TRUE(history.AcceptsActions());
}

// Three writes to one cell give three steps, undone newest first.
TEST_F(UndoHistory, EachStoredChangeIsOneStepUndoneAndRedoneInOrder) {
  Write(0, 0, u"one");
  Write(0, 0, u"two");
  Write(0, 0, u"three");
  ASSERT_EQ(UndoCount(), 3);
  EXPECT_EQ(History().UndoActions().Child()->Description(), ResString(TResString::sHistChangeCells));

  // The expected text after each single undo; the empty string is the cell before any write.
  const std::vector<std::u16string> afterUndo{u"two", u"one", u""};
  for (const std::u16string& expected : afterUndo) {
    History().Undo(1);
    EXPECT_EQ(Read(0, 0), expected);
  }
  EXPECT_FALSE(Storage().HasCell(0, 0));  // the cell had no record before the first change
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(RedoCount(), 3);

  // Redoing two steps lands on the second write.
  History().Redo(2);
  EXPECT_EQ(Read(0, 0), u"two");
  History().Redo(5);  // more than there is
  EXPECT_EQ(Read(0, 0), u"three");
  EXPECT_EQ(UndoCount(), 3);
  EXPECT_EQ(RedoCount(), 0);

  History().Undo(2);
  EXPECT_EQ(Read(0, 0), u"one");
  EXPECT_EQ(RedoCount(), 2);
}

// Each case uses a fresh book and makes one edit more than the limit, one per row of column A,
// straight through the storage. With Max 3, rows 0 to 3 are written and three steps stay. Undoing
// everything empties rows 1 to 3, while row 0 keeps its text because its step was dropped.
TEST_F(UndoHistory, TopLevelStepsAreLimited) {
  struct TCase {
    std::int32_t Max;   // 0: the default
    std::int32_t Kept;  // steps that can be undone after Max + 1 edits
  };
  for (const TCase& c : std::vector<TCase>{{0, 15}, {3, 3}, {40, 40}, {1, 1}}) {
    TcxSpreadSheetBook book;
    auto& history = dynamic_cast<TcxSpreadSheetHistory&>(book.History());
    if (c.Max > 0) history.SetMaxActions(c.Max);
    const std::int32_t edits = c.Kept + 1;
    for (std::int32_t row = 0; row < edits; ++row) {
      TcxSSCellRec rec;
      book.Pages(0).DataStorage().GetCellRec(0, row, rec);
      rec.Text = u"edit";
      book.Pages(0).DataStorage().SetCellRec(0, row, rec);
    }
    EXPECT_EQ(history.UndoActions().ChildCount(), c.Kept) << c.Max;
    // Asks for more steps than exist; the surplus is ignored.
    history.Undo(edits + 5);
    TcxSSCellRec first;
    book.Pages(0).DataStorage().GetCellRec(0, 0, first);
    EXPECT_EQ(first.Text, u"edit") << "the oldest change is beyond the limit, max " << c.Max;
    for (std::int32_t row = 1; row < edits; ++row)
      EXPECT_FALSE(book.Pages(0).DataStorage().HasCell(0, row)) << c.Max << " row " << row;
  }
}

// Setting the current limit again keeps the steps, while a different limit clears them. The new
// limit of 100 then holds all 60 writes.
TEST_F(UndoHistory, ChangingTheLimitClearsTheHistory) {
  Write(0, 0, u"a");
  Write(1, 0, u"b");
  History().SetMaxActions(15);  // unchanged: kept
  EXPECT_EQ(UndoCount(), 2);
  History().SetMaxActions(100);
  EXPECT_EQ(History().MaxActions(), 100);
  EXPECT_EQ(UndoCount(), 0);
  for (std::int32_t row = 0; row < 60; ++row) Write(2, row, u"x");
  EXPECT_EQ(UndoCount(), 60);
}

// A group is one top-level step whatever it holds, and a group nested inside it becomes one child
// of the outer group.
TEST_F(UndoHistory, AGroupIsOneStepWithItsDescription) {
  Write(0, 0, u"before");
  ASSERT_TRUE(History().StartComplexAction(ResString(TResString::sHistPasteCells)));
  Write(0, 0, u"first");
  Write(0, 0, u"second");  // the same cell twice in one group
  Write(1, 1, u"b2");
  ASSERT_TRUE(History().StartComplexAction(ResString(TResString::sHistFormatCells)));
  Write(2, 2, u"c3");
  Style(2, 2, [](TcxSSCellStyle& s) { s.SetHorzTextAlign(haRIGHT); });
  History().StopComplexAction();
  Write(3, 3, u"d4");
  History().StopComplexAction();

  ASSERT_EQ(UndoCount(), 2);
  const TcxCustomAction& group = *History().UndoActions().Child();
  EXPECT_EQ(group.Description(), ResString(TResString::sHistPasteCells));
  EXPECT_EQ(group.ChildCount(), 5);  // three changes, the nested group, one change
  // Snapshot after the group, compared again after the redo.
  const std::vector<TCellState> after = States({0, 0, 3, 3});

  // One undo takes back the whole group, the nested group and its style change included.
  History().Undo(1);
  EXPECT_EQ(Read(0, 0), u"before");
  for (auto [c, r] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}})
    EXPECT_FALSE(Storage().HasCell(c, r)) << c << "," << r;
  EXPECT_EQ(UndoCount(), 1);

  History().Redo(1);
  EXPECT_EQ(Read(0, 0), u"second");
  EXPECT_EQ(States({0, 0, 3, 3}), after);
}

// The cell changes kind, format and text inside one group. One undo brings back its state from
// before the group, font size included.
TEST_F(UndoHistory, OneCellStoredSeveralTimesInAGroupComesBackWithOneUndo) {
  Style(4, 4, [](TcxSSCellStyle& s) { s.Font().SetSize(14); });
  Write(4, 4, u"old");
  const TCellState before = State(4, 4);
  History().StartComplexAction(ResString(TResString::sHistChangeCells));
  Write(4, 4, u"=1+1");
  Style(4, 4, [](TcxSSCellStyle& s) { s.SetFormat(10); });
  Write(4, 4, u"2");
  History().StopComplexAction();
  const std::int32_t steps = UndoCount();
  History().Undo(1);
  EXPECT_EQ(State(4, 4), before);
  EXPECT_EQ(UndoCount(), steps - 1);
}

// Undoing the write leaves a step to redo, which empty groups must not discard.
TEST_F(UndoHistory, EmptyGroupsLeaveNoTraceAndKeepWhatCanBeRedone) {
  Write(0, 0, u"a");
  History().Undo(1);
  ASSERT_EQ(RedoCount(), 1);
  // Empty groups must not announce a change either.
  const int changes = HistoryChanges;

  History().StartComplexAction(u"outer");
  History().StartComplexAction(u"inner");
  History().StopComplexAction();
  History().StartComplexAction(u"inner 2");
  History().StopComplexAction();
  History().StopComplexAction();
  History().StopComplexAction();  // nothing open: nothing happens

  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(RedoCount(), 1);
  EXPECT_EQ(&History().CurrentAction(), &History().UndoActions());
  EXPECT_EQ(HistoryChanges, changes);

  // A real change clears the redo list.
  Write(1, 1, u"new change");
  EXPECT_EQ(RedoCount(), 0);
  EXPECT_EQ(UndoCount(), 1);
}

// The date and its style are separate steps. The write to B1 is undone so that a redo exists.
TEST_F(UndoHistory, ACancelledGroupPutsItsCellsBackAndLeavesNoStep) {
  WriteKind(0, 0, u"3/4/2024", dtDateTime, 45355.0, nullptr);
  Style(0, 0, [](TcxSSCellStyle& s) { s.Font().SetSize(14); });
  Write(1, 0, u"kept");
  History().Undo(1);
  ASSERT_EQ(RedoCount(), 1);
  const std::int32_t steps = UndoCount();
  // The snapshot covers A1:B2, including cells the group will touch.
  const std::vector<TCellState> before = States({0, 0, 1, 1});

  History().StartComplexAction(ResString(TResString::sHistChangeCells));
  Write(0, 0, u"typed");
  Write(0, 0, u"typed more");  // the same cell again
  Style(1, 1, [](TcxSSCellStyle& s) { s.SetHorzTextAlign(haRIGHT); });
  History().StartComplexAction(u"nested");
  Write(0, 1, u"inner");
  History().StopComplexAction();
  const int changes = HistoryChanges;
  // Cancels the outer group after the nested one was already stopped, so the nested changes go
  // too.
  History().CancelComplexAction();

  EXPECT_EQ(States({0, 0, 1, 1}), before);
  EXPECT_EQ(State(0, 0).Kind, dtDateTime);
  EXPECT_EQ(UndoCount(), steps);
  EXPECT_EQ(RedoCount(), 0);  // the group's first change discarded what could be redone
  EXPECT_EQ(&History().CurrentAction(), &History().UndoActions());
  // Cancelling announces a change, unlike closing an empty group.
  EXPECT_GT(HistoryChanges, changes);

  // Only the innermost group goes; nothing open: nothing happens.
  History().StartComplexAction(u"outer");
  Write(2, 2, u"outer change");
  History().StartComplexAction(u"inner");
  Write(3, 3, u"inner change");
  History().CancelComplexAction();
  History().StopComplexAction();
  History().CancelComplexAction();
  // The outer change survives and stopping its group makes one step, while the cancelled inner
  // change is gone.
  EXPECT_EQ(Read(2, 2), u"outer change");
  EXPECT_FALSE(Storage().HasCell(3, 3));
  EXPECT_EQ(UndoCount(), steps + 1);
  History().Undo(1);
  EXPECT_FALSE(Storage().HasCell(2, 2));
}

// Fifteen writes fill the default limit. The empty group must not push the oldest out, so undoing
// fifteen steps empties every row.
TEST_F(UndoHistory, AnEmptyGroupDoesNotCostTheOldestStep) {
  for (std::int32_t row = 0; row < 15; ++row) Write(0, row, u"x");
  History().StartComplexAction(u"nothing");
  History().StopComplexAction();
  EXPECT_EQ(UndoCount(), 15);
  History().Undo(15);
  for (std::int32_t row = 0; row < 15; ++row) EXPECT_FALSE(Storage().HasCell(0, row)) << row;
}

// With a limit of two, the group that wrote "1" is dropped, so undoing everything stops at "1".
TEST_F(UndoHistory, GroupsAtTheLimitKeepTheNewestSteps) {
  History().SetMaxActions(2);
  for (const char16_t* text : {u"1", u"2", u"3"}) {
    History().StartComplexAction(u"typing");
    Write(0, 0, text);
    History().StopComplexAction();
  }
  EXPECT_EQ(UndoCount(), 2);
  History().Undo(5);
  EXPECT_EQ(Read(0, 0), u"1");
}

// Two BeginUpdate calls need two EndUpdate calls before recording resumes, and both writes in
// between stay unrecorded.
TEST_F(UndoHistory, NothingIsRecordedWhileLocked) {
  History().BeginUpdate();
  History().BeginUpdate();
  EXPECT_FALSE(History().AcceptsActions());
  EXPECT_FALSE(History().StartComplexAction(u"refused"));
  Write(0, 0, u"unrecorded");
  History().EndUpdate();
  Write(0, 1, u"still unrecorded");
  EXPECT_EQ(UndoCount(), 0);
  History().EndUpdate();
  EXPECT_TRUE(History().AcceptsActions());
  Write(0, 2, u"recorded");
  EXPECT_EQ(UndoCount(), 1);
  // Undoing the one recorded step touches only its own cell.
  History().Undo(1);
  EXPECT_EQ(Read(0, 0), u"unrecorded");
  EXPECT_EQ(Read(0, 1), u"still unrecorded");
  EXPECT_FALSE(Storage().HasCell(0, 2));
}

// Each change runs inside a formatting group and must change the cell. It is then undone and
// redone, and the cell must match exactly both times.
TEST_F(UndoHistory, UndoAndRedoRestoreStylesExactly) {
  using TChange = std::function<void(TcxSSCellStyle&)>;
  const std::vector<std::pair<const char*, TChange>> changes{
      {"bold font", [](TcxSSCellStyle& s) { s.Font().SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsItalic)); }},
      {"font name and size", [](TcxSSCellStyle& s) { s.Font().AssignInfo(u"Courier New", 16, 0, 0, 10); }},
      {"font colour", [](TcxSSCellStyle& s) { s.Font().SetFontColor(3); }},
      {"fill", [](TcxSSCellStyle& s) { s.Brush().AssignInfo(fsSolid, 5, 12); }},
      {"border", [](TcxSSCellStyle& s) { s.Borders().Edges(eTop).AssignInfo(lsThick, 2); }},
      {"number format", [](TcxSSCellStyle& s) { s.SetFormat(14); }},
      {"alignment", [](TcxSSCellStyle& s) { s.SetVertTextAlign(vaTOP); s.SetHorzTextAlign(haCENTER); }},
      {"word break", [](TcxSSCellStyle& s) { s.SetWordBreak(true); }},
      {"unlocked", [](TcxSSCellStyle& s) { s.SetLocked(false); }},
  };
  // Start from a cell that already has a style of its own and a text.
  Style(1, 1, [](TcxSSCellStyle& s) { s.Font().SetSize(12); s.SetHorzTextAlign(haLEFT); });
  // The setup style and text give the cell a record before the loop.
  Write(1, 1, u"styled");
  for (const auto& [name, change] : changes) {
    const TCellState before = State(1, 1);
    // As a formatting command does: a border edge also changes the neighbour.
    History().StartComplexAction(ResString(TResString::sHistFormatCells));
    Style(1, 1, change);
    History().StopComplexAction();
    const TCellState after = State(1, 1);
    ASSERT_NE(after, before) << name;
    History().Undo(1);
    EXPECT_EQ(State(1, 1), before) << name;
    History().Redo(1);
    EXPECT_EQ(State(1, 1), after) << name;
  }
  // Every step is still there: all the changes undo back to the start.
  ASSERT_LE(UndoCount(), History().MaxActions());
  // Nine changes plus the two setup steps fit under the limit of 15, so undoing everything removes
  // the cell's record.
  History().Undo(UndoCount());
  EXPECT_FALSE(Storage().HasCell(1, 1));
}

// A date cell overwritten by text comes back with its kind and serial.
TEST_F(UndoHistory, KindsAndDatesComeBack) {
  WriteKind(0, 0, u"3/4/2024", dtDateTime, 45355.0, nullptr);
  const TCellState date = State(0, 0);
  Write(0, 0, u"text now");
  History().Undo(1);
  EXPECT_EQ(State(0, 0), date);
  EXPECT_EQ(State(0, 0).Kind, dtDateTime);
  EXPECT_EQ(State(0, 0).DateTime, 45355.0);
}

// The tracking cache lets the test count live formula records. The 77 passed to Add is what the
// snapshot reports as the cell's marker.
TEST_F(UndoHistory, FormulaCellsComeBackWithACopyOfTheirRecord) {
  auto cache = std::make_unique<TTrackingFormulasCache>();
  TTrackingFormulasCache& formulas = *cache;
  Book.SetFormulasCache(std::move(cache));
  WriteKind(2, 3, u"=A1*2", dtFunction, 0.0, formulas.Add(77));
  const TCellState formula = State(2, 3);
  ASSERT_EQ(formula.FormulaMarker, 77);

  // Overwriting the formula leaves one live record: the copy held by the step.
  Write(2, 3, u"plain");
  EXPECT_EQ(formulas.Live.size(), 1u);  // the copy held by the step
  History().Undo(1);
  EXPECT_EQ(State(2, 3), formula);
  TcxSSCellRec rec;
  Storage().GetCellRec(2, 3, rec);
  ASSERT_NE(rec.FuncRecPtr, nullptr);
  // The restored record is one the cache still counts as live.
  EXPECT_EQ(formulas.Live.count(rec.FuncRecPtr), 1u);
  History().Redo(1);
  EXPECT_EQ(Read(2, 3), u"plain");
  History().Undo(1);
  EXPECT_EQ(State(2, 3), formula);

  // Nothing leaks: once the history is cleared only the cell's record is live.
  History().Clear();
  EXPECT_EQ(formulas.Live.size(), 1u);
}

// FailClone makes copying the formula record throw bad_alloc while the next write is being
// recorded.
TEST_F(UndoHistory, AFailedRecordingEmptiesBothListsAndLeavesTheCell) {
  auto cache = std::make_unique<TTrackingFormulasCache>();
  TTrackingFormulasCache& formulas = *cache;
  Book.SetFormulasCache(std::move(cache));
  WriteKind(0, 0, u"=1", dtFunction, 0.0, formulas.Add(5));
  Write(1, 0, u"undone");
  History().Undo(1);
  ASSERT_EQ(UndoCount(), 1);
  ASSERT_EQ(RedoCount(), 1);
  const TCellState formula = State(0, 0);

  formulas.FailClone = true;  // the snapshot of the formula cell cannot be taken
  // The failure empties both lists and the write is not made.
  EXPECT_THROW(Write(0, 0, u"text"), std::bad_alloc);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(RedoCount(), 0);
  EXPECT_EQ(State(0, 0), formula);  // the change was not made

  // Once copying works again, the same write is recorded normally.
  formulas.FailClone = false;
  Write(0, 0, u"text");
  EXPECT_EQ(UndoCount(), 1);
  History().Undo(1);
  EXPECT_EQ(State(0, 0), formula);
}

// The area is added straight to the merged list, so positions inside it have no records, yet
// reading C3 shows the top-left text. Writing C3 records that C3 had no record, so undo removes
// only C3's record.
TEST_F(UndoHistory, APositionHiddenByAMergedAreaKeepsItsOwnState) {
  Write(1, 1, u"top-left");
  Storage().MergedCells().AddMerge({1, 1, 4, 4});  // as a file brings it: no records inside
  ASSERT_EQ(Read(2, 2), u"top-left");
  Write(2, 2, u"own");
  History().Undo(1);
  EXPECT_FALSE(Storage().HasCell(2, 2));  // not the top-left cell's record
  History().Redo(1);
  TcxSSCellRec rec;
  ASSERT_TRUE(Storage().GetOwnCellRec(2, 2, rec));
  EXPECT_EQ(rec.Text, u"own");
}

// Three pages, with automatic recalculation turned off so the formulas cache holds a lock. Every
// case expects two full recalculations per page, six here, each seen with a lock count of zero,
// and the lock restored afterwards. The last case clears the history first, so even an undo with
// nothing to undo recalculates and announces.
TEST_F(UndoHistory, UndoRecalculatesEveryFormulaWhateverTheLock) {
  auto cache = std::make_unique<TTrackingFormulasCache>();
  TTrackingFormulasCache& formulas = *cache;
  Book.SetFormulasCache(std::move(cache));
  Book.AddSheetPage();
  Book.AddSheetPage();
  Write(0, 0, u"x");
  Book.SetAutoRecalc(false);  // the lock count is 1
  const std::int32_t lockCount = formulas.LockCount();
  ASSERT_GT(lockCount, 0);

  struct TCase {
    const char* Name;
    std::function<void()> Run;
  };
  for (const TCase& c : std::vector<TCase>{{"undo", [&] { History().Undo(1); }},
                                           {"redo", [&] { History().Redo(1); }},
                                           {"undo of nothing", [&] {
                                              History().Clear();
                                              History().Undo(1);
                                            }}}) {
    formulas.FullRecalcs = 0;
    formulas.LockCountsSeen.clear();
    const int changes = HistoryChanges;
    c.Run();
    EXPECT_EQ(formulas.FullRecalcs, 2 * Book.PageCount()) << c.Name;
    for (std::int32_t seen : formulas.LockCountsSeen) EXPECT_EQ(seen, 0) << c.Name;
    EXPECT_EQ(formulas.LockCount(), lockCount) << c.Name;
    EXPECT_GT(HistoryChanges, changes) << c.Name;
  }
}

// Undo must bring back the stored areas, every cell of the widened range (B1, hidden under the
// merge, included) and the merge flags of both areas.
TEST_F(UndoHistory, UndoOfAMergeRestoresAreasFlagsAndHiddenCells) {
  Storage().MergeUnMerge({4, 4, 5, 5}, true);  // an area the new merge cuts
  Write(0, 0, u"title");
  Write(1, 0, u"hidden by the merge");
  Write(4, 5, u"e6");
  History().Clear();
  const TRect area{0, 0, 4, 4};  // widened to E5:F6 by the area it cuts
  const TRect widened{0, 0, 5, 5};
  const std::vector<TCellState> before = States(widened);
  const TcxSSRectsArray areasBefore = Storage().MergedCells().StoredRects();

  Storage().MergeUnMerge(area, true);
  ASSERT_EQ(UndoCount(), 1);
  EXPECT_EQ(History().UndoActions().Child()->Description(), ResString(TResString::sHistMergeCells));
  EXPECT_EQ(Storage().MergedCells().Rects(), TcxSSRectsArray{widened});
  const std::vector<TCellState> merged = States(widened);

  History().Undo(1);
  EXPECT_EQ(Storage().MergedCells().StoredRects(), areasBefore);
  EXPECT_EQ(States(widened), before);
  EXPECT_FALSE(Storage().IsMerge(2, 2));
  EXPECT_TRUE(Storage().IsMerge(5, 5));
  EXPECT_EQ(Read(1, 0), u"hidden by the merge");

  History().Redo(1);
  EXPECT_EQ(Storage().MergedCells().Rects(), TcxSSRectsArray{widened});
  EXPECT_EQ(States(widened), merged);
  EXPECT_TRUE(Storage().IsMerge(2, 2));
}

// Splitting at C3, inside B2:D3, removes the whole area.
TEST_F(UndoHistory, UndoOfASplitRestoresTheArea) {
  Write(1, 1, u"top-left");
  Storage().MergeUnMerge({1, 1, 3, 2}, true);
  const std::vector<TCellState> merged = States({1, 1, 3, 2});
  Storage().MergeUnMerge({2, 2, 2, 2}, false);
  ASSERT_EQ(History().UndoActions().Child()->Description(), ResString(TResString::sHistSplitCells));
  EXPECT_EQ(Storage().MergedCells().Count(), 0);
  EXPECT_FALSE(Storage().IsMerge(3, 2));

  History().Undo(1);
  EXPECT_EQ(Storage().MergedCells().Rects(), (TcxSSRectsArray{{1, 1, 3, 2}}));
  EXPECT_EQ(States({1, 1, 3, 2}), merged);
  EXPECT_TRUE(Storage().IsMerge(3, 2));
  // The second undo takes back the merge itself.
  History().Undo(1);
  EXPECT_EQ(Storage().MergedCells().Count(), 0);
  EXPECT_EQ(Read(1, 1), u"top-left");
}

// With no cells structure the deletion is refused before anything is recorded.
TEST_F(UndoHistory, InsertionsAndDeletionsReplayTheOppositeEdit) {
  TFakeCellsStructure structure;
  // Without the structural operations nothing can be replayed, so nothing is recorded.
  History().SetCellsStructure(nullptr);
  EXPECT_FALSE(History().RecordDeleteCells(Book.Pages(0), {0, 0, 1, 1}, msShiftRow));
  EXPECT_EQ(UndoCount(), 0);
  History().SetCellsStructure(&structure);

  // For each mode, undoing an insertion replays a deletion and redo replays the insertion. A
  // call's first field is true for an insertion, as the deletion test below shows.
  for (TcxSSCellsModify mode : {msShiftCol, msShiftRow, msAllCol, msAllRow}) {
    structure.Calls.clear();
    History().Clear();
    const TRect rect{1, 1, 2, 3};
    ASSERT_TRUE(History().RecordInsertCells(Book.Pages(0), rect, mode));
    EXPECT_EQ(History().UndoActions().Child()->Description(), ResString(TResString::sHistInsertCells));
    History().Undo(1);
    History().Redo(1);
    const std::vector<TFakeCellsStructure::TCall> expected{{false, rect, mode}, {true, rect, mode}};
    EXPECT_EQ(structure.Calls, expected) << int(mode);
  }
}

// Each user resize is one step. Undoing the row restores the whole element, its automatic state
// included, not only its size.
TEST_F(UndoHistory, ASizeSetByTheUserIsOneStepThatGivesBackSizeAndStates) {
  TcxSSBookSheet& sheet = Book.Pages(0);
  sheet.Rows().ApplyAutoSize(4, 40);  // an automatic height: hsScaled
  const TcxSSHeaderElement row = sheet.Rows().Element(4);
  Book.SetDocumentModified(false);
  sheet.SetHeaderSize(htCol, 2, 120);
  sheet.SetHeaderSize(htRow, 4, 25);
  EXPECT_TRUE(Book.DocumentModified());
  ASSERT_EQ(UndoCount(), 2);
  EXPECT_EQ(History().UndoActions().Child()->Description(), ResString(TResString::sHistChangeSize));

  History().Undo(1);
  EXPECT_EQ(sheet.Rows().Element(4), row);
  EXPECT_EQ(sheet.Cols().GetElementSize(2), 120);
  History().Undo(1);
  EXPECT_EQ(sheet.Cols().Element(2), sheet.Cols().DefaultElement());
  // Three default widths before column 3 show that later offsets follow the restored width.
  EXPECT_EQ(sheet.Cols().GetOffset(3), 3 * sheet.Cols().DefaultSize());  // offsets follow
  History().Redo(2);
  EXPECT_EQ(sheet.Cols().GetElementSize(2), 120);
  EXPECT_EQ(sheet.Rows().GetElementSize(4), 25);

  // An unchanged size, a locked element and a refusal record nothing.
  History().Clear();
  sheet.SetHeaderSize(htCol, 2, 120);
  // Column 6 gets size 30 here; the later check shows that setting 90 left it at 30.
  sheet.Cols().InsertElement(6, 30, false, true, true);
  sheet.SetHeaderSize(htCol, 6, 90);
  // The handler puts back the current size, so the row resize changes nothing.
  Book.OnResizeRow = [&](TcxSSBookSheet& s, std::int32_t index, std::int32_t& size) {
    size = s.Rows().GetElementSize(index);
  };
  sheet.SetHeaderSize(htRow, 1, 50);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(sheet.Cols().GetElementSize(6), 30);
}

// Sets up cells, a fill, a merged area inside the deleted range and one outside, then records a
// deletion inside a group and lets the fake structure delete.
TEST_F(UndoHistory, UndoOfADeletionRestoresCellsFormattingAndAreas) {
  TFakeCellsStructure structure;
  History().SetCellsStructure(&structure);
  Write(1, 1, u"b2");
  Style(1, 1, [](TcxSSCellStyle& s) { s.Brush().AssignInfo(fsSolid, 4, 4); });
  Write(2, 2, u"c3");
  Storage().MergeUnMerge({1, 2, 2, 2}, true);
  Storage().MergeUnMerge({6, 6, 7, 7}, true);  // outside: kept by the deletion
  Write(9, 9, u"j10");
  History().Clear();
  const TRect rect{0, 0, 3, 3};
  const std::vector<TCellState> before = States(rect);
  const TcxSSRectsArray areasBefore = Storage().MergedCells().StoredRects();

  // The range operation records, then deletes.
  History().StartComplexAction(ResString(TResString::sHistDeleteCells));
  ASSERT_TRUE(History().RecordDeleteCells(Book.Pages(0), rect, msShiftRow));
  structure.DeleteCells(Book.Pages(0), rect, msShiftRow);
  History().StopComplexAction();
  ASSERT_NE(Storage().MergedCells().StoredRects(), areasBefore);
  EXPECT_FALSE(Storage().HasCell(1, 1));

  // Undo replays the insertion, then cells and areas come back, and the cell outside the range is
  // untouched.
  History().Undo(1);
  EXPECT_EQ(structure.Calls.back(), (TFakeCellsStructure::TCall{true, rect, msShiftRow}));
  EXPECT_EQ(States(rect), before);
  EXPECT_EQ(Storage().MergedCells().StoredRects(), areasBefore);
  EXPECT_EQ(Read(9, 9), u"j10");

  History().Redo(1);
  EXPECT_EQ(structure.Calls.back(), (TFakeCellsStructure::TCall{false, rect, msShiftRow}));
  EXPECT_FALSE(Storage().HasCell(1, 1));
  // Redo leaves only the area outside the range.
  EXPECT_EQ(Storage().MergedCells().Rects(), (TcxSSRectsArray{{6, 6, 7, 7}}));
}

// The rectangle spans whole rows up to kMaxBandIndex. The step keeps that rectangle for replay,
// while its snapshot still brings back the stored cell at column 300.
TEST_F(UndoHistory, DeletingWholeRowsSnapshotsOnlyTheStoredPart) {
  TFakeCellsStructure structure;
  History().SetCellsStructure(&structure);
  Write(300, 2, u"far right");
  Write(0, 3, u"a4");
  const TRect rows{0, 2, kMaxBandIndex, 3};
  ASSERT_TRUE(History().RecordDeleteCells(Book.Pages(0), rows, msAllRow));
  structure.DeleteCells(Book.Pages(0), rows, msAllRow);
  const auto& action = static_cast<const TcxDeleteCellsAction&>(*History().UndoActions().Child());
  EXPECT_EQ(action.Rect(), rows);  // the replay keeps the whole band
  EXPECT_FALSE(action.Data().Empty());
  History().Undo(1);
  EXPECT_EQ(Read(300, 2), u"far right");
  EXPECT_EQ(Read(0, 3), u"a4");
}

// An earlier step, a merge, a write, a recorded deletion and a write that is then undone leave
// both lists non-empty.
TEST_F(UndoHistory, AFailedReplayEmptiesBothListsAndIsPassedOn) {
  TFakeCellsStructure structure;
  History().SetCellsStructure(&structure);
  Write(5, 0, u"earlier step");
  Storage().MergeUnMerge({0, 0, 1, 0}, true);
  Write(0, 0, u"a1");
  const TcxSSRectsArray areasBefore = Storage().MergedCells().StoredRects();
  ASSERT_TRUE(History().RecordDeleteCells(Book.Pages(0), {0, 0, 1, 1}, msShiftCol));
  structure.DeleteCells(Book.Pages(0), {0, 0, 1, 1}, msShiftCol);
  Write(7, 7, u"to redo");
  History().Undo(1);
  ASSERT_EQ(RedoCount(), 1);
  ASSERT_GT(UndoCount(), 1);

  // The insertion replayed by undoing the deletion now throws, and the exception reaches the
  // caller.
  structure.FailInsert = true;
  EXPECT_THROW(History().Undo(1), std::runtime_error);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(RedoCount(), 0);
  // The merged areas come back even though the insertion failed.
  EXPECT_EQ(Storage().MergedCells().StoredRects(), areasBefore);
  // The book is usable again: unlocked, recording.
  EXPECT_TRUE(History().AcceptsActions());
  Write(8, 8, u"after");
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_TRUE(Book.AutoRecalc());
}

// Undo with a group still open closes it first. The open group's write is undone, and later writes
// are top-level steps again.
TEST_F(UndoHistory, UndoClosesAGroupLeftOpen) {
  Write(0, 0, u"a");
  History().StartComplexAction(u"open");
  Write(0, 0, u"b");
  History().Undo(1);
  EXPECT_EQ(Read(0, 0), u"a");
  EXPECT_EQ(&History().CurrentAction(), &History().UndoActions());
  Write(1, 0, u"top level again");
  EXPECT_EQ(UndoCount(), 2);
  EXPECT_EQ(History().UndoActions().Child()->Description(), ResString(TResString::sHistChangeCells));
}

// Deleting a sheet or reducing the page count clears the history, so no step refers to a freed
// sheet.
TEST_F(UndoHistory, DeletingOrDroppingSheetsClearsTheHistory) {
  Book.AddSheetPage();
  Book.AddSheetPage();
  Write(0, 0, u"on the second sheet", 1);
  Write(0, 0, u"on the third sheet", 2);
  ASSERT_EQ(UndoCount(), 2);
  Book.DeleteSheet(1);
  EXPECT_EQ(UndoCount(), 0);
  History().Undo(5);  // nothing refers to the freed sheet
  Write(0, 0, u"x", 1);
  Book.SetPageCount(1);
  EXPECT_EQ(UndoCount(), 0);
}

// A top-level write announces once, stopping a group announces once, and Clear announces too.
TEST_F(UndoHistory, ChangesAreAnnouncedOncePerStep) {
  const int start = HistoryChanges;
  Write(0, 0, u"a");
  EXPECT_EQ(HistoryChanges, start + 1);
  History().StartComplexAction(u"group");
  Write(0, 1, u"b");
  const int inGroup = HistoryChanges;
  History().StopComplexAction();
  EXPECT_EQ(HistoryChanges, inGroup + 1);
  History().Clear();
  EXPECT_EQ(HistoryChanges, inGroup + 2);
}

// Insert puts a node first and Append puts it last. Inserting a node that sits under another moves
// it out from there, and Unlink takes a node out of its chain.
TEST_F(UndoHistory, TheActionTreeKeepsItsLinksConsistent) {
  TcxActionList list(nullptr);
  std::vector<TcxCustomAction*> nodes;
  for (int i = 0; i < 4; ++i) nodes.push_back(new TcxComplexAction(nullptr, std::u16string(1, u'a' + i)));
  list.Insert(nodes[0]);
  list.Insert(nodes[1]);
  list.Append(nodes[2]);
  nodes[1]->Insert(nodes[3]);
  // Chain, newest first: b, a, c; d below b.
  auto chain = [&] {
    std::u16string text;
    for (TcxCustomAction* a = list.Child(); a; a = a->Next()) text += a->Description();
    std::u16string back;
    // Walking back from the last child and prepending must give the same string, so Next and Prev
    // stay mirrored.
    for (TcxCustomAction* a = list.LastChild(); a; a = a->Prev()) back.insert(0, a->Description());
    EXPECT_EQ(text, back);
    return text;
  };
  EXPECT_EQ(chain(), u"bac");
  EXPECT_EQ(list.ChildCount(), 3);
  list.Insert(nodes[3]);  // moved from under b
  EXPECT_EQ(nodes[1]->ChildCount(), 0);
  EXPECT_EQ(chain(), u"dbac");
  list.Append(nodes[1]);
  EXPECT_EQ(chain(), u"dacb");
  nodes[0]->Unlink();
  EXPECT_EQ(chain(), u"dcb");
  EXPECT_EQ(list.ChildCount(), 3);
  // After Unlink, nodes[0] is in no list, and the test deletes it itself.
  delete nodes[0];
}

} // namespace
} // namespace tabulora
