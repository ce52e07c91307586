// Workbooks written at test time by an independent writer (python3-xlwt) are
// read back; their values must match what xlrd reads from the same file.

#include "biff_workbook_builder.h"
#include "peer_oracle.h"

#include "platform/platform_services.h"
#include "platform/unicode_text.h"
#include "xls/compound_document_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace tabulora {
namespace {

using namespace testing;

// xlwt has no defined names: the subclass appends two NAME records to the
// link records it writes (after the EXTERNSHEET that the 3-D formula needs).
// xlwt's own encoder has the two floating-point RK forms switched off; they
// are switched on here so that every RK form appears.
constexpr const char* kWriterScript = R"PY(
import datetime, struct, sys, xlwt, xlwt.Cell

plain_encoding = xlwt.Cell.NumberCell.get_encoded_data
def with_float_rk(self):
    num = self.number
    if not (-0x20000000 <= num < 0x20000000 and int(num) == num):
        for value, flag in ((num, 0), (num * 100, 1)):
            low, high = struct.unpack('<2i', struct.pack('<d', value))
            if low or high & 3:
                continue
            decoded = struct.unpack('<d', struct.pack('<2i', 0, high))[0]
            if (decoded / 100 if flag else decoded) == num:
                return 1, high | flag
    return plain_encoding(self)
xlwt.Cell.NumberCell.get_encoded_data = with_float_rk

class Book(xlwt.Workbook):
    def _Workbook__all_links_rec(self):
        data = xlwt.Workbook._Workbook__all_links_rec(self)
        def name(text, tokens):
            body = struct.pack('<HBBHHHBBBB', 0, 0, len(text), len(tokens), 0, 0, 0, 0, 0, 0)
            body += b'\x00' + text.encode('latin-1') + tokens
            return struct.pack('<HH', 0x18, len(body)) + body
        data += name('Area3D', struct.pack('<BHHHHH', 0x3B, 1, 1, 4, 2, 3))
        data += name('Plain2D', struct.pack('<BHHHH', 0x25, 0, 9, 0, 1))
        return data

path, mode = sys.argv[1], sys.argv[2]
book = Book()
book.dates_1904 = mode == '1904'
values = book.add_sheet('Values')
hidden = book.add_sheet('Hidden')
hidden.visibility = 1
book.add_sheet('Shown').write(0, 0, 'last')
hidden.write(0, 0, 42)

numbers = [0, 1, -1, 2.5, 0.01, 1.5, -2.75, 123456789, 536870911, 536870912, 0.1,
           3.14159265358979, 1e-300, 1e300, 12345678901234.5, -0.000123, 1048576.25,
           5368709.12, -1e-7]
for i, n in enumerate(numbers):
    values.write(0, i, n)
texts = ['00123', '1E5', 'TRUE', '1/2/2013', '$5', '15%', '=A1', ' lead', 'Gr\u00fc\u00dfe \u2014 \u2713', '']
for i, t in enumerate(texts):
    values.write(1, i, t)
values.write(2, 0, 'x' * 9000)
values.write(2, 1, '\u4e2d\u6587' * 4000)
values.write(2, 2, 'after the long ones')
values.write(3, 0, True)
values.write(3, 1, False)
values.row(3).set_cell_error(2, '#DIV/0!')
values.row(3).set_cell_error(3, 0x2A)
date_style = xlwt.easyxf(num_format_str='yyyy-mm-dd')
values.write(4, 0, datetime.date(2013, 2, 1), date_style)
values.write(4, 1, datetime.datetime(1999, 12, 31, 18, 0), date_style)
values.write(4, 2, 41306.5)
values.write(5, 0, xlwt.Formula('Hidden!A1*2'))
values.write_merge(10, 11, 0, 2, 'merged')
values.col(1).width = 5000
values.col(5).hidden = True
values.row(12).hidden = True
values.row(13).height_mismatch = True
values.row(13).height = 600
values.write(13, 0, 'tall')
book.save(path)
)PY";

struct TWritten {
  TOracle Oracle;
  std::vector<std::uint8_t> Stream;
};

