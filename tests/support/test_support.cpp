/*
 * Finds, lists and reads the sample workbooks for the tests, and provides a scratch folder.
 * CorpusDirectory picks the corpus folder, CorpusCatalogue turns that folder's two tab-separated
 * catalogues into entries with paths rooted at the folder, and ReadFileBytes loads any one file.
 * TTempDirectory creates a uniquely named folder in its constructor and deletes it with all its
 * content in its destructor.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tabulora::testing {

std::optional<std::filesystem::path> CorpusDirectory() {
  // A set variable decides alone: if it does not name a directory, the result is empty and the
  // folder beside the sources is not tried.
  if (const char* configured = std::getenv("TABULORA_CORPUS")) {
    std::filesystem::path path(configured);
    if (std::filesystem::is_directory(path)) return path;
    return std::nullopt;
  }
  const std::filesystem::path path =
      std::filesystem::path(TABULORA_SOURCE_DIR) / ".." / "shared" / "corpus";
  // The default folder counts only when it holds catalogue.tsv, and it is returned canonical,
  // without the "..".
  if (std::filesystem::exists(path / "catalogue.tsv")) return std::filesystem::canonical(path);
  return std::nullopt;
}

std::vector<TCorpusEntry> CorpusCatalogue(const std::filesystem::path& corpus) {
  std::vector<TCorpusEntry> entries;
  // A catalogue that cannot be opened fails the first getline and adds no entries, so a missing
  // catalogue-formulas.tsv is not an error.
  for (const char* catalogue : {"catalogue.tsv", "catalogue-formulas.tsv"}) {
    std::ifstream in(corpus / catalogue);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::vector<std::string> fields;
      std::size_t start = 0;
      // Splits on every tab; the text after the last tab becomes the final field, so
      // "a.xls\ta.txt\tbiff8" gives three fields.
      for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
      fields.push_back(line.substr(start));
      // Lines with fewer than three fields are dropped and extra fields are ignored; the file and
      // oracle are joined to the corpus folder.
      if (fields.size() >= 3) entries.push_back({corpus / fields[0], corpus / fields[1], fields[2]});
    }
  }
  return entries;
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that failed to open yields no characters, so the result is an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TTempDirectory::TTempDirectory() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name already exists, so the loop draws another random
  // name until one is new.
  for (;;) {
    FPath = base / ("tabulora-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(FPath)) break;
  }
}

TTempDirectory::~TTempDirectory() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(FPath, ignored);
}

} // namespace tabulora::testing
