// Value cells of a file go into a book directly (TcxSSSheetLoading::LoadCell).
// The book must end exactly as when every cell goes through the cell and
// cell style objects, which is how IcxBookSheet::LoadCell defines it: the same
// records with the same texts, kinds and style records, the same style
// records in the same order with the same references, the same fonts.

#include "biff_workbook_builder.h"
#include "compound_file_builder.h"
#include "book_snapshot.h"
#include "peer_oracle.h"

#include "model/book.h"
#include "model/book_loading.h"
#include "platform/exceptions.h"
#include "platform/unicode_text.h"
#include "styles/number_format.h"
#include "styles/style_cache.h"
#include "support/test_support.h"
#include "xls/biff_formula_codec.h"
#include "xls/biff_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <fstream>
#include <limits>
#include <sstream>

namespace tabulora {
namespace {

using namespace testing;

// Hands every call on to the book's own sheet, but leaves LoadCell to the
// interface's definition: through GetCell, GetStyle and the typing rules.
class TObjectSheet : public IcxBookSheet {
public:
  explicit TObjectSheet(IcxBookSheet& target) : FTarget(target) {}
  void SetHeaderElement(TcxSSHeaderKind kind, std::int32_t index, std::int32_t size,
                        std::int32_t originalSize, bool locked, bool visible) override {
    FTarget.SetHeaderElement(kind, index, size, originalSize, locked, visible);
  }
  void SetDefaultSize(TcxSSHeaderKind kind, std::int32_t size, std::int32_t originalSize) override {
    FTarget.SetDefaultSize(kind, size, originalSize);
  }
  void MergeCells(const TRect& rect, bool isMerge) override { FTarget.MergeCells(rect, isMerge); }
  void SetArrayFormula(const TRect& range, const std::u16string& text) override {
    FTarget.SetArrayFormula(range, text);
  }
  void SetDataTable(const TRect& range, const TcxSSDataTable& table) override {
    FTarget.SetDataTable(range, table);
  }
  void SetDimension(std::int32_t cols, std::int32_t rows) override { FTarget.SetDimension(cols, rows); }
  void SetProtected(bool value) override { FTarget.SetProtected(value); }
  void SetViewOptions(const TRect& selection, bool showFormulas, bool showGrid, bool showHeaders,
                      bool unused) override {
    FTarget.SetViewOptions(selection, showFormulas, showGrid, showHeaders, unused);
  }
  std::unique_ptr<IcxSpreadSheetCell> GetCell(std::int32_t col, std::int32_t row) override {
    return FTarget.GetCell(col, row);
  }
  IcxBookSheet& Target() const { return FTarget; }

private:
  IcxBookSheet& FTarget;
};

class TObjectBook : public IcxSpreadSheetBook {
public:
  explicit TObjectBook(IcxSpreadSheetBook& target) : FTarget(target) {}
  IcxBookSheet* AddSheet(const std::u16string& name, bool isMacroSheet) override {
    return Wrap(FTarget.AddSheet(name, isMacroSheet));
  }
  void BeginUpdate() override { FTarget.BeginUpdate(); }
  void DefineNames(const std::vector<TcxSSDefinedNameInfo>& names) override {
    FTarget.DefineNames(names);
  }
  void SetExternalBooks(std::vector<TcxSSExternalBook> books) override {
    FTarget.SetExternalBooks(std::move(books));
  }
  void EndUpdate() override { FTarget.EndUpdate(); }
  IcxBookSheet* GetSheet(std::int32_t page) override { return Wrap(FTarget.GetSheet(page)); }
  std::int32_t PageCount() const override { return FTarget.PageCount(); }
  void SetProtected(bool value) override { FTarget.SetProtected(value); }
  void SetDefaultStyle(const TcxSSCellStyleRec& rec) override { FTarget.SetDefaultStyle(rec); }
  void SetPalette(const TcxPaletteColors& colors) override { FTarget.SetPalette(colors); }
  void SetPageVisible(std::int32_t page, bool visible) override {
    FTarget.SetPageVisible(page, visible);
  }
  void SetDate1904(bool value) override { FTarget.SetDate1904(value); }

private:
  IcxBookSheet* Wrap(IcxBookSheet* sheet) {
    if (!sheet) return nullptr;
    for (TObjectSheet& known : FSheets)
      if (&known.Target() == sheet) return &known;
    return &FSheets.emplace_back(*sheet);
  }
  IcxSpreadSheetBook& FTarget;
  std::deque<TObjectSheet> FSheets;
};

enum class TWay { twDirect, twObjects };

TxlsDataFormat Classify(std::u16string_view code, TxlsDataFormat fileIndex) {
  ClassifyFormatCode(code, fileIndex);
  return fileIndex;
}

// The reading part of LoadFromStream, with the value cells going one way or
// the other. A damaged file stops both ways at the same record.
void ReadInto(TcxSpreadSheetBook& book, const std::string& fileBytes, TWay way) {
  book.History().BeginUpdate();
  book.BeginUpdate();
  book.SetIsLoaded(true);
  book.SetIsDataLoading(true);
  book.FormulasCache().SetIsLoading(true);
  ASSERT_FALSE(book.History().AcceptsActions());
  TcxSSBookLoading loading(book);
  TObjectBook objects(loading);
  TcxFormulaReader formulas(book.FormatSettings());
  IcxSpreadSheetBook* target = way == TWay::twDirect ? static_cast<IcxSpreadSheetBook*>(&loading)
                                                     : &objects;
  TcxExcelFileReader reader(target, formulas, Classify, book.FormatSettings());
  std::istringstream in(fileBytes);
  if (reader.AssignStream(in)) {
    try {
      reader.OpenStream();
    } catch (const EdxException&) {
    }
  }
  book.SetIsDataLoading(false);
  book.SetIsLoaded(false);
  book.FormulasCache().SetIsLoading(false);
  book.EndUpdate();
  book.History().EndUpdate();
}

// Every stored record with the position of its style record, and every
// style record with its references, in the order the cache keeps them.
std::vector<std::string> StoredState(const TcxCustomSpreadSheetBook& book) {
  std::vector<std::string> lines;
  const TcxSSStyleCache& styles = book.StyleCache();
  for (std::int32_t page = 0; page < book.PageCount(); ++page) {
    const TcxSSDataStorage& storage = book.Pages(page).DataStorage();
    for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
      for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row) {
        TcxSSCellRec rec;
        if (!storage.GetOwnCellRec(col, row, rec)) continue;
        std::ostringstream line;
        line << "cell " << page << ' ' << col << ' ' << row << " kind " << int(rec.DataType)
             << " literal " << rec.LiteralText << " date " << rec.DateTime << " style "
             << styles.IndexOf(rec.StylePtr) << " formula " << (rec.FuncRecPtr != nullptr)
             << " text " << Utf16ToUtf8(rec.Text);
        lines.push_back(line.str());
      }
  }
  const auto fontIndex = [&](const TcxSSFontRec* font) {
    const auto& fonts = styles.Fonts();
    return std::find(fonts.begin(), fonts.end(), font) - fonts.begin();
  };
  for (std::int32_t i = 0; i < styles.StyleCount(); ++i) {
    const TcxSSCellStyleRec& s = *styles.GetStyleByIndex(i);
    std::ostringstream line;
    line << "style " << i << " refs " << s.RefCount << " format " << int(s.FormatIndex)
         << " align " << int(s.HorzAlign) << '/' << int(s.VertAlign) << '/' << s.WordBreak << '/'
         << s.ShrinkToFit << " state " << int(s.CellState) << " font " << fontIndex(s.FontPtr)
         << " brush " << int(s.BrushStyle) << '/' << int(s.BrushFgColor) << '/'
         << int(s.BrushBkColor) << " borders";
    for (const TcxSSEdgeStyleRec& edge : s.Borders)
      line << ' ' << int(edge.Style) << '/' << int(edge.Color);
    lines.push_back(line.str());
  }
  for (const TcxSSFontRec* font : styles.Fonts())
    lines.push_back("font " + Utf16ToUtf8(font->Name) + ' ' + std::to_string(font->Size) + ' ' +
                    std::to_string(font->Style) + ' ' + std::to_string(font->FontColor));
  return lines;
}

// Reads the file both ways and compares.
void ExpectSameBothWays(const std::string& fileBytes, const std::string& what) {
  TcxSpreadSheetBook direct, objects;
  ReadInto(direct, fileBytes, TWay::twDirect);
  ReadInto(objects, fileBytes, TWay::twObjects);
  EXPECT_EQ(SnapshotDifferences(BookSnapshot(objects), BookSnapshot(direct)),
            std::vector<std::string>{})
      << what;
  EXPECT_EQ(SnapshotDifferences(StoredState(objects), StoredState(direct)),
            std::vector<std::string>{})
      << what;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A compound document holding a hand-made Workbook stream.
std::string XlsOf(const std::vector<std::uint8_t>& stream) {
  const TCompoundFile file = BuildCompoundFile({{u"Workbook", stream}});
  return std::string(file.Bytes.begin(), file.Bytes.end());
}

TEST(BookLoadingDirect, HandMadeCellsEndAsThroughTheCellObjects) {
  TBiffBuilder globals = StandardGlobals();
  // XF 16 bold with a border and a fill, 17 percent, 18 date, 19 text format,
  // 20 currency, 21 like the default.
  std::vector<std::uint8_t> bold = Bytes({200, 0, 0x7FFF, 700, 0});
  bold.insert(bold.end(), {0, 0, 0, 0, 4});
  PutCompressed(bold, "Bold");
  globals.Record(0x0031, bold);
  std::vector<std::uint8_t> styled = XfData(1, 0);
  styled[10] = 0x11;  // thin left and right edges
  styled[16] = 0x00;
  styled[17] = 0x04;  // solid fill
  globals.Record(0x00E0, styled);
  globals.Record(0x00E0, XfData(0, 10));
  globals.Record(0x00E0, XfData(0, 14));
  globals.Record(0x00E0, XfData(0, 49));
  globals.Record(0x00E0, XfData(0, 7));
  globals.Record(0x00E0, XfData(0, 0));
  std::vector<std::uint8_t> sst;
  PutU32(sst, 4);
  PutU32(sst, 4);
  for (const char* text : {"TRUE", "12%", "1/2/2013", "=A1"}) {
    PutU16(sst, static_cast<std::uint16_t>(std::string_view(text).size()));
    PutCompressed(sst, text);
  }
  globals.Record(0x00FC, sst);

  TSheetLayout sheet("Cells");
  std::vector<std::uint8_t> dimensions;
  PutU32(dimensions, 0);
  PutU32(dimensions, 40);
  PutU16(dimensions, 0);
  PutU16(dimensions, 10);
  PutU16(dimensions, 0);
  sheet.Body.Record(0x0200, dimensions);
  std::uint16_t row = 0;
  // Numbers in every cell format, twice each, so that the remembered style is used.
  for (double value : {1.5, -2.0, 0.15, 41275.0, 1e300, 1.7976931348623157e308,
                       std::numeric_limits<double>::quiet_NaN(), 4.9e-324, 123456789012.25})
    for (std::uint16_t xf : {15, 16, 17, 18, 19, 20, 21, 16, 17, 18, 19, 20, 21, 15}) {
      std::vector<std::uint8_t> number;
      PutDouble(number, value);
      sheet.Body.Record(0x0203, CellData(row, static_cast<std::uint16_t>(xf - 15), xf, number));
      if (xf == 15) ++row;
    }
  // Booleans, errors, shared strings and labels in the same formats.
  for (std::uint16_t xf = 15; xf <= 21; ++xf) {
    const auto col = static_cast<std::uint16_t>(xf - 15);
    sheet.Body.Record(0x0205, CellData(row, col, xf, {1, 0}));
    sheet.Body.Record(0x0205, CellData(row + 1, col, xf, {0x2A, 1}));
    for (std::uint32_t index = 0; index < 4; ++index) {
      std::vector<std::uint8_t> sstIndex;
      PutU32(sstIndex, index);
      sheet.Body.Record(0x00FD, CellData(static_cast<std::uint16_t>(row + 2 + index), col, xf, sstIndex));
    }
    std::vector<std::uint8_t> label;
    PutU16(label, 5);
    PutCompressed(label, "$1.50");
    sheet.Body.Record(0x0204, CellData(static_cast<std::uint16_t>(row + 6), col, xf, label));
  }
  row = static_cast<std::uint16_t>(row + 7);
  // A cell written twice, a blank that becomes a number, a style-only blank,
  // an RK beside them, a cell without a valid XF.
  std::vector<std::uint8_t> two;
  PutDouble(two, 2);
  sheet.Body.Record(0x0203, CellData(row, 0, 16, two));
  sheet.Body.Record(0x0203, CellData(row, 0, 17, two));
  sheet.Body.Record(0x0201, CellData(row, 1, 16));
  sheet.Body.Record(0x0203, CellData(row, 1, 18, two));
  sheet.Body.Record(0x0201, CellData(row, 2, 16));
  sheet.Body.Record(0x027E, CellData(row, 3, 20, {0x0B, 0, 0, 0}));
  sheet.Body.Record(0x0203, CellData(row, 4, 999, two));
  std::vector<std::uint8_t> mulrk;
  PutU16(mulrk, static_cast<std::uint16_t>(row + 1));
  PutU16(mulrk, 0);
  for (std::uint16_t xf : {16, 17, 18, 16}) {
    PutU16(mulrk, xf);
    PutU32(mulrk, 0x3FF00000);
  }
  PutU16(mulrk, 3);
  sheet.Body.Record(0x00BD, mulrk);
  // A merged area read before the cells inside it.
  std::vector<std::uint8_t> merged;
  PutU16(merged, 1);
  for (std::uint16_t v : {30, 31, 0, 1}) PutU16(merged, v);
  sheet.Body.Record(0x00E5, merged);
  for (std::uint16_t col : {0, 1})
    for (std::uint16_t r : {30, 31}) sheet.Body.Record(0x0203, CellData(r, col, 16, two));
  // Beyond the announced dimension.
  sheet.Body.Record(0x0203, CellData(60000, 0, 16, two));

  ExpectSameBothWays(XlsOf(BuildWorkbook(globals, {sheet})), "hand-made workbook");
}

// A damaged file's merged areas: one that overlaps an area read before is
// left out, columns beyond IV are cut off, a range turned round is ignored.
TEST(BookLoadingDirect, DamagedMergedAreasAreLeftOutOrCut) {
  TSheetLayout sheet("Merged");
  std::vector<std::uint8_t> dimensions;
  PutU32(dimensions, 0);
  PutU32(dimensions, 10);
  PutU16(dimensions, 0);
  PutU16(dimensions, 4);
  PutU16(dimensions, 0);
  sheet.Body.Record(0x0200, dimensions);
  std::vector<std::uint8_t> merged;
  const std::vector<std::array<std::uint16_t, 4>> areas = {
      {0, 1, 0, 1},       // A1:B2
      {1, 2, 1, 2},       // B2:C3 overlaps A1:B2
      {0, 65535, 0, 1},   // whole columns A:B, overlaps as well
      {4, 5, 250, 9000},  // IW and beyond cut off at IV
      {7, 6, 3, 3},       // rows turned round
  };
  PutU16(merged, static_cast<std::uint16_t>(areas.size()));
  for (const auto& area : areas)
    for (std::uint16_t v : area) PutU16(merged, v);
  sheet.Body.Record(0x00E5, merged);
  const std::string file = XlsOf(BuildWorkbook(StandardGlobals(), {sheet}));
  TcxSpreadSheetBook book;
  std::istringstream in(file);
  book.LoadFromStream(in);
  EXPECT_EQ(book.Pages(0).DataStorage().MergedCells().Rects(),
            (TcxSSRectsArray{{0, 0, 1, 1}, {250, 4, 255, 5}}));
}

TEST(BookLoadingDirect, SampleWorkbooksEndAsThroughTheCellObjects) {
  const auto corpus = CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "the sample workbooks (../shared/corpus) are not there";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*corpus)) {
    if (entry.path().extension() != ".xls") continue;
    ExpectSameBothWays(FileText(entry.path()), entry.path().filename().string());
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(BookLoadingDirect, XlwtWorkbookEndsAsThroughTheCellObjects) {
  if (!PythonPeerAvailable(true)) GTEST_SKIP() << "python3-xlwt is not there";
  TTempDirectory folder;
  const std::filesystem::path file = folder.Path() / "xlwt.xls";
  const char* script = R"PY(
import sys, xlwt
book = xlwt.Workbook()
styles = [xlwt.easyxf(''), xlwt.easyxf('font: bold on'), xlwt.easyxf(num_format_str='0.00%'),
          xlwt.easyxf(num_format_str='yyyy-mm-dd'), xlwt.easyxf(num_format_str='@'),
          xlwt.easyxf('borders: left thin, bottom thick; pattern: pattern solid, fore_colour yellow')]
for s in range(2):
    sheet = book.add_sheet('Data%d' % s)
    for r in range(300):
        for c in range(12):
            style = styles[(r + c) % len(styles)]
            if c % 4 == 0:
                sheet.write(r, c, r * 12 + c, style)
            elif c % 4 == 1:
                sheet.write(r, c, (r * 12 + c) / 100.0, style)
            elif c % 4 == 2:
                sheet.write(r, c, (r + 1) * 1234567.891 + c, style)
            else:
                sheet.write(r, c, ['text %d' % r, 'TRUE', '15%', '2013-01-02', ''][r % 5], style)
    sheet.write_merge(301, 302, 0, 2, 'merged', styles[1])
book.save(sys.argv[1])
)PY";
  const std::filesystem::path maker = folder.Path() / "make.py";
  std::ofstream(maker) << script;
  ASSERT_EQ(RunPython(maker.string(), {file.string()}), 0);
  ExpectSameBothWays(FileText(file), "xlwt workbook");
}

} // namespace
} // namespace tabulora
