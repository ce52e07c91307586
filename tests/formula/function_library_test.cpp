/*
 * Checks the engine's evaluated spreadsheet functions formula by formula. Each case table pairs a
 * formula with the text its result must show and, for error results, the expected error code, and
 * hands each case to the fixture's Check. The later tests place formulas in column H with Put,
 * recalculate the whole cache, and compare the cells' states and results. They show that unknown
 * and failing functions keep their error in their own cell. One test changes the book's locale
 * settings before it checks DOLLAR.
 */
#include <gtest/gtest.h>

#include "function_library_fixture.h"

namespace tabulora::testing {
namespace {

using FunctionLibrary = TFunctionLibraryFixture;

// By the SUM and SUMSQ cases, A1:A3 hold 1, 2 and 3 (sum 6, squares 14), A4 is empty and A5 holds
// text. A text or TRUE given directly is converted and added, but a text inside a range is
// skipped. A COUNTIF criterion may be a number, a logical, a cell, a text with a comparison
// prefix, or a pattern with * and ?. An error given as the criterion becomes the count's result.
TEST_F(FunctionLibrary, Aggregates) {
  // AVERAGEA(A1:A5) counts the text in A5 as 0 but skips the empty A4, giving (1+2+3+0)/4 = 1.5,
  // whereas AVERAGE(A1,A1:A3) is (1+1+2+3)/4 = 1.75.
  const TFunctionCase cases[] = {
      {u"=SUM(1,\"2\",TRUE)", u"4"},
      {u"=SUM(A1:A5)", u"6"},  // the empty cell adds 0, the text is skipped
      {u"=SUM(A1:A3,F2)", u"12"},
      {u"=SUM()", u"0"},
      {u"=SUM(\"x\")", u"#VALUE!", ecValue},
      {u"=SUMSQ(3,4)", u"25"},
      {u"=SUMSQ(A1:A4)", u"14"},
      {u"=SUMSQ(\"a\")", u"#VALUE!", ecValue},
      {u"=MAX(A7:A9)", u"0"},  // the empty A8 counts as 0
      {u"=MAX(1,5,3)", u"5"},
      {u"=MAX()", u"0"},
      {u"=MAX(\"x\")", u"#VALUE!", ecValue},
      {u"=MIN(A7:A9)", u"-3"},
      {u"=MIN(4,2)", u"2"},
      {u"=MIN(\"x\")", u"#VALUE!", ecValue},
      {u"=COUNT(A1:A9)", u"5"},
      {u"=COUNT(1,\"x\",TRUE)", u"1"},
      {u"=COUNT()", u"0"},
      {u"=COUNT(1/0)", u"#DIV/0!", ecDivZero},
      {u"=COUNTA(A1:A9)", u"7"},
      {u"=COUNTA(\"\",1)", u"1"},
      {u"=COUNTA(1/0)", u"#DIV/0!", ecDivZero},
      {u"=COUNTBLANK(A1:A9)", u"2"},
      {u"=COUNTBLANK(G3)", u"1"},
      {u"=COUNTBLANK(1)", u"0"},
      {u"=COUNTBLANK(1/0)", u"#DIV/0!", ecDivZero},
      {u"=AVERAGE(A1:A4)", u"2"},  // COUNT skips the empty cell, SUM adds 0 for it
      {u"=AVERAGE(A1,A1:A3)", u"1.75"},
      {u"=AVERAGE(TRUE,3)", u"4"},  // TRUE adds 1 but is not counted
      {u"=AVERAGE(A5)", u"#DIV/0!", ecDivZero},
      {u"=AVERAGEA(A1:A5)", u"1.5"},
      {u"=AVERAGEA(2,4)", u"3"},
      {u"=AVERAGEA(A4)", u"#DIV/0!", ecDivZero},
      {u"=COUNTIF(B1:B3,\">b\")", u"1"},  // C sorts after b ignoring case
      {u"=COUNTIF(B1:B3,\"A\")", u"1"},
      {u"=COUNTIF(A1:A3,\">=2\")", u"2"},
      // A criterion that reads as a number compares numbers as numbers.
      {u"=COUNTIF(A1:A3,\"<10\")", u"3"},
      {u"=COUNTIF(A1:A9,\">-2\")", u"4"},
      {u"=COUNTIF(A1:A9,\"<=-1\")", u"2"},
      {u"=COUNTIF(A1:A9,2)", u"1"},
      {u"=COUNTIF(A1:A9,\"=3\")", u"1"},
      {u"=COUNTIF(A1:A9,\"<>3\")", u"8"},  // texts and empty cells differ from 3
      {u"=COUNTIF(A1:A9,\">a\")", u"2"},  // texts only: abc, TRUE
      // "<>" alone counts the cells that are not empty, "=" alone the empty ones.
      {u"=COUNTIF(A1:A9,\"<>\")", u"7"},
      {u"=COUNTIF(A1:A9,\"=\")", u"2"},
      {u"=COUNTIF(A1:A9,\"\")", u"2"},
      {u"=COUNTIF(A1:A9,\"ABC\")", u"1"},
      {u"=COUNTIF(A1:A9,\"a*\")", u"1"},
      {u"=COUNTIF(A1:A9,\"?b?\")", u"1"},
      {u"=COUNTIF(A1:A9,\"<>a*\")", u"8"},
      {u"=COUNTIF(A1:A9,TRUE)", u"1"},
      {u"=COUNTIF(B1:B3,B2)", u"1"},  // a criterion read from a cell
      {u"=COUNTIF(F1:F3,\"x*\")", u"1"},  // formula results
      {u"=COUNTIF(B1:B3,1/0)", u"#DIV/0!", ecDivZero},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// A two-argument IF whose condition is false yields FALSE. A one-argument IF is #VALUE! both alone
// and inside 1+IF(1), as is a range used as the condition. A text branch still converts in
// arithmetic, so IF(1,"12",2)+1 is 13.
TEST_F(FunctionLibrary, Logic) {
  // AND and OR treat a text argument as FALSE instead of failing, and AND() with no argument is
  // FALSE. TRUE() and FALSE() act as 1 and 0 in arithmetic, so TRUE()+1 is 2 and FALSE()/0 is
  // #DIV/0!.
  const TFunctionCase cases[] = {
      {u"=IF(A1>0,\"yes\",\"no\")", u"yes"},
      {u"=IF(1,10,20)", u"10"},
      // The error of the condition or of the chosen branch is the IF's own;
      // that of the branch not chosen does not count.
      {u"=IF(0,1/0,2)", u"2"},
      {u"=IF(1,1/0,2)", u"#DIV/0!", ecDivZero},
      {u"=IF(TRUE,1,1/0)", u"1"},
      {u"=IF(1/0,1,2)", u"#DIV/0!", ecDivZero},
      {u"=IF(1/0>1,1,2)", u"#DIV/0!", ecDivZero},
      {u"=IF(TRUE,SQRT(-1)+1,0)", u"#NUM!", ecNUM},  // the branch's first error
      {u"=IF(F1,1,2)", u"#VALUE!", ecValue},  // a formula cell in error reads as #VALUE!
      {u"=IF(TRUE,F1,2)", u"#VALUE!", ecValue},
      {u"=IF(FALSE,F1,2)", u"2"},
      {u"=IF(A1:A2,1,2)", u"#VALUE!", ecValue},
      {u"=IF(ISERROR(1/0),\"bad\",\"ok\")", u"bad"},
      {u"=ISERROR(IF(TRUE,1/0,0))", u"TRUE"},
      {u"=IF(TRUE,IF(FALSE,1/0,3),4)", u"3"},
      {u"=IF(0,1/0)", u"FALSE"},
      {u"=IF(1,TRUE,2)", u"TRUE"},
      {u"=IF(1,\"12\",2)+1", u"13"},
      {u"=IF(0,1)", u"FALSE"},
      {u"=IF(1)", u"#VALUE!", ecValue},
      {u"=1+IF(1)", u"#VALUE!", ecValue},
      {u"=AND(1,TRUE)", u"TRUE"},
      {u"=AND(1,0)", u"FALSE"},
      {u"=AND(A4)", u"FALSE"},
      {u"=AND()", u"FALSE"},
      {u"=AND(\"x\")", u"FALSE"},
      {u"=AND(1/0)", u"#DIV/0!", ecDivZero},
      {u"=OR(0,TRUE)", u"TRUE"},
      {u"=OR(0,\"x\")", u"FALSE"},
      {u"=OR(A1:A3)", u"TRUE"},
      {u"=OR(1/0)", u"#DIV/0!", ecDivZero},
      {u"=NOT(TRUE)", u"FALSE"},
      {u"=NOT(0)", u"TRUE"},
      {u"=NOT(A1:A3)", u"#VALUE!", ecValue},
      {u"=TRUE()", u"TRUE"},
      {u"=TRUE()+1", u"2"},
      {u"=FALSE()", u"FALSE"},
      {u"=FALSE()/0", u"#DIV/0!", ecDivZero},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// The IS functions turn an error argument into TRUE or FALSE instead of passing it on. Texts that
// read as an error or a logical ("#VALUE!", " #N/A! " with its spaces, "true") count as that kind.
// A range given where one value is expected counts as an error for ISERROR.
TEST_F(FunctionLibrary, Information) {
  const TFunctionCase cases[] = {
      {u"=ISERROR(1/0)", u"TRUE"},
      {u"=ISERROR(1)", u"FALSE"},
      {u"=ISERROR(A1:A2)", u"TRUE"},
      {u"=ISERR(F1)", u"TRUE"},
      {u"=ISERR(\"#VALUE!\")", u"TRUE"},
      {u"=ISERR(\"x\")", u"FALSE"},
      {u"=ISNA(\"#N/A!\")", u"TRUE"},
      {u"=ISNA(\" #N/A! \")", u"TRUE"},
      {u"=ISNA(1/0)", u"FALSE"},
      {u"=ISLOGICAL(TRUE)", u"TRUE"},
      {u"=ISLOGICAL(\"true\")", u"TRUE"},
      {u"=ISLOGICAL(1)", u"FALSE"},
      {u"=ISNUMBER(A1)", u"TRUE"},
      {u"=ISNUMBER(A5)", u"FALSE"},
      {u"=ISNUMBER(1/0)", u"FALSE"},
      {u"=ISTEXT(A5)", u"TRUE"},
      {u"=ISTEXT(A1)", u"FALSE"},
      {u"=ISTEXT(A4)", u"FALSE"},
      {u"=ISTEXT(\" \")", u"FALSE"},
      {u"=ISNONTEXT(A4)", u"TRUE"},
      {u"=ISNONTEXT(A5)", u"FALSE"},
      {u"=ISNONTEXT(TRUE)", u"TRUE"},
      {u"=ISNONTEXT(1/0)", u"#DIV/0!", ecDivZero},  // the only one that keeps the error
      {u"=ISBLANK(A4)", u"TRUE"},
      {u"=ISBLANK(A1)", u"FALSE"},
      {u"=ISBLANK(A4:A4)", u"TRUE"},
      {u"=ISBLANK(A4,A8)", u"FALSE"},  // two values
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// Expected numbers are written with fifteen significant digits, so EXP(1) appears as
// 2.71828182845905. Out-of-domain or overflowing arguments give #NUM!, a text argument gives
// #VALUE!, and a referenced cell holding non-numeric text gives #NAME!.
TEST_F(FunctionLibrary, StandardMathematics) {
  // RAND, NOW and TODAY change between runs, so they are checked only through properties: RAND()
  // lies in [0, 1), RAND()*0 is 0, and any of them divided by 0 is still #DIV/0!.
  const TFunctionCase cases[] = {
      {u"=ABS(-2)", u"2"},
      {u"=ABS(\"x\")", u"#VALUE!", ecValue},
      {u"=ABS(A5)", u"#NAME!", ecName},  // a cell whose text is no number
      {u"=EXP(0)", u"1"},
      {u"=EXP(1)", u"2.71828182845905"},
      {u"=EXP(1000)", u"#NUM!", ecNUM},
      {u"=SIN(0)", u"0"},
      {u"=SIN(PI()/2)", u"1"},
      {u"=SIN(\"x\")", u"#VALUE!", ecValue},
      {u"=COS(0)", u"1"},
      {u"=COS(PI())", u"-1"},
      {u"=COS(A5)", u"#NAME!", ecName},
      {u"=TAN(0)", u"0"},
      {u"=TAN(PI()/4)", u"1"},
      {u"=TAN(\"x\")", u"#VALUE!", ecValue},
      {u"=ASIN(1)", u"1.5707963267949"},
      {u"=ASIN(0)", u"0"},
      {u"=ASIN(2)", u"#NUM!", ecNUM},
      {u"=ACOS(1)", u"0"},
      {u"=ACOS(-1)", u"3.14159265358979"},
      {u"=ACOS(2)", u"#NUM!", ecNUM},
      {u"=ATAN(1)", u"0.785398163397448"},
      {u"=ATAN(0)", u"0"},
      {u"=ATAN(\"x\")", u"#VALUE!", ecValue},
      {u"=ATAN2(1,1)", u"0.785398163397448"},
      {u"=ATAN2(-1,0)", u"3.14159265358979"},  // the point (-1, 0)
      {u"=ATAN2(0,1)", u"1.5707963267949"},
      {u"=ATAN2(\"x\",1)", u"#VALUE!", ecValue},
      {u"=SINH(0)", u"0"},
      {u"=SINH(1)", u"1.1752011936438"},
      {u"=SINH(1000)", u"#NUM!", ecNUM},
      {u"=COSH(0)", u"1"},
      {u"=COSH(1)", u"1.54308063481524"},
      {u"=COSH(-1000)", u"#NUM!", ecNUM},
      {u"=TANH(0)", u"0"},
      {u"=TANH(100)", u"1"},
      {u"=TANH(\"x\")", u"#VALUE!", ecValue},
      {u"=ASINH(0)", u"0"},
      {u"=ASINH(1)", u"0.881373587019543"},
      {u"=ASINH(\"x\")", u"#VALUE!", ecValue},
      {u"=ACOSH(1)", u"0"},
      {u"=ACOSH(2)", u"1.31695789692482"},
      {u"=ACOSH(0.5)", u"#NUM!", ecNUM},
      {u"=ATANH(0)", u"0"},
      {u"=ATANH(0.5)", u"0.549306144334055"},
      {u"=ATANH(1)", u"#NUM!", ecNUM},
      {u"=LOG10(1000)", u"3"},
      {u"=LOG10(0)", u"#NUM!", ecNUM},
      {u"=LOG10(-1)", u"#NUM!", ecNUM},
      {u"=RADIANS(180)", u"3.14159265358979"},
      {u"=RADIANS(0)", u"0"},
      {u"=RADIANS(\"x\")", u"#VALUE!", ecValue},
      {u"=DEGREES(PI())", u"180"},
      {u"=DEGREES(-PI()/2)", u"-90"},
      {u"=DEGREES(A5)", u"#NAME!", ecName},
      {u"=SIGN(-5)", u"-1"},
      {u"=SIGN(0)", u"0"},
      {u"=SIGN(2)", u"1"},
      {u"=SIGN(\"x\")", u"#VALUE!", ecValue},
      {u"=LN(1)", u"0"},
      {u"=LN(EXP(2))", u"2"},
      {u"=LN(0)", u"#DIV/0!"},  // a string, not an error
      {u"=LN(-1)", u"#NUM!", ecNUM},
      {u"=LOG(100)", u"2"},
      {u"=LOG(8,2)", u"3"},
      {u"=LOG(0)", u"#NUM!", ecNUM},
      {u"=LOG(8,-2)", u"#NUM!", ecNUM},
      {u"=LOG(8,1)", u"#DIV/0!", ecDivZero},
      {u"=SQRT(16)", u"4"},
      {u"=SQRT(0)", u"0"},
      {u"=SQRT(-1)", u"#NUM!", ecNUM},
      {u"=POWER(2,10)", u"1024"},
      {u"=POWER(2,-1)", u"0.5"},
      {u"=POWER(-8,1/3)", u"#NUM!", ecNUM},
      {u"=POWER(10,400)", u"#NUM!", ecNUM},
      {u"=PI()", u"3.14159265358979"},
      {u"=PI()*2", u"6.28318530717959"},
      {u"=PI()/0", u"#DIV/0!", ecDivZero},
      {u"=AND(RAND()>=0,RAND()<1)", u"TRUE"},
      {u"=RAND()*0", u"0"},
      {u"=RAND()/0", u"#DIV/0!", ecDivZero},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// INT, ROUNDDOWN and ROUNDUP give #NUM! for results beyond 32 bits, while TRUNC keeps 10^20
// unchanged. ROUNDDOWN moves toward minus infinity (-2.5 becomes -3) and ROUNDUP toward plus
// infinity (-2.5 becomes -2). MOD and FACT follow the rules these cases fix: FACT truncates 5.9 to
// 5 and returns 1 for negatives.
TEST_F(FunctionLibrary, IntegersAndRounding) {
  // ROUND takes 2.675 and 1.005 up although both doubles lie just below the half, so the decimal
  // value decides. A huge digit count leaves 1.234 as it is, while ROUNDDOWN with 1000000000
  // digits is #NUM! and TRUNC with it keeps 5.
  const TFunctionCase cases[] = {
      {u"=INT(-2.7)", u"-3"},
      {u"=INT(2.7)", u"2"},
      {u"=INT(3000000000)", u"#NUM!", ecNUM},  // beyond 32 bits
      {u"=INT(\"x\")", u"#VALUE!", ecValue},
      {u"=FACT(5)", u"120"},
      {u"=FACT(5.9)", u"120"},
      {u"=FACT(0)", u"1"},
      {u"=FACT(-3)", u"1"},
      {u"=FACT(171)", u"#NUM!", ecNUM},
      {u"=MOD(7,3)", u"1"},
      {u"=MOD(7.5,2)", u"1"},
      {u"=MOD(-7,3)", u"-7"},
      {u"=MOD(-1,3)", u"-1"},
      {u"=MOD(2,5)", u"2"},
      {u"=MOD(10,0)", u"#DIV/0!", ecDivZero},
      {u"=MOD(5,-3)", u"-1"},    // negative divisor: the remainder takes its sign
      {u"=MOD(-5,-3)", u"-5"},   // dividend below the divisor: its floor
      {u"=MOD(3,-3)", u"0"},
      {u"=MOD(10^300,7)<7", u"TRUE"},  // no repeated subtraction
      {u"=ROUND(2.675,2)", u"2.68"},
      {u"=ROUND(-0.5,0)", u"-1"},
      {u"=ROUND(2.5,0)", u"3"},
      {u"=ROUND(-2.5,0)", u"-3"},
      {u"=ROUND(1.005,2)", u"1.01"},
      {u"=ROUND(1234,-2)", u"1200"},
      {u"=ROUND(1.25,0.5)", u"1"},  // digits 0.5 round to 0
      {u"=ROUND(1.234,400)", u"1.234"},
      {u"=ROUND(\"x\",1)", u"#VALUE!", ecValue},
      {u"=ROUNDDOWN(-2.5,0)", u"-3"},
      {u"=ROUNDDOWN(3.14159,2)", u"3.14"},
      {u"=ROUNDDOWN(1234,-2)", u"1234"},  // no scaling for digits below 1
      {u"=ROUNDDOWN(3000000000,0)", u"#NUM!", ecNUM},
      {u"=ROUNDDOWN(1,1000000000)", u"#NUM!", ecNUM},
      {u"=ROUNDUP(-2.5,0)", u"-2"},
      {u"=ROUNDUP(3.14159,2)", u"3.15"},
      {u"=ROUNDUP(-3000000000,0)", u"#NUM!", ecNUM},
      {u"=TRUNC(-2.7)", u"-2"},
      {u"=TRUNC(3.14159,3)", u"3.141"},
      {u"=TRUNC(10^20)=10^20", u"TRUE"},
      {u"=TRUNC(5,1000000000)", u"5"},
      {u"=TRUNC(\"x\")", u"#VALUE!", ecValue},
      {u"=EVEN(1.5)", u"2"},
      {u"=EVEN(-1)", u"-2"},
      {u"=EVEN(2)", u"2"},
      {u"=EVEN(0)", u"0"},
      {u"=EVEN(\"x\")", u"#VALUE!", ecValue},
      {u"=ODD(0)", u"1"},
      {u"=ODD(2)", u"3"},
      {u"=ODD(-1.5)", u"-3"},
      {u"=ODD(1)", u"1"},
      {u"=CEILING(2.3,0.5)", u"2.5"},
      {u"=CEILING(-2.5,-1)", u"-3"},
      {u"=CEILING(2.3,0.1)", u"2.3"},
      {u"=CEILING(1,0)", u"#DIV/0!", ecDivZero},
      {u"=CEILING(2,-1)", u"#NUM!", ecNUM},
      {u"=CEILING(2)", u"#NAME!", ecName},
      {u"=FLOOR(-2.5,-1)", u"-2"},
      {u"=FLOOR(2.7,0.5)", u"2.5"},
      {u"=FLOOR(0,1)", u"#NUM!", ecNUM},
      {u"=FLOOR(2.5)", u"#NAME!", ecName},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// YEAR(0) is 1899 and MONTH(0) is 12, so serial 0 falls in December 1899. WEEKDAY type 2 numbers
// Monday as 1 and Sunday as 7, and type 3 numbers Monday as 0 and Sunday as 6. An unknown type
// such as 9 gives the default Sunday as 1.
TEST_F(FunctionLibrary, DatesAndTimes) {
  // TIME(6,30,0) is 6.5/24 = 0.270833333333333 days. Unlike DATE's months and days, an hour of 24
  // or a minute of 60 is rejected as #VALUE! rather than carried over.
  const TFunctionCase cases[] = {
      {u"=DATE(2013,2,29)", u"41334"},  // 1 March 2013
      {u"=DATE(2013,14,1)", u"41671"},  // 1 February 2014
      {u"=DATE(2013,1,0)", u"41274"},   // 31 December 2012
      {u"=DATE(2013,0,1)", u"41244"},   // 1 December 2012
      {u"=DATE(2013,1,-1)", u"106809"},  // the day is unsigned 16-bit: 65535
      {u"=YEAR(DATE(13,1,1))", u"13"},  // years are not offset
      {u"=DATE(0,1,1)", u"#NUM!", ecNUM},
      {u"=DATE(10000,1,1)", u"#NUM!", ecNUM},
      {u"=DATE(\"x\",1,1)", u"#VALUE!", ecValue},
      {u"=TIME(12,0,0)", u"0.5"},
      {u"=TIME(6,30,0)", u"0.270833333333333"},
      {u"=TIME(24,0,0)", u"#VALUE!", ecValue},
      {u"=TIME(0,60,0)", u"#VALUE!", ecValue},
      {u"=YEAR(41334)", u"2013"},
      {u"=YEAR(0)", u"1899"},
      {u"=YEAR(3000000)", u"#NUM!", ecNUM},
      {u"=YEAR(-700000)", u"#NUM!", ecNUM},
      {u"=MONTH(41334)", u"3"},
      {u"=MONTH(0)", u"12"},
      {u"=MONTH(-657435)", u"#NUM!", ecNUM},
      {u"=MONTH(2958466)", u"#NUM!", ecNUM},
      {u"=DAY(41334)", u"1"},
      {u"=DAY(\"41274\")", u"31"},
      {u"=DAY(\"x\")", u"#VALUE!", ecValue},
      {u"=DAY(A5)", u"#VALUE!", ecValue},
      {u"=HOUR(0.75)", u"18"},
      {u"=HOUR(41334.5)", u"12"},
      {u"=HOUR(\"\")", u"0"},
      {u"=HOUR(\"x\")", u"#VALUE!", ecValue},
      {u"=MINUTE(TIME(1,2,3))", u"2"},
      {u"=MINUTE(A4)", u"0"},
      {u"=MINUTE(\"abc\")", u"#VALUE!", ecValue},
      {u"=SECOND(TIME(1,2,3))", u"3"},
      {u"=SECOND(0)", u"0"},
      {u"=SECOND(\"x\")", u"#VALUE!", ecValue},
      {u"=WEEKDAY(DATE(2013,12,15))", u"1"},  // a Sunday
      {u"=WEEKDAY(DATE(2013,12,15),2)", u"7"},
      {u"=WEEKDAY(DATE(2013,12,15),3)", u"6"},
      {u"=WEEKDAY(DATE(2013,12,16),3)", u"0"},
      {u"=WEEKDAY(DATE(2013,12,15),9)", u"1"},
      {u"=WEEKDAY(3000000)", u"#NUM!", ecNUM},
      {u"=NOW()>40000", u"TRUE"},
      {u"=AND(NOW()>=TODAY(),NOW()-TODAY()<1)", u"TRUE"},
      {u"=NOW()/0", u"#DIV/0!", ecDivZero},
      {u"=TODAY()=INT(TODAY())", u"TRUE"},
      {u"=TODAY()>40000", u"TRUE"},
      {u"=TODAY()/0", u"#DIV/0!", ecDivZero},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// LEFT and RIGHT default to one character and clamp a count past the end, while MID needs all
// three arguments and a start inside the text. FIXED rounds halves to even, and DOLLAR, under the
// book settings the fixture leaves, shows a negative amount in parentheses.
TEST_F(FunctionLibrary, Texts) {
  // CONCATENATE joins numbers and logicals as their texts (1 and TRUE give 1TRUE). LOWER and UPPER
  // also map letters outside ASCII such as Ä and ö.
  const TFunctionCase cases[] = {
      {u"=LEN(\"abc\")", u"3"},
      {u"=LEN(\"\")", u"0"},
      {u"=LEN(F2)", u"1"},
      {u"=LEN(A1:A2)", u"#VALUE!", ecValue},
      {u"=LEFT(\"abc\")", u"a"},
      {u"=LEFT(\"abc\",2)", u"ab"},
      {u"=LEFT(\"abc\",5)", u"abc"},
      {u"=LEFT(\"\")", u""},
      {u"=LEFT(\"abc\",-1)", u"#VALUE!", ecValue},
      {u"=RIGHT(\"abc\")", u"c"},
      {u"=RIGHT(\"abc\",2)", u"bc"},
      {u"=RIGHT(\"abc\",5)", u"abc"},
      {u"=RIGHT(\"abc\",-1)", u"#VALUE!", ecValue},
      {u"=MID(\"abcdef\",2,3)", u"bcd"},
      {u"=MID(\"abc\",2,10)", u"bc"},
      {u"=MID(\"abc\",5,1)", u"#VALUE!", ecValue},
      {u"=MID(\"abc\",0,1)", u"#VALUE!", ecValue},
      {u"=MID(\"abc\",2)", u"#VALUE!", ecValue},
      {u"=TRIM(G1)", u"two words"},
      {u"=TRIM(\"  a   b  \")", u"a b"},
      {u"=TRIM(A1:A2)", u"#VALUE!", ecValue},
      {u"=LOWER(\"AbC\")", u"abc"},
      {u"=LOWER(\"ÄÖ\")", u"äö"},
      {u"=LOWER(A1:A2)", u"#VALUE!", ecValue},
      {u"=UPPER(\"abc\")", u"ABC"},
      {u"=UPPER(\"äb\")", u"ÄB"},
      {u"=UPPER(1/0)", u"#DIV/0!", ecDivZero},
      {u"=CONCATENATE(\"a\",\"b\",\"c\")", u"abc"},
      {u"=CONCATENATE(C1:E1)", u"cba"},  // the cells of a range come out reversed
      {u"=CONCATENATE(1,TRUE)", u"1TRUE"},
      {u"=CONCATENATE(1/0)", u"#DIV/0!", ecDivZero},
      {u"=DOLLAR(1234.567,2)", u"$1,234.57"},
      {u"=DOLLAR(1234.567)", u"$1,234.57"},
      {u"=DOLLAR(-1234.5,0)", u"($1,235)"},
      {u"=DOLLAR(1234.5,-2)", u"$1,200"},
      {u"=DOLLAR(0.5,3)", u"$0.500"},
      {u"=DOLLAR(\"x\",2)", u"#VALUE!", ecValue},
      {u"=FIXED(2.5,0)", u"2"},  // halves to even
      {u"=FIXED(3.5,0)", u"4"},
      {u"=FIXED(1.2345,2)", u"1.23"},
      {u"=FIXED(1234,-2)", u"1234"},
      {u"=FIXED(1.5,0,TRUE)", u"2"},
      {u"=FIXED(\"x\",1)", u"#VALUE!", ecValue},
  };
  for (const TFunctionCase& c : cases) Check(c);
}

// The settings belong to the book, so the formulas must write 1234,5 and separate arguments with
// ';'. DOLLAR rounds -1234567,5 to 0 decimals as -1.234.568, and the expected texts show the
// layout these currency codes give.
TEST_F(FunctionLibrary, DollarFollowsTheLocale) {
  Book.Settings.DecimalSeparator = u',';
  Book.Settings.ThousandSeparator = u'.';
  Book.Settings.ListSeparator = u';';
  Book.Settings.CurrencyString = u"€";
  Book.Settings.CurrencyFormat = 3;
  Book.Settings.NegCurrFormat = 8;
  Book.Settings.CurrencyDecimals = 2;
  const TFunctionCase cases[] = {
      {u"=DOLLAR(1234,5;1)", u"1.234,5 €"},
      {u"=DOLLAR(-1234567,5;0)", u"-1.234.568 €"},
      {u"=DOLLAR(0;0)", u"0 €"},
  };
  for (const TFunctionCase& c : cases) Check(c);
  // The separators stay as set above, so DOLLAR(2;1) still shows its one decimal as 2,0, now with
  // the second currency string and codes.
  Book.Settings.CurrencyString = u"$";
  Book.Settings.CurrencyFormat = 2;
  Book.Settings.NegCurrFormat = 14;
  Check({u"=DOLLAR(-2;1)", u"($ 2,0)"});
  Check({u"=DOLLAR(2;1)", u"$ 2,0"});
}

// A call of a function the engine does not know is #NAME! in its own cell;
// cells reading it see the error, the others are unaffected. Inside a larger
// formula it behaves like a known function the engine does not evaluate.
TEST_F(FunctionLibrary, UnknownFunctionsAreNameErrors) {
  const TFunctionCase cases[] = {
      {u"=ISODD(5)", u"#NAME!", ecName},
      {u"=_xlfn.IFERROR(A1,0)", u"#NAME!", ecName},
      {u"=NOARGS()", u"#NAME!", ecName},
      {u"=IF(FALSE,1,UDF(2))", u"#NAME!", ecName},  // the chosen branch's error
      {u"=IF(TRUE,1,UDF(2))", u"1"},
  };
  for (const TFunctionCase& c : cases) Check(c);
  // Pairs a formula calling an unknown function with the same formula calling IRR, which the table
  // knows but does not evaluate. Both must end with equal states and results.
  struct TSamePlace {
    std::u16string Unknown;
    std::u16string NotEvaluated;
  };
  const TSamePlace places[] = {
      {u"=_xlfn.IFERROR(A1,0)+1", u"=IRR(A1,0)+1"},
      {u"=SUM(1,UDF(A1:A3,\"x\"))", u"=SUM(1,IRR(A1:A3,\"x\"))"},
      {u"=ISODD(5)&\"x\"", u"=IRR(5)&\"x\""},
  };
  for (const TSamePlace& p : places) {
    SCOPED_TRACE(Utf16ToUtf8(p.Unknown));
    // The unknown call goes into H11 and its IRR twin into H12, and one ReCalc evaluates both.
    PcxSSFuncRec unknown = Put(7, 10, p.Unknown);
    PcxSSFuncRec known = Put(7, 11, p.NotEvaluated);
    Cache.ReCalc();
    EXPECT_EQ(unknown->States, known->States);
    EXPECT_EQ(unknown->CalcResult, known->CalcResult);
    // Without this check, two empty results would compare equal and the pair would pass without
    // any evaluation.
    EXPECT_FALSE(known->CalcResult.Empty());
  }
  // H1 holds the unknown call and H2 reads H1, as the ISERROR reference shows. H3 does not depend
  // on either.
  PcxSSFuncRec unknown = Put(7, 0, u"=MyFn(A1)");
  PcxSSFuncRec reader = Put(7, 1, u"=ISERROR(H1)");
  PcxSSFuncRec other = Put(7, 2, u"=SUM(A1:A3)");
  EXPECT_NO_THROW(Cache.ReCalc());
  // The unknown call's whole result is the single #NAME! error code.
  EXPECT_EQ(unknown->CalcResult.Tokens, std::vector<std::uint8_t>{ecName});
  // ISERROR sees the error in H1, while H3 still sums 1+2+3 = 6.
  EXPECT_EQ(Cache.GetFuncValue(reader), TcxFuncValue(true));
  EXPECT_EQ(Cache.GetFuncValue(other), TcxFuncValue(6.0));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// A failing function leaves the rest of a recalculation intact.
TEST_F(FunctionLibrary, ErrorsStayInTheirCell) {
  // H1 fails in MID, H2 fails in SQRT, H3 holds a value, H4 reads H2, H5 calls IRR and H6 reads
  // H3.
  PcxSSFuncRec bad = Put(7, 0, u"=MID(\"abc\",5,1)");
  PcxSSFuncRec root = Put(7, 1, u"=SQRT(-4)");
  PcxSSFuncRec good = Put(7, 2, u"=SUM(A1:A3)*2");
  PcxSSFuncRec reader = Put(7, 3, u"=ISERROR(H2)");
  PcxSSFuncRec unknown = Put(7, 4, u"=IRR(A1:A3)");  // not evaluated by this engine
  PcxSSFuncRec after = Put(7, 5, u"=H3+1");
  EXPECT_NO_THROW(Cache.ReCalc());
  EXPECT_EQ(unknown->States, fsError);
  EXPECT_EQ(unknown->CalcResult.Tokens, std::vector<std::uint8_t>{ecName});
  // H6 reads H3, whose (1+2+3)*2 = 12 gives 13, so values still flow past the failing cells around
  // them.
  EXPECT_EQ(Cache.GetFuncValue(after), TcxFuncValue(13.0));
  EXPECT_EQ(bad->States, fsError);
  EXPECT_EQ(root->States, fsError);
  EXPECT_EQ(Cache.GetFuncValue(good), TcxFuncValue(12.0));
  EXPECT_EQ(Cache.GetFuncValue(reader), TcxFuncValue(true));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

} // namespace
} // namespace tabulora::testing
