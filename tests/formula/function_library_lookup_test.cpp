/*
 * Checks the function library against rows of formula, expected shown text and expected error
 * code, grouped as references and lookups, statistics, finance, texts and information, arrays and
 * reference operators, INDIRECT, and OFFSET with its neighbours. MoreFunctions adds a four-row
 * table in J1:L4 to the fixture's fixed sheet, and some tests add cells, other sheets or defined
 * names before their cases run. Every case goes through Check, which writes the formula into H20,
 * evaluates it through the formulas cache and compares the display text and the error token.
 * Because every case lands in H20, expected ROW() and COLUMN() values and relative references
 * count from row 20, column 8.
 */
#include <gtest/gtest.h>

#include "function_library_fixture.h"

namespace tabulora::testing {
namespace {

// The fixed sheet plus a small table in J1:L4:
//   1  one    10
//   2  two    20
//   3  three  30
//   4  four   40
class MoreFunctions : public TFunctionLibraryFixture {
protected:
  // The base SetUp must run first so the fixed sheet exists. The table then goes into columns 9 to
  // 11 (J, K, L) of rows 0 to 3, so row 2 gives J3 "3", K3 "three" and L3 "30".
  void SetUp() override {
    TFunctionLibraryFixture::SetUp();
    const char16_t* names[] = {u"one", u"two", u"three", u"four"};
    for (int row = 0; row < 4; ++row) {
      // The digit is made by adding the zero-based row to u'1', which yields a single digit only
      // for rows below 9; here rows 0 to 3 give "1" to "4".
      Book.SetText(0, 9, row, std::u16string(1, static_cast<char16_t>(u'1' + row)));
      Book.SetText(0, 10, row, names[row]);
      // Appending "0" to the same digit gives 10, 20, 30 and 40. The cases below sum and compare
      // these texts as numbers, so SUM over L1:L4 is 100.
      Book.SetText(0, 11, row, std::u16string(1, static_cast<char16_t>(u'1' + row)) + u"0");
    }
  }
};

// From H20, ROW() is 20 and COLUMN() is 8. A function that needs a reference answers #VALUE! when
// given a plain number or text.
TEST_F(MoreFunctions, ReferencesAndLookups) {
  // Approximate MATCH, VLOOKUP and LOOKUP take the last value not above the key. For 2.5 in J1:J4
  // that is 2, at position 2, so L2 gives 20; a key below the first value gives #N/A!. A column
  // index past the table is #REF!, and one below 1 is #VALUE!. SUMIF with "t*" on K1:K4 picks two
  // and three, so L2+L3 is 50. SUMPRODUCT of J and L is 1*10+2*20+3*30+4*40 = 300.
  const TFunctionCase cases[] = {
      {u"=ROW()", u"20"},
      {u"=ROW(B5)", u"5"},
      {u"=ROW(A2:A9)", u"2"},
      {u"=ROW(1)", u"#VALUE!", ecValue},
      {u"=COLUMN()", u"8"},
      {u"=COLUMN(C1)", u"3"},
      {u"=COLUMN(\"x\")", u"#VALUE!", ecValue},
      {u"=ROWS(A1:C4)", u"4"},
      {u"=ROWS(B2)", u"1"},
      {u"=ROWS(1)", u"#VALUE!", ecValue},
      {u"=COLUMNS(A1:C4)", u"3"},
      {u"=COLUMNS(Sheet2!A1:E1)", u"5"},
      {u"=COLUMNS(\"a\")", u"#VALUE!", ecValue},
      {u"=INDEX(J1:L4,2,3)", u"20"},
      {u"=INDEX(K1:K4,3)", u"three"},
      {u"=INDEX(J1:L1,2)", u"one"},  // a single row takes the index as a column
      {u"=INDEX(J1:L4,5,1)", u"#REF!", ecRefErr},
      {u"=INDEX(J1:L4,\"x\",1)", u"#VALUE!", ecValue},
      {u"=MATCH(3,J1:J4,0)", u"3"},
      {u"=MATCH(\"TW*\",K1:K4,0)", u"2"},
      {u"=MATCH(2.5,J1:J4)", u"2"},
      {u"=MATCH(9,J1:J4,0)", u"#N/A!", ecNA},
      {u"=MATCH(0,J1:J4)", u"#N/A!", ecNA},
      {u"=VLOOKUP(3,J1:L4,2,FALSE)", u"three"},
      {u"=VLOOKUP(2.5,J1:L4,3)", u"20"},
      {u"=VLOOKUP(5,J1:L4,2,FALSE)", u"#N/A!", ecNA},
      {u"=VLOOKUP(1,J1:L4,4)", u"#REF!", ecRefErr},
      {u"=VLOOKUP(1,J1:L4,0)", u"#VALUE!", ecValue},
      {u"=HLOOKUP(\"one\",J1:L2,2,FALSE)", u"two"},
      {u"=HLOOKUP(10,J1:L2,2,FALSE)", u"20"},
      {u"=HLOOKUP(\"zzz\",J1:L2,2,FALSE)", u"#N/A!", ecNA},
      {u"=HLOOKUP(1,J1:L2,3)", u"#REF!", ecRefErr},
      {u"=LOOKUP(2.5,J1:J4,K1:K4)", u"two"},
      {u"=LOOKUP(4,J1:L4)", u"40"},
      {u"=LOOKUP(0,J1:J4,K1:K4)", u"#N/A!", ecNA},
      {u"=LOOKUP(1,2)", u"#VALUE!", ecValue},
      {u"=CHOOSE(2,\"a\",\"b\",\"c\")", u"b"},
      {u"=CHOOSE(3,J1,J2,J3)", u"3"},
      {u"=CHOOSE(1,10,1/0)", u"10"},  // only the chosen value's error counts
      {u"=CHOOSE(2,10,1/0)", u"#DIV/0!", ecDivZero},
      {u"=CHOOSE(4,\"a\",\"b\")", u"#VALUE!", ecValue},
      {u"=SUMIF(J1:J4,\">2\")", u"7"},
      {u"=SUMIF(J1:J4,\"<>3\")", u"7"},
      {u"=SUMIF(K1:K4,\"t*\",L1:L4)", u"50"},
      {u"=SUMIF(J1:J4,2,L1:L4)", u"20"},
      {u"=SUMIF(1,\">2\")", u"#VALUE!", ecValue},
      {u"=SUMPRODUCT(J1:J4,L1:L4)", u"300"},
      {u"=SUMPRODUCT(J1:J4)", u"10"},
      {u"=SUMPRODUCT(K1:K4,L1:L4)", u"0"},
      {u"=SUMPRODUCT(J1:J4,L1:L3)", u"#VALUE!", ecValue},
      {u"=ADDRESS(1,1)", u"$A$1"},
      {u"=ADDRESS(2,28,4)", u"AB2"},
      {u"=ADDRESS(3,2,2,FALSE)", u"R3C[2]"},
      {u"=ADDRESS(1,1,1,TRUE,\"Sheet2\")", u"Sheet2!$A$1"},
      {u"=ADDRESS(0,1)", u"#VALUE!", ecValue},
      {u"=CELL(\"row\",A1)", u"#NAME!", ecName},  // not evaluated by this engine
  };
  // SCOPED_TRACE in Check labels each failure with its formula, and its comparisons are EXPECTs,
  // so one wrong row does not stop the rest. A failed ASSERT inside Check leaves only Check, and
  // the loop goes on.
  for (const TFunctionCase& c : cases) Check(c);
}

// Range arguments skip empty and text cells, but text given directly, as in PRODUCT("x"), is
// #VALUE!. A spread over fewer than two values is #DIV/0!, and MEDIAN over only a text cell is
// #NUM!.
TEST_F(MoreFunctions, Statistics) {
  // STDEV is the sample form. The values 2,4,4,4,5,5,7,9 have mean 5 and squared deviations
  // summing to 32, so the root of 32/7 is 2.1380899352994; STDEVP later divides by 8 and gives 2.
  // SUBTOTAL 104 takes function 4 (MAX) of L1:L4, while 12 is outside the codes accepted.
  const TFunctionCase cases[] = {
      {u"=PRODUCT(2,3,4)", u"24"},
      {u"=PRODUCT(J1:J4)", u"24"},
      {u"=PRODUCT(A1:A5)", u"6"},  // empty and text cells are left out
      {u"=PRODUCT()", u"0"},
      {u"=PRODUCT(\"x\")", u"#VALUE!", ecValue},
      {u"=SUBTOTAL(9,J1:J4)", u"10"},
      {u"=SUBTOTAL(1,J1:J4)", u"2.5"},
      {u"=SUBTOTAL(3,K1:K4)", u"4"},
      {u"=SUBTOTAL(104,L1:L4)", u"40"},
      {u"=SUBTOTAL(12,J1:J4)", u"#VALUE!", ecValue},
      {u"=SUBTOTAL(7,J1)", u"#DIV/0!", ecDivZero},
      {u"=STDEV(2,4,4,4,5,5,7,9)", u"2.1380899352994"},
      {u"=STDEV(J1:J4)", u"1.29099444873581"},
      {u"=STDEV(1)", u"#DIV/0!", ecDivZero},
      {u"=STDEV(\"x\")", u"#VALUE!", ecValue},
      {u"=VAR(J1:J4)", u"1.66666666666667"},
      {u"=VAR(1,3)", u"2"},
      {u"=VAR(A4)", u"#DIV/0!", ecDivZero},
      {u"=MEDIAN(J1:J4)", u"2.5"},
      {u"=MEDIAN(3,1,2)", u"2"},
      {u"=MEDIAN(A5)", u"#NUM!", ecNUM},
      {u"=RANK(3,J1:J4)", u"2"},
      {u"=RANK(3,J1:J4,1)", u"3"},
      {u"=RANK(5,J1:J4)", u"#N/A!", ecNA},
      {u"=LARGE(L1:L4,1)", u"40"},
      {u"=LARGE(L1:L4,4)", u"10"},
      {u"=LARGE(L1:L4,5)", u"#NUM!", ecNUM},
      {u"=LARGE(L1:L4,0)", u"#NUM!", ecNUM},
      {u"=SMALL(L1:L4,2)", u"20"},
      {u"=SMALL(A1:A9,1)", u"-3"},
      {u"=SMALL(L1:L4,9)", u"#NUM!", ecNUM},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

TEST_F(MoreFunctions, Finance) {
  // PMT(0.1,2,100) is -100*0.1/(1-1.1^-2) = -57.619…, negative as money paid out; at rate 0 it is
  // simply -100/4. RATE results are rounded to 12 places, so only their leading digits are
  // compared, and RATE(2,PMT(0.1,2,100),100) must recover the 0.1 that PMT started from. DAYS360
  // counts each month as 30 days, so Jan 30 to Mar 31 is 60.
  const TFunctionCase cases[] = {
      {u"=PMT(0.1,2,100)", u"-57.6190476190476"},
      {u"=PMT(0,4,100)", u"-25"},
      {u"=PMT(0.1,0,100)", u"#NUM!", ecNUM},
      {u"=PMT(\"x\",2,100)", u"#VALUE!", ecValue},
      {u"=PV(0,4,-25)", u"100"},
      {u"=PV(0.1,1,-110)", u"100"},
      {u"=PV(0.1,1)", u"#VALUE!", ecValue},
      {u"=FV(0.1,2,-10)", u"21"},
      {u"=FV(0,3,-10,-100)", u"130"},
      {u"=FV(0.1,2,-10,0,1)", u"23.1"},
      {u"=FV(\"x\",1,1)", u"#VALUE!", ecValue},
      {u"=NPV(0.1,110)", u"100"},
      {u"=NPV(0,J1:J4)", u"10"},
      {u"=NPV(-1,1)", u"#DIV/0!", ecDivZero},
      {u"=NPV(\"x\",1)", u"#VALUE!", ecValue},
      {u"=ROUND(RATE(1,0,-100,110),12)", u"0.1"},
      {u"=ROUND(RATE(2,PMT(0.1,2,100),100),12)", u"0.1"},
      {u"=RATE(1,10,10)", u"#NUM!", ecNUM},
      {u"=DAYS360(DATE(2013,1,1),DATE(2013,1,31))", u"30"},
      {u"=DAYS360(DATE(2013,1,30),DATE(2013,3,31))", u"60"},
      {u"=DAYS360(DATE(2013,2,28),DATE(2013,3,31))", u"30"},
      {u"=DAYS360(DATE(2013,1,31),DATE(2013,3,31),TRUE)", u"60"},
      {u"=DAYS360(\"x\",1)", u"#VALUE!", ecValue},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

TEST_F(MoreFunctions, TextsAndInformation) {
  // CHAR and CODE work on codes 1 to 255, with 128 mapping to and from the euro sign in both
  // directions. FIND is case-sensitive; SEARCH is not and takes ?, * and ~ wildcards; an empty
  // search text is found at position 1. In TEXT formats, 0 always shows a digit and # shows one
  // only when needed, so 3.125 with "0.0#" gives 3.13 while 3.5 stays 3.5.
  const TFunctionCase cases[] = {
      {u"=NA()", u"#N/A!", ecNA},
      {u"=ISNA(NA())", u"TRUE"},
      {u"=ISERROR(NA())", u"TRUE"},
      {u"=ERROR.TYPE(1/0)", u"2"},
      {u"=ERROR.TYPE(F1)", u"3"},  // an error cell reads as #VALUE!
      {u"=ERROR.TYPE(NA())", u"7"},
      {u"=ERROR.TYPE(1)", u"#N/A!", ecNA},
      {u"=N(5)", u"5"},
      {u"=N(\"5\")", u"0"},
      {u"=N(TRUE)", u"1"},
      {u"=N(A1)", u"1"},
      {u"=N(A5)", u"0"},
      {u"=N(1/0)", u"#DIV/0!", ecDivZero},
      {u"=T(\"abc\")", u"abc"},
      {u"=T(5)", u""},
      {u"=T(A5)", u"abc"},
      {u"=T(A1)", u""},
      {u"=T(1/0)", u"#DIV/0!", ecDivZero},
      {u"=VALUE(\"12.5\")", u"12.5"},
      {u"=VALUE(\" 50% \")", u"0.5"},
      {u"=VALUE(\"$1,234.50\")", u"1234.5"},
      {u"=VALUE(\"3/4/2005\")", u"38415"},
      {u"=VALUE(\"x\")", u"#VALUE!", ecValue},
      {u"=CHAR(65)", u"A"},
      {u"=CHAR(128)", u"€"},
      {u"=CHAR(0)", u"#VALUE!", ecValue},
      {u"=CHAR(256)", u"#VALUE!", ecValue},
      {u"=CODE(\"A\")", u"65"},
      {u"=CODE(\"€\")", u"128"},
      {u"=CODE(\"\")", u"#VALUE!", ecValue},
      {u"=FIND(\"b\",\"abcb\")", u"2"},
      {u"=FIND(\"b\",\"abcb\",3)", u"4"},
      {u"=FIND(\"\",\"abc\")", u"1"},
      {u"=FIND(\"B\",\"abc\")", u"#VALUE!", ecValue},
      {u"=FIND(\"a\",\"abc\",5)", u"#VALUE!", ecValue},
      {u"=SEARCH(\"B\",\"abc\")", u"2"},
      {u"=SEARCH(\"c?\",\"abcd\")", u"3"},
      {u"=SEARCH(\"a*d\",\"xabcd\")", u"2"},
      {u"=SEARCH(\"~*\",\"a*b\")", u"2"},
      {u"=SEARCH(\"z\",\"abc\")", u"#VALUE!", ecValue},
      {u"=SUBSTITUTE(\"aXbXc\",\"X\",\"-\")", u"a-b-c"},
      {u"=SUBSTITUTE(\"aXbXc\",\"X\",\"-\",2)", u"aXb-c"},
      {u"=SUBSTITUTE(\"abc\",\"\",\"-\")", u"abc"},
      {u"=SUBSTITUTE(\"abc\",\"b\",\"-\",0)", u"#VALUE!", ecValue},
      {u"=REPLACE(\"abcdef\",2,3,\"X\")", u"aXef"},
      {u"=REPLACE(\"abc\",10,1,\"Z\")", u"abcZ"},
      {u"=REPLACE(\"abc\",0,1,\"Z\")", u"#VALUE!", ecValue},
      {u"=REPT(\"ab\",3)", u"ababab"},
      {u"=REPT(\"ab\",0)", u""},
      {u"=REPT(\"ab\",-1)", u"#VALUE!", ecValue},
      {u"=REPT(\"ab\",20000)", u"#VALUE!", ecValue},
      {u"=EXACT(\"a\",\"a\")", u"TRUE"},
      {u"=EXACT(\"a\",\"A\")", u"FALSE"},
      {u"=EXACT(1,\"1\")", u"TRUE"},
      {u"=EXACT(1/0,1)", u"#DIV/0!", ecDivZero},
      {u"=PROPER(\"hello wORLD\")", u"Hello World"},
      {u"=PROPER(\"it's 2nd\")", u"It'S 2Nd"},
      {u"=PROPER(1/0)", u"#DIV/0!", ecDivZero},
      {u"=HYPERLINK(\"http://x.org\")", u"http://x.org"},
      {u"=HYPERLINK(\"http://x.org\",\"Site\")", u"Site"},
      {u"=HYPERLINK(1/0)", u"#DIV/0!", ecDivZero},
      {u"=TEXT(1234.567,\"#,##0.00\")", u"1,234.57"},
      {u"=TEXT(0.25,\"0%\")", u"25%"},
      {u"=TEXT(5,\"0.0\")", u"5.0"},
      {u"=TEXT(41334,\"yyyy-mm-dd\")", u"2013-03-01"},
      {u"=TEXT(41334,\"ee-mm-dd\")", u"2013-03-01"},
      {u"=TEXT(3.5,\"0#.#0\")", u"03.50"},
      {u"=TEXT(3.5,\"0.0#\")", u"3.5"},
      {u"=TEXT(3.125,\"0.0#\")", u"3.13"},
      {u"=TEXT(7,\"000\")", u"007"},
      {u"=TEXT(0.5,\"hh:mm\")", u"12:00"},
      {u"=TEXT(\"abc\",\"0\")", u"abc"},
      {u"=TEXT(1/0,\"0\")", u"#DIV/0!", ecDivZero},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// Array constants where a range may stand, error constants, and the
// reference operators (union, range, intersection).
TEST_F(MoreFunctions, ArraysErrorsAndReferenceOperators) {
  // Top and Left are defined before the cases so that the unions and intersections below can use
  // names as well as ranges.
  Cache.DefineName(u"Top", 0, TRange{9, 0, 11, 1}, TNameValidation::Validate);   // J1:L2
  Cache.DefineName(u"Left", 0, TRange{9, 0, 9, 3}, TNameValidation::Validate);   // J1:J4
  // A union adds each of its areas: (J1:J2,J4) is 1+2+4, plus 1 gives 8; (Top,Left) is 33 from
  // J1:L2 plus 10 from J1:J4. A space intersects: Top Left is J1:J2, giving 3, and J1:L2 L1:L4 is
  // L1:L2, giving 30; disjoint areas give #NULL!. A colon spans the bounding box, so Left:L1 is
  // J1:L4, 10+100 = 110. A formula that is only an array shows its first element.
  const TFunctionCase cases[] = {
      {u"=SUM({1,2;3,4})", u"10"},
      {u"=SUM({1,\"x\",TRUE,2})", u"3"},  // texts and booleans of an array do not count
      {u"=SUM({1,#N/A})", u"#N/A!", ecNA},
      {u"=COUNT({1,\"x\",TRUE,2})", u"2"},
      {u"=COUNTA({1,\"x\",TRUE,2})", u"4"},
      {u"=MAX({3,-1;7,2})+MIN({3,-1;7,2})", u"6"},
      {u"=AVERAGE({1,2,3,6})", u"3"},
      {u"=INDEX({10,20,30;40,50,60},2,3)", u"60"},
      {u"=INDEX({10,20,30},2)", u"20"},
      {u"=INDEX({10;20;30},3)", u"30"},
      {u"=INDEX({1,2},3)", u"#REF!", ecRefErr},
      {u"=MATCH(\"b\",{\"a\",\"b\",\"c\"},0)", u"2"},
      {u"=MATCH(25,{10,20,30})", u"2"},
      {u"=MATCH(5,{10,20,30},0)", u"#N/A!", ecNA},
      {u"=VLOOKUP(\"hello\",{\"what\",1;\"why\",TRUE;\"hello\",\"there\";\"when\",FALSE},2,FALSE)",
       u"there"},
      {u"=VLOOKUP(2,{1,\"a\";2,\"b\"},2)", u"b"},
      {u"=HLOOKUP(2,{1,2;\"a\",\"b\"},2,FALSE)", u"b"},
      {u"=CHOOSE(2,{5,6},{7,8})", u"7"},
      {u"=SUMPRODUCT({1,2,3},{4,5,6})", u"32"},
      {u"={1,2;3,4}", u"1"},
      {u"={\"a\",\"b\"}&\"!\"", u"a!"},
      {u"=-{2,3}", u"-2"},
      {u"=#N/A", u"#N/A!", ecNA},
      {u"=#DIV/0!+1", u"#DIV/0!", ecDivZero},
      {u"=ISNA(#N/A)", u"TRUE"},
      {u"=ISERROR(#REF!)", u"TRUE"},
      {u"=IF(TRUE,1,#N/A)", u"1"},
      {u"=SUM((J1:J2,J4),1)", u"8"},
      {u"=COUNT((J1,J2:J3,K1))", u"3"},
      {u"=SUM((Top,Left))", u"43"},  // cells in both count twice
      {u"=SUM(J1:L1 K1:K4)", u"0"},  // K1 alone, a text
      {u"=SUM(J1:L2 L1:L4)", u"30"},
      {u"=SUM(Top Left)", u"3"},
      {u"=SUM(J1:J2 L3:L4)", u"#NULL!", ecNull},
      {u"=SUM(Left:L1)", u"110"},
      {u"=SUM(CHOOSE(2,J1:J4,L1:L4))", u"100"},
      {u"=SUM(CHOOSE(1,{1,2},{3,4}))", u"3"},
      {u"=SUM(Top:Left)", u"110"},
      {u"=INDEX((J1:J2,J3),1,1)", u"#VALUE!", ecValue},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// INDIRECT: the reference a text names, in A1 or R1C1 form, on this or
// another sheet, or a defined name; #REF! for a text that names none.
TEST_F(MoreFunctions, Indirect) {
  // Pages 1 and 2 gain cells so INDIRECT can reach other sheets. Page 2's name holds a space; the
  // cases find it quoted and also unquoted in lower case.
  Book.SetText(1, 0, 0, u"5");      // Sheet2!A1
  Book.SetText(1, 1, 1, u"7");      // Sheet2!B2
  Book.SetText(2, 2, 2, u"9");      // 'My Sheet'!C3
  // M1 and M2 hold reference texts, so INDIRECT reads its text from a cell: J2 times 10 is 20, and
  // Sheet2!A1:B2 sums 5 and 7 to 12.
  Book.SetText(0, 12, 0, u"J2");    // M1 holds a reference text
  Book.SetText(0, 12, 1, u"Sheet2!A1:B2");
  // Tens lets INDIRECT resolve a defined name; L1:L4 sums to 100.
  Cache.DefineName(u"Tens", 0, TRange{11, 0, 11, 3}, TNameValidation::Validate);  // L1:L4
  // Relative R1C1 offsets count from H20: R[-18]C[2] is row 2, column 10, which is J2; RC[-7] is
  // row 20, column 1, which is A20. The grid is 256 columns by 65536 rows, so IV65536 is the last
  // cell, and IW1 or A65537 is #REF!.
  const TFunctionCase cases[] = {
      // Typical.
      {u"=INDIRECT(\"J3\")", u"3"},
      {u"=INDIRECT(\"$k$2\")", u"two"},
      {u"=SUM(INDIRECT(\"J1:J4\"))", u"10"},
      {u"=SUM(INDIRECT(\"L4:L3\"))", u"70"},
      {u"=INDIRECT(M1)*10", u"20"},
      {u"=SUM(INDIRECT(M2))", u"12"},
      {u"=INDIRECT(\"Sheet2!B2\")", u"7"},
      {u"=INDIRECT(\"'My Sheet'!C3\")", u"9"},
      {u"=INDIRECT(\"my sheet!C3\")", u"9"},
      {u"=SUM(INDIRECT(\"Tens\"))", u"100"},
      {u"=INDIRECT(\"R2C10\",FALSE)", u"2"},
      {u"=SUM(INDIRECT(\"R1C10:R4C10\",FALSE))", u"10"},
      {u"=INDIRECT(\"R[-18]C[2]\",FALSE)", u"2"},  // from H20: J2
      {u"=INDIRECT(\"Sheet2!RC[-7]\",0)", u"0"},   // Sheet2!A20, empty
      {u"=ROWS(INDIRECT(\"J:J\"))", u"65536"},
      {u"=COLUMNS(INDIRECT(\"2:3\"))", u"256"},
      {u"=SUM(INDIRECT(\"J1\"),INDIRECT(\"L1\"))", u"11"},
      // Edge.
      {u"=INDIRECT(\" J4 \")", u"4"},
      {u"=INDIRECT(\"IV65536\")", u"0"},
      {u"=INDIRECT(\"A1\",TRUE)", u"1"},
      // Errors.
      {u"=INDIRECT(\"\")", u"#REF!", ecRefErr},
      {u"=INDIRECT(\"nonsense\")", u"#REF!", ecRefErr},
      {u"=INDIRECT(\"A0\")", u"#REF!", ecRefErr},
      {u"=INDIRECT(\"IW1\")", u"#REF!", ecRefErr},
      {u"=INDIRECT(\"A65537\")", u"#REF!", ecRefErr},
      {u"=INDIRECT(\"A1:\")", u"#REF!", ecRefErr},
      {u"=INDIRECT(\"J\")", u"#REF!", ecRefErr},
      {u"=INDIRECT(\"1+2\")", u"#REF!", ecRefErr},
      {u"=INDIRECT(\"Sheet9!A1\")", u"#REF!", ecRefErr},
      {u"=INDIRECT(\"R1C1\")", u"#REF!", ecRefErr},      // R1C1 text read as A1
      {u"=INDIRECT(\"A1\",FALSE)", u"#REF!", ecRefErr},  // A1 text read as R1C1
      {u"=INDIRECT(\"R[-30]C\",FALSE)", u"#REF!", ecRefErr},
      {u"=INDIRECT(1/0)", u"#DIV/0!", ecDivZero},
      {u"=INDIRECT(\"J1:J4\")", u"#VALUE!", ecValue},  // an area where one value is asked for
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// Arguments that stand for one value may be one-cell references; sorted
// lookups search as Excel does, so unsorted data gives Excel's answers; a
// formula that refers to its own cell without reading it is no cycle.
TEST_F(MoreFunctions, OneCellReferencesUnsortedLookupsAndOwnCell) {
  // Column N reads 1, 5, 1, so it is not in order. VLOOKUP(5,N1:O3,2) still stops at row 2 and
  // gives O2, 6, and MATCH(5,N1:N3) gives 2.
  const char16_t* unsorted[][2] = {{u"1", u"2"}, {u"5", u"6"}, {u"1", u"-1"}};  // N1:O3
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col) Book.SetText(0, 13 + col, row, unsorted[row][col]);
  // P1 and P2 supply single-value arguments by reference; INDEX(J1:L4,P1,P2) is row 2, column 3,
  // L2 = 20. P3 is left empty, so VLOOKUP's fourth argument reads an empty cell.
  Book.SetText(0, 15, 0, u"2");    // P1
  Book.SetText(0, 15, 1, u"3");    // P2
  // NPV at P4's rate 0.1 is 100/1.1 + 200/1.21 = 90.909091 + 165.289256 = 256.198347.
  Book.SetText(0, 15, 3, u"0.1");  // P4
  // P5 holds SUBTOTAL code 9, a sum, so J1:J4 gives 10.
  Book.SetText(0, 15, 4, u"9");    // P5
  const TFunctionCase cases[] = {
      {u"=VLOOKUP(5,N1:O3,2)", u"6"},
      {u"=MATCH(5,N1:N3)", u"2"},
      {u"=MATCH(2,{1,2,2,2,3})", u"4"},  // the last of a run of equal values
      {u"=MATCH(2.5,J1:J4)", u"2"},
      {u"=INDEX(J1:L4,P1,P2)", u"20"},
      {u"=MATCH(P1,J1:J4,0)", u"2"},
      {u"=VLOOKUP(P2,J1:L4,P1,P3)", u"three"},  // an empty cell as the sorted flag: exact
      {u"=ROUND(NPV(P4,100,200),6)", u"256.198347"},
      {u"=SUBTOTAL(P5,J1:J4)", u"10"},
      {u"=RANK(P1,J1:J4)", u"3"},
      {u"=ROW(H20)", u"20"},
      {u"=ROWS(H1:H30)+COLUMNS(A20:H20)", u"38"},
      {u"=DAYS360(\"2023-01-01\",\"2024-01-01\")", u"360"},
      {u"=\"2024-02-29\"+0", u"45351"},
      {u"=\"2023-02-29\"+0", u"#VALUE!", ecValue},
  };
  for (const TFunctionCase& c : cases) Check(c);
  // ROW(H20), ROWS(H1:H30) and COLUMNS(A20:H20) name H20, the cell that Check writes each formula
  // into, but use only its position, so the cache must not report a cycle. ROWS+COLUMNS is 30+8 =
  // 38.
  EXPECT_FALSE(Cache.Cycled());
  // Messages comes from the fixture, and none of the cases above may add to it.
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// OFFSET gives a reference that functions take like any other; ISREF tells
// references from values; DATEVALUE and TIMEVALUE read date texts; STDEVP
// and VARP over the whole population.
TEST_F(MoreFunctions, OffsetIsRefDateTextsAndPopulationSpread) {
  // OFFSET moves from J1 by rows, then columns: (J1,2,1) is K3, "three"; (J1,1,0,2,1) is J2:J3, 5;
  // (J1:J2,2,2) keeps the two-row size at L3:L4, 70. A height of 0 or a start above row 1 is
  // #REF!. AREAS counts a union's parts, three here though one is on Sheet2. VARP of 1 to 4 is 5/4
  // = 1.25.
  const TFunctionCase cases[] = {
      {u"=OFFSET(J1,2,1)", u"three"},
      {u"=SUM(OFFSET(J1,1,0,2,1))", u"5"},
      {u"=SUM(OFFSET(J1:J2,2,2))", u"70"},
      {u"=ROWS(OFFSET(J1,0,0,3,2))+COLUMNS(OFFSET(J1,0,0,3,2))", u"5"},
      {u"=OFFSET(J1,-1,0)", u"#REF!", ecRefErr},
      {u"=OFFSET(J1,0,0,0,1)", u"#REF!", ecRefErr},
      {u"=OFFSET(5,1,1)", u"#VALUE!", ecValue},
      {u"=ISREF(J1)", u"TRUE"},
      {u"=ISREF(OFFSET(J1,1,1))", u"TRUE"},
      {u"=ISREF(5)", u"FALSE"},
      {u"=ISREF(\"J1\")", u"FALSE"},
      {u"=AREAS(J1:L4)", u"1"},
      {u"=AREAS((J1,K1:K2,Sheet2!A1))", u"3"},
      {u"=AREAS(5)", u"#VALUE!", ecValue},
      {u"=DATEVALUE(\"2013-03-01\")", u"41334"},
      {u"=TIMEVALUE(\"2013-03-01\")", u"0"},
      {u"=DATEVALUE(\"not a date\")", u"#VALUE!", ecValue},
      {u"=STDEVP(2,4,4,4,5,5,7,9)", u"2"},
      {u"=VARP(J1:J4)", u"1.25"},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

} // namespace
} // namespace tabulora::testing
