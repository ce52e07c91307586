#pragma once
// Helpers shared by the test binaries.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tabulora::testing {

// The third-party sample workbooks beside the repository (../shared/corpus),
// or nothing when they are absent; tests that need them skip with a message.
std::optional<std::filesystem::path> CorpusDirectory();

// One line of the corpus catalogues: a workbook, its oracle file and its
// category (biff8, biff5, encrypted, broken, ...).
struct TCorpusEntry {
  std::filesystem::path File, Oracle;
  std::string Category;
};
// Every workbook of both catalogues: catalogue.tsv, then
// catalogue-formulas.tsv (workbooks whose formulas, names and links are hard
// to keep, or that are slightly damaged in ways other readers tolerate).
std::vector<TCorpusEntry> CorpusCatalogue(const std::filesystem::path& corpus);

// A file's whole content; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

// A fresh empty folder under the system's temporary folder, removed when the
// object dies.
class TTempDirectory {
public:
  TTempDirectory();
  ~TTempDirectory();
  TTempDirectory(const TTempDirectory&) = delete;
  TTempDirectory& operator=(const TTempDirectory&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

} // namespace tabulora::testing
