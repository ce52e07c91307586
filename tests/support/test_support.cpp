#include "support/test_support.h"

#include <cstdlib>
#include <random>
#include <string>

namespace tabulora::testing {

std::optional<std::filesystem::path> CorpusDirectory() {
  if (const char* configured = std::getenv("TABULORA_CORPUS")) {
    std::filesystem::path path(configured);
    if (std::filesystem::is_directory(path)) return path;
    return std::nullopt;
  }
  const std::filesystem::path path =
      std::filesystem::path(TABULORA_SOURCE_DIR) / ".." / "shared" / "corpus";
  if (std::filesystem::exists(path / "catalogue.tsv")) return std::filesystem::canonical(path);
  return std::nullopt;
}

TTempDirectory::TTempDirectory() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    FPath = base / ("tabulora-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(FPath)) break;
  }
}

TTempDirectory::~TTempDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

} // namespace tabulora::testing
