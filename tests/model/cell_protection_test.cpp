// Protection of cells against writes, and the one undo step per cell object.

#include "book_formula_link.h"
#include "editing/history.h"
#include "editing/history_actions.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "model_test_support.h"
#include "styles/cell_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabulora {
namespace {

using testing::TBookFormulaLink;
using testing::TRecordingHistory;

// Checks when writes to cells are refused and how cell changes group into undo steps. SetUp
// installs a formula link and a TGroupingHistory per test. TGroupingHistory extends the recording
// history so each recorded cell change notes the group it joined, which lets the tests count
// groups opened and closed around each cell object. The protection tests switch sheet, book and
// read-only flags and compare IsCellLocked, CanEditCell and CanModifyRange with what the writes
// actually stored. The last test uses the book's own history and undoes and redoes three typed
// entries.
std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Records which group each cell change joined; groups nest.
class TGroupingHistory : public TRecordingHistory {
public:
  // Refuses a group while the history does not accept actions. Otherwise it records the
  // description and pushes its index onto the open stack.
  bool StartComplexAction(const std::u16string& description) override {
    if (!AcceptsActions()) return false;
    Descriptions.push_back(description);
    Open.push_back(static_cast<int>(Descriptions.size()) - 1);
    return true;
  }
  // Stopping with no open group fails the test, so an unbalanced stop shows up.
  void StopComplexAction() override {
    ASSERT_FALSE(Open.empty());
    Open.pop_back();
  }
  // Each change is tagged with the outermost open group's index, or -1 outside any group, so
  // changes in nested groups count toward the outer one.
  void RecordCellChange(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) override {
    TRecordingHistory::RecordCellChange(sheet, col, row);
    GroupOfChange.push_back(Open.empty() ? -1 : Open.front());  // the outermost group undoes
  }

  // One entry per group ever opened; entries are never removed, so the size counts groups.
  std::vector<std::u16string> Descriptions;
  // Indices into Descriptions of groups not yet stopped, innermost last.
  std::vector<int> Open;
  // One entry per recorded cell change, in the order recorded.
  std::vector<int> GroupOfChange;
};

class CellProtectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    link = std::make_unique<TBookFormulaLink>(book);
    link->Install();
    auto owned = std::make_unique<TGroupingHistory>();
    // The book owns the history. The raw pointer stays usable while the book lives.
    history = owned.get();
    book.SetHistory(std::move(owned));
  }
  TcxSSBookSheet& Sheet() { return book.Pages(0); }
  // Stored text of a cell's record, empty for a cell never written.
  std::u16string Stored(int col, int row) {
    TcxSSCellRec rec;
    Sheet().DataStorage().GetCellRec(col, row, rec);
    return rec.Text;
  }

  std::unique_ptr<TBookFormulaLink> link;
  TcxSpreadSheetBook book;
  TGroupingHistory* history = nullptr;
};

TEST_F(CellProtectionTest, LockedCellsOfProtectedSheetIgnoreWrites) {
  // A1 has a record with the default locked style, B1 is unlocked, column C is open for empty
  // cells, and D keeps the default lock.
  book.GetCellObject(0, 0)->SetText(u"old");  // a record with the default (locked) style
  book.GetCellObject(1, 0)->Style().SetLocked(false);
  Sheet().Cols().SetElementLockProtect(2, false);  // empty cells of column C are open
  book.SetDocumentModified(false);
  // Changes are counted before protection, so only the loop's writes are measured below.
  const std::size_t changes = history->CellChanges.size();
  Sheet().SetProtected(true);

  struct TCase {
    int Col, Row;
    bool Locked;
  } cases[] = {{0, 0, true}, {1, 0, false}, {2, 5, false}, {3, 5, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row));
    EXPECT_EQ(IsCellLocked(book, Sheet(), c.Col, c.Row), c.Locked);
    EXPECT_EQ(CanEditCell(book, Sheet(), c.Col, c.Row), !c.Locked);
    const std::u16string before = Stored(c.Col, c.Row);
    // SetCellText on a locked cell keeps the stored text, while open cells take "new".
    book.GetCellObject(c.Col, c.Row)->SetCellText(u"new", false);
    EXPECT_EQ(Utf8(Stored(c.Col, c.Row)), c.Locked ? Utf8(before) : "new");
  }
  // Only the two open cells changed.
  EXPECT_EQ(history->CellChanges.size(), changes + 2);
  book.GetCellObject(1, 0)->SetText(u"typed");
  EXPECT_EQ(Utf8(Stored(1, 0)), "typed");
  // Typing into the locked A1 is refused as well.
  book.GetCellObject(0, 0)->SetText(u"typed");
  EXPECT_EQ(Utf8(Stored(0, 0)), "old");

  // A locked write leaves no trace at all.
  book.SetDocumentModified(false);
  book.GetCellObject(0, 0)->SetText(u"again");
  EXPECT_FALSE(book.DocumentModified());

  // The protected book locks as well; loading a file writes anyway.
  Sheet().SetProtected(false);
  book.SetProtected(true);
  EXPECT_TRUE(IsCellLocked(book, Sheet(), 0, 0));
  // While loading, both SetText and SetPlainText write into the locked A1 and A2.
  book.SetIsDataLoading(true);
  book.GetCellObject(0, 0)->SetText(u"loaded");
  book.GetCellObject(0, 1)->SetPlainText(u"007");
  book.SetIsDataLoading(false);
  EXPECT_EQ(Utf8(Stored(0, 0)), "loaded");
  EXPECT_EQ(Utf8(Stored(0, 1)), "007");
}

