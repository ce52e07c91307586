// An independent reader (python3-xlrd) judges the containers the writer
// produces: its compound document code must find our Workbook stream byte for
// byte, and it must open a minimal BIFF8 workbook wrapped by our writer.

#include "compound_file_builder.h"
#include "support/test_support.h"

#include "xls/compound_document_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tabulora {
namespace {

namespace fs = std::filesystem;
using testing::PatternBytes;

// Both the availability check and every command run this interpreter path.
constexpr const char* kPython = "/usr/bin/python3";

// The script takes the container path and an output path, and writes the stream its compound
// document reader finds under "Workbook", or an empty file if it finds none. Only when a third
// path is given does it open the whole workbook and write the first sheet's name, a "|", and the
// value of A1.
const char* const kScript = R"py(import os, sys
import xlrd
from xlrd import compdoc
data = open(sys.argv[1], 'rb').read()
quiet = open(os.devnull, 'w')
stream = compdoc.CompDoc(data, logfile=quiet).get_named_stream('Workbook')
open(sys.argv[2], 'wb').write(stream if stream is not None else b'')
if len(sys.argv) > 3:
    book = xlrd.open_workbook(file_contents=data, logfile=quiet)
    sheet = book.sheet_by_index(0)
    open(sys.argv[3], 'w', encoding='utf-8').write(sheet.name + '|' + sheet.cell_value(0, 0))
)py";

bool HaveXlrd() {
  // The static variable means the check runs once per test process.
  static const bool available =
      fs::exists(kPython) && std::system((std::string(kPython) + " -c 'import xlrd' 2>/dev/null").c_str()) == 0;
  return available;
}

void WriteFileBytes(const fs::path& APath, const std::vector<uint8_t>& ABytes) {
  std::ofstream out(APath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(ABytes.data()), static_cast<std::streamsize>(ABytes.size()));
}

// Writes a record header as a little-endian id and a 16-bit length, then the data. Data must stay
// under 65536 bytes; the fillers are 8000 bytes each.
void Record(std::vector<uint8_t>& AStream, uint16_t AId, const std::vector<uint8_t>& AData) {
  AStream.push_back(static_cast<uint8_t>(AId));
  AStream.push_back(static_cast<uint8_t>(AId >> 8));
  AStream.push_back(static_cast<uint8_t>(AData.size()));
  AStream.push_back(static_cast<uint8_t>(AData.size() >> 8));
  AStream.insert(AStream.end(), AData.begin(), AData.end());
}

// Only the low 16 bits of AValue are written, low byte first.
void Append16(std::vector<uint8_t>& AData, uint32_t AValue) {
  AData.push_back(static_cast<uint8_t>(AValue));
  AData.push_back(static_cast<uint8_t>(AValue >> 8));
}

