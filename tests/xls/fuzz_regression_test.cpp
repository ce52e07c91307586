// Replays every input that ever crashed a fuzz target (tests/fuzz/regressions)
// through the compound document reader: each one must end either in a loaded
// stream that fits in the file or in the engine's "Invalid stream format";
// and through the whole load of a book, which must end normally or in one of
// the engine's exceptions and leave cells that read back.

#include "model/book.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "xls/compound_document_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tabulora {
namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, CompoundDocumentReaderEndsCleanly) {
  const fs::path folder = fs::path(TABULORA_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
  size_t count = 0;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    SCOPED_TRACE(item.path().string());
    std::ifstream in(item.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const TcxWorkBookReader reader(bytes);
    if (reader.Memory()) {
      EXPECT_LE(reader.Size(), bytes.size());
    } else {
      EXPECT_NE(reader.Status(), TcxContainerStatus::csLoaded);
    }
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(TcxWorkBookReader(stream).Status(), reader.Status());
    try {
      EXPECT_EQ(ReadWorkbookStream(bytes).size(), reader.Size());
    } catch (const ESpreadSheetError& error) {
      EXPECT_EQ(error.Message(), ResString(TResString::sInvalidStreamFormat));
      EXPECT_TRUE(reader.Memory() == nullptr || reader.Size() == 0);
    }
    ++count;
  }
  if (count == 0) GTEST_SKIP() << "no regression inputs in " << folder;
}

TEST(FuzzRegressions, BookLoadEndsCleanly) {
  const fs::path folder = fs::path(TABULORA_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
  size_t count = 0;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    SCOPED_TRACE(item.path().string());
    std::ifstream in(item.path(), std::ios::binary);
    TcxSpreadSheetBook book;
    try {
      book.LoadFromStream(in);
    } catch (const EdxException&) {
    }
    ASSERT_GE(book.PageCount(), 1);
    EXPECT_FALSE(book.IsDataLoading());
    for (std::int32_t page = 0; page < book.PageCount(); ++page) {
      const TcxSSDataStorage& storage = book.Pages(page).DataStorage();
      for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
        for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row) {
          std::uint16_t color = 0;
          storage.GetCellDisplayText(col, row, color);
          storage.GetCellEditText(col, row);
        }
    }
    ++count;
  }
  if (count == 0) GTEST_SKIP() << "no regression inputs in " << folder;
}

} // namespace
} // namespace tabulora
