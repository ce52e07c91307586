// Bad input through the built binary: every failure names its line and its
// problem, stops the script (or not, with --keep-going) and sets the exit status.

#include "cli/cli_process.h"

#include <gtest/gtest.h>

namespace {

using tabulora::testing::RunCliWithInput;
using tabulora::testing::RunScript;

// One script failure: a test name, the script lines, and the exact first line of the error.
struct TFailureCase {
  const char* Name;
  const char* Script;
  const char* ExpectedError;  // the whole first line of standard error
};

class ScriptFailures : public ::testing::TestWithParam<TFailureCase> {};

// Each script fails on its last line; the lines before it still answer.
TEST_P(ScriptFailures, NameLineAndProblem) {
  const TFailureCase& c = GetParam();
  const auto result = RunScript(std::string("echo before\n") + c.Script + "\necho after\n");
  // A failing script line ends the run with status 3, unlike the 1 and 2 of the command-line
  // errors.
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(result.Out, "before\n");
  // Only the text up to the first line feed is compared. With no line feed, find gives npos and
  // substr takes all of it.
  EXPECT_EQ(result.Err.substr(0, result.Err.find('\n')), c.ExpectedError);
}

const TFailureCase kFailures[] = {
    {"UnknownCommand", "frobnicate A1",
     "error: line 2: unknown command 'frobnicate' (see tabulora-cli --help)"},
    {"MalformedAddress", "type 1A x",
     "error: line 2: malformed cell address '1A' (expected A1 form such as B7)"},
    {"RowZero", "show A0", "error: line 2: malformed cell address 'A0' (expected A1 form such as B7)"},
    {"ColumnBeyondSheet", "show IW1", "error: line 2: cell 'IW1' is beyond the sheet limits (A1:IV65536)"},
    {"RowBeyondSheet", "select A1:B65537",
     "error: line 2: cell 'B65537' is beyond the sheet limits (A1:IV65536)"},
    {"MalformedRange", "select A1:B2:C3", "error: line 2: malformed range 'A1:B2:C3' (expected A1 or A1:C3)"},
    {"MissingArgument", "type", "error: line 2: missing cell address"},
    {"ExtraArgument", "show A1 B2", "error: line 2: unexpected 'B2' at the end"},
    {"TabCharacter", "echo a\tb",
     "error: line 2: control character U+0009 in the line (write \\t, \\r, \\n in pastetext)"},
    {"EscapeCharacter", "type A1 \x1b[31m",
     "error: line 2: control character U+001B in the line (write \\t, \\r, \\n in pastetext)"},
    {"InvalidUtf8", "echo \xff", "error: line 2: the line is not valid UTF-8"},
    {"SizeOutOfRange", "width B 40000", "error: line 2: size in pixels 40000 is out of range (0 to 32767)"},
    {"BadColumnName", "width 7 20", "error: line 2: malformed column '7' (expected letters such as C)"},
    {"BadOnOff", "r1c1 yes", "error: line 2: unknown on or off 'yes' (expected off, on)"},
    {"UnknownStyleKey", "style A1 shade=3",
     "error: line 2: unknown style key 'shade' (font, size, bold, italic, underline, strike, color, "
     "bg, halign, valign, wrap, format, locked, border-left, border-top, border-right, "
     "border-bottom)"},
    {"BadStyleValue", "style A1 bold=2", "error: line 2: bad value '2' for bold (expected 0 to 1)"},
    {"FormatWithoutPlace", "style A1 format=30",
     "error: line 2: format index 30 is not one a cell can take (0-22, 37-49, 164, 165)"},
    {"NoSuchSheet", "sheet Missing", "error: line 2: no sheet named 'Missing'"},
    {"SheetIndexOutOfRange", "hidesheet 3", "error: line 2: sheet index 3 is out of range (0 to 0)"},
    {"LastVisibleSheet", "hidesheet 0", "error: line 2: cannot hide the last visible sheet"},
    {"OnlySheet", "delsheet", "error: line 2: Cannot delete the last sheet"},
    {"DuplicateCaption", "addsheet\nsheet 1\nrename SHEET1",
     "error: line 4: Sheet caption invalid or already exist"},
    {"DuplicateAddedCaption", "addsheet sheet1", "error: line 2: Sheet caption invalid or already exist"},
    {"DuplicateName", "define Total A1\ndefine TOTAL B2",
     "error: line 3: the name 'TOTAL' is invalid or already defined"},
    {"UnknownName", "undefine Nothing", "error: line 2: no defined name 'Nothing'"},
    {"UnknownLocale", "locale xx-YY", "error: line 2: unknown locale 'xx-YY' (known: en-US, de-DE, en-GB)"},
    {"AutoSumOffTheSheet", "select A65536\nautosum sum",
     "error: line 3: no row below the selection A65536"},
    {"CommentsCountAsLines", "# comment\n\nnonsense", "error: line 4: unknown command 'nonsense' (see tabulora-cli --help)"},
    {"SortWithoutDirection", "sort A1:B2", "error: line 2: missing direction"},
    {"SortUnknownDirection", "sort A1:B2 asc up",
     "error: line 2: unknown direction 'up' (expected asc, desc)"},
    {"ShiftAcrossAMergedArea", "merge B1:C2\ninsert cellsdown B2",
     "error: line 3: Some modified cells are merged"},
};
// The name generator uses each case's Name as the test name, so the names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(Errors, ScriptFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScriptFailureHandling, FailedCaptionLeavesNoSheetBehind) {
  // The duplicate caption fails under --keep-going, yet sheets still lists only the first sheet,
  // so the failed add left no sheet behind.
  const auto result = RunScript("addsheet Sheet1\nsheets\n", "--keep-going");
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(result.Out, "Sheet1\n");
}

