// Defined names and sheets in formula text: a word before "!" is a sheet,
// whatever names share its spelling, and a name alone is the name.

#include <gtest/gtest.h>

#include "formula_fixture.h"

namespace tabulora::testing {
namespace {

class NamesAndSheets : public TFormulaFixture {
protected:
  NamesAndSheets() {
    Book.Captions = {u"Main", u"DATA", u"Data 2"};
    // Names spelt like the sheets, one of them the prefix of another.
    Cache.DefineName(u"DATA", 1, TRange{0, 0, 1, 1}, TNameValidation::Validate);
    Cache.DefineName(u"Main", 0, TRange{3, 3, 3, 3}, TNameValidation::Validate);
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col) Book.SetText(1, col, row, ToText(1 + col + 2 * row));
    Book.SetText(0, 3, 3, u"100");
    Book.SetText(2, 0, 0, u"7");
  }
  static std::u16string ToText(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
  }
  TcxFuncValue Value(std::u16string_view text) {
    Book.SetText(0, 5, 5, std::u16string(text));
    Cache.AddFunction(0, 5, 5);
    const TcxSSCellRec& cell = Book.Cell(0, 5, 5);
    EXPECT_EQ(cell.DataType, dtFunction) << Utf16ToUtf8(std::u16string(text));
    Cache.FullReCalc();
    return Cache.GetFuncValue(cell.FuncRecPtr);
  }
};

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
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    const TcxSSFuncRec rec = Parse(c.Text, 5, 5);
    ASSERT_FALSE(rec.FuncTree.Empty());
    EXPECT_EQ(Text(rec), c.Canonical);
    const TcxFuncValue value = Value(c.Text);
    if (c.Value == 0)
      EXPECT_EQ(value, TcxFuncValue(ecValue));
    else
      EXPECT_EQ(value, TcxFuncValue(c.Value));
  }
  EXPECT_TRUE(Messages().empty());
}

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

} // namespace
} // namespace tabulora::testing
