/*
 * Tests of the formulas cache's record bookkeeping over the fake book. Formulas are entered by
 * writing text into a cell and calling AddFunction. That call turns the cell into a function cell
 * with canonical text and a record pointer, or leaves it as text. Other tests cover the record
 * list's order through removal, cloning and clearing, defined names with their validation and
 * deletion, the display text and value of stored results, lock counting, and the updates that
 * deleting or exchanging sheets makes to records and names.
 */
#include <gtest/gtest.h>

#include "formula_fixture.h"

namespace tabulora::testing {
namespace {

// AddFormula returns the pointer the cell holds, which is null when the text did not parse.
class FormulasCache : public TFormulaFixture {
protected:
  PcxSSFuncRec AddFormula(int col, int row, std::u16string text, int page = 0) {
    Book.SetText(page, col, row, std::move(text));
    Cache.AddFunction(page, col, row);
    return Book.Cell(page, col, row).FuncRecPtr;
  }
  // The cache's list in order, as raw pointers, for comparing with the records a test expects.
  std::vector<PcxSSFuncRec> Records() const {
    std::vector<PcxSSFuncRec> records;
    for (const auto& rec : Cache.FuncList()) records.push_back(rec.get());
    return records;
  }
};

// The cell's text is replaced with the canonical text. The new record holds the cell's page,
// column and row and an empty result until recalculation.
TEST_F(FormulasCache, AddFunctionStoresTheCanonicalText) {
  Book.SetText(1, 3, 4, u"= a1+ sum( b1:c2 )");
  EXPECT_TRUE(Cache.AddFunction(1, 3, 4));
  const TcxSSCellRec& cell = Book.Cell(1, 3, 4);
  EXPECT_EQ(cell.Text, u"=A1+SUM(B1:C2)");
  EXPECT_EQ(cell.DataType, dtFunction);
  ASSERT_NE(cell.FuncRecPtr, nullptr);
  EXPECT_TRUE(Cache.Contains(cell.FuncRecPtr));
  EXPECT_EQ(cell.FuncRecPtr->Page, 1);
  EXPECT_EQ(cell.FuncRecPtr->Col, 3);
  EXPECT_EQ(cell.FuncRecPtr->Row, 4);
  EXPECT_EQ(cell.FuncRecPtr->States, fsSource);
  EXPECT_TRUE(cell.FuncRecPtr->CalcResult.Empty());
  EXPECT_EQ(Cache.FuncCount(), 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// For each bad text, AddFunction returns false and the cell stays text with no record.
// HandlerError stays false even while loading; only the reporting of messages depends on loading.
TEST_F(FormulasCache, AddFunctionKeepsUnparsableTextAsText) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"=1+foo", false}, {u"=SUM(", false}, {u"=1+", false}, {u"=\"x", false}};
  for (bool loading : {false, true}) {
    Cache.SetIsLoading(loading);
    for (const auto& [text, ok] : cases) {
      Book.SetText(0, 0, 0, text);
      EXPECT_EQ(Cache.AddFunction(0, 0, 0), ok);
      const TcxSSCellRec& cell = Book.Cell(0, 0, 0);
      EXPECT_EQ(cell.Text, text);
      EXPECT_EQ(cell.DataType, dtText);
      EXPECT_EQ(cell.FuncRecPtr, nullptr);
      EXPECT_FALSE(Cache.HandlerError());
      EXPECT_EQ(Messages().empty(), loading) << Utf16ToUtf8(text);
    }
  }
  EXPECT_EQ(Cache.FuncCount(), 0);
}

// Adding again at the same cell replaces the old record instead of adding a second one. A retyped
// text that fails removes the record, and the cell goes back to text.
TEST_F(FormulasCache, RetypingAFormulaReplacesItsRecord) {
  AddFormula(1, 1, u"=1+1");
  Book.Cells[{0, 1, 1}].Text = u"=2+2";
  EXPECT_TRUE(Cache.AddFunction(0, 1, 1));
  ASSERT_EQ(Cache.FuncCount(), 1);
  EXPECT_EQ(Cache.FuncList().front().get(), Book.Cell(0, 1, 1).FuncRecPtr);
  EXPECT_EQ(Cache.FormulaText(*Cache.FuncList().front()), u"=2+2");
  Book.Cells[{0, 1, 1}].Text = u"=2+";
  EXPECT_FALSE(Cache.AddFunction(0, 1, 1));
  EXPECT_EQ(Cache.FuncCount(), 0);
  EXPECT_EQ(Book.Cell(0, 1, 1).DataType, dtText);
  EXPECT_EQ(Book.Cell(0, 1, 1).FuncRecPtr, nullptr);
}

TEST_F(FormulasCache, KeepsCreationOrderThroughRemovals) {
  std::vector<PcxSSFuncRec> added;
  // Texts are "=1+2" through "=1+7", one per column of row 0.
  for (int i = 0; i < 6; ++i) added.push_back(AddFormula(i, 0, u"=1+" + std::u16string(1, u'1' + i)));
  Cache.DestroyFunction(added[1]);
  Cache.DestroyFunction(added[4]);
  Cache.DestroyFunction(added[1]);  // already gone: ignored
  TcxSSFuncRec stranger;
  Cache.DestroyFunction(&stranger);  // not the cache's: ignored
  Cache.DestroyFunction(nullptr);
  EXPECT_EQ(Records(), (std::vector<PcxSSFuncRec>{added[0], added[2], added[3], added[5]}));
  EXPECT_FALSE(Cache.Contains(added[1]));
  // A clone goes to the end of the list. Cloning null returns null and adds nothing.
  PcxSSFuncRec clone = Cache.Clone(added[0]);
  EXPECT_EQ(Records().back(), clone);
  EXPECT_EQ(Cache.Clone(nullptr), nullptr);
  EXPECT_EQ(Cache.FuncCount(), 5);
  // Clear empties the list, resets the lock and drops defined names as well.
  Cache.SetLock(true);
  Cache.Clear();
  EXPECT_EQ(Cache.FuncCount(), 0);
  EXPECT_FALSE(Cache.Lock());
  EXPECT_TRUE(Cache.DefinedNames().empty());
}

// Many records dropped between recalculations: the order, the membership and
// later removals stay right once the list closes its gaps.
TEST_F(FormulasCache, KeepsOrderThroughManyRemovals) {
  // Of rows 0 to 299, every third is kept, which is 100 records; the other 200 are destroyed
  // before the next add.
  std::vector<PcxSSFuncRec> kept;
  std::vector<PcxSSFuncRec> dropped;
  for (int row = 0; row < 300; ++row) {
    PcxSSFuncRec rec = AddFormula(0, row, u"=" + Utf8ToUtf16(std::to_string(row)) + u"+1");
    (row % 3 == 0 ? kept : dropped).push_back(rec);
  }
  for (PcxSSFuncRec rec : dropped) Cache.DestroyFunction(rec);
  // Adding after the removals closes the gaps.
  kept.push_back(AddFormula(1, 0, u"=A1*2"));
  EXPECT_EQ(Records(), kept);
  for (PcxSSFuncRec rec : kept) EXPECT_TRUE(Cache.Contains(rec));
  Cache.DestroyFunction(kept[5]);
  kept.erase(kept.begin() + 5);
  EXPECT_EQ(Records(), kept);
  EXPECT_EQ(Cache.FuncCount(), static_cast<std::int32_t>(kept.size()));
  Cache.ReCalc();
  std::uint16_t color = 0;
  // kept[1] is row 3's "=3+1", so it shows 4. The last record, =A1*2, reads A1's "=0+1" and shows
  // 2.
  EXPECT_EQ(Cache.FuncRecToDisplayText(kept[1], color, false), u"4");
  EXPECT_EQ(Cache.FuncRecToDisplayText(kept.back(), color, false), u"2");
}

TEST_F(FormulasCache, CloneCopiesBothStreamsIndependently) {
  // A 300-character literal uses the long string form, so both the tree and the result are longer
  // than the short form allows.
  PcxSSFuncRec original = AddFormula(0, 0, u"=\"" + std::u16string(300, u'w') + u"\"");
  original->CalcResult.Tokens = original->FuncTree.Tokens;  // a 300-character result
  PcxSSFuncRec clone = Cache.Clone(original);
  ASSERT_NE(clone, original);
  EXPECT_EQ(clone->FuncTree, original->FuncTree);
  std::uint16_t color = 0;
  EXPECT_EQ(Cache.FuncRecToDisplayText(clone, color, false),
            Cache.FuncRecToDisplayText(original, color, false));
  // Byte 3 is the low byte of the first character. Changing it in the clone must leave the
  // original's 'w'.
  clone->FuncTree.Tokens[3] = 'v';
  EXPECT_EQ(original->FuncTree.Tokens[3], 'w');
  EXPECT_EQ(std::get<std::u16string>(Cache.GetFuncValue(original)), std::u16string(300, u'w'));
}

// Only Tax and Net_Rate are accepted. TAX fails as a duplicate of Tax, since names match without
// regard to case, and the rest fail on a space or a punctuation character.
TEST_F(FormulasCache, DefineNameValidatesAndKeepsIndexes) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"Tax", true},      {u"Net_Rate", true}, {u"TAX", false},     {u"my name", false},
      {u"a.b", false},     {u"a(b", false},     {u"x&y", false},     {u"at@", false},
      {u"n#", false},      {u"p%", false},      {u"c^", false},      {u"a+b", false},
      {u"a-b", false},     {u"a*b", false},     {u"a/b", false},     {u"a\\b", false},
      {u"a|b", false},     {u"a,b", false},     {u"a;b", false},     {u"{a}", false},
      {u"[a]", false},     {u"a'b", false},     {u"a\"b", false},    {u"a?", false},
  };
  for (const auto& [name, valid] : cases) {
    int index = Cache.DefineName(name, 1, TRange{0, 0, 1, 1}, TNameValidation::Validate);
    EXPECT_EQ(index >= 0, valid) << Utf16ToUtf8(name);
  }
  // Without validation the same rejected name is stored; it gets index 2, after Tax and Net_Rate.
  EXPECT_EQ(Cache.DefineName(u"my name", 0, TRange{}, TNameValidation::NoValidation), 2);
  EXPECT_TRUE(Cache.DeleteName(u"tax"));
  EXPECT_FALSE(Cache.DeleteName(u"tax"));
  // A deleted name keeps its slot, and its area becomes all -1.
  EXPECT_EQ(Cache.DefinedNames()[0].Definition.Area, (TRange{-1, -1, -1, -1}));
  // A deleted name is never reused; the same name may be defined again.
  EXPECT_EQ(Cache.DefineName(u"TAX", 0, TRange{}, TNameValidation::Validate), 3);
  EXPECT_EQ(Cache.DefinedNames().size(), 4u);
}

