// Copy, cut and paste through the sheet's operations, with a clipboard in memory.

#include "history_test_support.h"

#include "editing/clipboard_format.h"
#include "formula/formulas_cache.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"

namespace tabulora::testing {
namespace {

// The fixture logs every OnCellChange position and counts OnEndEdit calls, so a test can tell a
// refused paste from an empty one. A refused paste still ends the edit once but reports no changed
// cell.
class SheetClipboard : public THistoryTest {
protected:
  SheetClipboard() {
    Book.AddSheetPage(u"Data");
    Book.OnCellChange = [this](TcxSSBookSheet&, std::int32_t col, std::int32_t row) {
      Changed.push_back({col, row});
    };
    Book.OnEndEdit = [this](TcxSSBookSheet&) { ++EndEdits; };
  }

  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
  void Type(std::int32_t col, std::int32_t row, const std::u16string& text) {
    Book.GetCellObject(col, row)->SetText(text);
  }
  std::u16string Edit(std::int32_t col, std::int32_t row) { return Book.GetCellObject(col, row)->Text(); }
  std::u16string Shown(std::int32_t col, std::int32_t row) {
    std::uint16_t color = 0;
    return Storage().GetCellDisplayText(col, row, color);
  }
  // A paste that starts from a clean history and a clean event log.
  void PasteAt(std::int32_t col, std::int32_t row) {
    // Clearing the history first makes UndoCount report only the steps the paste recorded.
    History().Clear();
    Changed.clear();
    EndEdits = 0;
    Sheet().Paste({col, row});
  }
  // cwReplace drops whatever the clipboard held, including the own format from an earlier Copy, so
  // the next paste has only this text to read.
  void PutText(const std::u16string& text) { Memory.SetUnicodeText(text, TClipboardWrite::cwReplace); }
  // The marker returned when nothing throws keeps a failed expectation readable: it is compared
  // against the resource string instead of crashing the test.
  std::u16string RefusalOfPasteAt(std::int32_t col, std::int32_t row) {
    try {
      PasteAt(col, row);
    } catch (const ESpreadSheetError& e) {
      return e.Message();
    }
    return u"(no refusal)";
  }
  std::u16string TopDescription() { return History().UndoActions().Child()->Description(); }