// Globals (BOF, filler records nobody interprets, one FONT, one XF,
// BOUNDSHEET, EOF) and one worksheet holding the text in A1 (BOF, DIMENSIONS,
// LABEL, EOF).
std::vector<uint8_t> MinimalWorkbook(const std::string& ASheet, const std::string& AText, size_t AFillerRecords) {
  // The BOF data starts with version 0x0600 and then the type: 0x0005 for the globals and 0x0010
  // for the worksheet.
  auto bof = [](uint16_t type) {
    std::vector<uint8_t> data{0x00, 0x06};
    Append16(data, type);
    data.insert(data.end(), {0xBB, 0x0D, 0xCC, 0x07, 0xC9, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00});
    return data;
  };
  std::vector<uint8_t> stream;
  Record(stream, 0x0809, bof(0x0005));
  // Each filler takes 8004 bytes. 950 of them take 7,603,800 bytes, more than the 7,139,328 bytes
  // that 109 FAT sectors cover (109 × 128 × 512).
  for (size_t i = 0; i < AFillerRecords; ++i) Record(stream, 0x7FFF, PatternBytes(8000, static_cast<uint32_t>(i)));
  Record(stream, 0x0031, {0xC8, 0, 0, 0, 0xFF, 0x7F, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 5, 0, 'A', 'r', 'i', 'a', 'l'});
  Record(stream, 0x00E0, {0, 0, 0, 0, 0x01, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20});
  // This is the position of the BOUNDSHEET data, just past its 4-byte header. Its first four bytes
  // hold the sheet's stream offset, which is not known until the globals end.
  const size_t boundSheetOffset = stream.size() + 4;
  std::vector<uint8_t> boundSheet(4, 0);
  // After the placeholder come two zero bytes, then the name's length and a zero flag byte, so the
  // name follows as single-byte characters.
  boundSheet.insert(boundSheet.end(), {0, 0, static_cast<uint8_t>(ASheet.size()), 0});
  boundSheet.insert(boundSheet.end(), ASheet.begin(), ASheet.end());
  Record(stream, 0x0085, boundSheet);
  Record(stream, 0x000A, {});
  const uint32_t sheetOffset = static_cast<uint32_t>(stream.size());
  // The offset of the worksheet's BOF is patched in little-endian.
  for (int i = 0; i < 4; ++i) stream[boundSheetOffset + i] = static_cast<uint8_t>(sheetOffset >> (8 * i));

  Record(stream, 0x0809, bof(0x0010));
  // The DIMENSIONS data gives rows 0 up to 1 and columns 0 up to 1, which covers the single cell
  // A1.
  Record(stream, 0x0200, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  // The LABEL data holds row 0, column 0 and XF 0, then a 16-bit length, a zero flag byte and the
  // text as 8-bit characters.
  std::vector<uint8_t> label{0, 0, 0, 0, 0, 0};
  Append16(label, static_cast<uint32_t>(AText.size()));
  label.push_back(0);
  label.insert(label.end(), AText.begin(), AText.end());
  Record(stream, 0x0204, label);
  Record(stream, 0x000A, {});
  return stream;
}

class CompoundDocumentPeer : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed for " << kPython;
    // A skip in SetUp also skips the test body; the script file is written only when xlrd is
    // present.
    std::ofstream(FTemp.Path() / "peer.py") << kScript;
  }

  // Runs the script on a container of ours; returns the stream xlrd found.
  std::vector<uint8_t> XlrdStream(const std::vector<uint8_t>& AStream, std::string* AWorkbookText = nullptr) {
    const fs::path file = FTemp.Path() / "book.xls";
    const fs::path out = FTemp.Path() / "stream.bin";
    const fs::path text = FTemp.Path() / "text.txt";
    // The outputs of the previous run are removed, so that a failed script run cannot leave stale
    // bytes to be read as this run's result.
    fs::remove(out);
    fs::remove(text);
    WriteFileBytes(file, BuildWorkbookContainer(AStream));
    std::string command = std::string(kPython) + " '" + (FTemp.Path() / "peer.py").string() + "' '" + file.string() +
                          "' '" + out.string() + "'";
    if (AWorkbookText) command += " '" + text.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    if (AWorkbookText) {
      std::ifstream in(text);
      std::getline(in, *AWorkbookText);
    }
    return testing::ReadFileBytes(out);
  }

  testing::TTempDirectory FTemp;
};

TEST_F(CompoundDocumentPeer, XlrdFindsTheWorkbookStream) {
  // Mini stream, the cut-off either side, regular sectors, and a DIFAT.
  for (size_t size : {size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{14000} * 512 + 3}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> stream = PatternBytes(size, static_cast<uint32_t>(size));
    EXPECT_EQ(XlrdStream(stream), stream);
  }
}

TEST_F(CompoundDocumentPeer, XlrdOpensAWorkbookInOurContainer) {
  // Filler records move the sheet behind 109 FAT sectors' worth of stream.
  for (size_t fillers : {size_t{0}, size_t{1}, size_t{950}}) {
    SCOPED_TRACE(fillers);
    const std::string sheet = "Data" + std::to_string(fillers);
    const std::string text = "cell text " + std::to_string(fillers * 7);
    std::string seen;
    const std::vector<uint8_t> stream = MinimalWorkbook(sheet, text, fillers);
    // The script both extracts the stream and opens the workbook, so the stream and the sheet name
    // with the A1 text are checked from one run.
    EXPECT_EQ(XlrdStream(stream, &seen), stream);
    EXPECT_EQ(seen, sheet + "|" + text);
  }
}

// Gnumeric's importer (through libgsf's compound document reader) opens the
// same workbooks, the one behind a DIFAT included.
TEST(CompoundDocumentPeerGnumeric, SsconvertOpensAWorkbookInOurContainer) {
  if (!fs::exists("/usr/bin/ssconvert")) GTEST_SKIP() << "gnumeric (ssconvert) is not installed";
  testing::TTempDirectory temp;
  for (size_t fillers : {size_t{0}, size_t{950}}) {
    SCOPED_TRACE(fillers);
    const std::string text = "peer_text_" + std::to_string(fillers + 3);  // no blank: the CSV would quote it
    const fs::path book = temp.Path() / "book.xls";
    const fs::path csv = temp.Path() / "book.csv";
    fs::remove(csv);
    // The sheet name varies with the filler count, so each iteration writes a different book over
    // the same file.
    WriteFileBytes(book, BuildWorkbookContainer(MinimalWorkbook("Sheet" + std::to_string(fillers), text, fillers)));
    // The CSV export holds only A1, so its first line must be exactly the text.
    const std::string command = "/usr/bin/ssconvert --export-type=Gnumeric_stf:stf_csv '" + book.string() + "' '" +
                                csv.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, text);
  }
}

} // namespace
} // namespace tabulora
