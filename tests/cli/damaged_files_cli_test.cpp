// Damaged workbooks through the built binary: `cat --sheet all` on damaged
// copies of every sample workbook ends, with the sheets printed or the file
// refused with a clear message; a file with cells far beyond column IV
// prints only what a sheet can hold; and a failed save prints the file and
// the system's reason.

#include "cli/cli_process.h"
#include "support/hostile_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tabulora::testing {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

TEST(DamagedFilesCli, CatOfDamagedCopiesEnds) {
  TTempDirectory folder;
  const fs::path file = folder.Path() / "damaged.xls";
  THangGuard guard(std::chrono::seconds(60));
  std::uint32_t seed = 1;
  for (const TSampleWorkbook& sample : SampleWorkbooks()) {
    SCOPED_TRACE(sample.Name);
    int index = 0;
    ForEachDamagedCopy(sample.Bytes, seed++, [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
      // A sample of the copies: each process costs more than a load.
      if (index++ % 20 != 0) return;
      SCOPED_TRACE(name);
      WriteBytes(file, bytes);
      guard.Start("cat --sheet all of " + sample.Name + ", " + name);
      const TCliResult result = RunCliWithInput("cat --sheet all '" + file.string() + "'");
      guard.Stop();
      if (result.ExitCode == 0) {
        EXPECT_TRUE(result.Out.starts_with("# sheet: ")) << result.Out.substr(0, 80);
      } else {
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_TRUE(result.Err.starts_with("tabulora-cli: cannot read '" + file.string() + "': Invalid stream format: "))
            << result.Err;
        EXPECT_EQ(result.Out, "");
      }
    });
  }
}

// The number records of B1 (NUMBER or RK: row 0, column 1) moved to column
// 300 of the same row.
std::vector<std::uint8_t> MoveB1BeyondColumnIV(std::vector<std::uint8_t> bytes) {
  for (std::size_t i = 0; i + 8 <= bytes.size(); ++i) {
    const bool number = (bytes[i] == 0x03 && bytes[i + 1] == 0x02) || (bytes[i] == 0x7E && bytes[i + 1] == 0x02);
    if (number && bytes[i + 4] == 0 && bytes[i + 5] == 0 && bytes[i + 6] == 1 && bytes[i + 7] == 0) {
      bytes[i + 6] = 300 & 0xFF;
      bytes[i + 7] = 300 >> 8;
      return bytes;
    }
  }
  return {};
}

TEST(DamagedFilesCli, CellsBeyondColumnIVAreLeftOutOfCatWithAWarning) {
  TTempDirectory folder;
  const std::string book = (folder.Path() / "book.xls").string();
  ASSERT_EQ(RunScript("type A1 1\ntype B1 2\ntype A2 3\nsave " + book).ExitCode, 0);
  const std::vector<std::uint8_t> moved = MoveB1BeyondColumnIV(ReadFileBytes(book));
  ASSERT_FALSE(moved.empty());
  WriteBytes(book, moved);
  const TCliResult result = RunCliWithInput("cat --sheet all '" + book + "'");
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "# sheet: Sheet1\r\n1\r\n3\r\n");
  EXPECT_EQ(result.Err, "engine warning: 1 cells beyond column 256 or row 65536 were left out\n");
}

TEST(DamagedFilesCli, AFailedConvertSaysWhy) {
  TTempDirectory folder;
  const fs::path source = folder.Path() / "source.xls";
  WriteBytes(source, SampleWorkbooks().back().Bytes);
  struct TCase {
    const char* Target;
    std::string Message;  // after "cannot write 'TARGET': "
  };
  const std::string xls = (folder.Path() / "target.xls").string();
  const TCase cases[] = {
      {"target.xls", "Cannot save " + xls + ": File too large"},
      {"target.csv", "File too large"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    const fs::path target = folder.Path() / c.Target;
    std::ofstream(target) << "previous";
    // A file-size limit of 32 KB (64 blocks of the shell's ulimit) with the
    // signal ignored: the writes fail with EFBIG.
    const fs::path err = folder.Path() / "err.txt";
    const std::string command = "sh -c \"trap '' XFSZ; ulimit -f 64; exec '" + std::string(TABULORA_CLI_PATH) +
                                "' convert '" + source.string() + "' '" + target.string() + "'\" 2> '" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(ReadWholeFile(err), "tabulora-cli: cannot write '" + target.string() + "': " + c.Message + "\n");
    EXPECT_EQ(ReadWholeFile(target), "previous");
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << "a temporary file is left";
  }
}

} // namespace
} // namespace tabulora::testing
