// References over a span of sheets (Sheet2:Sheet3!A1): their text, their
// values in the functions that take them, and how they follow sheets that
// are deleted or exchanged.

#include <gtest/gtest.h>

#include "formula/reference_update.h"
#include "formula_fixture.h"

namespace tabulora::testing {
namespace {

// Four sheets whose captions give index order 0 to 3; the blank in Four 4 is why any span naming
// it must be written quoted.
class SheetSpans : public TFormulaFixture {
protected:
  SheetSpans() {
    Book.Captions = {u"One", u"Two", u"Three", u"Four 4"};
    // A1 and A2 of every sheet: 1,2 / 10,20 / 100,200 / 1000,2000; B1 a text.
    for (int page = 0; page < 4; ++page) {
      double value = 1;
      // Ten to the power of the page: page 2 runs this loop twice, giving 100 in A1 and 200 in A2.
      for (int i = 0; i < page; ++i) value *= 10;
      Book.SetText(page, 0, 0, Number(value));
      Book.SetText(page, 0, 1, Number(2 * value));
      Book.SetText(page, 1, 0, u"text");
    }
  }
  static std::u16string Number(double value) { return FloatToGeneralText(value, u'.'); }
  // Puts the text in the cell and registers that cell with the formula cache; callers treat a null
  // record as a text that did not become a formula.
  PcxSSFuncRec Put(int page, int col, int row, std::u16string text) {
    Book.SetText(page, col, row, std::move(text));
    Cache.AddFunction(page, col, row);
    return Book.Cell(page, col, row).FuncRecPtr;
  }
  TcxFuncValue Value(std::u16string_view text) {
    // F6 of the first sheet lies outside A1:B2, so no span a case reads includes the formula's own
    // cell.
    PcxSSFuncRec rec = Put(0, 5, 5, std::u16string(text));
    EXPECT_NE(rec, nullptr) << Utf16ToUtf8(std::u16string(text));
    if (!rec) return ecNone;
    Cache.FullReCalc();
    return Cache.GetFuncValue(rec);
  }
};

TEST_F(SheetSpans, TextRoundTrips) {
  const struct {
    const char16_t* Text;
    const char16_t* Canonical;
  } cases[] = {
      {u"=SUM(Two:Three!A1)", u"=SUM(Two:Three!A1)"},
      {u"=sum(three:two!a1:$B$2)", u"=SUM(Two:Three!A1:$B$2)"},
      {u"=SUM('Two:Four 4'!A1)", u"=SUM('Two:Four 4'!A1)"},
      {u"=SUM('One:Two'!A1)+'Two'!A1", u"=SUM(One:Two!A1)+Two!A1"},
      {u"=SUM(Two:Two!A1)", u"=SUM(Two!A1)"},
      {u"=SUM(One:Four 4!A1)", nullptr},  // a span with a blank is quoted
      {u"=SUM(Two:Five!A1)", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    const TcxSSFuncRec rec = Parse(c.Text);
    // A null Canonical means the text must not parse at all, leaving the token tree empty.
    if (!c.Canonical) {
      EXPECT_TRUE(rec.FuncTree.Empty());
      continue;
    }
    ASSERT_FALSE(rec.FuncTree.Empty());
    EXPECT_EQ(Utf16ToUtf8(Text(rec)), Utf16ToUtf8(c.Canonical));
    // Reading the printed text back must give exactly the tokens it came from.
    EXPECT_EQ(Parse(Text(rec)).FuncTree, rec.FuncTree);
  }
  Messages();
}

TEST_F(SheetSpans, SpanTokenLayout) {
  const TcxSSFuncRec rec = Parse(u"=Three:Two!$B1:C$9");
  const std::vector<std::uint8_t>& t = rec.FuncTree.Tokens;
  // One tag byte, the book and both sheets as 16-bit fields, four flag bytes, then four 32-bit
  // fields: rows 0 and 8 of B1:C9, then columns 1 and 2.
  ASSERT_EQ(t.size(), kAreaRefSheetsSize);
  EXPECT_EQ(t[0], tcAreaRefSheets);
  EXPECT_EQ(ReadTokenU16(&t[1]), kThisBook);
  // Sheets are stored in index order, Two as 1 before Three as 2, though the text names Three
  // first.
  EXPECT_EQ(ReadTokenU16(&t[3]), 1);
  EXPECT_EQ(ReadTokenU16(&t[5]), 2);
  EXPECT_EQ(std::vector<int>(t.begin() + 7, t.begin() + 11), (std::vector<int>{0, 1, 1, 0}));
  EXPECT_EQ(ReadTokenI32(&t[11]), 0);
  EXPECT_EQ(ReadTokenI32(&t[15]), 8);
  EXPECT_EQ(ReadTokenI32(&t[19]), 1);
  EXPECT_EQ(ReadTokenI32(&t[23]), 2);
}

TEST_F(SheetSpans, FunctionsOfSpansVisitEverySheet) {
  const struct {
    const char16_t* Text;
    TcxFuncValue Value;
  } cases[] = {
      {u"=SUM(Two:Three!A1)", 110.0},
      {u"=SUM('Two:Four 4'!A1:A2)", 3330.0},
      {u"=COUNT(One:Three!A1:B2)", 6.0},
      {u"=COUNTA(One:Three!A1:B2)", 9.0},
      {u"=AVERAGE(Two:Three!A1:A2)", 82.5},
      {u"=MIN('Two:Four 4'!A2)", 20.0},
      {u"=MAX(One:Three!A1:A2)", 200.0},
      {u"=PRODUCT(One:Three!A1)", 1000.0},
      {u"=SUM(One:Two!A1,Three!A1,5)", 116.0},
      // Where one cell or one area is asked for, a span is a reference error.
      {u"=One:Two!A1+1", ecRefErr},
      {u"=INDEX(One:Two!A1:A2,1)", ecRefErr},
  };
  // Each sheet's cells count once: AVERAGE over Two and Three is (10+20+100+200)/4 = 82.5, and
  // COUNTA adds the three B1 texts to COUNT's six numbers.
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    EXPECT_EQ(Value(c.Text), c.Value);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SheetSpans, SpansFollowDeletedSheets) {
  const struct {
    const char* What;
    const char16_t* Text;
    int Deleted;
    const char16_t* After;
  } cases[] = {
      {"sheet before the span", u"=SUM('Two:Four 4'!A1)", 0, u"=SUM('Two:Four 4'!A1)"},
      {"first sheet of the span", u"=SUM(Two:Three!A1)", 1, u"=SUM(Three!A1)"},
      {"middle sheet", u"=SUM('Two:Four 4'!A1)", 2, u"=SUM('Two:Four 4'!A1)"},
      {"last sheet", u"=SUM(One:Three!A1)", 2, u"=SUM(One:Two!A1)"},
      {"sheet after the span", u"=SUM(One:Two!A1)", 3, u"=SUM(One:Two!A1)"},
      {"the whole span", u"=SUM(Three:Three!A1,1)", 2, u"=SUM(#REF!,1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case starts from fresh formulas and all four captions, since the previous case removed
    // one.
    Cache.Clear();
    Book.Captions = {u"One", u"Two", u"Three", u"Four 4"};
    // The formula goes on sheet 1 only when sheet 0 is the one deleted, so its own cell survives
    // every deletion.
    PcxSSFuncRec rec = Put(c.Deleted == 0 ? 1 : 0, 4, 4, c.Text);
    ASSERT_NE(rec, nullptr);
    // Captions shrink before the update, so the reprinted text uses the remaining names; deleting
    // Two from Two:Three leaves Three alone, printed as one sheet.
    Book.Captions.erase(Book.Captions.begin() + c.Deleted);
    static_cast<IcxSSFormulasCache&>(Cache).UpdateOnDeleteSheet(c.Deleted);
    EXPECT_EQ(Utf16ToUtf8(Cache.FormulaText(*rec)), Utf16ToUtf8(c.After));
  }
}

TEST_F(SheetSpans, SpansFollowExchangedSheets) {
  PcxSSFuncRec inner = Put(0, 4, 4, u"=SUM(Two:Three!A1)");
  PcxSSFuncRec outer = Put(0, 4, 5, u"=SUM(One:Three!A1)");
  // Three and One change places with their cells: a span keeps its first
  // sheet before its last.
  std::swap(Book.Captions[0], Book.Captions[2]);
  // Cells of pages 0 and 2 swap keys and the rest keep theirs, so each caption keeps its values:
  // Three's 100 now sits on page 0.
  decltype(Book.Cells) cells;
  for (auto& [key, rec] : Book.Cells) {
    auto [page, col, row] = key;
    cells[{page == 0 ? 2 : page == 2 ? 0 : page, col, row}] = rec;
  }
  Book.Cells = std::move(cells);
  static_cast<IcxSSFormulasCache&>(Cache).UpdateOnExchangeSheets(0, 2);
  // Two:Three now runs from index 0 (Three) to 1 (Two), and One:Three from 0 to 2, so both print
  // with the lower index first.
  EXPECT_EQ(Cache.FormulaText(*inner), u"=SUM(Three:Two!A1)");
  EXPECT_EQ(Cache.FormulaText(*outer), u"=SUM(Three:One!A1)");
  const std::vector<std::uint8_t>& t = inner->FuncTree.Tokens;
  EXPECT_EQ(ReadTokenU16(&t[3]), 0);
  EXPECT_EQ(ReadTokenU16(&t[5]), 1);
  Cache.FullReCalc();
  // Still 10 from Two plus 100 from Three, found at their new indexes.
  EXPECT_EQ(Cache.GetFuncValue(inner), TcxFuncValue(110.0));
}

// An edit of whole rows or columns on one sheet leaves spans alone; a
// reference to that sheet alone follows the cells.
TEST_F(SheetSpans, BandEditsOnOneSheetLeaveSpansAlone) {
  // The span covers sheet Two too, yet after rows are inserted on page 1 at TRect{0,0,0,0} only
  // the single-sheet Two!A2 moves, to A3.
  PcxSSFuncRec rec = Put(1, 4, 4, u"=SUM(One:Three!A2)+Two!A2");
  static_cast<IcxSSFormulasCache&>(Cache).UpdateRef(1, TRect{0, 0, 0, 0}, TcxSSBandEdit::Insert,
                                                    TcxSSBandAxis::Rows);
  EXPECT_EQ(Cache.FormulaText(*rec), u"=SUM(One:Three!A2)+Two!A3");
}

} // namespace
} // namespace tabulora::testing