  TMemoryClipboard Memory;
  TScopedClipboard Installed{Memory};
  std::vector<TPoint> Changed;
  int EndEdits = 0;
};

TEST_F(SheetClipboard, CopyPutsTabSeparatedTextBesideTheOwnFormat) {
  Type(0, 0, u"1");
  Type(1, 0, u"x");
  Type(0, 1, u"=A1");
  Sheet().Copy({0, 0, 1, 1}, false);
  // Columns are split by tabs and each row ends in CR LF. The empty B2 still yields an empty field
  // before the line end, and a formula is copied as its edit text.
  EXPECT_EQ(Memory.UnicodeText(), u"1\tx\r\n=A1\t\r\n");
  const TClipboardBytes own = Memory.FormatData(u"Cellvane 1.0");
  ASSERT_GE(own.size(), 3u);
  // The own-format block is expected to end with CR, LF and a zero byte.
  EXPECT_EQ((std::vector<std::uint8_t>(own.end() - 3, own.end())),
            (std::vector<std::uint8_t>{'\r', '\n', 0}));
  // A copy changes nothing and records nothing.
  EXPECT_EQ(UndoCount(), 3);
  EXPECT_EQ(Read(0, 1), u"=A1");
}

TEST_F(SheetClipboard, PasteCopiesValuesStylesAndDates) {
  Type(0, 0, u"plain");
  Style(0, 0, [](TcxSSCellStyle& s) {
    s.Font().AssignInfo(u"Courier New", 14, FontStyleBit(fsBold), 0, 10);
    s.Brush().AssignInfo(fsGray25, 22, 9);
    s.Borders().Bottom().AssignInfo(lsDouble, 12);
    s.SetHorzTextAlign(haCENTER);
  });
  Book.GetCellObject(0, 1)->SetDateTime(41276.25);
  Type(0, 2, u"12.5");
  const std::vector<TCellState> source = States({0, 0, 0, 2});
  Sheet().Copy({0, 0, 0, 2}, false);

  PasteAt(3, 5);
  // The pasted block must match the source cell by cell, styles and the date included.
  EXPECT_EQ(States({3, 5, 3, 7}), source);
  EXPECT_EQ(Edit(3, 6), Edit(0, 1));
  EXPECT_EQ(Shown(3, 7), u"12.5");
  ASSERT_EQ(UndoCount(), 1);
  EXPECT_EQ(TopDescription(), ResString(TResString::sHistPasteCells));
  EXPECT_EQ(EndEdits, 1);
  // Change events arrive once per pasted cell, from the top row down.
  EXPECT_EQ(Changed, (std::vector<TPoint>{{3, 5}, {3, 6}, {3, 7}}));
}

TEST_F(SheetClipboard, PastedFormulasKeepTheirOffsets) {
  struct TCase {
    const char* Name;
    TPoint From;
    std::u16string Formula;
    TPoint To;
    std::u16string Expected;  // edit text at the target
  };
  // Targets shift each relative part by the move. For example, B2 to D5 is +2 columns and +3 rows,
  // so $A1 becomes $A4 and A$1 becomes C$1. A move that would put a reference before row 1 or
  // column A yields #REF!.
  const TCase cases[] = {
      {"relative reference", {0, 1}, u"=A1*2", {0, 2}, u"=A2*2"},
      {"absolute reference", {0, 1}, u"=$A$1+1", {4, 9}, u"=$A$1+1"},
      {"mixed and across columns", {1, 1}, u"=SUM($A1:A$1)", {3, 4}, u"=SUM($A4:C$1)"},
      {"reference to another sheet", {0, 0}, u"=Data!A1", {0, 2}, u"=Data!A3"},
      {"absolute on another sheet", {0, 0}, u"=Data!$A$1", {5, 2}, u"=Data!$A$1"},
      {"pushed above row 1", {0, 1}, u"=A1", {0, 0}, u"#REF!"},
      {"pushed left of column A", {1, 0}, u"=A1", {0, 0}, u"#REF!"},
      {"other sheet pushed above row 1", {0, 1}, u"=Data!A1", {0, 0}, u"#REF!"},
  };
  for (const TCase& c : cases) {
    // The 10 by 10 area is cleared each round so one case's source cannot feed the next.
    Storage().ClearCells({0, 0, 9, 9}, true);
    Type(c.From.X, c.From.Y, c.Formula);
    Sheet().Copy({c.From.X, c.From.Y, c.From.X, c.From.Y}, false);
    PasteAt(c.To.X, c.To.Y);
    EXPECT_EQ(Edit(c.To.X, c.To.Y), c.Expected) << c.Name;
    TcxSSCellRec rec;
    Storage().GetCellRec(c.To.X, c.To.Y, rec);
    // A #REF! result is stored as text, not as a formula record.
    EXPECT_EQ(rec.DataType, c.Expected == u"#REF!" ? dtText : dtFunction) << c.Name;
  }
}

TEST_F(SheetClipboard, PastedFormulasCalculate) {
  Type(0, 0, u"4");
  Type(1, 0, u"10");
  Type(0, 1, u"=A1*3");
  Sheet().Copy({0, 1, 0, 1}, false);
  // Pasted into B2, =A1*3 becomes =B1*3: 10*3 = 30, and after B1 is set to 2 it gives 6, while the
  // source keeps 4*3 = 12.
  PasteAt(1, 1);
  EXPECT_EQ(Shown(1, 1), u"30");
  Type(1, 0, u"2");
  EXPECT_EQ(Shown(1, 1), u"6");
  EXPECT_EQ(Shown(0, 1), u"12");
}

// The storage keeps a record that reads as the cell already does: pasting a
// formula onto the same formula must leave a live formula, not a freed one.
TEST_F(SheetClipboard, PastingAFormulaOntoItselfKeepsItAlive) {
  Type(0, 0, u"5");
  Type(0, 1, u"=A1+1");
  Sheet().Copy({0, 1, 0, 1}, false);
  const auto& cache = dynamic_cast<TcxSSFormulasCache&>(Book.FormulasCache());
  // The second pass pastes onto the formula the first pass left there, which is the case that must
  // keep its record in the cache.
  for (int paste = 0; paste < 2; ++paste) {
    PasteAt(0, 1);
    TcxSSCellRec rec;
    Storage().GetCellRec(0, 1, rec);
    ASSERT_EQ(rec.DataType, dtFunction);
    EXPECT_TRUE(cache.Contains(rec.FuncRecPtr)) << "paste " << paste;
  }
  History().Clear();  // the history's snapshots keep copies of formulas
  // Once the history is gone, only A2's formula should hold a function record.
  EXPECT_EQ(Book.FormulasCache().FuncCount(), 1);  // no record left without a cell
  Type(0, 0, u"7");
  EXPECT_EQ(Shown(0, 1), u"8");
  EXPECT_EQ(Edit(0, 1), u"=A1+1");
}

TEST_F(SheetClipboard, CutThenPasteMovesTheContentsAndUndoRestores) {
  Type(0, 0, u"moved");
  Style(0, 0, [](TcxSSCellStyle& s) { s.Font().SetStyle(FontStyleBit(fsItalic)); });
  const TCellState original = State(0, 0);
  History().Clear();

  // The true flag makes Copy a cut: the content is cleared at once and recorded as a single cut
  // step, while the cell's style stays.
  Sheet().Copy({0, 0, 0, 0}, true);
  EXPECT_EQ(Read(0, 0), u"");
  EXPECT_EQ(State(0, 0).Font, original.Font);  // the style stays behind
  ASSERT_EQ(UndoCount(), 1);
  EXPECT_EQ(TopDescription(), ResString(TResString::sHistCutCells));

  Sheet().Paste({2, 2});
  EXPECT_EQ(State(2, 2), original);
  ASSERT_EQ(UndoCount(), 2);
  History().Undo(1);
  // After undoing the paste, C3 must either have no cell or not hold the moved text.
  EXPECT_FALSE(Storage().HasCell(2, 2) && Read(2, 2) == u"moved");
  History().Undo(1);
  EXPECT_EQ(State(0, 0), original);
}

// On a protected sheet, where cells are locked by default, a cut still fills the clipboard but
// clears nothing and records nothing.
TEST_F(SheetClipboard, CutOfALockedRangeCopiesWithoutClearing) {
  Type(0, 0, u"kept");
  Sheet().SetProtected(true);
  History().Clear();
  Sheet().Copy({0, 0, 0, 0}, true);
  EXPECT_EQ(Read(0, 0), u"kept");
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(Memory.UnicodeText(), u"kept\r\n");
}

TEST_F(SheetClipboard, UndoOfAPasteRestoresEverything) {
  Type(0, 0, u"a");
  Type(1, 0, u"=A1&\"b\"");
  Style(1, 0, [](TcxSSCellStyle& s) { s.Brush().SetBackgroundColor(5); });
  // The merged A2:B2 travels with the copy, so pasting at E5 adds one merged area.
  Sheet().SetMergedState({0, 1, 1, 1}, true);
  Sheet().Copy({0, 0, 1, 1}, false);
  // The target held other contents and styles before.
  Type(4, 4, u"old");
  Type(5, 5, u"=1+1");
  Style(5, 4, [](TcxSSCellStyle& s) { s.SetWordBreak(true); });
  const std::vector<TCellState> before = States({4, 4, 5, 5});
  const TcxSSRectsArray mergedBefore = Storage().MergedCells().Rects();

  PasteAt(4, 4);
  // B1's =A1&"b" moves four columns and four rows, to F5, and becomes =E5&"b"; after redo, E5
  // holds "a", so it shows "ab".
  EXPECT_EQ(Edit(5, 4), u"=E5&\"b\"");
  EXPECT_EQ(Storage().MergedCells().Rects().size(), mergedBefore.size() + 1);
  ASSERT_EQ(UndoCount(), 1);
  History().Undo(1);
  EXPECT_EQ(States({4, 4, 5, 5}), before);
  EXPECT_EQ(Storage().MergedCells().Rects(), mergedBefore);
  History().Redo(1);
  EXPECT_EQ(Edit(5, 4), u"=E5&\"b\"");
  EXPECT_EQ(Shown(5, 4), u"ab");
}

TEST_F(SheetClipboard, MergedAreasComeWholeAndRefuseATargetTheyMeet) {
  Type(0, 0, u"wide");
  Sheet().SetMergedState({0, 0, 1, 1}, true);  // A1:B2
  Sheet().Copy({0, 0, 0, 0}, false);           // only A1, but the area comes whole

  PasteAt(3, 4);
  // Copying only A1 brings the whole A1:B2 area, which lands at D5:E6 beside the original.
  EXPECT_EQ(Storage().MergedCells().Rects(), (TcxSSRectsArray{{0, 0, 1, 1}, {3, 4, 4, 5}}));
  EXPECT_EQ(Read(3, 4), u"wide");

  // Onto its own position the target meets the area itself.
  const std::vector<TCellState> before = States({0, 0, 1, 1});
  // Pasting at A1 would put the copied area over the area already there, so the paste is refused
  // with no cell changed and no step recorded.
  EXPECT_EQ(RefusalOfPasteAt(0, 0), ResString(TResString::sCannotChangeMergedPart));
  EXPECT_EQ(States({0, 0, 1, 1}), before);
  EXPECT_EQ(UndoCount(), 0);
  // The refused paste still ends the edit once.
  EXPECT_EQ(EndEdits, 1);
  EXPECT_TRUE(Changed.empty());
  // The area at the paste position is selected all the same.
  EXPECT_EQ(Sheet().SelectionRect(), (TRect{0, 0, 1, 1}));
}

TEST_F(SheetClipboard, AreasReachingBeforeColumnAAreCutAtTheSheet) {
  Sheet().SetMergedState({0, 0, 2, 0}, true);  // A1:C1
  Sheet().Copy({2, 0, 2, 0}, false);           // C1
  PasteAt(1, 3);                               // the area would start a column before A
  // C1 moved to B4 is one column left, so A1:C1 would start before column A; it is cut to A4:B4.
  EXPECT_EQ(Storage().MergedCells().Rects(), (TcxSSRectsArray{{0, 0, 2, 0}, {0, 3, 1, 3}}));
}

TEST_F(SheetClipboard, ProtectedTargets) {
  Type(0, 0, u"x");
  Type(1, 0, u"y");
  Type(0, 1, u"z");
  Sheet().Copy({0, 0, 1, 2}, false);  // 2 x 3, the own format and its text
  // D1:E3 is unlocked for the target, then E3 is locked again, so exactly one target cell blocks
  // the own-format paste.
  for (std::int32_t col = 3; col <= 4; ++col)
    for (std::int32_t row = 0; row <= 2; ++row) Book.GetCellObject(col, row)->Style().SetLocked(false);
  Book.GetCellObject(4, 2)->Style().SetLocked(true);
  Sheet().SetProtected(true);
  const std::vector<TCellState> before = States({3, 0, 4, 2});

  // A6 keeps the default lock, so the paste stops before any edit begins: the edit is not ended
  // and nothing is recorded.
  PasteAt(0, 5);  // a locked top-left cell: nothing at all
  EXPECT_EQ(EndEdits, 0);
  EXPECT_EQ(UndoCount(), 0);

  PasteAt(3, 0);  // one locked cell in the target: nothing, and no fallback to the text
  EXPECT_EQ(States({3, 0, 4, 2}), before);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(EndEdits, 1);
  EXPECT_TRUE(Changed.empty());

  // With the own format replaced by text, the paste fills every unlocked cell of D1:E3 and leaves
  // E3 empty.
  PutText(u"p\tq\r\nr\ts\r\nt\tu\r\n");  // the text paste skips the locked cell only
  PasteAt(3, 0);
  EXPECT_EQ(Read(3, 0), u"p");
  EXPECT_EQ(Read(4, 1), u"s");
  EXPECT_EQ(Read(3, 2), u"t");
  EXPECT_EQ(Read(4, 2), u"");
}

TEST_F(SheetClipboard, TextPasteFollowsTabsAndLineEnds) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    std::vector<std::pair<TPoint, std::u16string>> Cells;  // expected stored texts
    std::vector<TPoint> Reached;                           // OnCellChange, columns outer
  };
  // Cells are written column by column: with CR LF rows, the change order is C3, C4, D3, D4. "LF
  // alone" keeps D3 receiving "c", and the quote case shows tabs inside quotes still split fields.
  const TCase cases[] = {
      {"empty field clears its cell",
       u"a\t\tb\r\n",
       {{{2, 2}, u"a"}, {{3, 2}, u""}, {{4, 2}, u"b"}},
       {{2, 2}, {3, 2}, {4, 2}}},
      {"leading tab leaves the first cell", u"\tb\r\n", {{{2, 2}, u"old"}, {{3, 2}, u"b"}}, {{2, 2}, {3, 2}}},
      {"rows end in CR LF",
       u"1\t2\r\n3\t4\r\n",
       {{{2, 2}, u"1"}, {{3, 2}, u"2"}, {{2, 3}, u"3"}, {{3, 3}, u"4"}},
       {{2, 2}, {2, 3}, {3, 2}, {3, 3}}},
      {"a line end is added when missing", u"solo", {{{2, 2}, u"solo"}}, {{2, 2}}},
      {"quotes are no escapes",
       u"\"a\tb\"\r\n",
       {{{2, 2}, u"\"a"}, {{3, 2}, u"b\""}},
       {{2, 2}, {3, 2}}},
      {"LF alone does not advance the row",
       u"a\tb\nc\n",
       {{{2, 2}, u"a"}, {{3, 2}, u"c"}},
       {{2, 2}, {3, 2}}},
      {"CR alone starts a row", u"a\rb\r", {{{2, 2}, u"a"}, {{2, 3}, u"b"}}, {{2, 2}, {2, 3}}},
  };
  for (const TCase& c : cases) {
    Storage().ClearCells({0, 0, 9, 9}, true);
    // C3 and D3 are seeded with "old" so each case shows which cells a field overwrites, clears or
    // leaves alone.
    Type(2, 2, u"old");
    Type(3, 2, u"old");
    PutText(c.Text);
    PasteAt(2, 2);
    for (const auto& [cell, text] : c.Cells) EXPECT_EQ(Read(cell.X, cell.Y), text) << c.Name;
    EXPECT_EQ(Changed, c.Reached) << c.Name;
    // A text paste records at most one step.
    EXPECT_LE(UndoCount(), 1) << c.Name;
  }
}

