#pragma once
// Helpers shared by the test binaries.

#include <filesystem>
#include <optional>

namespace tabulora::testing {

// The third-party sample workbooks beside the repository (../shared/corpus),
// or nothing when they are absent; tests that need them skip with a message.
std::optional<std::filesystem::path> CorpusDirectory();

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