TEST(ScriptFailureHandling, KeepGoingRunsTheRestAndStillFails) {
  const auto result = RunScript("echo a\nbogus 1\necho b\nshow ZZZ9\necho c\n", "--keep-going");
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(result.Out, "a\nb\nc\n");
  EXPECT_NE(result.Err.find("error: line 2: "), std::string::npos);
  EXPECT_NE(result.Err.find("error: line 4: "), std::string::npos);
}

// Every registered command of the list is known to the binary, so that
// shared scripts never meet "unknown command" for them.
TEST(ScriptFailureHandling, EveryFixedCommandIsKnown) {
  const char* const kFixedCommands[] = {
      "sheet", "addsheet", "rename", "delsheet", "hidesheet", "showsheet", "exchange", "sheets",
      "type", "settext", "show", "edit", "value", "raw", "align", "style", "getstyle", "insert",
      "delete", "clear", "clearsheet", "merge", "split", "hide", "unhide", "width", "height",
      "size", "sort", "copy", "cut", "paste", "pastetext", "clipboard", "undo", "redo", "define",
      "undefine", "select", "selection", "recalc", "autosum", "protect", "locale", "r1c1",
      "showformulas", "load", "save", "messages", "echo"};
  const auto help = RunCliWithInput("--help");
  for (const char* name : kFixedCommands) {
    SCOPED_TRACE(name);
    // The name must start an indented help line and be followed by a space or a line feed, so
    // "sheet" cannot match just because "sheets" is listed.
    const std::string entry = std::string("\n  ") + name;
    EXPECT_TRUE(help.Out.find(entry + " ") != std::string::npos ||
                help.Out.find(entry + "\n") != std::string::npos);
    // Run with no arguments, a command may fail for a missing argument, but never as an unknown
    // command.
    const auto result = RunScript(std::string(name) + " \n");
    EXPECT_EQ(result.Err.find("unknown command"), std::string::npos) << result.Err;
  }
}

struct TExitCase {
  const char* Name;
  const char* Arguments;
  int ExitCode;
  const char* ErrorPart;
};

class ExitStatus : public ::testing::TestWithParam<TExitCase> {};

TEST_P(ExitStatus, MatchesTheProblem) {
  const TExitCase& c = GetParam();
  const auto result = RunCliWithInput(c.Arguments);
  EXPECT_EQ(result.ExitCode, c.ExitCode);
  EXPECT_NE(result.Err.find(c.ErrorPart), std::string::npos) << result.Err;
}

// Argument and usage errors give status 1. Only files that cannot be read give 2.
const TExitCase kExitCases[] = {
    {"UnknownOption", "--frobnicate", 1, "unknown command or option '--frobnicate'"},
    {"UnknownCommand", "frobnicate", 1, "unknown command or option 'frobnicate'"},
    {"NoCommand", "--locale de-DE", 1, "no command given"},
    {"UnknownLocale", "--locale xx-YY run", 1, "unknown locale 'xx-YY'"},
    {"LocaleWithoutValue", "run --locale", 1, "option --locale needs a value"},
    {"CatWithoutFile", "cat", 1, "cat: missing file name"},
    {"ConvertOneFile", "convert a.xls", 1, "convert: missing file name"},
    {"InfoTwoFiles", "info a.xls b.xls", 1, "info: unexpected argument 'b.xls'"},
    {"ContentOptionsExclusive", "cat a.xls --values --raw", 1, "exclude each other"},
    {"CatOptionOnRun", "run --tsv", 1, "run takes none of --sheet"},
    {"RunOptionOnCat", "cat a.xls --keep-going", 1, "cat takes neither --script"},
    {"MissingScriptFile", "run --script /nonexistent/script.txt", 2, "cannot read the script"},
    {"UnreadableWorkbook", "run /nonexistent/book.xls", 2, "cannot read '/nonexistent/book.xls'"},
};
INSTANTIATE_TEST_SUITE_P(Cli, ExitStatus, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScriptFile, ScriptOptionReadsTheFile) {
  tabulora::testing::TTempDirectory folder;
  const auto script = folder.Path() / "edit.txt";
  std::ofstream(script) << "type A1 =6*7\nshow A1\n";
  // With --script the file's lines run and standard input is ignored, so "echo ignored" prints
  // nothing and only 42 appears.
  const auto result = RunCliWithInput("run --script '" + script.string() + "'", "echo ignored\n");
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "42\n");
}

} // namespace
