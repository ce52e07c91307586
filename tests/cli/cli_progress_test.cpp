// The --progress bar on standard error while a workbook loads and saves and
// while a text table is read: only with the option (or a terminal), never on
// standard output, and its percentages rise to 100 once for each step.

#include "cli/cli_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tabulora::testing::RunCliWithInput;
using tabulora::testing::RunScript;
using tabulora::testing::TTempDirectory;

constexpr int kBarWidth = 40;

// The runs of the bar in a standard error text: each bar is drawn as
// "\r[###   ] N%" over the previous one, and a run ends with a line break.
// Anything else in the text fails the test.
std::vector<std::vector<int>> ProgressRuns(const std::string& err) {
  std::vector<std::vector<int>> runs;
  std::vector<int> current;
  std::size_t pos = 0;
  while (pos < err.size()) {
    if (err[pos] == '\n' && !current.empty()) {
      runs.push_back(current);
      current.clear();
      ++pos;
      continue;
    }
    if (err.compare(pos, 2, "\r[") != 0) {
      ADD_FAILURE() << "unexpected text on standard error at " << pos << ": "
                    << err.substr(pos, 60);
      break;
    }
    const std::string bar = err.substr(pos + 2, kBarWidth);
    const std::size_t percentEnd = err.find('%', pos);
    if (bar.size() != kBarWidth || err.compare(pos + 2 + kBarWidth, 2, "] ") != 0 ||
        percentEnd == std::string::npos) {
      ADD_FAILURE() << "not a progress bar at " << pos << ": " << err.substr(pos, 60);
      break;
    }
    const std::size_t digits = pos + 4 + kBarWidth;
    const int percent = std::stoi(err.substr(digits, percentEnd - digits));
    const int filled = percent * kBarWidth / 100;
    EXPECT_EQ(bar, std::string(filled, '#') + std::string(kBarWidth - filled, ' '))
        << "bar of " << percent << "%";
    current.push_back(percent);
    pos = percentEnd + 1;
  }
  EXPECT_TRUE(current.empty()) << "the last run does not end its line";
  return runs;
}

// Each run rises step by step and ends at 100.
void ExpectRising(const std::vector<int>& run) {
  ASSERT_FALSE(run.empty());
  for (std::size_t i = 1; i < run.size(); ++i) EXPECT_GT(run[i], run[i - 1]) << "step " << i;
  EXPECT_GE(run.front(), 0);
  EXPECT_EQ(run.back(), 100);
}

class CliProgress : public ::testing::Test {
protected:
  void SetUp() override {
    // Three sheets with enough records for a load to report several steps.
    std::string script;
    for (int sheet = 0; sheet < 3; ++sheet) {
      const std::string name = "S" + std::to_string(sheet);
      if (sheet > 0) script += "addsheet " + name + "\nsheet " + name + "\n";
      for (int row = 1; row <= 300; ++row)
        script += "type A" + std::to_string(row) + " text of row " + std::to_string(row) + "\n" +
                  "type B" + std::to_string(row) + " " + std::to_string(row * 3) + ".5\n";
    }
    script += "save " + Path("book.xls") + "\n";
    const auto result = RunScript(script);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
  }
  std::string Path(const std::string& name) const { return (Folder.Path() / name).string(); }
  std::string Quoted(const std::string& name) const { return "'" + Path(name) + "'"; }

  TTempDirectory Folder;
};

TEST_F(CliProgress, ConvertShowsTheLoadAndTheSaveRisingTo100) {
  const auto result =
      RunCliWithInput("--progress convert " + Quoted("book.xls") + " " + Quoted("copy.xls"));
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_EQ(result.Out, "");
  const auto runs = ProgressRuns(result.Err);
  ASSERT_EQ(runs.size(), 2u) << result.Err;
  ExpectRising(runs[0]);
  EXPECT_GT(runs[0].size(), 2u) << "the load reports its progress on the way";
  ExpectRising(runs[1]);
  // The save starts at 0 and steps once per sheet as it measures the three
  // sheets, then once per sheet as it writes them.
  EXPECT_EQ(runs[1], (std::vector<int>{0, 16, 33, 50, 66, 83, 100}));
  EXPECT_TRUE(std::filesystem::exists(Path("copy.xls")));
}

TEST_F(CliProgress, ConvertWithTextTablesShowsReadingAndSaving) {
  // To CSV: the load only; writing the text is no longer than printing it.
  const auto exported =
      RunCliWithInput("--progress convert " + Quoted("book.xls") + " " + Quoted("first.csv"));
  ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
  auto runs = ProgressRuns(exported.Err);
  ASSERT_EQ(runs.size(), 1u) << exported.Err;
  ExpectRising(runs[0]);
  // From CSV: the bytes read, step by step, then the save of the one sheet.
  const auto imported =
      RunCliWithInput("--progress convert " + Quoted("first.csv") + " " + Quoted("back.xls"));
  ASSERT_EQ(imported.ExitCode, 0) << imported.Err;
  EXPECT_EQ(imported.Out, "");
  runs = ProgressRuns(imported.Err);
  ASSERT_EQ(runs.size(), 2u) << imported.Err;
  ExpectRising(runs[0]);
  EXPECT_GT(runs[0].size(), 50u) << "300 records report most percentages on the way";
  EXPECT_EQ(runs[1], (std::vector<int>{0, 50, 100}));
}

TEST_F(CliProgress, CatKeepsStandardOutputForTheCells) {
  const auto plain = RunCliWithInput("cat " + Quoted("book.xls") + " --range A1:B2");
  const auto shown = RunCliWithInput("cat " + Quoted("book.xls") + " --range A1:B2 --progress");
  ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
  EXPECT_EQ(shown.Out, plain.Out);
  EXPECT_EQ(shown.Out, "text of row 1,3.5\r\ntext of row 2,6.5\r\n");
  const auto runs = ProgressRuns(shown.Err);
  ASSERT_EQ(runs.size(), 1u);
  ExpectRising(runs[0]);
}

// Standard error is a file here, not a terminal: no bar unless asked for.
TEST_F(CliProgress, NoBarWithoutTheOptionOrWithNoProgress) {
  for (const char* option : {"", "--no-progress ", "--progress --no-progress "}) {
    SCOPED_TRACE(option);
    const auto result = RunCliWithInput(std::string(option) + "convert " + Quoted("book.xls") +
                                        " " + Quoted("copy.xls"));
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out, "");
  }
}

} // namespace
