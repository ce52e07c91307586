#pragma once
// A formulas cache over a small fixed sheet for the function library's
// tests, and the check of one table row: formula text, the text the cell
// shows, and the error the result carries (ecNone for a value).

#include <string>

#include "formula_fixture.h"

namespace tabulora::testing {

struct TFunctionCase {
  std::u16string Formula;
  std::u16string Shown;
  TcxSSErrorCode Error = ecNone;
};

class TFunctionLibraryFixture : public TFormulaFixture {
protected:
  // Column A: 1, 2, 3, (empty), abc, TRUE, -1, (empty), -3
  // B1:B3: a, b, C      C1:E1: a, b, c
  // F1: =1/0, F2: =2*3, F3: ="x"&"y"      G1: "  two  words  ", G3: "" (stored empty text)
  void SetUp() override {
    const char16_t* columnA[] = {u"1", u"2", u"3", nullptr, u"abc", u"TRUE", u"-1", nullptr, u"-3"};
    for (int row = 0; row < 9; ++row)
      if (columnA[row]) Book.SetText(0, 0, row, columnA[row]);
    Book.SetText(0, 1, 0, u"a");
    Book.SetText(0, 1, 1, u"b");
    Book.SetText(0, 1, 2, u"C");
    Book.SetText(0, 2, 0, u"a");
    Book.SetText(0, 3, 0, u"b");
    Book.SetText(0, 4, 0, u"c");
    Put(5, 0, u"=1/0");
    Put(5, 1, u"=2*3");
    Put(5, 2, u"=\"x\"&\"y\"");
    Book.SetText(0, 6, 0, u"  two  words  ");
    Book.SetText(0, 6, 2, u"");
  }

  PcxSSFuncRec Put(int col, int row, std::u16string text, int page = 0) {
    Book.SetText(page, col, row, text);
    if (!text.empty() && text[0] == u'=') Cache.AddFunction(page, col, row);
    return Book.Cell(page, col, row).FuncRecPtr;
  }

  // Evaluates the formula in H20 and compares what it shows and its error.
  void Check(const TFunctionCase& c) {
    SCOPED_TRACE(Utf16ToUtf8(c.Formula));
    PcxSSFuncRec rec = Put(7, 19, c.Formula);
    ASSERT_NE(rec, nullptr);
    std::uint16_t color = 0;
    EXPECT_EQ(Utf16ToUtf8(Cache.FuncRecToDisplayText(rec, color, false)), Utf16ToUtf8(c.Shown));
    TcxSSErrorCode error = rec->States == fsError && !rec->CalcResult.Empty()
                               ? static_cast<TcxSSErrorCode>(rec->CalcResult.Tokens[0])
                               : ecNone;
    EXPECT_EQ(error, c.Error);
  }
};

} // namespace tabulora::testing