TEST_F(CellProtectionTest, ReadOnlyRuleWithoutExcelProtectionStyle) {
  // With Excel protection style off, sheet protection is ignored, and only the read-only flags of
  // the book, sheet or cell lock.
  book.SetExcelProtectionStyle(false);
  book.GetCellObject(1, 1)->Style().SetReadOnly(true);
  Sheet().SetProtected(true);  // ignored by this rule
  struct TCase {
    const char* Name;
    bool BookReadOnly, SheetReadOnly;
    int Col;
    bool Locked;
  } cases[] = {{"nothing read-only", false, false, 0, false},
               {"cell read-only", false, false, 1, true},
               {"sheet read-only", false, true, 0, true},
               {"book read-only", true, false, 0, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    book.SetReadOnly(c.BookReadOnly);
    Sheet().SetReadOnly(c.SheetReadOnly);
    EXPECT_EQ(IsCellLocked(book, Sheet(), c.Col, 1), c.Locked);
    book.GetCellObject(c.Col, 1)->SetText(u"x");
    EXPECT_EQ(Stored(c.Col, 1) == u"x", !c.Locked);
    book.SetReadOnly(false);
    Sheet().SetReadOnly(false);
    book.GetCellObject(c.Col, 1)->Style();  // keep the style as it is
    // The flags are reset and the cell is emptied while loading, so even the read-only B2 is
    // cleared for the next case.
    book.SetIsDataLoading(true);
    book.GetCellObject(c.Col, 1)->SetCellText(u"", false);
    book.SetIsDataLoading(false);
  }
}

TEST_F(CellProtectionTest, CanModifyRangeStopsAtTheFirstLockedCell) {
  book.GetCellObject(3, 3)->SetText(u"locked");
  // Columns A to F are open for empty cells, E5 is unlocked, D4 has a locked record, and column G
  // keeps the default lock.
  for (int col = 0; col <= 5; ++col) Sheet().Cols().SetElementLockProtect(col, false);
  book.GetCellObject(4, 4)->Style().SetLocked(false);
  Sheet().SetProtected(true);
  const struct {
    TRect Rect;
    bool Modifiable;
  } cases[] = {{{0, 0, 2, 2}, true},  {{0, 0, 5, 5}, false}, {{3, 3, 3, 3}, false},
               {{4, 4, 4, 4}, true},  {{5, 0, 4, 0}, true},  {{0, 0, 6, 0}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Rect.Left) + "," + std::to_string(c.Rect.Top) + ":" +
                 std::to_string(c.Rect.Right) + "," + std::to_string(c.Rect.Bottom));
    EXPECT_EQ(CanModifyRange(book, Sheet(), c.Rect), c.Modifiable);
  }
  Sheet().SetProtected(false);
  // Without protection, the whole rect including D4 and column G can be modified.
  EXPECT_TRUE(CanModifyRange(book, Sheet(), {0, 0, 6, 6}));
}

