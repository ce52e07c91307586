// Writes the starting inputs of a fuzz target into a folder:
//   tabulora_fuzz_seeds <target> <folder>
// compound_document: containers of the project's writer around streams of the
// sizes where its layouts change (mini stream, regular sectors), other
// programs' layouts (4096-byte sectors, several streams, a storage, chains
// that run backwards), and the crafted damaged containers of the tests.
// biff_reader: the Workbook streams of the sample workbooks (../shared/corpus)
// and of the tests' crafted workbooks that the compound document reader can
// load.
// clipboard_format: own-format data copied from a small book (texts, a date,
// formulas with and without sheet names, styles, merged areas).
// book_load: the sample workbooks as whole files, a book the project's
// writer saved, and the tests' crafted containers and workbooks.
// text_table_import: CSV and TSV tables of fields of every kind, behind the
// two bytes of options.

#include "compound_file_builder.h"
#include "hostile_workbooks.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "styles/cell_style.h"
#include "xls/compound_document_reader.h"
#include "xls/compound_document_writer.h"
#include "platform/exceptions.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void WriteFile(const std::filesystem::path& APath, const std::vector<uint8_t>& ABytes) {
  std::ofstream out(APath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(ABytes.data()), static_cast<std::streamsize>(ABytes.size()));
}

