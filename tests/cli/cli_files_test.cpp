// Workbook files through the built binary: a script writes a book, and info,
// cat, convert and run read it back.

#include "cli/cli_process.h"

#include <gtest/gtest.h>

namespace {

using tabulora::testing::RunCliWithInput;
using tabulora::testing::RunScript;
using tabulora::testing::TTempDirectory;

class CliFiles : public ::testing::Test {
protected:
  // Builds the shared book: Sheet1 has A1:B2 and A3, a formatted 50%, plus the name Total. Then
  // Data, then Hidden at index 2, hidden. Every test reads this saved file.
  void SetUp() override {
    const auto result = RunScript(
        "type A1 1\ntype B1 x,y\ntype A2 =A1*2\ntype B2 say \"hi\"\nstyle A3 format=10\n"
        "type A3 50%\ndefine Total A1:B2\naddsheet Data\nsheet Data\ntype A1 other\n"
        "addsheet Hidden\nhidesheet 2\nsave " + Book());
    // A failure in SetUp stops the test before its body uses a missing book.
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
  }
  std::string Book() const { return (Folder.Path() / "book.xls").string(); }
  std::string Quoted(const std::string& path) const { return "'" + path + "'"; }

  TTempDirectory Folder;
};

// Sheet1 as cat shows it: the empty B3 leaves a trailing separator, and fields with commas or
// quotes are quoted.
const char* const kSheet1Display = "1,\"x,y\"\r\n2,\"say \"\"hi\"\"\"\r\n50.00%,\r\n";

TEST_F(CliFiles, CatPrintsTheChosenTexts) {
  struct TCase {
    const char* Options;
    std::string Expected;
  };
  // The content options change only A2 and A3: the formula, its value, the percent as 0.5 or
  // 50.00%. TSV needs no quotes for "x,y", but still quotes the field with quote marks. The hidden
  // sheet prints nothing alone, but gets a header under --sheet all.
  const TCase cases[] = {
      {"", kSheet1Display},
      {"--values", "1,\"x,y\"\r\n2,\"say \"\"hi\"\"\"\r\n0.5,\r\n"},
      {"--formulas", "1,\"x,y\"\r\n=A1*2,\"say \"\"hi\"\"\"\r\n50%,\r\n"},
      {"--raw", "1,\"x,y\"\r\n=A1*2,\"say \"\"hi\"\"\"\r\n0.5,\r\n"},
      {"--tsv", "1\tx,y\r\n2\t\"say \"\"hi\"\"\"\r\n50.00%\t\r\n"},
      {"--range B1:B2", "\"x,y\"\r\n\"say \"\"hi\"\"\"\r\n"},
      {"--range A2", "2\r\n"},
      {"--sheet Data", "other\r\n"},
      {"--sheet=1", "other\r\n"},
      {"--sheet Hidden", ""},
      {"--sheet all", std::string("# sheet: Sheet1\r\n") + kSheet1Display +
                          "# sheet: Data\r\nother\r\n# sheet: Hidden\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    const auto result = RunCliWithInput("cat " + Quoted(Book()) + " " + c.Options);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, c.Expected);
  }
}

TEST_F(CliFiles, InfoListsSheetsNamesAndWarnings) {
  const auto result = RunCliWithInput("info " + Quoted(Book()));
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  // Sheet1 counts five cells (A1, B1, A2, B2, A3) in A1:B3, with one formula (A2). The name's
  // range carries its sheet.
  EXPECT_EQ(result.Out,
            "sheets: 3\n"
            "  0: Sheet1, used A1:B3, 5 cells, 1 formulas, 0 merged areas\n"
            "  1: Data, used A1, 1 cells, 0 formulas, 0 merged areas\n"
            "  2: Hidden (hidden), used empty, 0 cells, 0 formulas, 0 merged areas\n"
            "names: 1\n"
            "  Total: Sheet1!A1:B2\n"
            "warnings: 0\n");
}

TEST_F(CliFiles, InfoJsonStatesTheSameFacts) {
  const auto result = RunCliWithInput("info " + Quoted(Book()) + " --json");
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  // The JSON has the same facts: "visible" replaces the (hidden) tag, and an empty used range
  // becomes null.
  EXPECT_EQ(result.Out,
            "{\"sheets\":["
            "{\"index\":0,\"caption\":\"Sheet1\",\"visible\":true,\"used\":\"A1:B3\",\"cells\":5,"
            "\"formulas\":1,\"merged_areas\":0},"
            "{\"index\":1,\"caption\":\"Data\",\"visible\":true,\"used\":\"A1\",\"cells\":1,"
            "\"formulas\":0,\"merged_areas\":0},"
            "{\"index\":2,\"caption\":\"Hidden\",\"visible\":false,\"used\":null,\"cells\":0,"
            "\"formulas\":0,\"merged_areas\":0}],"
            "\"names\":[{\"name\":\"Total\",\"scope\":null,\"sheet\":\"Sheet1\",\"range\":\"A1:B2\"}],"
            "\"warnings\":[]}\n");
}

TEST_F(CliFiles, ConvertAndRunKeepTheContents) {
  const std::string copy = (Folder.Path() / "copy.xls").string();
  const auto converted = RunCliWithInput("convert " + Quoted(Book()) + " " + Quoted(copy));
  ASSERT_EQ(converted.ExitCode, 0) << converted.Err;
  // An .xls to .xls conversion keeps the displayed contents.
  EXPECT_EQ(RunCliWithInput("cat " + Quoted(copy)).Out, kSheet1Display);

  const auto edited = RunCliWithInput("run " + Quoted(copy),
                                      "show A2\ntype A1 20\nshow A2\nsheets\nsave " + copy + "\n");
  EXPECT_EQ(edited.ExitCode, 0) << edited.Err;
  // The sheets answer joins captions with '|' and marks the hidden one with '*'.
  EXPECT_EQ(edited.Out, "2\n40\nSheet1|Data|Hidden*\n");
  EXPECT_EQ(RunCliWithInput("cat " + Quoted(copy) + " --range A1:A2").Out, "20\r\n40\r\n");

  // A separate script run loads the saved copy and sees the recalculated value.
  const auto loaded = RunScript("load " + copy + "\nshow A2\n");
  EXPECT_EQ(loaded.Out, "40\n");
}

TEST_F(CliFiles, FileProblemsSetTheExitStatus) {
  const std::string text = (Folder.Path() / "notes.txt").string();
  std::ofstream(text) << "not a workbook";
  struct TCase {
    std::string Arguments;
    int ExitCode;
    const char* ErrorPart;
  };
  // Missing files and non-workbooks give status 2. A bad sheet or range is a usage error, status
  // 1.
  const TCase cases[] = {
      {"cat " + Quoted((Folder.Path() / "missing.xls").string()), 2, "cannot read"},
      {"info " + Quoted(text), 2,
       "notes.txt': Invalid stream format: the file is not a compound document (OLE2)"},
      {"convert " + Quoted(Book()) + " /nonexistent/folder/out.xls", 2, "cannot write"},
      {"cat " + Quoted(Book()) + " --sheet Missing", 1, "no sheet named 'Missing'"},
      {"cat " + Quoted(Book()) + " --range A1:ZZ9", 1, "--range: cell 'ZZ9' is beyond"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const auto result = RunCliWithInput(c.Arguments);
    EXPECT_EQ(result.ExitCode, c.ExitCode);
    EXPECT_NE(result.Err.find(c.ErrorPart), std::string::npos) << result.Err;
  }
  const auto script = RunScript("load " + text + "\necho not reached\n");
  EXPECT_EQ(script.ExitCode, 3);
  EXPECT_EQ(script.Out, "");
  EXPECT_NE(script.Err.find("error: line 1: Invalid stream format: the file is not a compound document"),
            std::string::npos)
      << script.Err;
}

} // namespace

namespace {

// Third-party workbooks: each one either loads (info and every sheet's text
// print) or is refused with a message and exit status 2; none crashes the tool.
TEST(CliCorpus, EveryWorkbookPrintsOrIsRefusedCleanly) {
  const auto corpus = tabulora::testing::CorpusDirectory();
  // The test is skipped, not failed, when no corpus directory is found.
  if (!corpus) GTEST_SKIP() << "sample workbooks not found (../shared/corpus)";
  int loaded = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*corpus)) {
    if (entry.path().extension() != ".xls") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string file = "'" + entry.path().string() + "'";
    const auto info = RunCliWithInput("info " + file);
    // Status 2 is the only accepted refusal, and its message must say why the file could not be
    // read.
    if (info.ExitCode == 2) {
      // The message says what was wrong with the file.
      EXPECT_NE(info.Err.find("cannot read"), std::string::npos) << info.Err;
      EXPECT_NE(info.Err.find("Invalid stream format: "), std::string::npos) << info.Err;
      continue;
    }
    // Anything other than 0 or 2, including a crash, fails the test here.
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    ++loaded;
    const auto cat = RunCliWithInput("cat " + file + " --sheet all");
    EXPECT_EQ(cat.ExitCode, 0) << cat.Err;
    // One "# sheet:" line per sheet that info counted.
    const int sheets = std::stoi(info.Out.substr(info.Out.find("sheets: ") + 8));
    int headers = 0;
    // Each search starts one past the last hit, so every "# sheet: " header is counted once.
    for (std::size_t at = cat.Out.find("# sheet: "); at != std::string::npos;
         at = cat.Out.find("# sheet: ", at + 1))
      ++headers;
    EXPECT_EQ(headers, sheets);
  }
  // At least one workbook must load, so a corpus that is refused entirely still fails.
  EXPECT_GT(loaded, 0);
}

} // namespace