TEST_F(SheetClipboard, TextFieldsAreEnteredAsTyped) {
  // Each field goes through typing rules: =B1*2 becomes a formula over the pasted 12, giving 24;
  // the date field becomes a date record; $3.50 becomes 3.5; leading spaces are kept.
  PutText(u"12\t=B1*2\tTRUE\r\n1/2/2013\t$3.50\t  text\r\n");
  PasteAt(1, 0);
  EXPECT_EQ(Shown(2, 0), u"24");
  EXPECT_EQ(Edit(2, 0), u"=B1*2");
  TcxSSCellRec rec;
  Storage().GetCellRec(1, 1, rec);
  EXPECT_EQ(rec.DataType, dtDateTime);
  EXPECT_EQ(rec.DateTime, 41276.0);
  EXPECT_EQ(Read(2, 1), u"3.5");
  EXPECT_EQ(Read(3, 1), u"  text");
  ASSERT_EQ(UndoCount(), 1);
  // The single step takes back all six cells at once.
  History().Undo(1);
  for (std::int32_t col = 1; col <= 3; ++col)
    for (std::int32_t row = 0; row <= 1; ++row) EXPECT_EQ(Read(col, row), u"");
}

TEST_F(SheetClipboard, EmptyClipboardAndRefusedEditingChangeNothing) {
  // An empty clipboard still ends the edit once, without changing or recording anything.
  PasteAt(0, 0);
  EXPECT_EQ(EndEdits, 1);
  EXPECT_TRUE(Changed.empty());
  EXPECT_EQ(UndoCount(), 0);

  PutText(u"x\r\n");
  std::vector<TPoint> asked;
  Book.OnEditing = [&](TcxSSBookSheet&, std::int32_t col, std::int32_t row, bool& canEdit) {
    asked.push_back({col, row});
    canEdit = false;
  };
  // OnEditing is asked only for the top-left target. Refusing it stops the paste before the edit
  // starts, so OnEndEdit is not called.
  PasteAt(1, 1);
  EXPECT_EQ(asked, (std::vector<TPoint>{{1, 1}}));
  EXPECT_EQ(Read(1, 1), u"");
  EXPECT_EQ(EndEdits, 0);
}

