// Reads the workbook stream of every third-party sample file and compares it
// with what the oracle's compound-file reader saw.

#include "support/test_support.h"

#include "platform/exceptions.h"
#include "xls/compound_document_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace tabulora {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadOracleText(const fs::path& APath) {
  if (APath.extension() != ".gz") {
    std::ifstream in(APath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  const std::string command = "gzip -dc '" + APath.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  if (status != 0 || text.empty()) return std::nullopt;
  return text;
}

// The facts of the oracle this test needs. The "container" object holds no
// nested objects, so its fields are found between its braces.
struct TOracle {
  std::string Category;
  std::string WorkbookStream;  // name as stored, empty for null
  std::optional<uint64_t> WorkbookStreamSize;
  bool InMiniStream = false;
};

// The text of a simple value (a string without its quotes, a number, true,
// false or null) that follows "AKey": in AText, or nothing.
std::optional<std::string> ValueOf(const std::string& AText, const std::string& AKey) {
  size_t at = AText.find("\"" + AKey + "\"");
  if (at == std::string::npos) return std::nullopt;
  at = AText.find_first_not_of(" \t\r\n:", at + AKey.size() + 2);
  if (at == std::string::npos) return std::nullopt;
  if (AText[at] == '"') {
    const size_t end = AText.find('"', at + 1);
    return end == std::string::npos ? std::nullopt : std::optional(AText.substr(at + 1, end - at - 1));
  }
  const size_t end = AText.find_first_of(",}] \t\r\n", at);
  return AText.substr(at, end - at);
}

std::optional<TOracle> ParseOracle(const std::string& AText) {
  TOracle oracle;
  const auto category = ValueOf(AText, "category");
  const size_t begin = AText.find("\"container\"");
  if (!category || begin == std::string::npos) return std::nullopt;
  oracle.Category = *category;
  const std::string container = AText.substr(begin, AText.find('}', begin) - begin);
  const auto name = ValueOf(container, "workbook_stream");
  const auto size = ValueOf(container, "workbook_stream_size");
  if (name && *name != "null") oracle.WorkbookStream = *name;
  if (size && *size != "null") oracle.WorkbookStreamSize = std::stoull(*size);
  oracle.InMiniStream = ValueOf(container, "workbook_in_ministream") == "true";
  return oracle;
}

struct TSample {
  fs::path File;
  TOracle Oracle;
};

std::vector<TSample> Samples(const fs::path& ACorpus) {
  std::vector<TSample> samples;
  for (const auto& item : fs::recursive_directory_iterator(ACorpus)) {
    const std::string name = item.path().filename().string();
    for (const std::string suffix : {".json", ".json.gz"}) {
      if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      const auto text = ReadOracleText(item.path());
      if (!text) continue;
      const auto oracle = ParseOracle(*text);
      EXPECT_TRUE(oracle) << item.path();
      fs::path file = item.path();
      file.replace_filename(name.substr(0, name.size() - suffix.size()));
      if (oracle && fs::exists(file)) samples.push_back({file, *oracle});
    }
  }
  return samples;
}

TEST(CompoundDocumentCorpus, WorkbookStreamsMatchTheOracle) {
  const auto corpus = testing::CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "the sample corpus (../shared/corpus) is absent";
  const std::vector<TSample> samples = Samples(*corpus);
  ASSERT_FALSE(samples.empty());

  size_t loaded = 0, refused = 0;
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.File.string());
    const std::vector<uint8_t> bytes = testing::ReadFileBytes(sample.File);
    const TcxWorkBookReader reader(bytes);
    const TOracle& oracle = sample.Oracle;
    // Encrypted workbooks are whole containers; the BIFF reader refuses them
    // at their FILEPASS record.
    if (oracle.Category == "biff8" || oracle.Category == "encrypted") {
      ASSERT_EQ(oracle.WorkbookStream, "Workbook");
      ASSERT_TRUE(oracle.WorkbookStreamSize);
      ASSERT_NE(reader.Memory(), nullptr);
      EXPECT_EQ(reader.Size(), *oracle.WorkbookStreamSize);
      EXPECT_EQ(reader.IsSmallFile(), oracle.InMiniStream);
      // Every such stream starts with a BIFF8 BOF record (0x0809, version 0x0600).
      ASSERT_GE(reader.Size(), 6u);
      EXPECT_EQ(reader.Memory()[0] | reader.Memory()[1] << 8, 0x0809);
      EXPECT_EQ(reader.Memory()[4] | reader.Memory()[5] << 8, 0x0600);
      ++loaded;
      continue;
    }
    // BIFF5 "Book" streams, stream name variants, damaged and foreign files.
    EXPECT_EQ(reader.Memory(), nullptr);
    EXPECT_THROW(ReadWorkbookStream(bytes), ESpreadSheetError);
    if (oracle.Category == "not_cfb") {
      EXPECT_EQ(reader.Status(), TcxContainerStatus::csNotCompoundFile);
    } else if (oracle.Category == "biff5" || oracle.Category == "stream_name_variant") {
      EXPECT_EQ(reader.Status(), TcxContainerStatus::csNoWorkbookStream);
    }
    ++refused;
  }
  EXPECT_GT(loaded, 0u);
  EXPECT_GT(refused, 0u);
}

// The same files read through a stream at an offset give the same bytes.
TEST(CompoundDocumentCorpus, StreamAndMemoryReadsAgree) {
  const auto corpus = testing::CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "the sample corpus (../shared/corpus) is absent";
  for (const auto& sample : Samples(*corpus)) {
    SCOPED_TRACE(sample.File.string());
    const std::vector<uint8_t> bytes = testing::ReadFileBytes(sample.File);
    std::string shifted(333, '\x7F');
    shifted.append(bytes.begin(), bytes.end());
    std::istringstream in(shifted);
    in.seekg(333);
    const TcxWorkBookReader fromStream(in);
    const TcxWorkBookReader fromMemory(bytes);
    EXPECT_EQ(fromStream.Status(), fromMemory.Status());
    EXPECT_TRUE(std::ranges::equal(fromStream.Data(), fromMemory.Data()));
  }
}

} // namespace
} // namespace tabulora
