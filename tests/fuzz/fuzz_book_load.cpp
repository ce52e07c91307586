// Arbitrary bytes as an .xls file through the whole load path into a real
// book (container, BIFF8 reader, formula codec, loading interfaces, typing
// rules, styles, recalculation), then every stored cell read back as the
// grid and the formula bar show it. Loading must end normally or in one of
// the engine's exceptions; any other exception, crash or hang is a fault.

#include "model/book.h"
#include "platform/exceptions.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace tabulora;
  TcxSpreadSheetBook book;
  std::istringstream stream(std::string(reinterpret_cast<const char*>(AData), ASize));
  try {
    book.LoadFromStream(stream);
  } catch (const EdxException&) {
    // "Invalid stream format" or "Stream has unknown function's": the book
    // still holds what it holds, which is read below all the same.
  }
  if (book.PageCount() < 1) __builtin_trap();
  for (std::int32_t page = 0; page < book.PageCount(); ++page) {
    TcxSSDataStorage& storage = book.Pages(page).DataStorage();
    for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
      for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row) {
        if (!storage.HasCell(col, row)) continue;
        std::uint16_t color = 0;
        storage.GetCellDisplayText(col, row, color);
        storage.GetCellValueDisplayText(col, row);
        storage.GetCellEditText(col, row);
        storage.GetCellValue(col, row);
      }
  }
  return 0;
}
