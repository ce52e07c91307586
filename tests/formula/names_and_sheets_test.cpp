// Defined names and sheets in formula text: a word before "!" is a sheet,
// whatever names share its spelling, and a name alone is the name.

#include <gtest/gtest.h>

#include "formula_fixture.h"

namespace tabulora::testing {
namespace {

// Fixture whose names DATA and Main share their spelling with sheets, so each case shows whether a
// word was read as the sheet or as the name, depending on whether "!" follows it.
class NamesAndSheets : public TFormulaFixture {
protected:
  NamesAndSheets() {
    // Captions give page numbers by position: Main is page 0, DATA page 1, Data 2 page 2; the case
    // table relies on this order.
    Book.Captions = {u"Main", u"DATA", u"Data 2"};
    // Names spelt like the sheets, one of them the prefix of another.
    Cache.DefineName(u"DATA", 1, TRange{0, 0, 1, 1}, TNameValidation::Validate);
    // The second argument is the name's page and the range is Left, Top, Right, Bottom: DATA
    // covers A1:B2 of page 1, Main covers D4 of page 0.
    Cache.DefineName(u"Main", 0, TRange{3, 3, 3, 3}, TNameValidation::Validate);
    // Page 1 gets 1 + col + 2*row, so A1=1, B1=2, A2=3, B2=4 and SUM(DATA) is 10; Main!D4 holds
    // 100 and 'Data 2'!A1 holds 7.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col) Book.SetText(1, col, row, ToText(1 + col + 2 * row));
    Book.SetText(0, 3, 3, u"100");
    Book.SetText(2, 0, 0, u"7");
  }
  // Widens std::to_string output one char at a time; every char it yields is ASCII, so each keeps
  // its value as char16_t.
  static std::u16string ToText(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
  }
  // Evaluates text as a formula in F6 of page 0, the cell Parse is given in the table, and
  // recalculates the whole book before reading the value from the cell's record; the EXPECT flags
  // text that did not become a formula.
  TcxFuncValue Value(std::u16string_view text) {
    Book.SetText(0, 5, 5, std::u16string(text));
    Cache.AddFunction(0, 5, 5);
    const TcxSSCellRec& cell = Book.Cell(0, 5, 5);
    EXPECT_EQ(cell.DataType, dtFunction) << Utf16ToUtf8(std::u16string(text));
    Cache.FullReCalc();
    return Cache.GetFuncValue(cell.FuncRecPtr);
  }
};

// Worked values: SUM(DATA!A1:B1)+DATA!A2 is 1+2+3=6, SUM(DATA,DATA!A1) is 10+1=11, Main!D4+Main is
// 100+100=200.
TEST_F(NamesAndSheets, AWordBeforeTheExclamationMarkIsASheet) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Canonical;
    double Value;
  } cases[] = {
      {u"=DATA!B1", u"=DATA!B1", 2},
      {u"=data!b2", u"=DATA!B2", 4},
      {u"=DATA", u"=DATA", 0},  // the name: one cell is asked for, it covers four
      {u"=SUM(DATA)", u"=SUM(DATA)", 10},
      {u"=SUM(DATA!A1:B1)+DATA!A2", u"=SUM(DATA!A1:B1)+DATA!A2", 6},
      {u"=SUM(DATA,DATA!A1)", u"=SUM(DATA,DATA!A1)", 11},
      {u"=Main!D4+Main", u"=Main!D4+Main", 200},
      {u"='Data 2'!A1*2", u"='Data 2'!A1*2", 14},
  };
  // Each case is checked twice: parsed for its canonical text, where sheet words take the
  // caption's spelling (data!b2 becomes DATA!B2), then stored and evaluated.
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    const TcxSSFuncRec rec = Parse(c.Text, 5, 5);
    ASSERT_FALSE(rec.FuncTree.Empty());
    EXPECT_EQ(Text(rec), c.Canonical);
    const TcxFuncValue value = Value(c.Text);
    // A Value of 0 marks the one case expected to give #VALUE!; no case expects a plain 0.
    if (c.Value == 0)
      EXPECT_EQ(value, TcxFuncValue(ecValue));
    else
      EXPECT_EQ(value, TcxFuncValue(c.Value));
  }
  EXPECT_TRUE(Messages().empty());
}