// A BIFF-like record pattern rather than random bytes, so that later targets
// reading records find some structure.
std::vector<uint8_t> StreamBytes(size_t ASize) {
  std::vector<uint8_t> bytes(ASize);
  for (size_t i = 0; i < ASize; ++i) bytes[i] = static_cast<uint8_t>(i % 4 == 0 ? 0x09 : i % 7);
  return bytes;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <target> <folder>\n", argv[0]);
    return 2;
  }
  const std::string target = argv[1];
  const std::filesystem::path folder = argv[2];
  std::filesystem::create_directories(folder);
  if (target == "compound_document") {
    for (size_t size : {1, 64, 100, 1000, 4095, 4096, 5000, 20000})
      WriteFile(folder / ("container_" + std::to_string(size)), tabulora::BuildWorkbookContainer(StreamBytes(size)));
    using tabulora::testing::TCompoundEntry;
    int index = 0;
    for (const auto& crafted : tabulora::testing::HostileContainers())
      WriteFile(folder / ("crafted_" + std::to_string(index++)), crafted.Bytes);
    for (uint16_t shift : {9, 12})
      for (bool reverse : {false, true})
        for (size_t size : {700, 5000}) {
          const std::vector<TCompoundEntry> entries = {{u"\x05SummaryInformation", StreamBytes(300)},
                                                       {u"MBD0001", {}, true},
                                                       {u"Ole", StreamBytes(100), false, 1},
                                                       {u"Book", StreamBytes(200)},
                                                       {u"Workbook", StreamBytes(size)}};
          WriteFile(folder / ("layout_" + std::to_string(index++)),
                    tabulora::testing::BuildCompoundFile(entries, {shift, reverse}).Bytes);
        }
    return 0;
  }
  if (target == "biff_reader") {
    const std::filesystem::path corpus = std::filesystem::path(TABULORA_SOURCE_DIR) / ".." / "shared" / "corpus";
    int index = 0;
    if (std::filesystem::is_directory(corpus))
      for (const auto& item : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!item.is_regular_file() || item.path().extension() != ".xls") continue;
        std::ifstream in(item.path(), std::ios::binary);
        try {
          WriteFile(folder / ("workbook_" + std::to_string(index++)), tabulora::ReadWorkbookStream(in));
        } catch (const tabulora::ESpreadSheetError&) {
        }
      }
    for (const auto& crafted : tabulora::testing::HostileWorkbooks()) {
      if (crafted.AtABound) continue;
      try {
        WriteFile(folder / ("crafted_" + std::to_string(index++)), tabulora::ReadWorkbookStream(crafted.Bytes));
      } catch (const tabulora::ESpreadSheetError&) {
      }
    }
    return 0;
  }
  if (target == "book_load") {
    // Whole files: the crafted ones, the sample workbooks, and a book of the
    // project's writer with values of every kind, formulas, styles, sizes and
    // a merged area.
    const std::filesystem::path corpus = std::filesystem::path(TABULORA_SOURCE_DIR) / ".." / "shared" / "corpus";
    int index = 0;
    for (const auto& crafted : tabulora::testing::HostileContainers())
      WriteFile(folder / ("crafted_container_" + std::to_string(index++)), crafted.Bytes);
    // The crafted workbooks that reach a bound in full (100,000 merged
    // areas, a thousand sums of a whole sheet) are their tests' business; as
    // seeds they would only slow every run down.
    for (const auto& crafted : tabulora::testing::HostileWorkbooks())
      if (!crafted.AtABound)
        WriteFile(folder / ("crafted_workbook_" + std::to_string(index++)), crafted.Bytes);
    if (std::filesystem::is_directory(corpus))
      for (const auto& item : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!item.is_regular_file() || item.path().extension() != ".xls") continue;
        std::ifstream in(item.path(), std::ios::binary);
        WriteFile(folder / ("file_" + std::to_string(index++)),
                  {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
      }
    tabulora::TcxSpreadSheetBook book;
    const char16_t* texts[] = {u"1.5", u"text", u"TRUE", u"#N/A!", u"1/2/2013", u"$5", u"15%",
                               u"=A1*2+SUM(A1:B3)", u"=IF(A2=\"text\",NOW(),1/0)"};
    int row = 0;
    for (const char16_t* text : texts) book.GetCellObject(0, row++)->SetText(text);
    book.GetCellObject(1, 0)->Style().Font().SetStyle(tabulora::FontStyleBit(tabulora::fsBold));
    book.GetCellObject(1, 1)->Style().SetFormat(10);
    book.ActiveSheet().SetMergedState({2, 2, 3, 4}, true);
    book.ActiveSheet().Cols().SetElementSize(1, 120);
    book.AddSheetPage(u"Second").GetCellObject(0, 0)->SetText(u"=Sheet1!A1");
    std::ostringstream out;
    book.SaveToStream(out);
    const std::string bytes = out.str();
    WriteFile(folder / "written", {bytes.begin(), bytes.end()});
    return 0;
  }
  if (target == "formula_codec") {
    // Split byte (token length), BIFF8 tokens, trailing data.
    const std::vector<std::vector<uint8_t>> seeds = {
        {13, 0x25, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0x42, 1, 4, 0},
        {10, 0x44, 0, 0, 0, 0xC0, 0x1E, 3, 0, 0x05, 0x15},
        {14, 0x3A, 1, 0, 4, 0, 2, 0, 0x43, 1, 0, 0, 0, 0x03, 0x13},
        {17, 0x39, 3, 0, 1, 0, 0, 0, 0x4C, 0xFF, 0xFF, 1, 0xC0, 0x42, 2, 0xFF, 0},
        {11, 0x19, 0x04, 1, 0, 4, 0, 8, 0, 0x1E, 1, 0},
        {8, 0x60, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 0, 0, 'x', 2, 1, 0, 0, 'y'},
        {12, 0x29, 9, 0, 0x2D, 0, 0, 5, 0, 0xFF, 0xC0, 3, 0},
    };
    int index = 0;
    for (const auto& seed : seeds) WriteFile(folder / ("rgce_" + std::to_string(index++)), seed);
    return 0;
  }
  if (target == "clipboard_format") {
    tabulora::TMemoryClipboard clipboard;
    tabulora::TScopedClipboard scoped(clipboard);
    tabulora::TcxSpreadSheetBook book;
    book.AddSheetPage(u"Data");
    tabulora::TcxSSBookSheet& sheet = book.Pages(0);
    const char16_t* texts[] = {u"text", u"12.5", u"=A1&B1", u"=SUM(Data!A1:B3)*$A$2", u"1/2/2013", u"TRUE"};
    for (int i = 0; i < 6; ++i) book.GetCellObject(i % 2, i / 2)->SetText(texts[i]);
    book.GetCellObject(1, 2)->Style().Font().SetStyle(1);
    book.GetCellObject(0, 1)->Style().Brush().SetBackgroundColor(12);
    sheet.SetMergedState({0, 3, 1, 4}, true);
    const tabulora::TRect rects[] = {{0, 0, 0, 0}, {0, 0, 1, 2}, {1, 2, 1, 2}, {0, 2, 1, 4}};
    int index = 0;
    for (const tabulora::TRect& rect : rects) {
      sheet.Copy(rect, false);
      WriteFile(folder / ("copy_" + std::to_string(index++)),
                clipboard.FormatData(tabulora::TcxSSClipboard::FormatName));
    }
    return 0;
  }
  if (target == "text_table_import") {
    const std::string tables[] = {
        std::string("\0\0", 2) +
            "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",007,1E5,TRUE,=1+2,3/4/2005\r\n"
            "\"$1,234.50\",15%,12.5%,-3.25, 12 ,#DIV/0!,12:30,\"=SUM(F1,2)\",1/2/2013 12:30\r\n\r\nlast",
        std::string("\x04\x01") + "1.234,5;4.3.2005;1,5;=1,5+1;\"a;b\";17:45;WAHR\n",
        std::string("\x01\x02") + "caf\xe9\t\x80 5\t=A1&B1\r\n",
        std::string("\x02\x00") + "\xef\xbb\xbf" "00123,=A1,\"open",
    };
    int index = 0;
    for (const std::string& table : tables)
      WriteFile(folder / ("table_" + std::to_string(index++)), {table.begin(), table.end()});
    return 0;
  }
  std::fprintf(stderr, "no seeds for target %s\n", target.c_str());
  return 1;
}
