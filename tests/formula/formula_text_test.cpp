/*
 * Tests for turning formula text into tokens and back. Most tests parse through the fixture at
 * cell C3 of page 0 and rebuild the text with TokensToString. They check that round trips are
 * stable, that references mean the same cells in A1 and R1C1 style, that token bytes match fixed
 * layouts, that locale separators are followed, and which inputs are refused and with what
 * messages. Defined names set up in SetUp, the reference style and the book's separators are all
 * shared state between parse and print. So several tests change them in a set order. A seeded fuzz
 * test checks that any accepted text round trips.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>

#include "formula/function_table.h"
#include "formula_fixture.h"

namespace tabulora::testing {
namespace {

// One round-trip case: the text typed, and the canonical text the printer must produce from it.
struct TRoundTripCase {
  std::u16string Input;
  std::u16string Canonical;
  // The first parse keeps more digits than the canonical text shows.
  bool LosesDigits = false;
};

// Builds a string of n copies of c, used for string literals and names near length limits.
std::u16string Repeat(char16_t c, std::size_t n) { return std::u16string(n, c); }

// Fixture for text tests; names defined in SetUp exist for every test of this class, so cases may
// use TAX and Rates directly.
class FormulaText : public TFormulaFixture {
protected:
  // TAX covers one cell on page 0 and Rates covers an area on page 1 (Sheet2); both pass
  // validation as fresh names.
  void SetUp() override {
    Cache.DefineName(u"TAX", 0, TRange{1, 1, 1, 1}, TNameValidation::Validate);
    Cache.DefineName(u"Rates", 1, TRange{0, 0, 2, 9}, TNameValidation::Validate);
  }

  // text -> tokens -> text -> tokens -> text: both texts canonical, the
  // tokens of the canonical text stable.
  void CheckRoundTrip(const TRoundTripCase& c) {
    // The input is attached to every failure below, including those raised inside the nested
    // checks.
    SCOPED_TRACE(Utf16ToUtf8(c.Input));
    // ASSERT aborts only this helper, not the caller's loop, so later cases still run.
    TcxSSFuncRec first = Parse(c.Input);
    ASSERT_FALSE(first.FuncTree.Empty());
    std::u16string text1 = Text(first);
    EXPECT_EQ(Utf16ToUtf8(text1), Utf16ToUtf8(c.Canonical));
    TcxSSFuncRec second = Parse(text1);
    ASSERT_FALSE(second.FuncTree.Empty());
    // With LosesDigits the first tree holds more digits than the printed text. For example,
    // =123456789012345678 prints as 1.23456789012346E17, which reparses to a different double.
    // Only the first-to-second tree comparison is skipped; the text and the third tree must still
    // agree.
    if (!c.LosesDigits) {
      EXPECT_EQ(second.FuncTree, first.FuncTree);
    }
    std::u16string text2 = Text(second);
    EXPECT_EQ(text2, text1);
    TcxSSFuncRec third = Parse(text2);
    EXPECT_EQ(third.FuncTree, second.FuncTree);
    // Any message from the three parses fails the case; Messages() also drains the reporter, so
    // each case starts clean.
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
};

// Canonical text uppercases references, names and functions, drops spaces and a leading unary
// plus, and keeps parentheses and percent signs as typed.
TEST_F(FormulaText, RoundTripsA1Formulas) {
  // 253 and 254 characters straddle the switch to the long string form checked in
  // TokensHaveTheStoredByteLayout.
  const std::u16string s253 = Repeat(u'x', 253), s254 = Repeat(u'y', 254),
                       s300 = Repeat(u'z', 298);
  const TRoundTripCase cases[] = {
      {u"=1+2*3", u"=1+2*3"},
      {u"=(1+2)*3", u"=(1+2)*3"},
      {u"=-2^2", u"=-2^2"},
      {u"=2^-2", u"=2^-2"},
      {u"=-2^-2", u"=-2^-2"},
      {u"=2^3^2", u"=2^3^2"},
      {u"=+5", u"=5"},
      {u"=+-5", u"=-5"},
      {u"=5%", u"=5%"},
      {u"=10%%", u"=10%%"},
      {u"=A1+5%", u"=A1+5%"},
      {u"=a1+ b1", u"=A1+B1"},
      {u"=  = A1", u"=A1"},
      {u"=3-2-1", u"=3-2-1"},
      {u"=8/2/2", u"=8/2/2"},
      {u"=1-(2-3)", u"=1-(2-3)"},
      {u"=2*(3+4)^2", u"=2*(3+4)^2"},
      {u"=((1))", u"=((1))"},
      {u"=(A1)", u"=(A1)"},
      {u"=--A1", u"=--A1"},
      {u"=-(-1)", u"=-(-1)"},
      {u"=1&2=12", u"=1&2=12"},
      {u"=A1<B1", u"=A1<B1"},
      {u"=A1<=B1", u"=A1<=B1"},
      {u"=A1=B1", u"=A1=B1"},
      {u"=A1>=B1", u"=A1>=B1"},
      {u"=A1>B1", u"=A1>B1"},
      {u"=A1<>B1", u"=A1<>B1"},
      {u"=\"x\"&A1&\"y\"", u"=\"x\"&A1&\"y\""},
      {u"=\"a\"\"b\"", u"=\"a\"\"b\""},
      {u"=LEN(\"\"\"\")", u"=LEN(\"\"\"\")"},
      {u"=\"\"", u"=\"\""},
      {u"=\"a)(b\"", u"=\"a)(b\""},
      {u"=\"" + s253 + u"\"", u"=\"" + s253 + u"\""},
      {u"=\"" + s254 + u"\"", u"=\"" + s254 + u"\""},
      {u"=\"" + s300 + u"\"\"\"", u"=\"" + s300 + u"\"\"\""},
      {u"=TRUE", u"=TRUE"},
      {u"=false", u"=FALSE"},
      {u"=TRUE()", u"=TRUE()"},
      {u"=IF(TRUE,1,0)", u"=IF(TRUE,1,0)"},
      {u"=1E+5", u"=100000"},
      {u"=1.5e-7", u"=1.5E-7"},
      {u"=1E15", u"=1E15"},
      {u"=1.25E+20", u"=1.25E20"},
      {u"=.5", u"=0.5"},
      {u"=1e-300*1e300", u"=1E-300*1E300"},
      {u"=123456789012345678", u"=1.23456789012346E17", true},
      {u"=0.1+0.2", u"=0.1+0.2"},
      {u"=$A$1+A$1+$A1+A1", u"=$A$1+A$1+$A1+A1"},
      {u"=$B$2:$C$3", u"=$B$2:$C$3"},
      {u"=B$2:$C3", u"=B$2:$C3"},
      {u"=AA10+ZZ100+XFD1048576", u"=AA10+ZZ100+XFD1048576"},
      {u"=A0", u"=A1"},
      {u"=Sheet2!A1", u"=Sheet2!A1"},
      {u"=sheet2!$a$1", u"=Sheet2!$A$1"},
      {u"=Sheet2!A$1:$B2", u"=Sheet2!A$1:$B2"},
      {u"='My Sheet'!B2:C3", u"='My Sheet'!B2:C3"},
      {u"='my sheet'! B2", u"='My Sheet'!B2"},
      {u"=Sheet1!A1:Sheet2!B2", u"=Sheet1!A1:A1"},
      {u"=TAX*2", u"=TAX*2"},
      {u"=tax", u"=TAX"},
      {u"=TAX1", u"=TAX1"},
      {u"=SUM(Rates)", u"=SUM(Rates)"},
      {u"=SUM(1, -2)", u"=SUM(1,-2)"},
      {u"=SUM()", u"=SUM()"},
      {u"=NOW()+RAND()", u"=NOW()+RAND()"},
      {u"=SUM(A1:B2,C3)", u"=SUM(A1:B2,C3)"},
      {u"=sum(a1:b2 , c3)", u"=SUM(A1:B2,C3)"},
      {u"=ROUND(PI()*2,3)", u"=ROUND(PI()*2,3)"},
      {u"=IF(A1>0,\"pos\",IF(A1<0,\"neg\",\"zero\"))",
       u"=IF(A1>0,\"pos\",IF(A1<0,\"neg\",\"zero\"))"},
      {u"=MAX(ABS(-1.5),MIN(A1:A10),AVERAGE(1,2,3))", u"=MAX(ABS(-1.5),MIN(A1:A10),AVERAGE(1,2,3))"},
      {u"=CONCATENATE(\"a\",\"b\",\"c\")", u"=CONCATENATE(\"a\",\"b\",\"c\")"},
      {u"=SUM(Sheet2!A1:A3,'My Sheet'!$B$1)", u"=SUM(Sheet2!A1:A3,'My Sheet'!$B$1)"},
      {u"=VLOOKUP(A1,Sheet2!A1:B10,2,FALSE)", u"=VLOOKUP(A1,Sheet2!A1:B10,2,FALSE)"},
      {u"=COUNTIF(A1:A5,\">3\")", u"=COUNTIF(A1:A5,\">3\")"},
      {u"=ISERROR(1/0)", u"=ISERROR(1/0)"},
      {u"=DATE(2024,1,31)-TODAY()", u"=DATE(2024,1,31)-TODAY()"},
      {u"=A1*B1+SUM(C1:E1)", u"=A1*B1+SUM(C1:E1)"},
      {u"=SUM(A1,B1,C1,D1,E1,F1,G1,H1,I1,J1,K1,L1,M1,N1,O1,P1,Q1,R1,S1,T1,U1,V1,W1,X1,Y1,Z1,"
       u"AA1,AB1,AC1,AD1)",
       u"=SUM(A1,B1,C1,D1,E1,F1,G1,H1,I1,J1,K1,L1,M1,N1,O1,P1,Q1,R1,S1,T1,U1,V1,W1,X1,Y1,Z1,"
       u"AA1,AB1,AC1,AD1)"},
  };
  // Guards against the table shrinking unnoticed.
  EXPECT_GE(std::size(cases), 60u);
  for (const TRoundTripCase& c : cases) CheckRoundTrip(c);
}

// The forms files bring beyond plain operators and references: array
// constants, error constants and the reference operators.
TEST_F(FormulaText, RoundTripsArraysErrorsAndReferenceOperators) {
  const TRoundTripCase cases[] = {
      {u"={1,2;3,4}", u"={1,2;3,4}"},
      {u"=SUM({1;2;3;4;5})", u"=SUM({1;2;3;4;5})"},
      {u"={ 1 , -2.5 ; 1e3 , +4 }", u"={1,-2.5;1000,4}"},
      {u"={\"a\",\"b\"\"c\",\"\";true,FALSE,#N/A}", u"={\"a\",\"b\"\"c\",\"\";TRUE,FALSE,#N/A!}"},
      {u"={#DIV/0!,#NAME?,#NULL!,#REF!,#NUM!,#VALUE!}",
       u"={#DIV/0!,#NAME!,#NULL!,#REF!,#NUM!,#VALUE!}"},
      {u"={1,,3}", u"={1,,3}"},
      {u"=VLOOKUP(\"hello\",{\"what\",1;\"hello\",\"there\"},2,FALSE)",
       u"=VLOOKUP(\"hello\",{\"what\",1;\"hello\",\"there\"},2,FALSE)"},
      {u"=SUM(A1:B2*{9,1})", u"=SUM(A1:B2*{9,1})"},
      {u"=#N/A", u"=#N/A!"},
      {u"=#n/a!", u"=#N/A!"},
      {u"=ERROR.TYPE(#VALUE!)", u"=ERROR.TYPE(#VALUE!)"},
      {u"=IF(A1,#DIV/0!,#REF!)", u"=IF(A1,#DIV/0!,#REF!)"},
      {u"=ISNA(#NAME?)", u"=ISNA(#NAME!)"},
      {u"=SUM((A1:B2,C3))", u"=SUM((A1:B2,C3))"},
      {u"=AREAS((B7:D14,E2,F4:H16))", u"=AREAS((B7:D14,E2,F4:H16))"},
      {u"=SUM((TAX,Sheet2!A1),B1)", u"=SUM((TAX,Sheet2!A1),B1)"},
      {u"=SUM(TAX:Rates)", u"=SUM(TAX:Rates)"},
      {u"=SUM(A1:B3 B2:C4)", u"=SUM(A1:B3 B2:C4)"},
      {u"=TAX Rates", u"=TAX Rates"},
      {u"=-A1:B2 B1*2", u"=-A1:B2 B1*2"},
  };
  for (const TRoundTripCase& c : cases) CheckRoundTrip(c);

  // Left to right, the way the file format joins a union.
  TcxSSFuncRec unionRec = Parse(u"=(A1,B1,C1)");
  // Walks the token stream one token at a time, using TokenSize to step, and keeps each token's
  // first byte. The expected list shows that a union is built pairwise: A1 B1 sep, then C1 sep,
  // then one parenthesis token.
  std::vector<std::uint8_t> codes;
  for (std::size_t pos = 0; pos < unionRec.FuncTree.Tokens.size();
       pos += TokenSize(&unionRec.FuncTree.Tokens[pos], unionRec.FuncTree.Tokens.size() - pos))
    codes.push_back(unionRec.FuncTree.Tokens[pos]);
  EXPECT_EQ(codes, (std::vector<std::uint8_t>{tcCellRef, tcCellRef, tcListSeparator, tcCellRef,
                                              tcListSeparator, tcParentheses}));

  // A sheet whose name starts with "#" is no error constant.
  Book.Captions.push_back(u"#1");
  CheckRoundTrip({u"=#1!B2+#N/A", u"=#1!B2+#N/A!"});
}

// The R1C1 flag lives in the cache and applies to both parsing and printing until it is changed
// back. A bare C3 therefore prints with an explicit row part as RC3.
TEST_F(FormulaText, RoundTripsR1C1Formulas) {
  Cache.SetRCRefStyle(true);
  const TRoundTripCase cases[] = {
      {u"=R1C1", u"=R1C1"},
      {u"=R[2]C[-1]", u"=R[2]C[-1]"},
      {u"=RC", u"=RC"},
      {u"=C3", u"=RC3"},
      {u"=RC2", u"=RC2"},
      {u"=r[-1]c+R1C[1]", u"=R[-1]C+R1C[1]"},
      {u"=SUM(R1C1:R10C1)", u"=SUM(R1C1:R10C1)"},
      {u"=Sheet2!R1C1:R2C2", u"=Sheet2!R1C1:R2C2"},
      {u"=Sheet2!RC[3]", u"=Sheet2!RC[3]"},
  };
  for (const TRoundTripCase& c : cases) CheckRoundTrip(c);
}

// The same reference written in both styles gives the same tokens.
TEST_F(FormulaText, A1AndR1C1DescribeTheSameCells) {
  // Each pair names the same cells as seen from the parse cell C3. For example, B2 is one row and
  // one column up, which is R[-1]C[-1], and $A$1 is R1C1.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"=B2", u"=R[-1]C[-1]"},         {u"=$A$1", u"=R1C1"},
      {u"=C$1+$A3", u"=R1C+RC1"},       {u"=D5:E6", u"=R[2]C[1]:R[3]C[2]"},
      {u"=Sheet2!B2", u"=Sheet2!R[1]C[1]"},
  };
  // The style is set before each parse and each print, because it is one cache-wide switch and the
  // pair is printed crosswise in the other style.
  for (const auto& [a1, r1c1] : cases) {
    Cache.SetRCRefStyle(false);
    TcxSSFuncRec fromA1 = Parse(a1);
    Cache.SetRCRefStyle(true);
    TcxSSFuncRec fromR1C1 = Parse(r1c1);
    EXPECT_EQ(fromA1.FuncTree, fromR1C1.FuncTree) << Utf16ToUtf8(a1);
    EXPECT_EQ(Text(fromA1), r1c1);
    Cache.SetRCRefStyle(false);
    EXPECT_EQ(Text(fromR1C1), a1);
  }
}

// Narrows each int to a byte, so expected layouts can be written as small literals.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

// The 8 bytes of a double, or a number token when code is given.
std::vector<std::uint8_t> NumberBytes(double value, std::optional<std::uint8_t> code = 0x1F) {
  std::vector<std::uint8_t> bytes;
  if (code) bytes.push_back(*code);
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Takes the double's bits least significant byte first, so the expected bytes do not depend on
  // host byte order.
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return bytes;
}

// Joins byte pieces in order to form one expected token stream.
std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The byte layout is shared with the clipboard format.
TEST_F(FormulaText, TokensHaveTheStoredByteLayout) {
  // The expected bytes must equal the whole stream, and FuncTree.Size() must agree with the
  // vector's length.
  struct TLayoutCase {
    std::u16string Text;
    std::vector<std::uint8_t> Tokens;
  };
  const TLayoutCase cases[] = {
      {u"=1+2*3", Concat({NumberBytes(1), NumberBytes(2), NumberBytes(3), Bytes({0x05, 0x03})})},
      {u"=(1+2)*3",
       Concat({NumberBytes(1), NumberBytes(2), Bytes({0x03, 0x15}), NumberBytes(3), Bytes({0x05})})},
      {u"=-A1%", Bytes({0x24, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x14, 0x13})},
      // B2 seen from C3: offsets -1, -1.
      {u"=B2", Bytes({0x24, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {u"=$D$5", Bytes({0x24, 1, 1, 4, 0, 0, 0, 3, 0, 0, 0})},
      {u"=$A1:B$2", Bytes({0x25, 0, 1, 1, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0,
                           0xFF, 0xFF, 0xFF, 0xFF})},
      {u"=Sheet2!$B1", Bytes({0x3A, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0})},
      {u"='My Sheet'!A1:$C$4", Bytes({0x3B, 2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0,
                                      0, 2, 0, 0, 0})},
      {u"=SUM()", Bytes({0x42, 0, 4, 0})},
      {u"=COUNTIF(A1,2)",
       Concat({Bytes({0x24, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}), NumberBytes(2),
               Bytes({0x42, 2, 0x5A, 0x01})})},
      {u"=\"a\"", Bytes({0x17, 1, 1, 'a', 0})},
      {u"=\"\"", Bytes({0x17, 0, 0})},
      {u"=TRUE", Bytes({0x1D, 1})},
      {u"=FALSE<>TAX", Bytes({0x1D, 0, 0x23, 0, 0, 0x0E})},
      {u"=#N/A", Bytes({0x1C, 0x2A})},
      {u"=#DIV/0!", Bytes({0x1C, 0x07})},
      // Size 7 + 9 + 7 + 2 + 2 = 27; two columns, two rows.
      {u"={1,\"ab\";TRUE,#REF!}",
       Concat({Bytes({0x20, 27, 0, 2, 0, 2, 0}), NumberBytes(1, 0x01),
               Bytes({0x02, 2, 0, 'a', 0, 'b', 0, 0x04, 1, 0x10, 0x17})})},
      {u"=(A1,B1)", Bytes({0x24, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF,
                           0x24, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x15})},
      {u"=TAX TAX", Bytes({0x23, 0, 0, 0x23, 0, 0, 0x0F})},
      {u"=TAX:TAX", Bytes({0x23, 0, 0, 0x23, 0, 0, 0x11})},
  };
  // Needed because the FALSE<>TAX and TAX TAX cases parse TAX as a defined name.
  Cache.DefineName(u"TAX", 0, TRange{1, 1, 1, 1}, TNameValidation::Validate);
  for (const TLayoutCase& c : cases) {
    TcxSSFuncRec rec = Parse(c.Text);
    EXPECT_EQ(rec.FuncTree.Tokens, c.Tokens) << Utf16ToUtf8(c.Text);
    EXPECT_EQ(rec.FuncTree.Size(), c.Tokens.size());
  }
  // 254 characters and more use the long form with a 16-bit count.
  for (std::size_t n : {253u, 254u, 300u}) {
    // The length is 1 code byte + 2 header bytes + 2 bytes per UTF-16 character. For n = 300 that
    // is 603.
    TcxSSFuncRec rec = Parse(u"=\"" + Repeat(u'q', n) + u"\"");
    ASSERT_EQ(rec.FuncTree.Size(), 3 + 2 * n);
    const auto& t = rec.FuncTree.Tokens;
    // The short form keeps the count in one byte followed by a byte equal to 1. The long form
    // keeps a 16-bit count, low byte first, so 300 reads back as t[1] | t[2] << 8.
    if (n <= 253) {
      EXPECT_EQ(t[0], 0x17);
      EXPECT_EQ(t[1], n);
      EXPECT_EQ(t[2], 1);
    } else {
      EXPECT_EQ(t[0], 0xF7);
      EXPECT_EQ(t[1] | (t[2] << 8), static_cast<int>(n));
    }
    // Characters are stored as UTF-16 code units, low byte first, so 'q' is followed by a zero
    // byte.
    EXPECT_EQ(t[3], 'q');
    EXPECT_EQ(t[4], 0);
  }
}

// The decimal and list separators come from the book's format settings and are read at each parse.
// Writing them before Parse is enough to switch locale.
TEST_F(FormulaText, FollowsTheLocaleSeparators) {
  struct TLocaleCase {
    char16_t Decimal;
    char16_t List;
    std::u16string Input;
    std::u16string Canonical;
    double FirstNumber;
  };
  // In the second case the decimal and list separators are both ','; the expected text shows 1,5
  // still read as one number and ';' still splitting the arguments.
  const TLocaleCase cases[] = {
      {u',', u';', u"=SUM(1,5;2)", u"=SUM(1,5;2)", 1.5},
      {u',', u',', u"=SUM(1,5;2)", u"=SUM(1,5;2)", 1.5},
      {u'.', u',', u"=SUM(1.5,2)", u"=SUM(1.5,2)", 1.5},
      {u'.', u';', u"=SUM(2.5;2)", u"=SUM(2.5;2)", 2.5},
  };
  for (const TLocaleCase& c : cases) {
    Book.Settings.DecimalSeparator = c.Decimal;
    Book.Settings.ListSeparator = c.List;
    TcxSSFuncRec rec = Parse(c.Input);
    // Two number tokens of 9 bytes (code plus double) and a 4-byte call token give 22. Index 19 is
    // the second byte of the call token.
    ASSERT_EQ(rec.FuncTree.Size(), 2 * 9 + 4) << Utf16ToUtf8(c.Input);
    EXPECT_EQ(rec.FuncTree.Tokens[19], 2);  // argument count
    // Offset 1 skips the first number's code byte and reads the double that follows it.
    EXPECT_EQ(ReadTokenDouble(rec.FuncTree.Tokens.data() + 1), c.FirstNumber);
    EXPECT_EQ(Text(rec), c.Canonical);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// Where the list separator is ";", array columns are apart by "\\" (rows
// stay apart by ";").
TEST_F(FormulaText, ArrayConstantsFollowTheLocaleSeparators) {
  // The comma becomes the decimal separator, so "1,5" in the array is 1.5 and the column separator
  // is the backslash.
  Book.Settings.DecimalSeparator = u',';
  Book.Settings.ListSeparator = u';';
  TcxSSFuncRec rec = Parse(u"=SUM({1,5\\2;3\\-4};1)");
  ASSERT_FALSE(rec.FuncTree.Empty());
  EXPECT_EQ(Text(rec), u"=SUM({1,5\\2;3\\-4};1)");
  TcxArrayConstant array;
  // The array token is first in the stream, so its size is measured from offset 0 and the whole
  // token is decoded into array.
  ASSERT_TRUE(ReadArrayToken(rec.FuncTree.Tokens.data(),
                             TokenSize(rec.FuncTree.Tokens.data(), rec.FuncTree.Tokens.size()), array));
  EXPECT_EQ(array.Cols, 2);
  EXPECT_EQ(array.Rows, 2);
  EXPECT_EQ(array.At(0, 0).Number, 1.5);
  EXPECT_EQ(array.At(1, 1).Number, -4);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// The call is stored like any table function: the last four bytes are the call token, with
// argument count 2 and a 16-bit function number read by ReadTokenU16.
TEST_F(FormulaText, ParsesAFunctionTheEngineCannotEvaluate) {
  TcxSSFuncRec rec = Parse(u"=NPV(0.1,A1:A4)");
  ASSERT_FALSE(rec.FuncTree.Empty());
  const auto& t = rec.FuncTree.Tokens;
  EXPECT_EQ(t[t.size() - 4], 0x42);
  EXPECT_EQ(t[t.size() - 3], 2);
  EXPECT_EQ(ReadTokenU16(&t[t.size() - 2]), 11);
}

// Functions the table does not hold are kept as calls by name.
TEST_F(FormulaText, RoundTripsCallsOfUnknownFunctions) {
  // Names may contain dots, underscores and digits, and may take references, names and nested
  // calls as arguments. Each must print back exactly as typed.
  const TRoundTripCase cases[] = {
      {u"=ISODD(5)", u"=ISODD(5)"},
      {u"=_xlfn.IFERROR(A1,0)+1", u"=_xlfn.IFERROR(A1,0)+1"},
      {u"=SUM(myAddIn(A1:B2,\"x\"),_xlfn.IFERROR(ISEVEN(2),SUM(1)))",
       u"=SUM(myAddIn(A1:B2,\"x\"),_xlfn.IFERROR(ISEVEN(2),SUM(1)))"},
      {u"=NOW2()", u"=NOW2()"},
      {u"=-Fn.V2_x((1),-2)%", u"=-Fn.V2_x((1),-2)%"},
      {u"=NETWORKDAYS(TAX,Sheet2!A1)*2", u"=NETWORKDAYS(TAX,Sheet2!A1)*2"},
      // A defined name followed by "(" is a call of the function of that name.
      {u"=TAX(1)+TAX", u"=TAX(1)+TAX"},
  };
  for (const TRoundTripCase& c : cases) CheckRoundTrip(c);
}

// A call by name puts a name token before its arguments. Its argument count includes that name, so
// X(1,2) stores 3, and Ab() stores 1.
TEST_F(FormulaText, CallByNameLayout) {
  struct TLayoutCase {
    std::u16string Text;
    std::vector<std::uint8_t> Tokens;
  };
  const TLayoutCase cases[] = {
      {u"=Ab()", Bytes({0x39, 2, 'A', 0, 'b', 0, 0x42, 1, 0xFF, 0})},
      {u"=X(1,2)", Concat({Bytes({0x39, 1, 'X', 0}), NumberBytes(1), NumberBytes(2),
                           Bytes({0x42, 3, 0xFF, 0})})},
      // A known function keeps its plain layout.
      {u"=SUM(1)", Concat({NumberBytes(1), Bytes({0x42, 1, 4, 0})})},
  };
  for (const TLayoutCase& c : cases) {
    TcxSSFuncRec rec = Parse(c.Text);
    EXPECT_EQ(rec.FuncTree.Tokens, c.Tokens) << Utf16ToUtf8(c.Text);
  }
  // The longest name BIFF8 can store is accepted, a longer one is not.
  std::u16string longest = Repeat(u'N', 255);
  // 255 characters round trip; one more character makes the parse fail.
  EXPECT_EQ(Text(Parse(u"=" + longest + u"(1)")), u"=" + longest + u"(1)");
  EXPECT_TRUE(Parse(u"=" + longest + u"N(1)").FuncTree.Empty());
  // Drops the message the rejected 256-character name reported, so it does not leak into later
  // checks.
  Messages();
}

// EXTERNAL.CALL typed by name has no name operand: its first argument is
// an ordinary argument.
TEST_F(FormulaText, CallOfFunction255WithoutName) {
  // Only the round trip is checked here, so a name operand put in or left out would show up as
  // different text.
  TcxSSFuncRec rec = Parse(u"=EXTERNAL.CALL(\"a\",1)");
  ASSERT_FALSE(rec.FuncTree.Empty());
  EXPECT_EQ(Text(rec), u"=EXTERNAL.CALL(\"a\",1)");
}

// A text that must fail, with every message it must report, in order.
struct TFailureCase {
  std::u16string Text;
  std::vector<std::string> Messages;
};

// Most failures report a specific message followed by the general syntax message. Some report only
// the syntax message, and unbalanced parentheses and quotes report only their own message.
TEST_F(FormulaText, ReportsParseFailures) {
  const std::string syntax = "Error syntax in string expression";
  const TFailureCase cases[] = {
      {u"=SUM(A1", {"Error - symbol ')' expected!"}},
      {u"=(1+2))", {"Error - symbol ')' expected!"}},
      {u"=\"abc", {"Error - unterminated string!"}},
      {u"=\"a\"\"", {"Error - unterminated string!"}},
      {u"=1+foo", {"Unknown string expression - foo", syntax}},
      {u"=My Sheet!A1", {"Unknown string expression - My", syntax}},
      {u"=A1E+5", {"Unknown string expression - A1E", syntax}},
      {u"=1FOO(1)", {syntax}},
      {u"=A1:B2(1)", {syntax}},
      {u"=1+", {syntax}},
      {u"=1 2", {syntax}},
      {u"=SUM(1,,2)", {syntax}},
      {u"=()", {syntax}},
      {u"=A1)(", {"Unknown string expression - )", syntax}},
      {u"=Sheet9!A1", {"Unknown string expression - Sheet9!A1", syntax}},
      // Before "!" stands a sheet, whatever names exist: TAX is none.
      {u"=TAX!A1", {"Unknown string expression - TAX!A1", syntax}},
      {u"=1E400", {"Unknown string expression - 1E400", syntax}},
      {u"=XFD99999999999", {"Unknown string expression - XFD99999999999", syntax}},
      {u"={1,2;3}", {"Unknown string expression - {1,2;3}", syntax}},
      {u"={1,foo}", {"Unknown string expression - {1,foo}", syntax}},
      {u"={1,2", {"Unknown string expression - {1,2", syntax}},
      {u"={}", {"Unknown string expression - {}", syntax}},
      {u"=#FOO!", {"Unknown string expression - #FOO!", syntax}},
      {u"=#N/A!x", {"Unknown string expression - #N", syntax}},
      {u"=1 A1", {syntax}},
      {u"=A1 \"x\"", {syntax}},
  };
  Cache.DefineName(u"TAX", 0, TRange{1, 1, 1, 1}, TNameValidation::Validate);
  // Each failing parse must leave an empty tree, and Messages() both compares and clears what was
  // reported.
  for (const TFailureCase& c : cases) {
    TcxSSFuncRec rec = Parse(c.Text);
    EXPECT_TRUE(rec.FuncTree.Empty()) << Utf16ToUtf8(c.Text);
    EXPECT_EQ(Messages(), c.Messages) << Utf16ToUtf8(c.Text);
  }
}

// While the cache is loading, parse failures set HandlerError instead of reporting. The flag is
// cleared after each text so that every text must set it on its own.
TEST_F(FormulaText, FailuresWhileLoadingOnlyMarkTheCache) {
  Cache.SetIsLoading(true);
  for (const char16_t* text : {u"=SUM(A1", u"=1+foo", u"=1FOO(1)", u"=1+"}) {
    TcxSSFuncRec rec = Parse(text);
    EXPECT_TRUE(rec.FuncTree.Empty());
    EXPECT_TRUE(Cache.HandlerError()) << Utf16ToUtf8(text);
    Cache.SetHandlerError(false);
  }
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// 5000 nested parentheses are refused with the single syntax message, while 100 levels parse and
// print unchanged.
TEST_F(FormulaText, RefusesRunawayNesting) {
  std::u16string deep = u"=" + Repeat(u'(', 5000) + u"1" + Repeat(u')', 5000);
  EXPECT_TRUE(Parse(deep).FuncTree.Empty());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error syntax in string expression"});
  std::u16string fine = u"=" + Repeat(u'(', 100) + u"1" + Repeat(u')', 100);
  EXPECT_EQ(Text(Parse(fine)), fine);
}

} // namespace
} // namespace tabulora::testing

namespace tabulora::testing {
namespace {

// A fixture with no SetUp, so each fuzz test defines the names it needs.
class FormulaTextFuzz : public TFormulaFixture {};

// Whatever text the parser accepts, its canonical text parses again to a
// formula with the same canonical text.
TEST_F(FormulaTextFuzz, AcceptedTextRoundTrips) {
  // TAX must exist because it is one of the pieces; without it, every text using it would be
  // rejected.
  Cache.DefineName(u"TAX", 0, TRange{1, 1, 1, 1}, TNameValidation::Validate);
  const std::u16string pieces[] = {
      u"A1", u"$B$2", u"c3", u"AA10", u"1", u"2.5", u"1E+3", u"0", u"\"s\"", u"\"\"\"\"", u"TRUE",
      u"TAX", u"Sheet2!A1", u"'My Sheet'!B2:C3", u"A1:B2", u"+", u"-", u"*", u"/", u"^", u"&",
      u"=", u"<", u">", u"<=", u">=", u"<>", u"%", u"(", u")", u",", u" ", u"SUM(", u"IF(",
      u"PI()", u"NOW()", u"ABS(", u"ISODD(", u"_xlfn.F()", u"{1,\"a\";TRUE,#N/A}", u"#DIV/0!",
      u":"};
  // A fixed seed makes every run try the same 30000 texts, so a failure reproduces.
  std::mt19937 random(77);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(pieces)) - 1);
  // Each text is "=" followed by 1 to 12 random pieces, most of which do not form a valid formula.
  std::uniform_int_distribution<int> length(1, 12);
  int accepted = 0;
  for (int round = 0; round < 30000; ++round) {
    std::u16string text = u"=";
    for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
    TcxSSFuncRec rec = Parse(text);
    // Rejected texts report messages; clearing keeps them from piling up over the rounds.
    Reporter.Clear();
    if (rec.FuncTree.Empty()) continue;
    ++accepted;
    std::u16string canonical = Text(rec);
    // ASSERT stops at the first failure and shows the random input and its canonical text.
    ASSERT_FALSE(canonical.empty()) << Utf16ToUtf8(text);
    TcxSSFuncRec again = Parse(canonical);
    ASSERT_FALSE(again.FuncTree.Empty()) << Utf16ToUtf8(text) << " -> " << Utf16ToUtf8(canonical);
    ASSERT_EQ(Utf16ToUtf8(Text(again)), Utf16ToUtf8(canonical)) << Utf16ToUtf8(text);
  }
  // Makes sure enough random texts are accepted for the round-trip check to mean something.
  EXPECT_GT(accepted, 1000);
}

} // namespace
} // namespace tabulora::testing
