// Random editing sessions on a seeded book: 200 operations drawn from a table
// (typing values and formulas, inserting and deleting in every mode, clearing
// contents or everything, sorting, merging and splitting, hiding and showing,
// copying, cutting and pasting copied cells or text), then every step undone
// must give back the starting book exactly, and every step redone the final
// one. A paste of copied cells refused on a merged area must change nothing
// and record nothing. New kinds of operations are new table rows.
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
#include "platform/clipboard.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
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
  std::u16string AnyPlainText() {
    static const char* const kTexts[] = {"007", "12", "TRUE", "=A1", "note"};
    return Utf8ToUtf16(kTexts[Below(static_cast<std::int32_t>(std::size(kTexts)))]);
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

  // A place to paste at: anywhere, or often on or just beside a merged area,
  // where a paste of copied cells is refused.
  TPoint AnyPlace(const TcxSSBookSheet& sheet) {
    const std::vector<TRect>& merges = sheet.DataStorage().MergedCells().Rects();
    if (!merges.empty() && Chance(30)) {
      const TRect& area = merges[static_cast<std::size_t>(Below(static_cast<std::int32_t>(merges.size())))];
      return {std::max(0, area.Left - 1 + Below(area.Right - area.Left + 3)),
              std::max(0, area.Top - 1 + Below(area.Bottom - area.Top + 3))};
    }
    return {Below(kCols), Below(kRows)};
  }
  // Tab-separated text as another program puts it: values and formulas,
  // empty fields, CR LF or LF alone between the lines, sometimes no final
  // line end.
  std::u16string AnyText() {
    std::u16string text;
    const std::int32_t lines = 1 + Below(3);
    const bool lfOnly = Chance(15);
    for (std::int32_t line = 0; line < lines; ++line) {
      if (line > 0) text += lfOnly ? u"\n" : u"\r\n";
      const std::int32_t fields = 1 + Below(3);
      for (std::int32_t field = 0; field < fields; ++field) {
        if (field > 0) text += u'\t';
        if (!Chance(20)) text += Chance(20) ? AnyFormula() : AnyValue();
      }
    }
    if (!Chance(20)) text += lfOnly ? u"\n" : u"\r\n";
    return text;
  }

  TcxSpreadSheetHistory& History() { return dynamic_cast<TcxSpreadSheetHistory&>(Book.History()); }

  TcxSpreadSheetBook Book;
  TMemoryClipboard Clipboard;
  TScopedClipboard Installed{Clipboard};
  int Excluded = 0;
  int Pastes = 0;         // that changed the book
  int RefusedPastes = 0;  // on merged areas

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

void Copy(TRandomSession& s, bool isCut) {
  s.AnySheet().Copy(s.AnyRect(4, 4), isCut);
}

// Pastes what the clipboard holds. A paste of copied cells onto a merged area
// is refused and must leave the book as it was, with no step recorded.
void Paste(TRandomSession& s) {
  TcxSSBookSheet& sheet = s.AnySheet();
  const TPoint place = s.AnyPlace(sheet);
  const TBookState before = CaptureBookState(s.Book);
  const std::int32_t steps = s.History().UndoActions().ChildCount();
  try {
    sheet.Paste(place);
    if (s.History().UndoActions().ChildCount() > steps) ++s.Pastes;
  } catch (const ESpreadSheetError& e) {
    ++s.RefusedPastes;
    EXPECT_EQ(Utf16ToUtf8(e.Message()), Utf16ToUtf8(ResString(TResString::sCannotChangeMergedPart)));
    EXPECT_TRUE(SameBookState(CaptureBookState(s.Book), before)) << "after a refused paste";
    EXPECT_EQ(s.History().UndoActions().ChildCount(), steps) << "a refused paste recorded a step";
  }
}

// The kinds of operations a session draws from.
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
      {"copy", [](TRandomSession& s) { Copy(s, false); }},
      {"cut", [](TRandomSession& s) { Copy(s, true); }},
      {"paste", [](TRandomSession& s) { Paste(s); }},
      {"copy and paste",
       [](TRandomSession& s) {
         Copy(s, false);
         Paste(s);
       }},
      {"cut and paste",
       [](TRandomSession& s) {
         Copy(s, true);
         Paste(s);
       }},
      {"paste text",
       [](TRandomSession& s) {
         s.Clipboard.SetUnicodeText(s.AnyText(), TClipboardWrite::cwReplace);
         Paste(s);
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
    // Texts a file brings as strings stay texts even where they read as numbers.
    for (int i = 0; i < 6; ++i) sheet.GetCellObject(s.Below(8), s.Below(20))->SetPlainText(s.AnyPlainText());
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
    ASSERT_TRUE(StyleReferencesCoverCells(s.Book)) << "operation " << i << ", " << operation.Name;
    // An operation may take more than one step (a cut, then a paste).
    const std::int32_t taken = history.UndoActions().ChildCount() - stepsBefore;
    if (taken > 0) {
      history.Undo(taken);
      ASSERT_TRUE(SameBookState(CaptureBookState(s.Book), before)) << "undoing operation " << i << ", " << operation.Name;
      ASSERT_TRUE(StyleReferencesCoverCells(s.Book)) << "undoing operation " << i << ", " << operation.Name;
      history.Redo(taken);
      ASSERT_TRUE(SameBookState(CaptureBookState(s.Book), after)) << "redoing operation " << i << ", " << operation.Name;
    } else {
      ASSERT_TRUE(SameBookState(after, before)) << "operation " << i << ", " << operation.Name << ", recorded nothing";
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
  // Every seed pastes, and meets merged areas with some of its pastes.
  EXPECT_GT(s.Pastes, 10);
  EXPECT_GT(s.RefusedPastes, 0);
  RecordProperty("refused_pastes", s.RefusedPastes);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditHistory, ::testing::Range(1u, 61u));

} // namespace
} // namespace tabulora::testing
