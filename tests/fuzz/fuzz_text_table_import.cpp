// Arbitrary bytes as a CSV or TSV file through convert's import into a real
// book: the first byte chooses the encoding (UTF-8 or Windows-1252), the
// entry (typed or kept as text) and the locale (en-US or de-DE), the second
// the field separator; the rest is the file. Every field goes through the
// typed-text entry (numbers, dates, currency amounts, percentages, formulas
// through the parser), the book is recalculated and saved, and every cell is
// read back as the grid and the formula bar show it. The import must end
// normally or in ETextTableError, the save normally or in one of the
// engine's exceptions; anything else, a crash or a hang is a fault.

#include "cli/command_line.h"
#include "cli/csv_reader.h"
#include "cli/text_table_import.h"
#include "model/book.h"
#include "platform/exceptions.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace tabulora;
  using namespace tabulora::cli;
  if (ASize < 2) return 0;
  TCollectingMessageReporter reporter;
  TScopedMessageReporter reporterScope(reporter);
  static constexpr char kSeparators[] = {',', ';', '\t', '|'};
  const TTextTableImport options{kSeparators[AData[1] % 4],
                                 AData[0] & 1 ? TTextEncoding::teWindows1252 : TTextEncoding::teUtf8,
                                 AData[0] & 2 ? TFieldEntry::fePlainText : TFieldEntry::feTyped};
  TcxSpreadSheetBook book;
  if (AData[0] & 4) book.SetFormatSettings(*TFormatSettings::ForLocale("de-DE"));
  try {
    ImportTextTable(book, std::string(reinterpret_cast<const char*>(AData) + 2, ASize - 2), u"fuzz",
                    options);
  } catch (const ETextTableError&) {
    return 0;
  }
  const TcxSSDataStorage& storage = book.Pages(0).DataStorage();
  for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
    for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row) {
      if (!storage.HasCell(col, row)) continue;
      std::uint16_t color = 0;
      storage.GetCellDisplayText(col, row, color);
      storage.GetCellEditText(col, row);
      storage.GetCellValue(col, row);
    }
  std::ostringstream saved;
  try {
    book.SaveToStream(saved);
  } catch (const EdxException&) {
  }
  return 0;
}