std::optional<TWritten> WriteWithXlwt(const TTempDirectory& temp, const std::string& mode) {
  const auto script = temp.Path() / "write.py";
  std::ofstream(script) << kWriterScript;
  const auto file = temp.Path() / ("book-" + mode + ".xls");
  if (RunPython(script.string(), {file.string(), mode}) != 0) return std::nullopt;
  auto oracle = LoadOracle(file);
  if (!oracle) return std::nullopt;
  return TWritten{std::move(*oracle), ReadWorkbookStream(ReadFileBytes(file))};
}

// The low two bits of every RK value in RK and MULRK records.
std::set<int> RkForms(const std::vector<std::uint8_t>& stream) {
  std::set<int> forms;
  TBiffRecordStream records(stream);
  TBiffRecord record;
  while (records.Next(record)) {
    if (record.Id == 0x027E && record.Length >= 10) forms.insert(stream[record.Offset + 4 + 6] & 3);
    if (record.Id == 0x00BD)
      for (std::size_t p = 6; p + 6 <= record.Length; p += 6)
        forms.insert(stream[record.Offset + 4 + p] & 3);
  }
  return forms;
}

class BiffReaderXlwt : public ::testing::Test {
protected:
  void SetUp() override {
    if (!PythonPeerAvailable(true)) GTEST_SKIP() << "/usr/bin/python3 with xlwt and xlrd not available";
  }
  TTempDirectory FTemp;
};

TEST_F(BiffReaderXlwt, ValuesMatchWhatXlrdReads) {
  for (const std::string mode : {"1900", "1904"}) {
    SCOPED_TRACE(mode);
    const auto written = WriteWithXlwt(FTemp, mode);
    ASSERT_TRUE(written.has_value()) << "xlwt could not write the workbook";
    EXPECT_EQ(RkForms(written->Stream), (std::set<int>{0, 1, 2, 3}));  // the fixture covers them
    TReadResult r;
    ReadStream(written->Stream, r);
    // xlrd tells no formula cells apart from values: the formula's position is dropped.
    TOracle oracle = written->Oracle;
    std::erase_if(oracle.Cells, [](const TOracleCell& c) { return c.Sheet == 0 && c.Row == 5 && c.Col == 0; });
    const TComparison comparison = CompareWithOracle(oracle, r.Book);
    for (const auto& mismatch : comparison.Mismatches) ADD_FAILURE() << mismatch;
    for (const char* type : {"number", "text", "bool", "error", "date"})
      EXPECT_GT(comparison.ByType.count(type) ? comparison.ByType.at(type).second : 0, 0) << type;
    EXPECT_EQ(r.Date1904, mode == "1904");
    EXPECT_EQ(written->Oracle.DateMode, mode == "1904" ? 1 : 0);
  }
}