// A formula that uses a deleted name still prints the name in its stored spelling.
TEST_F(FormulasCache, DeletedNameStillShowsItsName) {
  Cache.DefineName(u"Rate", 0, TRange{1, 1, 1, 1}, TNameValidation::Validate);
  PcxSSFuncRec rec = AddFormula(0, 0, u"=rate*2");
  EXPECT_EQ(Book.Cell(0, 0, 0).Text, u"=Rate*2");
  Cache.DeleteName(u"Rate");
  EXPECT_EQ(Cache.FormulaText(*rec), u"=Rate*2");
}

TEST_F(FormulasCache, DisplayTextOfResults) {
  PcxSSFuncRec rec = AddFormula(0, 0, u"=1/0");
  std::uint16_t color = 0;
  Cache.SetLock(true);
  // While locked, the formula is not evaluated and shows 0. Unlocking lets the next call evaluate
  // it.
  EXPECT_EQ(Cache.FuncRecToDisplayText(rec, color, false), u"0");  // not evaluated while locked
  Cache.SetLock(false);
  EXPECT_EQ(Cache.FuncRecToDisplayText(rec, color, false), u"#DIV/0!");
  Book.Formulas = true;
  // With ShowFormulas set in the book, the formula text is shown instead of the result.
  EXPECT_EQ(Cache.FuncRecToDisplayText(rec, color, false), u"=1/0");
  Book.Formulas = false;

  struct TResultCase {
    TcxSSFuncStates States;
    std::vector<std::uint8_t> Result;
    std::u16string Plain;
    std::u16string Formatted;
  };
  std::vector<std::uint8_t> number{0x1F};
  AppendTokenDouble(number, 1.0 / 3.0);
  // An error state keeps a bare error code as its result. The last two source cases are result
  // streams cut short, and both show #VALUE!. Only the formatted number goes through the fake
  // book's brackets.
  const TResultCase cases[] = {
      {fsError, {ecDivZero}, u"#DIV/0!", u"#DIV/0!"},
      {fsError, {ecNA}, u"#N/A!", u"#N/A!"},
      {fsSource, {0x1D, 1}, u"TRUE", u"TRUE"},
      {fsSource, {0x17, 2, 1, 'h', 0, 'i', 0}, u"hi", u"hi"},
      {fsSource, number, u"0.333333333333333", u"[0.333333333333333]"},
      {fsSource, {0x24, 0}, u"#VALUE!", u"#VALUE!"},
      {fsSource, {0x17, 9, 1}, u"#VALUE!", u"#VALUE!"},
  };
  for (const TResultCase& c : cases) {
    rec->States = c.States;
    rec->CalcResult.Tokens = c.Result;
    color = 0;
    EXPECT_EQ(Cache.FuncRecToDisplayText(rec, color, false), c.Plain);
    EXPECT_EQ(Cache.FuncRecToDisplayText(rec, color, true), c.Formatted);
    // Only a number goes through the cell's number format, which may set a colour.
    EXPECT_EQ(color, c.Result == number ? 3 : 0);
  }

  // A record flagged bad shows its formula text; a record not held by the cache shows nothing.
  rec->IsBadFunction = true;
  EXPECT_EQ(Cache.FuncRecToDisplayText(rec, color, false), u"=1/0");
  TcxSSFuncRec stranger;
  EXPECT_EQ(Cache.FuncRecToDisplayText(&stranger, color, false), u"");
}