TEST_F(SheetClipboard, DamagedOwnFormatIsRefusedWithoutFallingBackToText) {
  Type(0, 0, u"source");
  Sheet().Copy({0, 0, 0, 0}, false);
  TClipboardBytes data = Memory.FormatData(u"Cellvane 1.0");
  // Trimming 10 bytes cuts the cell's text short, so the own format no longer parses.
  data.resize(data.size() - 10);  // cut inside the cell's text
  Memory.SetFormatData(u"Cellvane 1.0", data, TClipboardWrite::cwReplace);
  // cwAdd keeps the damaged own format beside the new text. The refusal shows the text is not used
  // as a fallback.
  Memory.SetUnicodeText(u"text\r\n", TClipboardWrite::cwAdd);
  Type(2, 2, u"target");

  EXPECT_EQ(RefusalOfPasteAt(2, 2), ResString(TResString::sInvalidClipboardData));
  EXPECT_EQ(Read(2, 2), u"target");
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_TRUE(Changed.empty());
  EXPECT_EQ(EndEdits, 1);
}

TEST_F(SheetClipboard, ABlockThatDoesNotFitOnTheSheetIsRefused) {
  Sheet().Copy({0, 0, 1, 0}, false);
  // A two-column block starting at column INT32_MAX-1 is refused with sPasteBeyondSheet before any
  // cell changes.
  const std::int32_t last = std::numeric_limits<std::int32_t>::max() - 1;
  EXPECT_EQ(RefusalOfPasteAt(last, 0), ResString(TResString::sPasteBeyondSheet));
  EXPECT_TRUE(Changed.empty());
}