TEST_F(CellProtectionTest, OneUndoGroupPerCellObject) {
  struct TCase {
    const char* Name;
    std::u16string Text;
  } cases[] = {{"amount: text then currency format", u"$1,234.50"},
               {"date: value then date format", u"1/2/2013"},
               {"formula: text then formula record", u"=1+2"},
               {"plain text", u"abc"}};
  int row = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::size_t groupsBefore = history->Descriptions.size();
    const std::size_t changesBefore = history->GroupOfChange.size();
    {
      auto cell = book.GetCellObject(0, row);
      // In these cases, each cell object opens one group named "Change cells" while it lives, and
      // every change SetText makes joins that group.
      cell->SetText(c.Text);
      EXPECT_EQ(history->Open.size(), 1u);
    }
    // Leaving the scope destroyed the object and closed its group.
    EXPECT_TRUE(history->Open.empty());
    ASSERT_EQ(history->Descriptions.size(), groupsBefore + 1);
    EXPECT_EQ(Utf8(history->Descriptions.back()), "Change cells");
    ASSERT_GT(history->GroupOfChange.size(), changesBefore);
    for (std::size_t i = changesBefore; i < history->GroupOfChange.size(); ++i)
      EXPECT_EQ(history->GroupOfChange[i], static_cast<int>(groupsBefore));
    ++row;
  }
  // The typed amount and date were stored more than once: still one group each.
  EXPECT_GT(history->GroupOfChange.size(), history->Descriptions.size());

  // Objects alive at the same time nest their groups; a locked history opens none.
  {
    auto outer = book.GetCellObject(5, 0);
    auto inner = book.GetCellObject(5, 1);
    EXPECT_EQ(history->Open.size(), 2u);
  }
  EXPECT_TRUE(history->Open.empty());
  // Between BeginUpdate and EndUpdate, typing records no new group description.
  history->BeginUpdate();
  const std::size_t groups = history->Descriptions.size();
  book.GetCellObject(6, 0)->SetText(u"1");
  EXPECT_EQ(history->Descriptions.size(), groups);
  history->EndUpdate();
}

// With the book's own history: every typed entry is one step, undone and
// redone as a whole although the amount, the date and the formula each
// store their cell more than once.
TEST(CellObjectHistory, EachTypedEntryUndoesAsOneStep) {
  std::unique_ptr<TBookFormulaLink> link;  // outlives the book's cache
  TcxSpreadSheetBook book;
  link = std::make_unique<TBookFormulaLink>(book);
  link->Install();
  // A dynamic_cast to a reference throws std::bad_cast if the book's history is of another type.
  auto& history = dynamic_cast<TcxCustomHistory&>(book.History());
  const std::u16string inputs[] = {u"$1,234.50", u"1/2/2013", u"=1+2"};
  struct TState {
    std::u16string Text;
    TcxSSDataType Kind;
    TxlsDataFormat Format;
  };
  auto state = [&](int row) {
    TcxSSCellRec rec;
    book.Pages(0).DataStorage().GetCellRec(0, row, rec);
    return TState{rec.Text, rec.DataType, rec.StylePtr->FormatIndex};
  };
  std::vector<TState> typed;
  for (int row = 0; row < 3; ++row) {
    book.GetCellObject(0, row)->SetText(inputs[row]);
    typed.push_back(state(row));
    // The undo list grows by exactly one step per typed entry.
    ASSERT_EQ(history.UndoActions().ChildCount(), row + 1);
  }
  ASSERT_EQ(typed[0].Format, 8);
  ASSERT_EQ(typed[1].Kind, dtDateTime);
  ASSERT_EQ(typed[2].Kind, dtFunction);
  // Undo runs from row 2 back to row 0, since the last entry is undone first. Each step leaves an
  // empty text cell with format 0.
  for (int row = 2; row >= 0; --row) {
    SCOPED_TRACE(row);
    history.Undo(1);
    const TState s = state(row);
    EXPECT_TRUE(s.Text.empty());
    EXPECT_EQ(s.Kind, dtText);
    EXPECT_EQ(s.Format, 0);
  }
  // Redo(3) must bring back the text, kind and format recorded after typing.
  history.Redo(3);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const TState s = state(row);
    EXPECT_EQ(Utf8(s.Text), Utf8(typed[row].Text));
    EXPECT_EQ(s.Kind, typed[row].Kind);
    EXPECT_EQ(s.Format, typed[row].Format);
  }
}

}  // namespace
}  // namespace tabulora