TEST_F(FormulasCache, FuncValueByResult) {
  PcxSSFuncRec rec = AddFormula(0, 0, u"=1");
  // Null gives #NAME?. A record not yet recalculated gives integer 0, and an error state without a
  // code also gives #NAME?.
  EXPECT_EQ(Cache.GetFuncValue(nullptr), TcxFuncValue(ecName));
  EXPECT_EQ(Cache.GetFuncValue(rec), TcxFuncValue(std::int32_t{0}));
  rec->States = fsError;
  EXPECT_EQ(Cache.GetFuncValue(rec), TcxFuncValue(ecName));
  rec->CalcResult.Tokens = {ecValue};
  EXPECT_EQ(Cache.GetFuncValue(rec), TcxFuncValue(ecValue));
  rec->States = fsSource;
  rec->CalcResult.Tokens = {0x1D, 0};
  EXPECT_EQ(Cache.GetFuncValue(rec), TcxFuncValue(false));
  rec->CalcResult.Clear();
  AppendNumberToken(rec->CalcResult.Tokens, 2.5);
  EXPECT_EQ(Cache.GetFuncValue(rec), TcxFuncValue(2.5));
  rec->CalcResult.Tokens = {0x23, 0, 0};
  // A name token as the result reads as the number 0.
  EXPECT_EQ(Cache.GetFuncValue(rec), TcxFuncValue(0.0));
}

