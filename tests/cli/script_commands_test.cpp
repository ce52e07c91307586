// Edit scripts through the built binary: each case runs one script against a
// new book and compares everything it printed.

#include "cli/cli_process.h"

#include <gtest/gtest.h>

namespace {

using tabulora::testing::RunScript;

// Only stdout is listed per case, because every case must also leave stderr empty and exit with 0.
// Scripts that fail or warn are in the ScriptMessages tests below.
struct TScriptCase {
  const char* Name;
  const char* Script;
  const char* Expected;  // standard output
  // Options are inserted between "run" and the script input, so "--locale de-DE" runs "run
  // --locale de-DE".
  const char* Options = "";
};

// One fixture serves several case tables. The instantiation prefix keeps equal case names apart,
// such as DateTyped in both Cells and German.
class ScriptCommands : public ::testing::TestWithParam<TScriptCase> {};

TEST_P(ScriptCommands, PrintExpectedAnswers) {
  const TScriptCase& c = GetParam();
  const auto result = RunScript(c.Script, c.Options);
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(result.ExitCode, 0);
  // Stdout is compared whole, so any extra line or missing newline fails.
  EXPECT_EQ(result.Out, c.Expected);
}

// `sheets` joins captions with "|" and marks a hidden sheet with "*". Indexes count from 0, so
// "hidesheet 1" hides Sheet2 and "exchange 0 2" swaps the first and third sheets. rename and
// delsheet without an index act on the active sheet. Everything after the command and its single
// space is the caption, blanks included.
const TScriptCase kSheetCases[] = {
    {"AddRenameList",
     "addsheet\naddsheet Data\nsheets\nrename Summary\nsheets\n",
     "Sheet1|Sheet2|Data\nSummary|Sheet2|Data\n"},
    {"HideShowExchange",
     "addsheet\naddsheet\nhidesheet 1\nsheets\nexchange 0 2\nsheets\nshowsheet 1\nsheets\n",
     "Sheet1|Sheet2*|Sheet3\nSheet3|Sheet2*|Sheet1\nSheet3|Sheet2|Sheet1\n"},
    {"ActivateByIndexAndCaption",
     "addsheet Data\nsheet 1\ntype A1 on data\nsheet Sheet1\nshow A1\nsheet Data\nshow A1\n",
     "\non data\n"},
    {"DeleteActiveAndByIndex",
     "addsheet\naddsheet\nsheet 2\ndelsheet\nsheets\ndelsheet 0\nsheets\n",
     "Sheet1|Sheet2\nSheet2\n"},
    {"CaptionWithBlanksVerbatim", "rename  two words \nsheets\n", " two words \n"},
};
INSTANTIATE_TEST_SUITE_P(Sheets, ScriptCommands, ::testing::ValuesIn(kSheetCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A typed number still shows as dtText in raw; value is what tells a number from a string. settext
// stores "=1+1" unparsed. Retyping A1 recomputes A2 without a recalc. Undoing the array clears it
// whole, so C1 reads as empty text.
const TScriptCase kCellCases[] = {
    {"NumberTyped", "type A1 123\nvalue A1\nraw A1\nalign A1\n",
     "number 123\ndtText|0|123\ndtaRIGHT\n"},
    {"FormulaResult", "type A1 4\ntype A2 =A1*3\nshow A2\nedit A2\nvalue A2\nraw A2\n",
     "12\n=A1*3\nnumber 12\ndtFunction|0|=A1*3\n"},
    {"FormulaFollowsItsInput", "type A1 4\ntype A2 =A1+1\ntype A1 10\nshow A2\n", "11\n"},
    {"DateTyped", "type A1 1/2/2013\nraw A1\nshow A1\nedit A1\n",
     "dtDateTime|14|41276\n1/2/2013\n1/2/2013\n"},
    {"CurrencyTyped", "type A1 $1,234.50\nraw A1\n", "dtText|8|1234.5\n"},
    {"BooleanCentred", "type A1 true\nvalue A1\nalign A1\n", "boolean TRUE\ndtaCENTER\n"},
    {"ErrorValue", "type A1 =1/0\nvalue A1\nshow A1\n", "error #DIV/0!\n#DIV/0!\n"},
    {"PlainTextIsNotParsed", "settext A1 =1+1\nraw A1\nvalue A1\n",
     "dtText|0|=1+1\nstring =1+1\n"},
    {"EmptyCell", "value C9\nraw C9\nshow C9\n", "empty\ndtText|0|\n\n"},
    {"TextKeepsLeadingBlanks", "type B2   padded\nedit B2\nalign B2\n", "  padded\ndtaLEFT\n"},
    {"ShowFormulasSwitch", "type A1 =1+2\nshowformulas on\nshow A1\nshowformulas off\nshow A1\n",
     "=1+2\n3\n"},
    {"Recalc", "type A1 =2*3\nrecalc\nshow A1\n", "6\n"},
    {"ArrayFormulaShowsItsElements",
     "type B1 1\ntype B2 4\ntype B3 9\narray C1:C3 =SQRT(B1:B3)\nshow C2\nedit C3\nvalue C3\n"
     "undo\nraw C1\n",
     "2\n{=SQRT(B1:B3)}\nnumber 3\ndtText|0|\n"},
};
// The raw lines print three fields joined by "|": the type, a format number and the stored text.
INSTANTIATE_TEST_SUITE_P(Cells, ScriptCommands, ::testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Typed formulas as a user enters them: IF and COUNTIF as other programs
// compute them, text typed into a cell formatted as text.
const TScriptCase kEvaluationCases[] = {
    {"IfGivesTheChosenBranchError",
     "type A1 =IF(TRUE,1/0,0)\nvalue A1\ntype A2 =IF(FALSE,1/0,0)\nvalue A2\n"
     "type A3 =IF(1/0,1,2)\nvalue A3\n",
     "error #DIV/0!\nnumber 0\nerror #DIV/0!\n"},
    {"CountIfComparesNumbersAsNumbers",
     "type B1 10\ntype B2 2\ntype B4 x\ntype C1 =COUNTIF(B1:B2,\">9\")\nvalue C1\n"
     "type C2 =COUNTIF(B1:B4,\"<>\")\nvalue C2\ntype C3 =COUNTIF(B1:B4,\"=\")\nvalue C3\n",
     "number 1\nnumber 3\nnumber 1\n"},
    {"TextTypedIntoATextCellStaysText", "style A1 format=49\ntype A1 12\nraw A1\nalign A1\n",
     "dtText|49|12\ndtaLEFT\n"},
};
// In the COUNTIF case, ">9" counts 10 but not 2, "<>" counts the three filled cells B1, B2 and B4,
// and "=" counts only the empty B3. IF yields the error only when the error sits in the branch it
// picks or in its condition. A cell with format 49 keeps a typed 12 as left-aligned text.
INSTANTIATE_TEST_SUITE_P(Evaluation, ScriptCommands, ::testing::ValuesIn(kEvaluationCases),
                         [](const auto& info) { return std::string(info.param.Name); });

const TScriptCase kStyleCases[] = {
    {"DefaultStyle", "getstyle A1\n",
     "font=Arial size=10 bold=0 italic=0 underline=0 strike=0 color=0 bg=56 halign=general "
     "valign=center wrap=0 format=0 locked=1 border-left=default border-top=default "
     "border-right=default border-bottom=default\n"},
    {"EveryKeyOnARange",
     "style A1:B2 font=\"Times New Roman\" size=14 bold=1 italic=1 underline=1 strike=1 color=10 "
     "bg=13 halign=right valign=top wrap=1 format=4 locked=0 border-left=thin border-top=medium:12 "
     "border-right=dashed border-bottom=double\ngetstyle B2\ngetstyle C3\n",
     "font=\"Times New Roman\" size=14 bold=1 italic=1 underline=1 strike=1 color=10 bg=13 "
     "halign=right valign=top wrap=1 format=4 locked=0 border-left=thin border-top=medium:12 "
     "border-right=dashed border-bottom=double\n"
     "font=Arial size=10 bold=0 italic=0 underline=0 strike=0 color=0 bg=56 halign=general "
     "valign=center wrap=0 format=0 locked=1 border-left=default border-top=default "
     "border-right=default border-bottom=default\n"},
    {"FontStylesNotNamedStay", "style A1 bold=1 italic=1\nstyle A1 bold=0\ngetstyle A1\n",
     "font=Arial size=10 bold=0 italic=1 underline=0 strike=0 color=0 bg=56 halign=general "
     "valign=center wrap=0 format=0 locked=1 border-left=default border-top=default "
     "border-right=default border-bottom=default\n"},
    {"AlignmentFollowsStyle", "type A1 12\nstyle A1 halign=center\nalign A1\n", "dtaCENTER\n"},
    {"PercentFormat", "style A1 format=10\ntype A1 15%\nraw A1\nedit A1\n",
     "dtText|10|0.15\n15%\n"},
};
INSTANTIATE_TEST_SUITE_P(Styles, ScriptCommands, ::testing::ValuesIn(kStyleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// "undo 2" undoes both typings, leaving A1 empty. `selection` prints the normalised range and the
// active cell, so C5:A1 gives A1:C5 with A1 active. AutoSum writes its formula into the row below
// the selection. Inserting a row moves B1's =A1*2 to B2 as =A2*2, and deleting column A turns the
// reference into #REF!.
const TScriptCase kBookCases[] = {
    {"UndoRedo", "type A1 x\ntype A1 y\nundo\nedit A1\nredo\nedit A1\nundo 2\nedit A1\n",
     "x\ny\n\n"},
    {"Names", "define Total A1:B2\nundefine Total\ndefine Total C3\n", ""},
    {"SelectionNormalisedWithActiveCell", "select C5:A1\nselection\nselect B2\nselection\n",
     "A1:C5 A1\nB2 B2\n"},
    {"SelectWidensToAMergedArea", "merge A1:B2\nselect A1\nselection\nselect C3\nselect B2\nselection\n",
     "A1:B2 A1\nA1:B2 A1\n"},
    {"AutoSumBelowTheSelection", "select A1:C3\nautosum sum\nedit C4\nselect B2\nautosum max\nedit B3\n",
     "=SUM(A1:C3)\n=MAX(B2)\n"},
    {"AutoSumComputes",
     "type A1 1\ntype A2 2\ntype A3 6\nselect A1:A3\nautosum sum\nshow A4\nselect A1:A4\n"
     "autosum average\nshow A5\nselect A1:A3\nautosum count\nshow A4\n",
     "9\n4.5\n3\n"},
    {"InsertAndDeleteCarryFormulas",
     "type A1 5\ntype B1 =A1*2\ninsert rows A1\nedit B2\nshow B2\nundo\nedit B1\ndelete cols A1\nedit A1\n",
     "=A2*2\n10\n=A1*2\n=#REF!*2\n"},
    {"ShiftModes", "type A1 a\ntype B1 b\ninsert cellsright A1\nshow B1\nshow C1\ndelete cellsleft A1\n"
     "show A1\ninsert cellsdown A1\nshow A2\ndelete cellsup A1\nshow A1\n",
     "a\nb\na\na\na\n"},
    {"ClearContentsOrAll", "type A1 x\ntype A2 y\nclear A1:A2\nedit A1\nedit A2\nundo\nedit A2\n"
     "clearsheet\nedit A2\n",
     "\n\ny\n\n"},
    {"MergeSplitHideUnhide",
     "merge A1:B2\nsplit A1\ninsert cellsdown B2\nhide cols B1\nsize col B\n"
     "unhide cols B1\nsize col B\nhide rows A3:A4\nsize row 3\n",
     "0\n85\n0\n"},
    {"SortByTwoKeysAndUndo",
     "type A1 b\ntype A2 a\ntype A3 b\ntype B1 1\ntype B2 7\ntype B3 2\ntype C1 =B1*10\n"
     "type D1 keep\nsort A1:C3 asc desc\nshow A1\nshow B1\nshow B2\nshow B3\nedit C3\nshow C3\n"
     "show D1\nundo\nshow B1\nedit C1\n",
     "a\n7\n2\n1\n=B3*10\n10\nkeep\n1\n=B1*10\n"},
    {"SortDescendingMixedValues",
     "type A1 10\ntype A2 9\ntype A4 apple\ntype A5 Banana\ntype A6 TRUE\nsort A1:A6 desc\n"
     "show A1\nshow A2\nshow A3\nshow A4\nshow A5\nshow A6\n",
     "TRUE\nBanana\napple\n10\n9\n\n"},
    {"SizesInPixels", "width C 120\nsize col C\nheight 3 40\nsize row 3\n", "120\n40\n"},
    {"ProtectedSheetIgnoresTyping", "type A1 before\nprotect sheet on\ntype A1 after\nedit A1\n"
     "protect sheet off\ntype A1 after\nedit A1\n", "before\nafter\n"},
    {"LocaleCommand", "locale de-DE\ntype A1 1,5\nvalue A1\nshow A1\n", "number 1,5\n1,5\n"},
    {"EchoVerbatim", "echo   two  blanks\necho\n", "  two  blanks\n\n"},
    {"CommentsAndBlankLinesSkipped", "# a comment\n\n   \necho x\n", "x\n"},
    {"CrLfLines", "echo a\r\ntype A1 b\r\nedit A1\r\n", "a\nb\n"},
    {"MessagesCollectedAndCleared", "messages\n", "\n"},
    // A span of sheets is typed, shown, and follows exchanged and deleted sheets.
    {"SpanOfSheets",
     "addsheet Jan\naddsheet Feb\naddsheet Mar\nsheet 1\ntype A1 1\nsheet 2\ntype A1 20\n"
     "sheet 3\ntype A1 300\nsheet 0\ntype A1 =SUM(Jan:Mar!A1)\nshow A1\nexchange 1 3\nedit A1\n"
     "show A1\ndelsheet 2\nsheet 0\nedit A1\nshow A1\n",
     "321\n=SUM(Mar:Jan!A1)\n321\n=SUM(Mar:Jan!A1)\n301\n"},
    // Names of a sheet find their sheet's cells first; names of formulas.
    {"ScopedAndExpressionNames",
     "addsheet Other\ntype A1 2\ndefine local Data A1\nsheet 1\ntype A1 30\ndefine local Data A1\n"
     "define Tax =0.5*Data\ntype B1 =Data+Tax\nshow B1\nsheet 0\ntype B1 =Data+Other!Data+Tax\n"
     "show B1\nedit B1\n",
     "31\n33\n=Data+Other!Data+Tax\n"},
    // A name spelt like a sheet leaves references to the sheet formulas.
    {"NameSpeltLikeASheet",
     "addsheet DATA\nsheet 1\ndefine DATA A1:B2\ntype B1 7\nsheet 0\ntype A1 =DATA!B1\nraw A1\n"
     "show A1\ntype A2 =SUM(DATA)*2\nshow A2\n",
     "dtFunction|0|=DATA!B1\n7\n14\n"},
};
// The sort sorts A1:C3 by column A ascending, then column B descending, giving a/7, b/2, b/1. C's
// formula moves with its row and keeps pointing at that row. D1, outside the range, stays put. A
// descending sort of mixed values puts TRUE first, then text compared without case, then numbers,
// with the empty cell last. The span sums 1+20+300=321 and still does after the exchange; deleting
// Feb leaves 301. Tax counts as 1 on both sheets: 30+1=31 on Other, 2+30+1=33 on Sheet1.
INSTANTIATE_TEST_SUITE_P(Book, ScriptCommands, ::testing::ValuesIn(kBookCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The locale option is given as two words here and as "--locale=de-DE" in the last case, so both
// forms must work. A dot then groups thousands and a comma marks decimals.
const TScriptCase kGermanCases[] = {
    {"DecimalComma", "type A1 1,5\ntype A2 =A1*2\nvalue A1\nshow A2\n", "number 1,5\n3\n",
     "--locale de-DE"},
    {"DateTyped", "type A1 13.12.2026\nraw A1\nshow A1\n", "dtDateTime|14|46369\n13.12.2026\n",
     "--locale de-DE"},
    {"GroupedThousands", "type A1 1.234,5\nraw A1\n", "dtText|8|1234,5\n", "--locale=de-DE"},
};
INSTANTIATE_TEST_SUITE_P(German, ScriptCommands, ::testing::ValuesIn(kGermanCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A formula with a syntax error keeps its text; the engine's message goes to
// standard error and is collected for `messages`.
TEST(ScriptMessages, EngineMessagesReachStderrAndMessagesCommand) {
  // The script types an incomplete formula, then asks for the collected messages twice.
  const auto result = RunScript("type A1 =1+\nmessages\nmessages\n");
  EXPECT_EQ(result.ExitCode, 0);
  ASSERT_NE(result.Err, "");
  const std::size_t lineEnd = result.Out.find('\n');
  ASSERT_NE(lineEnd, std::string::npos);
  const std::string first = result.Out.substr(0, lineEnd);
  EXPECT_NE(first, "");
  // Only the part of the first messages line before " / " is looked for in stderr, so the line may
  // add more after that separator.
  EXPECT_NE(result.Err.find(first.substr(0, first.find(" / "))), std::string::npos);
  // The second messages call prints only an empty line, which shows that the first call cleared
  // the collection.
  EXPECT_EQ(result.Out.substr(lineEnd + 1), "\n");
}

// Typing into one cell of an array formula is refused with the message, and
// the script stops there.
TEST(ScriptMessages, PartOfAnArrayIsRefused) {
  // The error on the second line stops the script, so show C2 never prints. The exit code is 3, as
  // for other script errors.
  const auto result = RunScript("array C1:C3 ={1;2;3}\ntype C2 5\nshow C2\n");
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err, "error: line 2: Cannot change part of an array formula or data table\n");
}

// A cycle leaves the other formulas computing; each recalculation that meets
// it says so once.
TEST(ScriptMessages, ACycleIsReportedAndOtherFormulasCompute) {
  // F1 and F2 refer to each other, yet H4 still computes while F1 reads 0.
  const auto result = RunScript("type F1 =F2\ntype F2 =F1\ntype H4 =0.1+0.2\nvalue H4\nvalue F1\n");
  EXPECT_EQ(result.ExitCode, 0);
  // The sum 0.1+0.2 prints as 0.3, not as the longer expansion of the double sum.
  EXPECT_EQ(result.Out, "number 0.3\nnumber 0\n");
  const std::string message = "engine warning: Calculation error. Formula cycled indexes present\n";
  // Typing F2 closes the circle; typing H4 recalculates it again.
  EXPECT_EQ(result.Err, message + message);
}

} // namespace
