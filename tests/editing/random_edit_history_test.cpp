// Random editing sessions on a seeded book: 200 operations drawn from a table
// (typing values and formulas, inserting and deleting in every mode, clearing
// contents or everything, sorting, merging and splitting, hiding and showing),
// then every step undone must give back the starting book exactly, and every
// step redone the final one. New kinds of operations are new table rows.
//
// Left out on purpose: shifting cells right, down, left or up where formula
// cells move. A partial shift keeps a moved formula's stored position (only a
// shift downwards sets it to the new row), so its undo cannot give every
// moved formula its position back, and later edits that do set positions
// (sorting, whole rows) make the difference permanent.

#include "book_state.h"

#include "editing/history.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/unicode_text.h"
#include "styles/cell_style.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tabulora::testing {
namespace {

constexpr std::int32_t kCols = 12;  // operations stay within A..L
constexpr std::int32_t kRows = 30;  // and rows 1..30

class TRandomSession {
public:
  explicit TRandomSession(std::uint32_t seed) : FRandom(seed) {}

  std::int32_t Below(std::int32_t n) { return static_cast<std::int32_t>(FRandom() % static_cast<std::uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  TcxSSBookSheet& AnySheet() { return Book.Pages(Below(Book.PageCount())); }
  TRect AnyRect(std::int32_t maxWidth, std::int32_t maxHeight) {
    const std::int32_t left = Below(kCols), top = Below(kRows);
    return {left, top, left + Below(maxWidth), top + Below(maxHeight)};
  }
  std::string CellName(std::int32_t col, std::int32_t row) {
    return std::string(1, char('A' + col)) + std::to_string(row + 1);
  }
  std::string AnyCellName() { return (Chance(15) ? "$" : "") + CellName(Below(kCols), Below(kRows)); }
  std::u16string AnyValue() {
    static const char* const kValues[] = {"1", "2.5", "-7", "10", "9", "apple", "Banana", "TRUE",
                                          "false", "", "x y", "1e3", "0"};
    return Utf8ToUtf16(kValues[Below(static_cast<std::int32_t>(std::size(kValues)))]);
  }
  std::u16string AnyFormula() {
    switch (Below(4)) {
    case 0: return Utf8ToUtf16("=" + AnyCellName() + "+" + AnyCellName());
    case 1: {
      const std::int32_t col = Below(kCols), row = Below(kRows);
      return Utf8ToUtf16("=SUM(" + CellName(col, row) + ":" +
                         CellName(std::min(col + Below(3), kCols - 1), std::min(row + Below(5), kRows - 1)) + ")");
    }
    case 2: return Utf8ToUtf16("=" + AnyCellName() + "*2");
    default:
      return Utf8ToUtf16("=" + Utf16ToUtf8(Book.Pages(Below(Book.PageCount())).Caption()) + "!" +
                         AnyCellName() + "+1");
    }
  }
  void Type(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, const std::u16string& text) {
    sheet.GetCellObject(col, row)->SetText(text);
  }

  // Whether a formula cell lies in the rectangle (clipped to the stored cells).
  bool HasFormulaIn(const TcxSSDataStorage& storage, const TRect& rect) {
    TcxSSCellRec rec;
    for (std::int32_t c = rect.Left; c <= std::min(rect.Right, storage.MaxColumn() - 1); ++c)
      for (std::int32_t r = rect.Top; r <= std::min(rect.Bottom, storage.GetColCellsCount(c) - 1); ++r)
        if (storage.GetOwnCellRec(c, r, rec) && rec.DataType == dtFunction) return true;
    return false;
  }

  TcxSpreadSheetBook Book;
  int Excluded = 0;

private:
  std::mt19937 FRandom;
};

struct TRandomOperation {
  const char* Name;
  std::function<void(TRandomSession&)> Run;
};

void InsertOrDelete(TRandomSession& s, bool isDelete) {
  static constexpr TcxSSCellsModify kModes[] = {msShiftCol, msShiftRow, msAllCol, msAllRow};
  const TcxSSCellsModify mode = kModes[s.Below(4)];
  TcxSSBookSheet& sheet = s.AnySheet();
  const TRect rect = s.AnyRect(3, 3);
  // A partial shift keeps the stored positions of the formulas it moves
  // (only a shift downwards sets them to the new rows), so the moved
  // formulas cannot all be given back their positions: left out.
  if (mode == msShiftCol || mode == msShiftRow) {
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const TRect moved = mode == msShiftCol ? TRect{isDelete ? rect.Right + 1 : rect.Left, rect.Top, max, rect.Bottom}
                                           : TRect{rect.Left, isDelete ? rect.Bottom + 1 : rect.Top, rect.Right, max};
    if (s.HasFormulaIn(sheet.DataStorage(), moved)) {
      ++s.Excluded;
      return;
    }
  }
  try {
    if (isDelete)
      sheet.DeleteCells(rect, mode);
    else
      sheet.InsertCells(rect, mode);
  } catch (const ESpreadSheetError&) {
    // A shift across a merged area is refused and changes nothing.
  }
}

// The kinds of operations a session draws from; clipboard operations join as rows.
const std::vector<TRandomOperation>& Operations() {
  static const std::vector<TRandomOperation> operations = {
      {"type a value", [](TRandomSession& s) { s.Type(s.AnySheet(), s.Below(kCols), s.Below(kRows), s.AnyValue()); }},
      {"type a formula", [](TRandomSession& s) { s.Type(s.AnySheet(), s.Below(kCols), s.Below(kRows), s.AnyFormula()); }},
      {"insert", [](TRandomSession& s) { InsertOrDelete(s, false); }},
      {"delete", [](TRandomSession& s) { InsertOrDelete(s, true); }},
      {"clear contents", [](TRandomSession& s) { s.AnySheet().ClearCells(s.AnyRect(4, 4), false); }},
      {"clear all", [](TRandomSession& s) { s.AnySheet().ClearCells(s.AnyRect(4, 4), true); }},
      {"sort",
       [](TRandomSession& s) {
         std::vector<TcxSortType> directions(static_cast<std::size_t>(1 + s.Below(3)));
         for (TcxSortType& d : directions) d = s.Chance(50) ? stAscending : stDescending;
         s.AnySheet().Sort(s.AnyRect(4, 12), directions);
       }},
      {"merge", [](TRandomSession& s) { s.AnySheet().SetMergedState(s.AnyRect(3, 3), true); }},
      {"split", [](TRandomSession& s) { s.AnySheet().SetMergedState(s.AnyRect(3, 3), false); }},
      {"hide or show",
       [](TRandomSession& s) {
         const bool columns = s.Chance(50);
         s.AnySheet().SetVisibleState(s.AnyRect(2, 2), columns, !columns, s.Chance(50));
       }},
  };
  return operations;
}

// Values, formulas (within and across sheets), formatting without word wrap
// (wrapped text would resize rows, which undo does not record), merged areas
// and explicit sizes.
void Seed(TRandomSession& s) {
  TcxSpreadSheetBook& book = s.Book;
  book.AddSheetPage();
  for (std::int32_t page = 0; page < 2; ++page) {
    TcxSSBookSheet& sheet = book.Pages(page);
    for (std::int32_t c = 0; c < 8; ++c)
      for (std::int32_t r = 0; r < 20; ++r)
        if (s.Chance(60)) s.Type(sheet, c, r, s.Chance(15) ? s.AnyFormula() : s.AnyValue());
    for (int i = 0; i < 12; ++i) {
      auto cell = sheet.GetCellObject(s.Below(kCols), s.Below(kRows));
      TcxSSCellStyle& style = cell->Style();
      switch (s.Below(4)) {
      case 0: style.Font().SetStyle(FontStyleBit(fsBold)); break;
      case 1: style.Brush().SetBackgroundColor(static_cast<TcxSSColor>(s.Below(40))); break;
      case 2: style.Borders().Bottom().SetStyle(lsThin); break;
      default: style.SetFormat(2); break;
      }
    }
    sheet.SetMergedState({8, 2, 9, 3}, true);
    sheet.SetMergedState({1, 22, 3, 22}, true);
    sheet.Cols().SetElementSize(2, 120);
    sheet.Rows().SetElementSize(5, 31);
  }
}

class RandomEditHistory : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomEditHistory, UndoingEverythingRestoresTheBookAndRedoingReproducesIt) {
  TRandomSession s(GetParam());
  Seed(s);
  auto& history = dynamic_cast<TcxSpreadSheetHistory&>(s.Book.History());
  history.SetMaxActions(1000);  // also empties the history
  const TBookState start = CaptureBookState(s.Book);