// The first token byte is the token code and a 16-bit field follows it: for the 3D reference it
// holds page 1 (DATA), for the name the index 0 of the first name defined.
TEST_F(NamesAndSheets, SheetReferenceTokensCarryTheSheet) {
  const TcxSSFuncRec sheetRef = Parse(u"=DATA!B1");
  ASSERT_EQ(sheetRef.FuncTree.Tokens.size(), kCellRef3DSize);
  EXPECT_EQ(sheetRef.FuncTree.Tokens[0], tcCellRef3D);
  EXPECT_EQ(ReadTokenU16(&sheetRef.FuncTree.Tokens[1]), 1);
  const TcxSSFuncRec name = Parse(u"=DATA");
  ASSERT_EQ(name.FuncTree.Tokens.size(), kNameSize);
  EXPECT_EQ(name.FuncTree.Tokens[0], tcName);
  EXPECT_EQ(ReadTokenU16(&name.FuncTree.Tokens[1]), 0);
}

// Names of a sheet and of the workbook: a formula finds its own sheet's
// name first, then the workbook's; another sheet's name is written with
// that sheet.
class ScopedNames : public TFormulaFixture {
protected:
  // Column A rows 1 to 3 hold (page*10+1)*(row+1): First 1,2,3, Second 11,22,33, Third 21,42,63,
  // so A1:A3 sums to 6, 66 and 126.
  ScopedNames() {
    Book.Captions = {u"First", u"Second", u"Third"};
    for (int page = 0; page < 3; ++page)
      for (int row = 0; row < 3; ++row)
        Book.SetText(page, 0, row, FloatToGeneralText((page * 10 + 1) * (row + 1), u'.'));
    // Scope is the page whose formulas see the name, -1 the workbook; defined in this order the
    // four names take indexes 0 to 3, which NamesFollowTheirSheets relies on.
    Define(u"MyData", 0, 0, TRect{0, 0, 0, 2});
    Define(u"MyData", 1, 1, TRect{0, 0, 0, 2});
    Define(u"Rate", -1, 0, TRect{0, 0, 0, 0});   // 1
    Define(u"Rate", 1, 1, TRect{0, 1, 0, 1});    // 22: Second's own
  }
  // Defines one name through DefineNames and asserts the returned index is not negative; -1 means
  // the definition was refused.
  void Define(std::u16string name, int scope, int page, TRect area) {
    TcxSSDefinedNameInfo info;
    info.Name = std::move(name);
    info.Scope = scope;
    info.Page = page;
    info.Area = area;
    ASSERT_GE(static_cast<IcxSSFormulasCache&>(Cache).DefineNames({info}, true).front(), 0);
  }
  // Returns ecNone instead of reading a record when the text did not become a formula, so an
  // unknown word still yields a comparable value.
  TcxFuncValue Value(int page, std::u16string_view text) {
    Book.SetText(page, 5, 5, std::u16string(text));
    Cache.AddFunction(page, 5, 5);
    const TcxSSCellRec& cell = Book.Cell(page, 5, 5);
    if (cell.DataType != dtFunction) return ecNone;
    Cache.FullReCalc();
    return Cache.GetFuncValue(cell.FuncRecPtr);
  }
};

