#include <gtest/gtest.h>

#include <variant>

#include "formula/function_library.h"
#include "formula/function_table.h"
#include "formula_fixture.h"
#include "platform/exceptions.h"

namespace tabulora::testing {
namespace {

class Evaluation : public TFormulaFixture {
protected:
  PcxSSFuncRec Put(int col, int row, std::u16string text, int page = 0) {
    Book.SetText(page, col, row, text);
    if (!text.empty() && text[0] == u'=') Cache.AddFunction(page, col, row);
    return Book.Cell(page, col, row).FuncRecPtr;
  }
  std::u16string Show(PcxSSFuncRec rec) {
    std::uint16_t color = 0;
    return Cache.FuncRecToDisplayText(rec, color, false);
  }
};

struct TEvalCase {
  std::u16string A1;  // text of A1 on the first sheet ("" leaves it empty)
  std::u16string Formula;
  std::u16string Shown;
};

TEST_F(Evaluation, OperatorsAndCoercions) {
  const TEvalCase cases[] = {
      {u"", u"=1/0", u"#DIV/0!"},
      {u"", u"=1/3", u"0.333333333333333"},
      {u"", u"=1+2*3", u"7"},
      {u"", u"=(1+2)*3", u"9"},
      {u"", u"=-2^2", u"4"},
      {u"", u"=2^-2", u"0.25"},
      {u"", u"=2^3^2", u"64"},
      {u"", u"=5%", u"0.05"},
      {u"", u"=0.1+0.2", u"0.3"},
      {u"", u"=1&2=12", u"TRUE"},
      {u"", u"=\"abc\"<\"ABD\"", u"TRUE"},
      {u"", u"=2<\"10\"", u"TRUE"},
      {u"", u"=\"b\">\"a\"", u"TRUE"},
      {u"", u"=TRUE>FALSE", u"TRUE"},
      {u"", u"=\"a\"=\"A\"", u"TRUE"},
      {u"", u"=1<>1", u"FALSE"},
      {u"", u"=\"12\"", u"12"},
      {u"", u"=\"1\"&\"2\"", u"12"},
      {u"", u"=\"x\"+1", u"#VALUE!"},
      {u"", u"=10^400", u"#NUM!"},
      {u"", u"=A1+1", u"1"},
      {u"abc", u"=A1+1", u"#NAME!"},
      {u"TRUE", u"=A1+1", u"2"},
      {u"12", u"=A1", u"12"},
      {u"12", u"=A1&\"\"", u"12"},
      {u"3", u"=A1:A3+1", u"#VALUE!"},
      {u"4", u"=Sheet1!A1*2", u"8"},
      {u"4", u"=Sheet2!A1*2", u"0"},
      {u"", u"=SUM(1,2)+1", u"4"},
      {u"", u"=IRR(A1:A3)", u"#NAME!"},  // a function the engine does not evaluate
  };
  for (const TEvalCase& c : cases) {
    Book.Cells.clear();
    Cache.Clear();
    if (!c.A1.empty()) Book.SetText(0, 0, 0, c.A1);
    PcxSSFuncRec rec = Put(3, 3, c.Formula);
    ASSERT_NE(rec, nullptr) << Utf16ToUtf8(c.Formula);
    EXPECT_EQ(Utf16ToUtf8(Show(rec)), Utf16ToUtf8(c.Shown)) << Utf16ToUtf8(c.Formula);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(Evaluation, ResultKinds) {
  PcxSSFuncRec number = Put(0, 1, u"=\"12\"");
  PcxSSFuncRec text = Put(0, 2, u"=\"1\"&\"2\"");
  PcxSSFuncRec boolean = Put(0, 3, u"=1<2");
  PcxSSFuncRec error = Put(0, 4, u"=1/0");
  Cache.ReCalc();
  EXPECT_EQ(Cache.GetFuncValue(number), TcxFuncValue(12.0));
  EXPECT_EQ(Cache.GetFuncValue(text), TcxFuncValue(std::u16string(u"12")));
  EXPECT_EQ(Cache.GetFuncValue(boolean), TcxFuncValue(true));
  EXPECT_EQ(Cache.GetFuncValue(error), TcxFuncValue(ecDivZero));
}

TEST_F(Evaluation, ReferencesAndNames) {
  Book.SetText(1, 1, 1, u"5");
  PcxSSFuncRec rec = Put(0, 0, u"=Sheet2!B2*2");
  EXPECT_EQ(Show(rec), u"10");
  // A sheet index beyond the book.
  TcxSSFuncRec far;
  far.FuncTree.Tokens = {0x3A, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PcxSSFuncRec added = Cache.Add(std::make_unique<TcxSSFuncRec>(far));
  EXPECT_EQ(Show(added), u"#REF!");

  Cache.DefineName(u"Price", 1, TRange{1, 1, 1, 1}, TNameValidation::Validate);
  Cache.DefineName(u"Block", 1, TRange{0, 0, 1, 1}, TNameValidation::Validate);
  PcxSSFuncRec price = Put(0, 5, u"=Price+1");
  PcxSSFuncRec block = Put(0, 6, u"=Block+1");
  EXPECT_EQ(Show(price), u"6");
  EXPECT_EQ(Show(block), u"#VALUE!");
  Cache.DeleteName(u"Price");
  Cache.ReCalc();
  EXPECT_EQ(Show(price), u"#REF!");
  EXPECT_EQ(Cache.FormulaText(*price), u"=Price+1");
}

TEST_F(Evaluation, ReferencedFormulaIsEvaluatedFirst) {
  Book.SetText(0, 0, 0, u"2");
  PcxSSFuncRec b1 = Put(1, 0, u"=A1*10");
  PcxSSFuncRec c1 = Put(2, 0, u"=B1+1");
  EXPECT_TRUE(b1->CalcResult.Empty());
  EXPECT_EQ(Show(c1), u"21");
  EXPECT_FALSE(b1->CalcResult.Empty());
  // Results stay until the next recalculation.
  Book.SetText(0, 0, 0, u"3");
  EXPECT_EQ(Show(c1), u"21");
  Cache.ReCalc();
  EXPECT_EQ(Show(c1), u"31");
  Cache.SetLock(true);
  Book.SetText(0, 0, 0, u"4");
  Cache.ReCalc();
  EXPECT_EQ(Show(c1), u"31");
}

// A circle of references gives only its own formulas, and those that read
// them, the values they take when the reference that closes the circle reads
// no result; every other formula computes. Each recalculation that meets the
// circle says so once.
TEST_F(Evaluation, ACycleLeavesTheOtherFormulasComputed) {
  PcxSSFuncRec a1 = Put(0, 0, u"=B1");
  PcxSSFuncRec b1 = Put(1, 0, u"=A1+1");
  PcxSSFuncRec c1 = Put(2, 0, u"=5");
  PcxSSFuncRec d1 = Put(3, 0, u"=B1*10");
  PcxSSFuncRec e1 = Put(4, 0, u"=0.1+0.2");
  PcxSSFuncRec f1 = Put(5, 0, u"=C1+E1");
  PcxSSFuncRec g1 = Put(6, 0, u"=G2");
  PcxSSFuncRec g2 = Put(6, 1, u"=G1");
  Cache.ReCalc();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Calculation error. Formula cycled indexes present"});
  EXPECT_TRUE(Cache.Cycled());
  // The circle's values depend on where it was entered; a formula reading
  // it computes from them.
  const TcxFuncValue a = Cache.GetFuncValue(a1), b = Cache.GetFuncValue(b1);
  ASSERT_TRUE(std::holds_alternative<double>(a) && std::holds_alternative<double>(b));
  EXPECT_EQ(Cache.GetFuncValue(d1), TcxFuncValue(std::get<double>(b) * 10));
  EXPECT_EQ(Show(c1), u"5");
  EXPECT_EQ(Show(e1), u"0.3");
  EXPECT_EQ(Show(f1), u"5.3");
  EXPECT_EQ(Show(g1), u"0");  // a circle of two identities
  EXPECT_EQ(Show(g2), u"0");
  for (const auto& rec : Cache.FuncList()) EXPECT_EQ(rec->IsBusy, 0);
  Cache.ReCalc();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Calculation error. Formula cycled indexes present"});
  EXPECT_EQ(Show(e1), u"0.3");
  EXPECT_EQ(Show(f1), u"5.3");
}

// A formula created after a circle, whose first evaluation comes lazily
// (displayed before any recalculation), computes as well.
TEST_F(Evaluation, FormulasAddedAfterACycleCompute) {
  Put(5, 0, u"=F2");
  Put(5, 1, u"=F1");
  Cache.ReCalc();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Calculation error. Formula cycled indexes present"});
  PcxSSFuncRec h4 = Put(7, 3, u"=0.1+0.2");
  EXPECT_EQ(Show(h4), u"0.3");
  PcxSSFuncRec h5 = Put(7, 4, u"=F1+H4");
  EXPECT_EQ(Show(h5), u"0.3");
  Cache.ReCalc();
  EXPECT_EQ(Show(h4), u"0.3");
  EXPECT_EQ(Show(h5), u"0.3");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Calculation error. Formula cycled indexes present"});
}

// A referenced cell read as a number: its text, or the text of its formula's
// result (a number keeps its 15 significant digits). A file's literal string
// counts as its number where one operand needs a number, never among the
// cells of a range, and never as a boolean.
TEST_F(Evaluation, ReferencedCellsReadAsNumbers) {
  struct TCase {
    std::u16string A1;
    bool Literal;
    std::u16string Formula;
    std::u16string Shown;
  };
  const TCase cases[] = {
      {u"00123", false, u"=A1+1", u"124"},
      {u"00123", true, u"=A1+1", u"124"},
      {u"1", true, u"=A1*2", u"2"},
      {u"-2.5", true, u"=-A1", u"2.5"},
      {u"00123", true, u"=SUM(A1:A2)+1", u"1"},
      {u"00123", true, u"=SUM(A1)+1", u"1"},
      {u"TRUE", true, u"=A1+1", u"#NAME!"},
      {u"abc", true, u"=A1+1", u"#NAME!"},
      {u"TRUE", false, u"=SUM(A1:A2)", u"1"},
      {u" 12.5 ", false, u"=A1*2", u"25"},
      {u"1E3", false, u"=A1+1", u"1001"},
      {u"1E", false, u"=A1+1", u"#NAME!"},
      {u"=1/3", false, u"=A1*3", u"0.999999999999999"},
      {u"=1/3", false, u"=SUM(A1:A2)*3", u"0.999999999999999"},
      {u"=2^0.5", false, u"=A1*A1", u"2.00000000000001"},
      {u"=1/0", false, u"=A1+1", u"#NAME!"},
      {u"=\"7\"&\"\"", false, u"=A1+1", u"8"},
      {u"=1<2", false, u"=A1+1", u"2"},
  };
  for (const TCase& c : cases) {
    Book.Cells.clear();
    Cache.Clear();
    Put(0, 0, c.A1);
    if (c.Literal) Book.Cells[{0, 0, 0}].LiteralText = true;
    PcxSSFuncRec rec = Put(3, 3, c.Formula);
    Cache.ReCalc();
    EXPECT_EQ(Utf16ToUtf8(Show(rec)), Utf16ToUtf8(c.Shown)) << Utf16ToUtf8(c.A1 + u" " + c.Formula);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// Formulas evaluated one after another in one recalculation: nothing of one
// evaluation (result kind, error, stack, a suspended cycle) reaches the next.
TEST_F(Evaluation, EachFormulaStartsFromAClearState) {
  struct TSequence {
    std::vector<std::u16string> Formulas;  // down column A, in creation order
    std::vector<TcxFuncValue> Values;
  };
  const TSequence sequences[] = {
      {{u"=\"1\"&\"2\"", u"=\"3\""}, {std::u16string(u"12"), 3.0}},
      {{u"=1/0", u"=2"}, {ecDivZero, 2.0}},
      {{u"=1+\"x\"", u"=1", u"=\"a\"&1"}, {ecValue, 1.0, std::u16string(u"a1")}},
      {{u"=SUM(1,2)", u"=SUM()", u"=1<2"}, {3.0, 0.0, true}},
      // A3 is read while A1 is evaluated: a nested evaluation of its own.
      {{u"=A3&\"x\"", u"=7", u"=\"1\"&\"2\""},
       {std::u16string(u"12x"), 7.0, std::u16string(u"12")}},
  };
  for (const TSequence& sequence : sequences) {
    Book.Cells.clear();
    Cache.Clear();
    std::vector<PcxSSFuncRec> records;
    for (std::size_t i = 0; i < sequence.Formulas.size(); ++i)
      records.push_back(Put(0, static_cast<int>(i), sequence.Formulas[i]));
    Cache.ReCalc();
    for (std::size_t i = 0; i < records.size(); ++i)
      EXPECT_EQ(Cache.GetFuncValue(records[i]), sequence.Values[i]) << Utf16ToUtf8(sequence.Formulas[i]);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(Evaluation, RecalculationAfterABrokenCycleComputesEverything) {
  PcxSSFuncRec a1 = Put(0, 0, u"=B1");
  Put(1, 0, u"=A1+1");
  PcxSSFuncRec c1 = Put(2, 0, u"=5");
  Cache.ReCalc();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Calculation error. Formula cycled indexes present"});
  PcxSSFuncRec b1 = Put(1, 0, u"=\"x\"&2");
  Cache.ReCalc();
  EXPECT_FALSE(Cache.Cycled());
  EXPECT_EQ(Show(a1), u"x2");
  EXPECT_EQ(Show(b1), u"x2");
  EXPECT_EQ(Show(c1), u"5");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(Evaluation, LongChainDoesNotExhaustTheStack) {
  constexpr int kChain = 100000;
  Book.SetText(0, 0, 0, u"1");
  for (int row = 1; row < kChain; ++row) Put(0, row, u"=A" + Utf8ToUtf16(std::to_string(row)) + u"+1");
  PcxSSFuncRec last = Book.Cell(0, 0, kChain - 1).FuncRecPtr;
  EXPECT_EQ(Show(last), Utf8ToUtf16(std::to_string(kChain)));
  Cache.ReCalc();
  EXPECT_EQ(Show(last), Utf8ToUtf16(std::to_string(kChain)));
  EXPECT_FALSE(Cache.Cycled());
}

// A stand-in body for the function call path (the real library installs
// its own bodies).
void TestSum(TcxSSFunctionHandler& handler) {
  handler.EnumParamValues(
      [](TcxSSFunctionHandler& h, double value, const std::u16string&, std::int64_t repeat) {
        h.SetFloatValue(h.FloatValue() + value * static_cast<double>(repeat));
      },
      vtFloat);
  handler.SetFloatResult(handler.FloatValue());
}

void TestConcatAll(TcxSSFunctionHandler& handler) {
  std::u16string all;
  handler.EnumParamValues(
      [&all](TcxSSFunctionHandler&, double, const std::u16string& text, std::int64_t repeat) {
        for (std::int64_t i = 0; i < repeat; ++i) all = text + u"|" + all;
      },
      vtString);
  handler.SetStringResult(all);
}

void TestNoResult(TcxSSFunctionHandler&) {}

class FunctionBodies : public Evaluation {
protected:
  void TearDown() override {
    // Puts the library's own bodies back.
    for (const TFunctionBody& body : FunctionLibrary())
      if (body.Token == 4 || body.Token == 336 || body.Token == 24)
        SetFuncDefinitionBody(body.Token, body.Body);
  }
};

TEST_F(FunctionBodies, CallsDeliverArgumentValues) {
  ASSERT_TRUE(SetFuncDefinitionBody(4, TestSum));
  ASSERT_TRUE(SetFuncDefinitionBody(336, TestConcatAll));
  ASSERT_TRUE(SetFuncDefinitionBody(24, TestNoResult));
  Book.SetText(0, 0, 0, u"1");
  Book.SetText(0, 0, 2, u"text");
  Book.SetText(0, 0, 3, u"TRUE");
  Put(0, 4, u"=2*A1");
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"=SUM(A1:A5)", u"4"},  // 1 + empty + skipped text + TRUE + 2
      {u"=SUM(1,\"2\",TRUE)", u"4"},
      {u"=SUM(\"x\")", u"#VALUE!"},
      {u"=SUM()", u"0"},
      {u"=SUM(Sheet2!A1:A2)", u"0"},
      {u"=CONCATENATE(A1:A2,\"z\",1.5)", u"|1|z|1.5|"},  // last argument first
      {u"=ABS(1)", u"#VALUE!"},  // a body that pushes nothing
  };
  for (const auto& [formula, shown] : cases) {
    PcxSSFuncRec rec = Put(5, 5, formula);
    EXPECT_EQ(Utf16ToUtf8(Show(rec)), Utf16ToUtf8(shown)) << Utf16ToUtf8(formula);
  }
}

} // namespace
} // namespace tabulora::testing