  // Each step is also undone and redone at once, which names the first
  // operation whose step does not give back the book as it was.
  TBookState before = start;
  for (int i = 0; i < 200; ++i) {
    const TRandomOperation& operation =
        Operations()[static_cast<std::size_t>(s.Below(static_cast<std::int32_t>(Operations().size())))];
    const std::int32_t stepsBefore = history.UndoActions().ChildCount();
    operation.Run(s);
    const TBookState after = CaptureBookState(s.Book);
    if (history.UndoActions().ChildCount() > stepsBefore) {
      history.Undo(1);
      ASSERT_TRUE(SameBookState(CaptureBookState(s.Book), before)) << "undoing operation " << i << ", " << operation.Name;
      history.Redo(1);
      ASSERT_TRUE(SameBookState(CaptureBookState(s.Book), after)) << "redoing operation " << i << ", " << operation.Name;
    }
    before = after;
  }
  const TBookState end = before;
  const std::int32_t steps = history.UndoActions().ChildCount();
  EXPECT_GT(steps, 100);

  history.Undo(steps);
  EXPECT_EQ(history.UndoActions().ChildCount(), 0);
  EXPECT_TRUE(SameBookState(CaptureBookState(s.Book), start)) << "after undoing " << steps << " steps";
  history.Redo(steps);
  EXPECT_TRUE(SameBookState(CaptureBookState(s.Book), end)) << "after redoing " << steps << " steps";
  RecordProperty("excluded_shifts", s.Excluded);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditHistory, ::testing::Range(1u, 21u));

} // namespace
} // namespace tabulora::testing
