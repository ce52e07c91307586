// The clipboard script commands through the built binary: each case runs one
// script against a new book and compares what it printed.

#include "cli/cli_process.h"

#include <gtest/gtest.h>

namespace {

using tabulora::testing::RunScript;

// Each case lists what one script must print to stdout and stderr and its exit code. Err and
// ExitCode default to a clean run.
struct TClipboardCase {
  const char* Name;
  const char* Script;
  const char* Out;
  const char* Err = "";
  int ExitCode = 0;
};

class ClipboardCommands : public ::testing::TestWithParam<TClipboardCase> {};

// Each case runs its own process on a new book, so no clipboard or cell state carries over between
// cases.
TEST_P(ClipboardCommands, PrintExpectedAnswers) {
  const TClipboardCase& c = GetParam();
  const auto result = RunScript(c.Script);
  EXPECT_EQ(result.Out, c.Out);
  EXPECT_EQ(result.Err, c.Err);
  EXPECT_EQ(result.ExitCode, c.ExitCode);
}

// The clipboard command prints its text escaped, rows ending in \r\n. Pasting A1:A2 at C5 shifts
// A2's =A1*3 by the same offset to =C5*3. An error prints "error: line N:", exits with 3 and stops
// the script, so nothing after it prints. A paste onto a locked cell of a protected sheet is
// skipped without an error.
const TClipboardCase kCases[] = {
    {"CopyPasteMovesRelativeReferences",
     "type A1 4\ntype A2 =A1*3\ncopy A1:A2\nclipboard\npaste C5\nshow C6\nedit C6\nshow A2\n",
     "4\\r\\n=A1*3\\r\\n\n12\n=C5*3\n12\n"},
    {"CopyKeepsStyles",
     "type B2 x\nstyle B2 bold=1 bg=13 halign=right\ncopy B2\npaste D1\ngetstyle D1\n",
     "font=Arial size=10 bold=1 italic=0 underline=0 strike=0 color=0 bg=13 halign=right "
     "valign=center wrap=0 format=0 locked=1 border-left=default border-top=default "
     "border-right=default border-bottom=default\n"},
    {"CutThenPasteAndUndoBoth",
     "type B2 moved\ncut B2\nshow B2\npaste D4\nshow D4\nundo\nshow D4\nundo\nshow B2\n",
     "\nmoved\n\nmoved\n"},
    {"PasteTextWithEscapes",
     "pastetext B2 a\\t\\tb\\r\\nc\\td\nshow B2\nshow C2\nshow D2\nshow B3\nshow C3\nclipboard\n",
     "a\n\nb\nc\nd\na\\t\\tb\\r\\nc\\td\n"},
    {"PasteTextTypesItsFields",
     "pastetext A1 2\\t=A1*5\\tback\\\\slash\nshow B1\nedit B1\nshow C1\nclipboard\n",
     "10\n=A1*5\nback\\slash\n2\\t=A1*5\\tback\\\\slash\n"},
    {"PasteTextReplacesTheOwnFormat",
     "type A1 own\ncopy A1\npastetext C1 text\nshow C1\npaste D1\nshow D1\n", "text\ntext\n"},
    {"EmptyClipboardPastesNothing", "paste A1\nshow A1\nclipboard\n", "\n\n"},
    {"PasteOntoPartOfAMergedArea", "type A1 x\nmerge C3:D4\ncopy A1:B2\npaste B2\nshow B2\n", "",
     "error: line 4: Cannot change part of merged cells\n", 3},
    {"UnknownEscape", "pastetext A1 a\\qb\n", "",
     "error: line 1: unknown escape '\\q' (known: \\t, \\r, \\n, \\\\)\n", 3},
    {"LockedTargetIsLeftAlone",
     "type A1 new\ntype C1 old\ncopy A1\nprotect sheet on\npaste C1\nshow C1\n", "old\n"},
};
// Test names come from each case's Name, so the names must be unique within the table and valid
// test identifiers.
INSTANTIATE_TEST_SUITE_P(Clipboard, ClipboardCommands, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
