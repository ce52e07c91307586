/*
 * Turns record lists into BIFF8 Workbook streams for tests, and feeds such streams or whole .xls
 * files to the reader. BuildWorkbook needs the globals records and each sheet's body up front,
 * because every BOUNDSHEET record holds the absolute offset of its sheet's BOF. That offset is
 * known only once the whole globals section has been sized. The other helpers return the data part
 * of one record, for TBiffBuilder::Record. ReadStream and ReadXlsFile both end in Read, which
 * fills a TReadResult the reader writes into while it runs.
 */
#include "biff_workbook_builder.h"

#include "platform/exceptions.h"
#include "platform/resource_strings.h"

#include <fstream>

namespace tabulora::testing {

// BOF data is 16 bytes: four 16-bit fields, the BIFF8 version first and the substream type second,
// then two 32-bit fields. BuildWorkbook's offsets count on this size.
std::vector<std::uint8_t> BofData(std::uint16_t type) {
  std::vector<std::uint8_t> data = Bytes({0x0600, type, 0x0DBB, 0x07CC});
  PutU32(data, 0);
  PutU32(data, 0x06);
  return data;
}

std::vector<std::uint8_t> BuildWorkbook(const TBiffBuilder& globals,
                                        const std::vector<TSheetLayout>& sheets) {
  TBiffBuilder head;
  head.Record(0x0809, BofData(kBofGlobals));
  // Each record adds a 4-byte header to its data, so the BOF record is 4 + 16 = 20 bytes and the
  // empty EOF record is 4.
  std::size_t globalsSize = head.Size() + globals.Size() + 4;  // with the EOF
  // A BOUNDSHEET costs its header plus 8 bytes besides the name's characters. Example: 100 bytes
  // of globals and sheets "A" and "BB" give 20 + 100 + 4 + 13 + 14 = 151, the offset of the first
  // sheet's BOF.
  for (const auto& sheet : sheets) globalsSize += 4 + 8 + sheet.Name.size();

  std::size_t offset = globalsSize;
  for (const auto& sheet : sheets) {
    std::vector<std::uint8_t> data;
    PutU32(data, static_cast<std::uint32_t>(offset));
    data.push_back(sheet.Visibility);
    data.push_back(sheet.Type);
    data.push_back(static_cast<std::uint8_t>(sheet.Name.size()));
    PutCompressed(data, sheet.Name);
    head.Record(0x0085, data);
    // The next sheet starts after this one's BOF (20), body and EOF (4). With a 50-byte body, the
    // second sheet above lies at 151 + 74 = 225.
    offset += 20 + sheet.Body.Size() + 4;
  }
  // The caller's globals follow the BOUNDSHEET records, the same order in which globalsSize was
  // summed.
  head.Data.insert(head.Data.end(), globals.Data.begin(), globals.Data.end());
  head.Record(0x000A, {});
  for (const auto& sheet : sheets) {
    head.Record(0x0809, BofData(sheet.Type == 2 ? kBofChart : kBofWorksheet));
    head.Data.insert(head.Data.end(), sheet.Body.Data.begin(), sheet.Body.Data.end());
    head.Record(0x000A, {});
  }
  return head.Data;
}

std::vector<std::uint8_t> XfData(std::uint16_t font, std::uint16_t format,
                                 std::uint16_t protection) {
  std::vector<std::uint8_t> data = Bytes({font, format, protection});
  data.resize(20, 0);
  return data;
}

TBiffBuilder StandardGlobals() {
  TBiffBuilder b;
  std::vector<std::uint8_t> font = Bytes({200, 0, 0x7FFF, 400, 0});
  font.insert(font.end(), {0, 0, 0, 0});
  font.push_back(5);
  PutCompressed(font, "Arial");
  b.Record(0x0031, font);
  for (int i = 0; i < 16; ++i) b.Record(0x00E0, XfData(0, 0));
  return b;
}

std::vector<std::uint8_t> CellData(std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                                   const std::vector<std::uint8_t>& extra) {
  std::vector<std::uint8_t> data = Bytes({row, col, xf});
  data.insert(data.end(), extra.begin(), extra.end());
  return data;
}

std::vector<std::uint8_t> Rk(std::uint32_t value) {
  std::vector<std::uint8_t> data;
  PutU32(data, value);
  return data;
}

std::vector<std::uint8_t> Double(double value) {
  std::vector<std::uint8_t> data;
  PutDouble(data, value);
  return data;
}

std::vector<std::uint8_t> Label(std::string_view text) {
  std::vector<std::uint8_t> data;
  PutU16(data, static_cast<std::uint16_t>(text.size()));
  PutCompressed(data, text);
  return data;
}

std::vector<std::uint8_t> SstOf(const std::vector<std::string>& strings) {
  std::vector<std::uint8_t> data;
  // The total and unique string counts are both the list size, so the list is taken to hold no
  // duplicates.
  PutU32(data, static_cast<std::uint32_t>(strings.size()));
  PutU32(data, static_cast<std::uint32_t>(strings.size()));
  for (const auto& s : strings) {
    PutU16(data, static_cast<std::uint16_t>(s.size()));
    PutCompressed(data, s);
  }
  return data;
}

std::vector<std::uint8_t> FormulaData(std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                                      const std::vector<std::uint8_t>& tokens, double cached) {
  // The cell header and the 8-byte cached result come first, then 16-bit flags and 32 bits left
  // zero, then the token length and the tokens.
  std::vector<std::uint8_t> data = CellData(row, col, xf, Double(cached));
  PutU16(data, 0);
  PutU32(data, 0);
  PutU16(data, static_cast<std::uint16_t>(tokens.size()));
  data.insert(data.end(), tokens.begin(), tokens.end());
  return data;
}

namespace {

void Read(TcxExcelFileReader& reader, TReadResult& result, bool assigned) {
  // As the book does: a stream the reader refuses is no workbook.
  if (!assigned) throw ESpreadSheetError(ResString(TResString::sInvalidStreamFormat));
  reader.SetOnProgress([&result](int percent) { result.Progress.push_back(percent); });
  try {
    reader.OpenStream();
  } catch (const ESpreadSheetError&) {
    // The diagnostic is copied before rethrowing, since the reader is destroyed as the exception
    // leaves the caller.
    result.Diagnostic = reader.Diagnostic();
    throw;
  }
  // These flags are copied only after OpenStream returns, so after an error they keep their
  // defaults.
  result.HasUnknownFunction = reader.HasUnknownFunction();
  result.Date1904 = reader.Date1904();
}

} // namespace

void ReadStream(const std::vector<std::uint8_t>& stream, TReadResult& result,
                const TFormatSettings& settings) {
  TcxExcelFileReader reader(&result.Book, result.Converter, FakeClassifyFormat, settings);
  Read(reader, result, reader.AssignWorkbookStream(stream));
}

void ReadXlsFile(const std::filesystem::path& file, TReadResult& result) {
  TcxExcelFileReader reader(&result.Book, result.Converter, FakeClassifyFormat, TFormatSettings());
  std::ifstream in(file, std::ios::binary);
  Read(reader, result, reader.AssignStream(in));
}

} // namespace tabulora::testing