// Locks are counted, so two SetLock(true) need two SetLock(false). While updating, Lock() reports
// false even with the count above zero.
TEST_F(FormulasCache, LockFollowsCountAndUpdating) {
  EXPECT_FALSE(Cache.Lock());
  Cache.SetLock(true);
  Cache.SetLock(true);
  EXPECT_TRUE(Cache.Lock());
  Cache.SetUpdating(true);
  EXPECT_FALSE(Cache.Lock());
  Cache.SetUpdating(false);
  Cache.SetLock(false);
  EXPECT_TRUE(Cache.Lock());
  Cache.SetLock(false);
  EXPECT_FALSE(Cache.Lock());
}

// Captions containing a space are quoted in the sheet list, and the index is kept alongside.
TEST_F(FormulasCache, SheetListQuotesCaptionsWithSpaces) {
  TcxSSSheetsDef sheets = Cache.Sheets();
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].SheetName, u"Sheet1");
  EXPECT_EQ(sheets[2].SheetName, u"'My Sheet'");
  EXPECT_EQ(sheets[2].SheetIndex, 2);
  // Sheet-qualified references store indexes whatever the formula's cell.
  PcxSSFuncRec near = AddFormula(0, 0, u"=Sheet2!B3");
  PcxSSFuncRec far = AddFormula(50, 70, u"=Sheet2!B3");
  EXPECT_EQ(near->FuncTree, far->FuncTree);
}

} // namespace
} // namespace tabulora::testing

