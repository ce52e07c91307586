// Speed of the BIFF8 reader over a synthetic Workbook stream: cells of every
// value kind and a large shared string table split over CONTINUE records,
// handed to a book that only counts what it receives.

#include "model/loading_interfaces.h"
#include "xls/biff_reader.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace tabulora {
namespace {

// Takes every style record the reader assigns and discards it, so applying styles adds nothing to
// the timing beyond the reader's own work.
class TCountingStyle : public IcxSpreadSheetCellStyle {
public:
  void AssignStyleRec(const TcxSSCellStyleRec&, bool) override {}
};

// Each text that arrives through AssignText, SetText or SetPlainText adds one to the counter of
// the sheet that made the cell. Formula results and styles are dropped.
class TCountingCell : public IcxSpreadSheetCell {
public:
  explicit TCountingCell(std::size_t& texts) : FTexts(texts) {}
  std::unique_ptr<IcxSpreadSheetCellStyle> GetStyle() override {
    return std::make_unique<TCountingStyle>();
  }
  void AssignText(const std::u16string&, bool, bool) override { ++FTexts; }
  void SetText(const std::u16string&) override { ++FTexts; }
  void SetPlainText(const std::u16string&) override { ++FTexts; }
  void SetFormulaResult(const TcxSSCellValue&) override {}

private:
  // This refers to the owning sheet's Texts counter, so a cell must not outlive the sheet that
  // created it.
  std::size_t& FTexts;
};

class TCountingSheet : public IcxBookSheet {
public:
  void SetHeaderElement(TcxSSHeaderKind, std::int32_t, std::int32_t, std::int32_t, bool,
                        bool) override {}
  void SetDefaultSize(TcxSSHeaderKind, std::int32_t, std::int32_t) override {}
  void MergeCells(const TRect&, bool) override {}
  void SetDimension(std::int32_t, std::int32_t) override {}
  void SetProtected(bool) override {}
  void SetViewOptions(const TRect&, bool, bool, bool, bool) override {}
  // Every request returns a new cell bound to the same counter, so the sheet's count is the total
  // number of texts assigned anywhere on it.
  std::unique_ptr<IcxSpreadSheetCell> GetCell(std::int32_t, std::int32_t) override {
    return std::make_unique<TCountingCell>(Texts);
  }
  std::size_t Texts = 0;
};

class TCountingBook : public IcxSpreadSheetBook {
public:
  IcxBookSheet* AddSheet(const std::u16string&, bool) override {
    // Sheets is a deque so that adding a sheet leaves earlier sheets where they are. Pointers
    // handed out here, and cell references to Texts, stay valid across later AddSheet calls.
    Sheets.emplace_back();
    return &Sheets.back();
  }
  void BeginUpdate() override {}
  void DefineNames(const std::vector<TcxSSDefinedNameInfo>&) override {}
  void SetExternalBooks(std::vector<TcxSSExternalBook>) override {}
  void EndUpdate() override {}
  IcxBookSheet* GetSheet(std::int32_t page) override {
    // Returns null for any page outside 0 to PageCount()-1.
    return page >= 0 && page < PageCount() ? &Sheets[static_cast<std::size_t>(page)] : nullptr;
  }
  std::int32_t PageCount() const override { return static_cast<std::int32_t>(Sheets.size()); }
  void SetProtected(bool) override {}
  void SetDefaultStyle(const TcxSSCellStyleRec&) override {}
  void SetPalette(const TcxPaletteColors&) override {}
  void SetPageVisible(std::int32_t, bool) override {}
  void SetDate1904(bool) override {}
  std::deque<TCountingSheet> Sheets;
};

// Answers every formula with =1 and reports no unknown function, so formula decoding costs nothing
// in this run.
class TNoFormulas : public IcxBiffFormulaConverter {
public:
  std::u16string ConvertFormulas(std::int32_t, std::int32_t, std::span<const std::uint8_t>,
                                 std::span<const std::uint8_t>, TcxBiffFormulaSource,
                                 const TcxBiffFormulaContext&) override {
    return u"=1";
  }
  bool UnknownFunction() const override { return false; }
};

// Writes the low 16 bits of v, low byte first; any higher bits are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Lays out one record: a 2-byte id, a 2-byte length, then the data. The length is cut to 16 bits,
// so the caller must keep each data block below 65,536 bytes.
void Record(std::vector<std::uint8_t>& out, std::uint16_t id, const std::vector<std::uint8_t>& data) {
  Put16(out, id);
  Put16(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// A workbook of one sheet: rows x 8 cells (RK, NUMBER, LABELSST and a MULRK
// of five) and a shared string table of one string per row.
std::vector<std::uint8_t> BuildStream(std::uint32_t rows) {
  std::vector<std::uint8_t> globals;
  std::vector<std::uint8_t> bof = {0x00, 0x06, 0x05, 0x00};
  bof.resize(16, 0);
  Record(globals, 0x0809, bof);
  std::vector<std::uint8_t> font = {200, 0, 0, 0, 0xFF, 0x7F, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 5, 0};
  for (char c : std::string("Arial")) font.push_back(static_cast<std::uint8_t>(c));
  Record(globals, 0x0031, font);
  std::vector<std::uint8_t> xf(20, 0);
  // The cells below all use XF index 15, which exists only because 16 XF records are written here.
  for (int i = 0; i < 16; ++i) Record(globals, 0x00E0, xf);

  // SST: records of at most 8224 bytes, strings never split.
  std::vector<std::uint8_t> sst;
  // The string table's header holds two counts, the total and the unique strings, and both are the
  // row count.
  Put32(sst, rows);
  Put32(sst, rows);
  std::uint16_t id = 0x00FC;
  for (std::uint32_t i = 0; i < rows; ++i) {
    const std::string text = "string number " + std::to_string(i);
    // Each string takes 3 bytes plus its length: a 2-byte count, a zero flag byte, then 8-bit
    // characters. For example, "string number 0" takes 18 bytes. When the next string would pass
    // 8224 bytes, the open record is flushed and the rest goes into CONTINUE records, so no string
    // straddles two records.
    if (sst.size() + 3 + text.size() > 8224) {
      Record(globals, id, sst);
      sst.clear();
      id = 0x003C;
    }
    Put16(sst, static_cast<std::uint32_t>(text.size()));
    sst.push_back(0);
    sst.insert(sst.end(), text.begin(), text.end());
  }
  Record(globals, id, sst);

  const std::size_t boundSheetSize = 4 + 8 + 1;
  std::vector<std::uint8_t> boundSheet;
  // The sheet's BOF sits right after this BOUNDSHEET record (4 header + 9 data = 13 bytes) and the
  // 4-byte empty EOF record, hence globals.size() + 13 + 4.
  Put32(boundSheet, static_cast<std::uint32_t>(globals.size() + boundSheetSize + 4));
  boundSheet.insert(boundSheet.end(), {0, 0, 1, 0, 'S'});
  Record(globals, 0x0085, boundSheet);
  Record(globals, 0x000A, {});

  // The sheet substream is appended to the same buffer, so the offset computed from globals.size()
  // lands on its BOF.
  std::vector<std::uint8_t>& out = globals;
  // The BOF record is reused with byte 2 changed, and it opens the worksheet substream.
  bof[2] = 0x10;
  Record(out, 0x0809, bof);
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::vector<std::uint8_t> cell;
    // Every cell record starts with the same 6 bytes: the row (low 16 bits), the column, and XF
    // 15.
    auto head = [&](std::uint16_t col) {
      cell.clear();
      Put16(cell, row & 0xFFFF);
      Put16(cell, col);
      Put16(cell, 15);
    };
    head(0);
    // This is an RK value with the integer bit set and the ÷100 bit clear. For example, row 3 is
    // stored as 14 and read back as 3.
    Put32(cell, (row << 2) | 2);
    Record(out, 0x027E, cell);
    head(1);
    double value = row * 1.37;
    std::uint64_t bits;
    // The NUMBER record carries the raw double bits, low word first.
    std::memcpy(&bits, &value, sizeof bits);
    Put32(cell, static_cast<std::uint32_t>(bits));
    Put32(cell, static_cast<std::uint32_t>(bits >> 32));
    Record(out, 0x0203, cell);
    head(2);
    // This is a LABELSST cell. Row r points to string r of the table.
    Put32(cell, row);
    Record(out, 0x00FD, cell);
    head(3);
    for (int i = 0; i < 5; ++i) {
      Put16(cell, 15);
      // These are five (XF, RK) pairs for columns 3 to 7. The |3 also sets the ÷100 bit, so row 0,
      // i 1 reads as 0.01.
      Put32(cell, ((row + i) << 2) | 3);
    }
    // This is the last column: 3 + 5 - 1 = 7.
    Put16(cell, 7);
    Record(out, 0x00BD, cell);
  }
  Record(out, 0x000A, {});
  return out;
}

void BM_ReadWorkbookStream(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::vector<std::uint8_t> stream = BuildStream(rows);
  TNoFormulas converter;
  std::size_t cells = 0;
  for (auto _ : state) {
    // Each pass builds a new book and reader, so sheets and counts never carry over from an
    // earlier pass.
    TCountingBook book;
    TcxExcelFileReader reader(&book, converter, nullptr, TFormatSettings());
    reader.AssignWorkbookStream(stream);
    reader.OpenStream();
    // This relies on the stream's single BOUNDSHEET producing at least one sheet. Only the last
    // pass's count is kept.
    cells = book.Sheets.front().Texts;
    benchmark::DoNotOptimize(cells);
  }
  // Items are iterations times the texts counted in the last pass; bytes are the whole stream size
  // per pass.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cells));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ReadWorkbookStream)->Arg(1000)->Arg(20000)->Arg(65000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tabulora