// On Third, Rate is the workbook's 1 and Second!Rate is 22, giving 23; on Second, second!mydata is
// its own name, written back unqualified in the name's spelling, so 66+6 gives 72.
TEST_F(ScopedNames, AFormulaUsesItsSheetsNameFirst) {
  const struct {
    int Page;
    const char16_t* Text;
    const char16_t* Canonical;
    TcxFuncValue Value;
  } cases[] = {
      {0, u"=SUM(MyData)", u"=SUM(MyData)", 6.0},
      {1, u"=SUM(MyData)", u"=SUM(MyData)", 66.0},
      {0, u"=SUM(Second!MyData)", u"=SUM(Second!MyData)", 66.0},
      {1, u"=SUM(second!mydata)+SUM(First!MyData)", u"=SUM(MyData)+SUM(First!MyData)", 72.0},
      {0, u"=Rate", u"=Rate", 1.0},
      {1, u"=Rate", u"=Rate", 22.0},
      {2, u"=Rate+Second!Rate", u"=Rate+Second!Rate", 23.0},
      // Third has no MyData of its own and the workbook none: an unknown word.
      {2, u"=SUM(MyData)", nullptr, ecNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    const TcxSSFuncRec rec = Parse(c.Text, 5, 5, c.Page);
    // A null Canonical means the parse must fail, and such a case is not evaluated.
    if (!c.Canonical) {
      EXPECT_TRUE(rec.FuncTree.Empty());
      continue;
    }
    ASSERT_FALSE(rec.FuncTree.Empty());
    EXPECT_EQ(Utf16ToUtf8(Text(rec)), Utf16ToUtf8(c.Canonical));
    EXPECT_EQ(Value(c.Page, c.Text), c.Value);
  }
  Messages();
}

// mydata clashes with MyData in scope 0 since case is ignored, while scope 2 has no such name yet;
// a spelling with a space is refused as well.
TEST_F(ScopedNames, ASpellingIsTakenOncePerScope) {
  IcxSSFormulasCache& link = Cache;
  TcxSSDefinedNameInfo again;
  again.Name = u"mydata";
  again.Scope = 0;
  EXPECT_EQ(link.DefineNames({again}, true).front(), -1);
  again.Scope = 2;
  EXPECT_GE(link.DefineNames({again}, true).front(), 0);
  again.Name = u"My Data";
  EXPECT_EQ(link.DefineNames({again}, true).front(), -1);
}

TEST_F(ScopedNames, NamesFollowTheirSheets) {
  PcxSSFuncRec rec = nullptr;
  Book.SetText(0, 4, 4, u"=SUM(Second!MyData)+Rate");
  Cache.AddFunction(0, 4, 4);
  rec = Book.Cell(0, 4, 4).FuncRecPtr;
  ASSERT_NE(rec, nullptr);
  IcxSSFormulasCache& link = Cache;
  // Second and Third exchange places: the name stays Second's.
  std::swap(Book.Captions[1], Book.Captions[2]);
  // Captions change before the cache is told, so FormulaText afterwards reads the new order;
  // Second is now page 2 and its names' scope follows it.
  link.UpdateOnExchangeSheets(1, 2);
  EXPECT_EQ(Cache.FormulaText(*rec), u"=SUM(Second!MyData)+Rate");
  EXPECT_EQ(link.NameAt(1).Scope, 2);
  // Second deleted: its names go with it.
  Book.Captions.erase(Book.Captions.begin() + 2);
  // Page 2 is now Second: its two names, indexes 1 and 3, become deleted, while First's MyData
  // keeps scope 0.
  link.UpdateOnDeleteSheet(2);
  EXPECT_TRUE(link.NameAt(1).IsDeleted);
  EXPECT_TRUE(link.NameAt(3).IsDeleted);
  EXPECT_FALSE(link.NameAt(0).IsDeleted);
  EXPECT_EQ(link.NameAt(0).Scope, 0);
}

// Names defined by an expression or a constant are evaluated where they are
// used; one the engine cannot read gives #NAME! there.
class ExpressionNames : public TFormulaFixture {
protected:
  // Sheet2!A1 holds 5 and Sheet1!B6 holds 7; every name gets a formula instead of an area, and
  // Indexes keeps the index DefineNames returns for each, in list order.
  ExpressionNames() {
    Book.Captions = {u"Sheet1", u"Sheet2"};
    Book.SetText(1, 0, 0, u"5");
    Book.SetText(0, 1, 5, u"7");
    std::vector<TcxSSDefinedNameInfo> names;
    for (const auto& [name, formula] : std::initializer_list<std::pair<const char16_t*, const char16_t*>>{
             {u"Chain", u"=Twice+Tax"},  // uses names that follow
             {u"Tax", u"=0.2"},
             {u"Twice", u"=Sheet2!$A$1*2"},
             {u"Greeting", u"=\"hi\""},
             {u"Left", u"=B1"},  // relative: one column right of where it is used
             {u"Broken", u"=1+"},
             {u"Loop", u"=Loop+1"},
             {u"Both", u"=Sheet2!$A$1,Sheet1!$B$6"}}) {
      TcxSSDefinedNameInfo info;
      info.Name = name;
      info.Formula = formula;
      names.push_back(info);
    }
    Indexes = static_cast<IcxSSFormulasCache&>(Cache).DefineNames(names, false);
  }
  // Evaluates in A6 of Sheet1, the cell from which Left reads B6.
  TcxFuncValue Value(std::u16string_view text) {
    Book.SetText(0, 0, 5, std::u16string(text));
    Cache.AddFunction(0, 0, 5);
    const TcxSSCellRec& cell = Book.Cell(0, 0, 5);
    EXPECT_EQ(cell.DataType, dtFunction) << Utf16ToUtf8(std::u16string(text));
    if (cell.DataType != dtFunction) return ecNone;
    Cache.FullReCalc();
    return Cache.GetFuncValue(cell.FuncRecPtr);
  }
  std::vector<std::int32_t> Indexes;
};

// Twice is 5*2=10 and Tax 0.2, so Chain is 10.2; Both is the union of Sheet2!A1 and Sheet1!B6,
// 5+7=12; Broken cannot be read and Loop refers to itself, both giving #NAME!.
TEST_F(ExpressionNames, NamesGiveTheValuesOfTheirFormulas) {
  const struct {
    const char16_t* Text;
    TcxFuncValue Value;
  } cases[] = {
      {u"=Tax*100", 20.0},
      {u"=Twice", 10.0},
      {u"=Chain", 10.2},
      {u"=Greeting&\"!\"", std::u16string(u"hi!")},
      {u"=Left", 7.0},  // in A6: B6
      {u"=SUM(Both)", 12.0},
      {u"=Broken+1", ecName},
      {u"=Loop", ecName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    EXPECT_EQ(Value(c.Text), c.Value);
  }
}

// Name formulas are rebuilt as text: the union gains parentheses and the unreadable one shows
// #NAME!. Inserting one row at the top of Sheet2 moves $A$1 to $A$2, and deleting Sheet2 turns it
// into #REF!, which Twice then evaluates to.
TEST_F(ExpressionNames, FormulasOfNamesShowAndFollowTheSheets) {
  IcxSSFormulasCache& link = Cache;
  EXPECT_EQ(link.NameAt(Indexes[0]).Formula, u"=Twice+Tax");
  EXPECT_EQ(link.NameAt(Indexes[2]).Formula, u"=Sheet2!$A$1*2");
  EXPECT_EQ(link.NameAt(Indexes[7]).Formula, u"=(Sheet2!$A$1,Sheet1!$B$6)");
  EXPECT_EQ(link.NameAt(Indexes[5]).Formula, u"=#NAME!");
  link.UpdateRef(1, TRect{0, 0, 0, 0}, TcxSSBandEdit::Insert, TcxSSBandAxis::Rows);
  EXPECT_EQ(link.NameAt(Indexes[2]).Formula, u"=Sheet2!$A$2*2");
  Book.Captions.pop_back();
  link.UpdateOnDeleteSheet(1);
  EXPECT_EQ(link.NameAt(Indexes[2]).Formula, u"=#REF!*2");
  EXPECT_EQ(Value(u"=Twice"), TcxFuncValue(ecRefErr));
}

} // namespace
} // namespace tabulora::testing