// Another running instance reads the bytes this one wrote: a second book
// with its own styles and formulas takes them as they are.
TEST_F(SheetClipboard, AnotherBookPastesTheSameCells) {
  Type(0, 0, u"3");
  Type(0, 1, u"=A1*A1");
  Style(0, 1, [](TcxSSCellStyle& s) { s.Font().AssignInfo(u"Verdana", 9, 0, 0, 4); });
  const std::vector<TCellState> source = States({0, 0, 0, 1});
  Sheet().Copy({0, 0, 0, 1}, false);

  TcxSpreadSheetBook other;
  // The second book reads the same installed memory clipboard. A1*A1 over the pasted 3 computes 9
  // there, and the font name and colour arrive with the cell.
  other.Pages(0).Paste({0, 0});
  std::uint16_t color = 0;
  EXPECT_EQ(other.Pages(0).DataStorage().GetCellDisplayText(0, 1, color), u"9");
  TcxSSCellRec rec;
  other.Pages(0).DataStorage().GetCellRec(0, 1, rec);
  EXPECT_EQ(rec.StylePtr->FontPtr->Name, u"Verdana");
  EXPECT_EQ(rec.StylePtr->FontPtr->FontColor, 4);
  EXPECT_EQ(rec.Text, source[1].Text);
}

