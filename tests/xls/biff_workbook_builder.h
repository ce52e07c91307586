#pragma once
// Lays out small BIFF8 Workbook streams by hand: globals with their
// BOUNDSHEET records pointing at the sheet substreams that follow.

#include "recording_book.h"

#include "platform/format_settings.h"
#include "xls/biff_reader.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tabulora::testing {

inline constexpr std::uint16_t kBofGlobals = 0x0005;
inline constexpr std::uint16_t kBofWorksheet = 0x0010;
inline constexpr std::uint16_t kBofChart = 0x0020;

struct TSheetLayout {
  explicit TSheetLayout(std::string name, std::uint8_t visibility = 0, std::uint8_t type = 0)
      : Name(std::move(name)), Visibility(visibility), Type(type) {}
  std::string Name;
  std::uint8_t Visibility = 0;
  std::uint8_t Type = 0;  // 0 worksheet, 2 chart
  TBiffBuilder Body;      // records between the sheet's BOF and EOF
};

std::vector<std::uint8_t> BofData(std::uint16_t type);

// BOF, one BOUNDSHEET per sheet, the globals records, EOF, then each sheet's
// BOF, body and EOF.
std::vector<std::uint8_t> BuildWorkbook(const TBiffBuilder& globals,
                                        const std::vector<TSheetLayout>& sheets);

// The records every usable globals section has: one font and 16 XF records
// of the default kind (font 0, format 0, locked).
TBiffBuilder StandardGlobals();

std::vector<std::uint8_t> XfData(std::uint16_t font, std::uint16_t format,
                                 std::uint16_t protection = 1);

// A cell record body: row, column, XF, then the extra bytes.
std::vector<std::uint8_t> CellData(std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                                   const std::vector<std::uint8_t>& extra = {});

// Record data of the common kinds: an RK value, a double, a LABEL's string,
// an SST of 8-bit strings, a FORMULA record with its tokens (and the number
// it cached).
std::vector<std::uint8_t> Rk(std::uint32_t value);
std::vector<std::uint8_t> Double(double value);
std::vector<std::uint8_t> Label(std::string_view text);
std::vector<std::uint8_t> SstOf(const std::vector<std::string>& strings);
std::vector<std::uint8_t> FormulaData(std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                                      const std::vector<std::uint8_t>& tokens, double cached = 0);

struct TReadResult {
  TRecordingBook Book;
  TFakeFormulaConverter Converter;
  bool HasUnknownFunction = false;
  bool Date1904 = false;
  std::vector<int> Progress;
  std::u16string Diagnostic;  // the reader's, after an error
};

// Reads the stream into a recording book with the fake converter and the fake
// format classification; exceptions pass.
void ReadStream(const std::vector<std::uint8_t>& stream, TReadResult& result,
                const TFormatSettings& settings = TFormatSettings());
// The same for an .xls file, through the compound document reader.
void ReadXlsFile(const std::filesystem::path& file, TReadResult& result);

} // namespace tabulora::testing