TEST_F(BiffReaderXlwt, SheetsLayoutNamesAndFormulas) {
  TApproximateTextMeasurer measurer(96);
  TScopedTextMeasurer scoped(measurer);
  const auto written = WriteWithXlwt(FTemp, "1900");
  ASSERT_TRUE(written.has_value());
  TReadResult r;
  ReadStream(written->Stream, r);

  ASSERT_EQ(r.Book.PageCount(), 3);
  EXPECT_EQ(r.Book.Sheet(1).Name, u"Hidden");
  EXPECT_FALSE(r.Book.Sheet(1).Visible);
  EXPECT_TRUE(r.Book.Sheet(2).Visible);
  EXPECT_EQ(r.Book.Sheet(2).Cell(0, 0)->Text, u"last");

  const TRecordingSheet& values = r.Book.Sheet(0);
  EXPECT_EQ(values.Cell(0, 2)->Text.size(), 9000u);
  std::u16string wide;  // UTF-16 characters split across CONTINUE records
  for (int i = 0; i < 4000; ++i) wide += u"\u4e2d\u6587";
  EXPECT_EQ(values.Cell(1, 2)->Text, wide);
  ASSERT_EQ(values.Merged.size(), 1u);
  EXPECT_EQ(values.Merged[0], (TRect{0, 10, 2, 11}));
  ASSERT_TRUE(values.Columns.count(1));
  EXPECT_EQ(values.Columns.at(1).OriginalSize, 5000);
  EXPECT_TRUE(values.Columns.at(1).Visible);
  ASSERT_TRUE(values.Columns.count(5));
  EXPECT_FALSE(values.Columns.at(5).Visible);
  ASSERT_TRUE(values.Rows.count(12));
  EXPECT_FALSE(values.Rows.at(12).Visible);
  ASSERT_TRUE(values.Rows.count(13));
  EXPECT_EQ(values.Rows.at(13).OriginalSize, 600);
  EXPECT_EQ(values.Rows.at(13).Size, 40);  // Round(600 / 20 * 1.325)

  const TRecordedCell* formula = values.Cell(0, 5);
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(formula->Kind, TValueKind::Formula);
  ASSERT_FALSE(r.Converter.Calls.empty());
  EXPECT_EQ(formula->Text, FakeFormulaText(r.Converter.Calls.back().Tokens));
  ASSERT_TRUE(r.Converter.LastContext.has_value());
  EXPECT_EQ(r.Converter.LastContext->TranslateSheet(1), 1);  // Hidden!A1 (xlwt's first reference is to the book itself)
  EXPECT_EQ(r.Converter.LastContext->BoundSheets.size(), 3u);

  ASSERT_EQ(r.Book.Names.size(), 2u);
  EXPECT_EQ(r.Book.Names[0].Name, u"Area3D");
  EXPECT_EQ(r.Book.Names[0].Page, 1);
  EXPECT_EQ(r.Book.Names[0].Area, (TRect{2, 1, 3, 4}));
  EXPECT_EQ(r.Book.Names[1].Name, u"Plain2D");
  EXPECT_EQ(r.Book.Names[1].Page, -1);
  EXPECT_EQ(r.Book.Names[1].Area, (TRect{0, 0, 1, 9}));
}

// A workbook of some megabytes loaded from its file: the stream is taken over
// from the container and handed back as reading goes on, and still every cell
// matches what xlrd reads. The shared strings of the globals serve cells far
// behind them.
TEST_F(BiffReaderXlwt, LargeWorkbookReadFromItsFileMatchesXlrd) {
  const auto script = FTemp.Path() / "large.py";
  std::ofstream(script) << R"PY(
import sys, xlwt
book = xlwt.Workbook()
numbers = book.add_sheet('Numbers')
for r in range(20000):
    row = numbers.row(r)
    for c in range(8):
        row.write(c, r * 8 + c + (0.25 if c % 2 else 0))
texts = book.add_sheet('Texts')
for r in range(20000):
    texts.write(r, 0, 'string %d' % r)
    texts.write(r, 1, 'shared %d' % (r % 50))
book.save(sys.argv[1])
)PY";
  const auto file = FTemp.Path() / "large.xls";
  ASSERT_EQ(RunPython(script.string(), {file.string()}), 0);
  const auto oracle = LoadOracle(file);
  ASSERT_TRUE(oracle.has_value());
  const std::size_t streamSize = ReadWorkbookStream(ReadFileBytes(file)).size();
  ASSERT_GT(streamSize, std::size_t{5} << 19);

  TReadResult r;
  TcxExcelFileReader reader(&r.Book, r.Converter, FakeClassifyFormat, TFormatSettings());
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(reader.AssignStream(in));
  std::size_t releasedAtEnd = 0;
  reader.SetOnProgress([&](int percent) {
    if (percent == 100) releasedAtEnd = reader.ReleasedStreamSize();
  });
  reader.OpenStream();
  // Released up to within a megabyte (and a page) of the last record.
  EXPECT_GE(releasedAtEnd + (1 << 20) + 8192, streamSize);

  const TComparison comparison = CompareWithOracle(*oracle, r.Book);
  for (const auto& mismatch : comparison.Mismatches) ADD_FAILURE() << mismatch;
  ASSERT_TRUE(comparison.ByType.count("number") && comparison.ByType.count("text"));
  EXPECT_EQ(comparison.ByType.at("number"), std::make_pair(160000, 160000));
  EXPECT_EQ(comparison.ByType.at("text"), std::make_pair(40000, 40000));
}

}  // namespace
}  // namespace tabulora