// Strings from a file that look like numbers, booleans or dates stay texts
// through copy and paste, here and in another book; the own format's bytes
// are those of plain cells, the marks travel in the companion format.
TEST_F(SheetClipboard, LiteralTextsStayTextsThroughCopyAndPaste) {
  const std::vector<std::u16string> texts{u"00123", u"TRUE", u"1/2/2013"};
  // SetPlainText stores these strings as text and marks them, while B1 is typed so its value comes
  // from typing.
  for (std::int32_t row = 0; row < 3; ++row) Book.GetCellObject(0, row)->SetPlainText(texts[row]);
  Type(1, 0, u"00123");
  Sheet().Copy({0, 0, 1, 2}, false);
  const TClipboardBytes literalCopy = Memory.FormatData(TcxSSClipboard::FormatName);
  // The marks go in a separate companion format, which must be present after copying marked cells.
  EXPECT_FALSE(Memory.FormatData(TcxSSClipboard::LiteralTextsFormatName).empty());

  // Each of the three cells must read and hold exactly its string. The typed neighbour is compared
  // with the source's typed value, not with the string.
  auto expectTexts = [&](TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) {
    for (std::int32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      std::uint16_t color = 0;
      EXPECT_EQ(sheet.DataStorage().GetCellDisplayText(col, row + i, color), texts[i]);
      EXPECT_EQ(sheet.DataStorage().GetCellValue(col, row + i), TcxSSCellValue(texts[i]));
    }
    // The typed cell beside them is still what typing made of it.
    EXPECT_EQ(sheet.DataStorage().GetCellValue(col + 1, row), Storage().GetCellValue(1, 0));
  };
  PasteAt(4, 6);
  expectTexts(Sheet(), 4, 6);
  TcxSpreadSheetBook other;
  other.Pages(0).Paste({0, 0});
  expectTexts(other.Pages(0), 0, 0);

  // The same cells without the marks give the same own-format bytes and no
  // companion.
  for (std::int32_t row = 0; row < 3; ++row) {
    // Clearing LiteralText on the source records lets the second copy show that the marks do not
    // change the own-format bytes.
    TcxSSCellRec rec;
    Storage().GetCellRec(0, row, rec);
    rec.LiteralText = false;
    Storage().SetCellRec(0, row, rec);
  }
  Sheet().Copy({0, 0, 1, 2}, false);
  EXPECT_EQ(Memory.FormatData(TcxSSClipboard::FormatName), literalCopy);
  EXPECT_TRUE(Memory.FormatData(TcxSSClipboard::LiteralTextsFormatName).empty());
}

// Marks left from an earlier copy are not applied to other cells.
TEST_F(SheetClipboard, LiteralMarksOfAnotherBlockAreIgnored) {
  Book.GetCellObject(0, 0)->SetPlainText(u"007");
  Sheet().Copy({0, 0, 0, 0}, false);
  const TClipboardBytes marks = Memory.FormatData(TcxSSClipboard::LiteralTextsFormatName);
  ASSERT_FALSE(marks.empty());
  Type(1, 0, u"008");
  Sheet().Copy({1, 0, 1, 0}, false);
  // Marks copied from A1 are added beside the B1 block, so a paste could wrongly apply them to
  // "008".
  Memory.SetFormatData(TcxSSClipboard::LiteralTextsFormatName, marks, TClipboardWrite::cwAdd);
  PasteAt(3, 3);
  EXPECT_EQ(Storage().GetCellValue(3, 3), Storage().GetCellValue(1, 0));
  // The pasted cell must hold the typed value of B1, not the string "008" that the stale marks
  // would make.
  EXPECT_NE(Storage().GetCellValue(3, 3), TcxSSCellValue(std::u16string(u"008")));
}

} // namespace
} // namespace tabulora::testing