namespace tabulora::testing {
namespace {

// Tests of how sheet deletion and exchange update records and names, mostly through the
// IcxSSFormulasCache interface.
class SheetStructure : public TFormulaFixture {
protected:
  // Places a formula on any page and returns its record, or null when the text did not parse.
  PcxSSFuncRec Put(int page, int col, int row, std::u16string text) {
    Book.SetText(page, col, row, std::move(text));
    Cache.AddFunction(page, col, row);
    return Book.Cell(page, col, row).FuncRecPtr;
  }
};

TEST_F(SheetStructure, DeletingASheetMovesLaterSheetsDown) {
  Book.Captions = {u"One", u"Two", u"Three"};
  PcxSSFuncRec onFirst = Put(0, 0, 0, u"=Three!A1+Two!B2+One!C3");
  PcxSSFuncRec onThird = Put(2, 0, 0, u"=One!A1+Three!B1");
  Cache.DefineName(u"OnTwo", 1, TRange{0, 0, 0, 0}, TNameValidation::Validate);
  Cache.DefineName(u"OnThree", 2, TRange{1, 1, 1, 1}, TNameValidation::Validate);

  // Captions are changed before the update call because the formula text is built from the book's
  // current captions.
  Book.Captions = {u"One", u"Three"};
  IcxSSFormulasCache& link = Cache;
  // Deleting page 1 turns references to it into #REF!, moves the record on page 2 to page 1, marks
  // OnTwo deleted so FindName misses it, and moves OnThree to page 1.
  link.UpdateOnDeleteSheet(1);
  EXPECT_EQ(onFirst->Page, 0);
  EXPECT_EQ(onThird->Page, 1);
  EXPECT_EQ(Cache.FormulaText(*onFirst), u"=Three!A1+#REF!+One!C3");
  EXPECT_EQ(Cache.FormulaText(*onThird), u"=One!A1+Three!B1");
  EXPECT_TRUE(link.NameAt(0).IsDeleted);
  EXPECT_EQ(link.NameAt(1).Page, 1);
  EXPECT_EQ(link.FindName(u"onthree"), 1);
  EXPECT_EQ(link.FindName(u"OnTwo"), -1);
}

TEST_F(SheetStructure, ExchangingSheetsSwapsIndexes) {
  PcxSSFuncRec rec = Put(0, 0, 0, u"=Sheet1!A1+Sheet2!A1+'My Sheet'!A1");
  Cache.DefineName(u"First", 0, TRange{0, 0, 0, 0}, TNameValidation::Validate);
  Cache.DefineName(u"Last", 2, TRange{0, 0, 0, 0}, TNameValidation::Validate);
  // Exchanging pages 0 and 2 moves the record and the names and swaps its sheet references. The
  // captions are untouched, so the text shows the swapped names.
  Cache.UpdateOnExchangeSheets(0, 2);
  EXPECT_EQ(rec->Page, 2);
  EXPECT_EQ(Cache.FormulaText(*rec), u"='My Sheet'!A1+Sheet2!A1+Sheet1!A1");
  EXPECT_EQ(Cache.NameAt(0).Page, 2);
  EXPECT_EQ(Cache.NameAt(1).Page, 0);
}

TEST_F(SheetStructure, BookInterfaceOfTheCache) {
  IcxSSFormulasCache& link = Cache;
  // The bool overload validates when true, so "a b" is refused first and then stored as index 0
  // with its area.
  EXPECT_EQ(link.DefineName(u"a b", 0, TRect{1, 2, 3, 4}, true), -1);
  EXPECT_EQ(link.DefineName(u"a b", 0, TRect{1, 2, 3, 4}, false), 0);
  EXPECT_EQ(link.NameAt(0).Area, (TRect{1, 2, 3, 4}));
  EXPECT_EQ(link.NameCount(), 1);
  // An index past the end gives a name record with an empty name.
  EXPECT_EQ(link.NameAt(7).Name, u"");
  PcxSSFuncRec rec = Put(0, 0, 0, u"=1");
  TcxSSFuncRec foreign = *rec;  // as if from another book's cache
  // Cloning a record the cache does not own adds a copy to the cache, so the count becomes 2.
  TcxSSFuncRec* copy = link.Clone(&foreign);
  EXPECT_TRUE(Cache.Contains(copy));
  link.SetFunctionPage(copy, 2);
  EXPECT_EQ(copy->Page, 2);
  EXPECT_EQ(link.FuncCount(), 2);
  link.SetLockCount(3);
  EXPECT_TRUE(link.Lock());
  EXPECT_EQ(link.LockCount(), 3);
  // The lock count is reset before FullReCalc; the copy's value is then the double 1.0 rather than
  // the integer 0 of a record never calculated.
  link.SetLockCount(0);
  link.FullReCalc();
  EXPECT_EQ(Cache.GetFuncValue(copy), TcxFuncValue(1.0));
  link.DestroyFunction(copy);
  EXPECT_EQ(link.FuncCount(), 1);
}

} // namespace
} // namespace tabulora::testing
