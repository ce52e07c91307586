/*
 * Builds BIFF8 workbook streams in memory from raw record ids and byte layouts, reads them with
 * ReadStream or a TcxExcelFileReader, and checks what lands in the recorded book: texts, value
 * kinds, styles, sheets, names, sizes, progress, warnings and refusals. Each test fills a globals
 * builder and one or more TSheetLayout bodies, joins them with BuildWorkbook, and inspects the
 * TReadResult the read filled. CellData and FormulaData take the row before the column, while
 * CellAt, Sheet::Cell, TRect and TPoint take the column first. CellAt returns one shared empty
 * cell where nothing was recorded, so an expected empty text also passes for an absent cell.
 */
#include "biff_workbook_builder.h"

#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tabulora {
namespace {

using namespace testing;

// Reads the stream without format settings and returns the same result object, so a test can read
// and use it in one expression.
TReadResult& Read(const std::vector<std::uint8_t>& stream, TReadResult& result) {
  ReadStream(stream, result);
  return result;
}

// Absent cells map to one static default-constructed cell instead of null, so expectations never
// dereference a missing pointer.
const TRecordedCell& CellAt(TReadResult& r, std::size_t page, int col, int row) {
  const TRecordedCell* cell = r.Book.Sheet(page).Cell(col, row);
  static const TRecordedCell kNone;
  return cell ? *cell : kNone;
}

// Number records become Number texts, strings stay Plain even when they look like numbers,
// booleans or dates, booleans and known error codes become Typed resource texts, and every record
// keeps the style of the XF it names.
TEST(BiffReader, ValueRecordsBecomeCellTexts) {
  TBiffBuilder globals = StandardGlobals();
  globals.Record(0x00E0, XfData(0, 2));  // XF 16: a number format
  // Shared strings 0 and 1, used from row 5; they must stay plain text rather than turn into a
  // boolean and a date.
  globals.Record(0x00FC, SstOf({"TRUE", "1/2/2013"}));
  TSheetLayout sheet{"Values"};
  // A multi-value record for row 3 starting at column 1: three XF-and-value pairs follow, then the
  // last column, 3.
  std::vector<std::uint8_t> mulrk = Bytes({3, 1});
  // The same three values as the single records in row 1, so both paths must give "1", "2" and
  // "0.02".
  for (std::uint32_t rk : {0x3FF00000u, 10u, 11u}) {
    PutU16(mulrk, 16);
    PutU32(mulrk, rk);
  }
  PutU16(mulrk, 3);
  // CellData(1, 2, ...) lands at column 2, row 1. Under RK packing Rk(10) has the integer bit and
  // no divide-by-100 bit, giving 10 >> 2 = 2; Rk(11) also divides by 100, giving 0.02; 0xFFFFFFFE
  // shifts to -1.
  sheet.Body.Record(0x0203, CellData(0, 0, 16, Double(1234.5)))
      .Record(0x027E, CellData(1, 0, 15, Rk(0x3FF00000)))
      .Record(0x027E, CellData(1, 1, 15, Rk(10)))
      .Record(0x027E, CellData(1, 2, 15, Rk(11)))
      .Record(0x027E, CellData(1, 3, 15, Rk(0xFFFFFFFE)))
      .Record(0x00BD, mulrk)
      .Record(0x0204, CellData(4, 0, 15, Label("00123")))
      .Record(0x0204, CellData(4, 1, 15, Label("1E5")))
      .Record(0x00D6, CellData(4, 2, 15, Label("$5")))
      .Record(0x00FD, CellData(5, 0, 15, Rk(0)))
      .Record(0x00FD, CellData(5, 1, 15, Rk(1)))
      .Record(0x0205, CellData(6, 0, 15, {1, 0}))
      .Record(0x0205, CellData(6, 1, 15, {0, 0}))
      .Record(0x0205, CellData(6, 2, 15, {0x2A, 1}))
      .Record(0x0205, CellData(6, 3, 15, {0x07, 1}))
      .Record(0x0205, CellData(6, 4, 16, {0x03, 1}))  // unknown error code: style only
      .Record(0x0201, CellData(7, 0, 16))
      .Record(0x00BE, Bytes({7, 1, 16, 16, 2}));
  TReadResult r;
  Read(BuildWorkbook(globals, {sheet}), r);

  struct TExpect {
    int Col, Row;
    std::u16string Text;
    TValueKind Kind;
  };
  // Row 6 holds the booleans and errors; the unknown error code leaves no value. In row 7 the
  // single blank record comes out Typed with empty text, while the two cells of the multi-blank
  // record have no kind.
  const TExpect cases[] = {
      {0, 0, u"1234.5", TValueKind::Number},  {0, 1, u"1", TValueKind::Number},
      {1, 1, u"2", TValueKind::Number},       {2, 1, u"0.02", TValueKind::Number},
      {3, 1, u"-1", TValueKind::Number},      {1, 3, u"1", TValueKind::Number},
      {2, 3, u"2", TValueKind::Number},       {3, 3, u"0.02", TValueKind::Number},
      {0, 4, u"00123", TValueKind::Plain},    {1, 4, u"1E5", TValueKind::Plain},
      {2, 4, u"$5", TValueKind::Plain},       {0, 5, u"TRUE", TValueKind::Plain},
      {1, 5, u"1/2/2013", TValueKind::Plain}, {0, 6, ResString(TResString::sTrue), TValueKind::Typed},
      {1, 6, ResString(TResString::sFalse), TValueKind::Typed},
      {2, 6, ResString(TResString::sErrNA), TValueKind::Typed},
      {3, 6, ResString(TResString::sErrDivZero), TValueKind::Typed},
      {4, 6, u"", TValueKind::None},          {0, 7, u"", TValueKind::Typed},
      {1, 7, u"", TValueKind::None},          {2, 7, u"", TValueKind::None},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::make_pair(test.Col, test.Row)));
    const TRecordedCell& cell = CellAt(r, 0, test.Col, test.Row);
    EXPECT_EQ(cell.Text, test.Text);
    EXPECT_EQ(cell.Kind, test.Kind);
  }
  // Styles come from the XF named by each record, also for value-less records.
  for (auto [col, row] : {std::pair{0, 0}, {4, 6}, {0, 7}, {1, 7}, {2, 7}, {1, 3}}) {
    const TRecordedCell& cell = CellAt(r, 0, col, row);
    ASSERT_TRUE(cell.Style.has_value());
    // XF 16 was given format 2, so every checked cell, value-less ones included, must carry it.
    EXPECT_EQ(cell.Style->FormatIndex, 2);
  }
}

// Under de-DE the decimal point in number texts becomes a comma: 1234.5 reads "1234,5" and Rk(11)
// reads "0,02".
TEST(BiffReader, NumbersUseTheLocaleDecimalSeparator) {
  TSheetLayout sheet{"S"};
  sheet.Body.Record(0x0203, CellData(0, 0, 15, Double(1234.5)))
      .Record(0x027E, CellData(0, 1, 15, Rk(11)));
  TReadResult r;
  // The third argument overrides the default format settings; the dereference expects ForLocale to
  // know "de-DE".
  ReadStream(BuildWorkbook(StandardGlobals(), {sheet}), r, *TFormatSettings::ForLocale("de-DE"));
  EXPECT_EQ(CellAt(r, 0, 0, 0).Text, u"1234,5");
  EXPECT_EQ(CellAt(r, 0, 1, 0).Text, u"0,02");
}

TEST(BiffReader, SharedStringsAcrossContinueRecords) {
  TBiffBuilder globals = StandardGlobals();
  // String 1 switches from 8-bit to UTF-16 at the boundary; string 2's header
  // would begin in the last two bytes of the first CONTINUE record, which are
  // padding; string 3 is rich text whose runs straddle a boundary.
  std::vector<std::uint8_t> sst;
  // Total and unique counts of 3, then string 1's header: 6 characters, of which only "abc" fit in
  // this record.
  PutU32(sst, 3);
  PutU32(sst, 3);
  PutU16(sst, 6);
  PutCompressed(sst, "abc");
  // The flag byte 0x01 that opens this CONTINUE switches the rest of string 1 to two-byte
  // characters: U+2014, e and f complete its six; 0xAA 0xBB are the padding the reader must step
  // over.
  std::vector<std::uint8_t> continued = {0x01, 0x14, 0x20, 'e', 0, 'f', 0, 0xAA, 0xBB};
  std::vector<std::uint8_t> second;
  PutU16(second, 2);
  PutCompressed(second, "xy");
  // String 3 is flagged 0x08 as rich text with formatting runs after its three characters; the run
  // bytes continue into the next CONTINUE and must not reach the text "ric".
  std::vector<std::uint8_t> rich = {3, 0, 0x08, 2, 0, 'r', 'i', 'c', 1, 0, 2, 0, 3, 0};
  second.insert(second.end(), rich.begin(), rich.end());
  std::vector<std::uint8_t> third = {4, 0, 5, 0};
  globals.Record(0x00FC, sst).Record(kBiffContinue, continued).Record(kBiffContinue, second)
      .Record(kBiffContinue, third);
  TSheetLayout sheet{"S"};
  // Column 0, rows 0 to 2, index strings 0 to 2 in order.
  for (std::uint16_t i = 0; i < 3; ++i) sheet.Body.Record(0x00FD, CellData(i, 0, 15, Rk(i)));
  TReadResult r;
  Read(BuildWorkbook(globals, {sheet}), r);
  EXPECT_EQ(CellAt(r, 0, 0, 0).Text, u"abc\u2014ef");
  EXPECT_EQ(CellAt(r, 0, 0, 1).Text, u"xy");
  EXPECT_EQ(CellAt(r, 0, 0, 2).Text, u"ric");
}

// An embedded chart substream, nested ones included, is skipped up to its matching end record, a
// chart sheet yields no page, and visibility and protection come from each sheet.
TEST(BiffReader, SheetsChartsAndVisibility) {
  TSheetLayout first{"First"};
  first.Body.Record(0x0203, CellData(0, 0, 15, Double(1)));
  // An embedded chart: its records are skipped, the sheet's records behind it are not.
  first.Body.Record(0x0809, BofData(kBofChart))
      .Record(0x0203, CellData(9, 9, 15, Double(99)))
      .Record(0x0809, BofData(kBofChart))  // a nested substream inside the chart
      .Record(0x000A, {})
      .Record(0x00E5, Bytes({0}))
      .Record(0x000A, {})
      .Record(0x0203, CellData(1, 0, 15, Double(2)))
      .Record(0x00E5, Bytes({1, 2, 3, 0, 1}))
      .Record(0x023E, Bytes({0x0001, 0, 0, 0, 0}));
  // This layout is expected to yield no page, which makes Hidden page 1 and VeryHidden page 2.
  TSheetLayout chart{"Chart", 0, 2};
  chart.Body.Record(0x0203, CellData(5, 5, 15, Double(5)));
  TSheetLayout hidden{"Hidden", 1};
  hidden.Body.Record(0x0203, CellData(0, 0, 15, Double(3)));
  TSheetLayout veryHidden{"VeryHidden", 2};
  // This record in the very hidden sheet is expected to set that sheet's Protected flag, not the
  // book's.
  veryHidden.Body.Record(0x0012, Bytes({1}));
  TReadResult r;
  Read(BuildWorkbook(StandardGlobals(), {first, chart, hidden, veryHidden}), r);

  // Four layouts but three pages: the chart sheet is not counted.
  ASSERT_EQ(r.Book.PageCount(), 3);
  const std::u16string names[] = {u"First", u"Hidden", u"VeryHidden"};
  const bool visible[] = {true, false, false};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.Book.Sheet(i).Name, names[i]);
    EXPECT_EQ(r.Book.Sheet(i).Visible, visible[i]);
  }
  EXPECT_EQ(CellAt(r, 0, 0, 0).Text, u"1");
  EXPECT_EQ(CellAt(r, 0, 0, 1).Text, u"2");
  // The value at (9, 9) lies inside the chart substream and must not reach the sheet.
  EXPECT_EQ(r.Book.Sheet(0).Cell(9, 9), nullptr);
  ASSERT_EQ(r.Book.Sheet(0).Merged.size(), 1u);
  // Only the merged area read after the chart's end counts: columns 0 to 1, rows 2 to 3, as
  // TRect{left, top, right, bottom}.
  EXPECT_EQ(r.Book.Sheet(0).Merged[0], (TRect{0, 2, 1, 3}));
  EXPECT_EQ(r.Book.Sheet(0).Cell(5, 5), nullptr);
  // The flags value 1 of the window record after the chart is expected to show formulas and hide
  // grid lines.
  EXPECT_EQ(r.Book.Sheet(0).ShowFormulas, std::optional<bool>(true));
  EXPECT_EQ(r.Book.Sheet(0).ShowGrid, std::optional<bool>(false));
  EXPECT_EQ(CellAt(r, 1, 0, 0).Text, u"3");
  EXPECT_TRUE(r.Book.Sheet(2).Protected);
  EXPECT_FALSE(r.Book.Protected);
}

// A dimensions record claiming rows 0 to 2 and columns 0 to 1 is widened by the cells actually
// found: row 40000 and the blanks over columns 4 to 6 give at least 40001 rows and 7 columns.
TEST(BiffReader, UnderstatedDimensionsCoverEveryCell) {
  TSheetLayout sheet{"S"};
  std::vector<std::uint8_t> dimensions;
  PutU32(dimensions, 0);
  PutU32(dimensions, 2);
  PutU16(dimensions, 0);
  PutU16(dimensions, 1);
  PutU16(dimensions, 0);
  // Row 3, first column 4, three XFs of 15, last column 6.
  std::vector<std::uint8_t> mulblank = Bytes({3, 4, 15, 15, 15, 6});
  sheet.Body.Record(0x0200, dimensions)
      .Record(0x0203, CellData(0, 0, 15, Double(1)))
      .Record(0x0203, CellData(40000, 5, 15, Double(2)))
      .Record(0x00BE, mulblank);
  TReadResult r;
  Read(BuildWorkbook(StandardGlobals(), {sheet}), r);
  ASSERT_FALSE(r.Book.Sheet(0).Dimensions.empty());
  // Dimensions holds (columns, rows) pairs; back() is the widened one.
  const auto [cols, rows] = r.Book.Sheet(0).Dimensions.back();
  EXPECT_GE(cols, 7);
  EXPECT_GE(rows, 40001);
  EXPECT_EQ(CellAt(r, 0, 5, 40000).Text, u"2");
}

TEST(BiffReader, DimensionsAreCappedToTheSheetSize) {
  TSheetLayout sheet{"S"};
  std::vector<std::uint8_t> dimensions;
  PutU32(dimensions, 0);
  // 70000 rows and 300 columns exceed the sheet and are expected to come out as 255 columns and
  // 65535 rows.
  PutU32(dimensions, 70000);
  PutU16(dimensions, 0);
  PutU16(dimensions, 300);
  PutU16(dimensions, 0);
  sheet.Body.Record(0x0200, dimensions);
  TReadResult r;
  Read(BuildWorkbook(StandardGlobals(), {sheet}), r);
  ASSERT_EQ(r.Book.Sheet(0).Dimensions.size(), 1u);
  EXPECT_EQ(r.Book.Sheet(0).Dimensions[0], std::make_pair(255, 65535));
}

// In a 1904 file a date-formatted serial gets 1462 added, so it names the same calendar date as in
// a 1900 file; plain numbers and times stay as stored.
TEST(BiffReader, DatesOf1904FilesShowTheWritersCalendarDates) {
  for (bool is1904 : {false, true}) {
    SCOPED_TRACE(is1904);
    TBiffBuilder globals = StandardGlobals();
    // The 1904 flag record, written as 0 on the first pass and 1 on the second.
    globals.Record(0x0022, Bytes({static_cast<std::uint16_t>(is1904)}));
    globals.Record(0x00E0, XfData(0, 14));  // XF 16: a date
    globals.Record(0x00E0, XfData(0, 21));  // XF 17: a time
    TSheetLayout sheet{"S"};
    // Rows 0 and 1 use the date XF 16; Rk(10) is 2, so the 1904 pass expects 1464 there. Row 2
    // uses the plain XF 15 and row 3 the time XF 17.
    sheet.Body.Record(0x0203, CellData(0, 0, 16, Double(41275)))
        .Record(0x027E, CellData(1, 0, 16, Rk(10)))
        .Record(0x0203, CellData(2, 0, 15, Double(41275)))
        .Record(0x0203, CellData(3, 0, 17, Double(0.5)));
    TReadResult r;
    Read(BuildWorkbook(globals, {sheet}), r);
    const double shift = is1904 ? 1462 : 0;
    EXPECT_EQ(r.Date1904, is1904);
    EXPECT_EQ(r.Book.Date1904, std::optional<bool>(is1904));
    EXPECT_EQ(std::stod(Utf16ToUtf8(CellAt(r, 0, 0, 0).Text)), 41275 + shift);
    EXPECT_EQ(std::stod(Utf16ToUtf8(CellAt(r, 0, 0, 1).Text)), 2 + shift);
    EXPECT_EQ(CellAt(r, 0, 0, 2).Text, u"41275");
    EXPECT_EQ(CellAt(r, 0, 0, 3).Text, u"0.5");
  }
}

}  // namespace
}  // namespace tabulora

namespace tabulora {
namespace {

using namespace testing;

TEST(BiffReader, FormulasGoThroughTheConverter) {
  TSheetLayout sheet{"S"};
  const std::vector<std::uint8_t> shared = {0x24, 1, 0, 0, 0xC0};  // a relative reference
  std::vector<std::uint8_t> shrfmla = Bytes({0, 2});  // rows 0..2
  shrfmla.insert(shrfmla.end(), {1, 1});               // column 1 only
  PutU16(shrfmla, 0);
  PutU16(shrfmla, static_cast<std::uint16_t>(shared.size()));
  shrfmla.insert(shrfmla.end(), shared.begin(), shared.end());
  const std::vector<std::uint8_t> exp = {0x01, 0, 0, 1, 0};  // ptgExp to B1
  // The anchor formula at column 1, row 0 comes before the shared record it needs, so the reader
  // must keep it until the body arrives. Column 1, row 1 lies in the range but holds a number, and
  // column 1, row 2 points at the anchor as well.
  sheet.Body.Record(0x0006, FormulaData(0, 0, 16, {0x1E, 7, 0}))
      .Record(0x0006, FormulaData(5, 0, 15, {0x42, 1, 0xEE, 0}))
      .Record(0x0006, FormulaData(0, 1, 16, exp))
      .Record(0x04BC, shrfmla)
      .Record(0x0203, CellData(1, 1, 15, Double(7)))   // inside the range, not shared
      .Record(0x0006, FormulaData(2, 1, 15, exp))
      .Record(0x0006, FormulaData(6, 0, 15, {0x2A, 0, 0, 0, 0}));
  // XF 16 gets format 4, used by the formula at A1 and by the anchor.
  TBiffBuilder globals = StandardGlobals();
  globals.Record(0x00E0, XfData(0, 4));  // XF 16
  TReadResult r;
  Read(BuildWorkbook(globals, {sheet}), r);

  EXPECT_EQ(CellAt(r, 0, 0, 0).Text, FakeFormulaText(std::vector<std::uint8_t>{0x1E, 7, 0}));
  EXPECT_EQ(CellAt(r, 0, 0, 0).Kind, TValueKind::Formula);
  EXPECT_EQ(CellAt(r, 0, 0, 0).Style->FormatIndex, 4);
  EXPECT_TRUE(r.HasUnknownFunction);
  // The anchor shows the converted shared body and keeps the format of its own formula record.
  EXPECT_EQ(CellAt(r, 0, 1, 0).Text, FakeFormulaText(shared));
  EXPECT_EQ(CellAt(r, 0, 1, 0).Style->FormatIndex, 4);
  EXPECT_EQ(CellAt(r, 0, 1, 1).Text, u"7");
  EXPECT_EQ(CellAt(r, 0, 1, 1).Kind, TValueKind::Number);
  EXPECT_EQ(CellAt(r, 0, 1, 2).Text, FakeFormulaText(shared));
  // A formula that lost a reference stays a formula, the rest of it kept.
  EXPECT_EQ(CellAt(r, 0, 0, 6).Text, FakeFormulaText(std::vector<std::uint8_t>{0x2A, 0, 0, 0, 0}));
  EXPECT_EQ(CellAt(r, 0, 0, 6).Kind, TValueKind::Formula);
  // The shared body is converted once per referring cell, at that cell.
  std::vector<std::pair<int, int>> sharedCalls;
  // Calls lists every conversion the fake converter performed; only shared-body calls are kept,
  // with their cell.
  for (const auto& call : r.Converter.Calls) {
    if (call.Source == TcxBiffFormulaSource::fsSharedFormula) sharedCalls.emplace_back(call.Col, call.Row);
    EXPECT_NE(call.Tokens.front(), 0x01);  // the converter never sees the anchor marker
  }
  // Exactly the two cells that point at the anchor, in reading order; the number cell between them
  // is not one of them.
  EXPECT_EQ(sharedCalls, (std::vector<std::pair<int, int>>{{1, 0}, {1, 2}}));
}

// An array formula reaches the sheet once, over its range, with the text of
// its first cell; a data table with its inputs, its cells with the values
// the file cached, whatever the order of their records. A range larger than
// the records that point at it is damage and left out.
TEST(BiffReader, ArrayFormulasAndDataTablesReachTheSheetWhole) {
  TSheetLayout sheet{"S"};
  const std::vector<std::uint8_t> body = {0x1E, 1, 0};
  // Array over rows 3 to 4 of column 2, whose body stands for the whole range.
  std::vector<std::uint8_t> array = Bytes({3, 4});
  array.insert(array.end(), {2, 2});
  PutU16(array, 0);
  PutU32(array, 0);
  PutU16(array, static_cast<std::uint16_t>(body.size()));
  array.insert(array.end(), body.begin(), body.end());
  // Marker to the array's first cell, row 3, column 2, used by both of its cells.
  const std::vector<std::uint8_t> exp = {0x01, 3, 0, 2, 0};
  // A table of two inputs over E1:F2: row input A1, column input B7.
  std::vector<std::uint8_t> table = Bytes({0, 1});
  // Columns 4 to 5, then flags 0x08, which reach the data table unchanged.
  table.insert(table.end(), {4, 5, 0x08, 0});
  PutU16(table, 0);
  PutU16(table, 0);
  // Column input row 6, column 1: B7, expected as TPoint{1, 6}; the two zeros before it are the
  // row input A1.
  PutU16(table, 6);
  PutU16(table, 1);
  // Marker to the table's first cell, row 0, column 4.
  const std::vector<std::uint8_t> tbl = {0x02, 0, 0, 4, 0};
  // The second cell of the array is formatted as text ("@"): its formula is
  // a formula all the same.
  sheet.Body.Record(0x0006, FormulaData(3, 2, 15, exp))
      .Record(0x0221, array)
      .Record(0x0006, FormulaData(4, 2, 16, exp))
      .Record(0x0006, FormulaData(0, 4, 15, tbl, 7.5))
      .Record(0x0236, table)
      .Record(0x0006, FormulaData(1, 4, 15, tbl, 8))
      .Record(0x0006, FormulaData(0, 5, 15, tbl, 8.5))
      .Record(0x0006, FormulaData(1, 5, 15, tbl, 9));
  // Damage: an array over 60,000 rows of which one cell has its record.
  std::vector<std::uint8_t> huge = Bytes({10, 60000});
  huge.insert(huge.end(), {7, 7});
  PutU16(huge, 0);
  PutU32(huge, 0);
  PutU16(huge, static_cast<std::uint16_t>(body.size()));
  huge.insert(huge.end(), body.begin(), body.end());
  // The damaged array's only formula comes before its record; a range of 60,000 rows with one
  // referring cell is expected to be dropped, leaving column 7, row 11 empty.
  sheet.Body.Record(0x0006, FormulaData(10, 7, 15, {0x01, 10, 0, 7, 0})).Record(0x0221, huge);
  TBiffBuilder globals = StandardGlobals();
  // Format 49 on XF 16, given to the array's second cell.
  globals.Record(0x00E0, XfData(0, 49));  // XF 16
  TReadResult r;
  Read(BuildWorkbook(globals, {sheet}), r);
  const TRecordingSheet& s = *r.Book.Sheets.at(0);
  ASSERT_EQ(s.Arrays.size(), 1u);
  // Column 2, rows 3 to 4, as TRect{left, top, right, bottom}.
  EXPECT_EQ(s.Arrays[0].first, (TRect{2, 3, 2, 4}));
  EXPECT_EQ(s.Arrays[0].second, FakeFormulaText(body));
  for (int row : {3, 4}) {
    EXPECT_EQ(CellAt(r, 0, 2, row).Text, FakeFormulaText(body));
    EXPECT_EQ(CellAt(r, 0, 2, row).Kind, TValueKind::Formula);
  }
  ASSERT_EQ(s.Tables.size(), 1u);
  EXPECT_EQ(s.Tables[0].first, (TRect{4, 0, 5, 1}));
  EXPECT_EQ(s.Tables[0].second, (TcxSSDataTable{0x08, TPoint{0, 0}, TPoint{1, 6}}));
  // Cached results survive whether the formula came before the table record (7.5 at E1) or after
  // it (9 at F2).
  EXPECT_EQ(CellAt(r, 0, 4, 0).FileResult, TcxSSCellValue(7.5));
  EXPECT_EQ(CellAt(r, 0, 5, 1).FileResult, TcxSSCellValue(9.0));
  EXPECT_EQ(CellAt(r, 0, 4, 0).Kind, TValueKind::Formula);
  EXPECT_EQ(s.Cell(7, 11), nullptr);
  EXPECT_EQ(CellAt(r, 0, 2, 4).Style->FormatIndex, 49);
}

TEST(BiffReader, GlobalsRecords) {
  TBiffBuilder globals;
  // Height 200, flags 0x000A, colour index 10, weight 700, then underline 1 and name length 5; the
  // expected style shows these together as bold, italic, underline and strike-out.
  std::vector<std::uint8_t> font = Bytes({200, 0x000A, 10, 700, 0});
  font.insert(font.end(), {1, 0, 0, 0, 5});
  PutCompressed(font, "Arial");
  for (int i = 0; i < 6; ++i) globals.Record(0x0031, font);
  font[0] = 240;  // the seventh font record: file index 7, as index 4 is never used
  // Byte 14 is the name length, now 7; the resize drops "Arial" before "Courier" is appended.
  font[14] = 7;
  font.resize(15);
  PutCompressed(font, "Courier");
  globals.Record(0x0031, font);
  // Custom formats under indexes 164 and 170 with their strings.
  std::vector<std::uint8_t> format = Bytes({164, 8});
  PutCompressed(format, "dd/mm/yy");
  globals.Record(0x041E, format);
  format = Bytes({170, 5});
  PutCompressed(format, "0.00%");
  globals.Record(0x041E, format);
  // Font 7 with format 164; after the fifteen plain XFs below it becomes XF 15, which the book
  // takes as its default style.
  std::vector<std::uint8_t> xf = XfData(7, 164, 0);
  xf[6] = 0x2B;                             // right aligned with word break, vertical centre
  xf[8] = 0x30;                             // shrink to fit and merge
  xf[10] = 0x21;                            // left thin, right medium
  xf[12] = 10;                              // left colour index 10
  xf[17] = 0x04;                            // solid fill
  xf[18] = 12 | 0x80;                      // pattern colour 12, background colour 9
  xf[19] = 0x04;
  // Fifteen plain XFs put the custom one at XF 15, followed by XF 16 with format 170 and XF 17
  // with format 99.
  for (int i = 0; i < 15; ++i) globals.Record(0x00E0, XfData(0, 0));
  globals.Record(0x00E0, xf);
  globals.Record(0x00E0, XfData(0, 170));
  globals.Record(0x00E0, XfData(0, 99));  // no FORMAT record: General
  // 56 entries, entry i holding bytes i, 2, 3, so entry 5 reads 0x030205 with the first byte
  // lowest.
  std::vector<std::uint8_t> palette = Bytes({56});
  for (int i = 0; i < 56; ++i) palette.insert(palette.end(), {std::uint8_t(i), 2, 3, 0});
  globals.Record(0x0092, palette);
  // Workbook-level protection, expected to set Book.Protected.
  globals.Record(0x0012, Bytes({1}));
  // EXTERNSHEET: reference 0 is sheet 1.
  globals.Record(0x0017, Bytes({1, 0, 1, 1}));
  // Option flags 0, shortcut 0, name length 4, formula size 9; the rest of the fixed part up to
  // byte 14 is zero.
  std::vector<std::uint8_t> name = {0, 0, 0, 4};
  PutU16(name, 9);
  name.resize(14, 0);
  PutCompressed(name, "Area");
  // A 3-D area on EXTERNSHEET entry 0, rows 1 to 4, columns 2 to 3, expected as page 1 and
  // TRect{2, 1, 3, 4}.
  name.push_back(0x3B);
  for (std::uint16_t v : {0, 1, 4, 2, 3}) PutU16(name, v);
  globals.Record(0x0018, name);
  name = {0, 0, 0, 4};
  PutU16(name, 5);
  name.resize(14, 0);
  PutCompressed(name, "Cell");
  // A reference to row 7 with column word 0xC002, whose two high bits are relative flags, leaving
  // column 2; it names no sheet, so its page is -1.
  name.push_back(0x24);
  for (std::uint16_t v : {7, 0xC002}) PutU16(name, v);
  globals.Record(0x0018, name);
  TSheetLayout first{"A"}, second{"B"};
  // Blank cells in row 0, columns 0 to 2, with XFs 15, 16 and 17.
  first.Body.Record(0x0201, CellData(0, 0, 15)).Record(0x0201, CellData(0, 1, 16))
      .Record(0x0201, CellData(0, 2, 17));
  TReadResult r;
  Read(BuildWorkbook(globals, {first, second}), r);

  ASSERT_TRUE(r.Book.DefaultStyle.has_value());
  const TcxSSCellStyleRec& style = *r.Book.DefaultStyle;
  EXPECT_EQ(style.FormatIndex, 164);
  ASSERT_TRUE(r.Book.DefaultFont.has_value());
  const TcxSSFontRec& font6 = *r.Book.DefaultFont;
  EXPECT_EQ(font6.Name, u"Courier");  // file font index 7 is the seventh record
  EXPECT_EQ(font6.Size, 12);
  // Colour indexes come out 8 lower throughout: font colour 10 gives 2, left border 10 gives 2,
  // pattern colour 12 gives BrushBkColor 4 and background colour 9 gives BrushFgColor 1.
  EXPECT_EQ(font6.FontColor, 2);
  EXPECT_EQ(font6.Style, FontStyleBit(fsBold) | FontStyleBit(fsItalic) |
                                      FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut));
  EXPECT_EQ(style.HorzAlign, haRIGHT);
  EXPECT_TRUE(style.WordBreak);
  EXPECT_EQ(style.VertAlign, vaBOTTOM);
  EXPECT_EQ(style.CellState, CellStateBit(cShrinkToFit) | CellStateBit(cMerge));
  EXPECT_EQ(style.Borders[eLeft], (TcxSSEdgeStyleRec{lsThin, 2}));
  EXPECT_EQ(style.Borders[eRight], (TcxSSEdgeStyleRec{lsMedium, kAutomaticColor}));
  EXPECT_EQ(style.BrushStyle, fsSolid);
  EXPECT_EQ(style.BrushBkColor, 4);
  EXPECT_EQ(style.BrushFgColor, 1);
  // Format 170 ("0.00%") is expected as index 10, and format 99, which has no FORMAT record, as 0.
  EXPECT_EQ(CellAt(r, 0, 1, 0).Style->FormatIndex, 10);
  EXPECT_EQ(CellAt(r, 0, 2, 0).Style->FormatIndex, 0);
  ASSERT_TRUE(r.Book.Palette.has_value());
  EXPECT_EQ((*r.Book.Palette)[5], 0x030205u);
  EXPECT_TRUE(r.Book.Protected);
  ASSERT_EQ(r.Book.Names.size(), 2u);
  EXPECT_EQ(r.Book.Names[0].Name, u"Area");
  EXPECT_EQ(r.Book.Names[0].Page, 1);
  EXPECT_EQ(r.Book.Names[0].Area, (TRect{2, 1, 3, 4}));
  EXPECT_EQ(r.Book.Names[1].Page, -1);
  EXPECT_EQ(r.Book.Names[1].Area, (TRect{2, 7, 2, 7}));
}

// A name's 3-D reference counts EXTERNSHEET entries, which may outnumber
// the sheets: entry 3 of four refers to the second of two sheets.
TEST(BiffReader, NameOnALaterExternSheetEntry) {
  TBiffBuilder globals;
  std::vector<std::uint8_t> externSheet = Bytes({4});
  // Four entries of (0, sheet, sheet): three for sheet 0, the fourth for sheet 1.
  for (std::uint16_t sheet : {0, 0, 0, 1})
    for (std::uint16_t v : {std::uint16_t(0), sheet, sheet}) PutU16(externSheet, v);
  globals.Record(0x0017, externSheet);
  std::vector<std::uint8_t> name = {0, 0, 0, 4};
  PutU16(name, 11);
  name.resize(14, 0);
  PutCompressed(name, "Late");
  name.push_back(0x3B);
  // Entry 3, rows 0 to 9, columns 0 to 25; the entry index, not the sheet index, picks page 1.
  for (std::uint16_t v : {3, 0, 9, 0, 25}) PutU16(name, v);
  globals.Record(0x0018, name);
  TReadResult r;
  Read(BuildWorkbook(globals, {TSheetLayout{"A"}, TSheetLayout{"B"}}), r);
  ASSERT_EQ(r.Book.Names.size(), 1u);
  EXPECT_EQ(r.Book.Names[0].Page, 1);
  EXPECT_EQ(r.Book.Names[0].Area, (TRect{0, 0, 25, 9}));
}

TEST(BiffReader, FewerThanSixteenXfsAndShortPalettes) {
  TBiffBuilder globals;
  globals.Record(0x00E0, XfData(0, 0));
  // A palette announcing 54 colours, not 56, is expected to be ignored entirely.
  std::vector<std::uint8_t> palette = Bytes({54});
  palette.resize(2 + 54 * 4, 1);
  globals.Record(0x0092, palette);
  TReadResult r;
  Read(BuildWorkbook(globals, {TSheetLayout{"S"}}), r);
  // A single XF means there is no XF 15, so no default style.
  EXPECT_FALSE(r.Book.DefaultStyle.has_value());
  EXPECT_FALSE(r.Book.Palette.has_value());
}

TEST(BiffReader, SizesInPixels) {
  // The scoped object installs this measurer for the rest of the test and undoes that at scope
  // exit.
  TApproximateTextMeasurer measurer(96);
  TScopedTextMeasurer scoped(measurer);
  TSheetLayout sheet{"S"};
  // Row 2, columns 0 to 4, height 300, option 0x0020, which is expected to hide the row.
  std::vector<std::uint8_t> row = Bytes({2, 0, 4, 300, 0, 0, 0x0020, 15});
  // Row 3 with height word 0x80FF and option 0x0080 is expected to leave no row entry.
  std::vector<std::uint8_t> ignored = Bytes({3, 0, 4, 0x80FF, 0, 0, 0x0080, 15});
  sheet.Body.Record(0x0208, row).Record(0x0208, ignored)
      .Record(0x0225, Bytes({0, 255}))
      .Record(0x0055, Bytes({10}))
      .Record(0x007D, Bytes({1, 3, 2560, 15, 1}));
  TReadResult r;
  Read(BuildWorkbook(StandardGlobals(), {sheet}), r);
  const TRecordingSheet& s = r.Book.Sheet(0);
  ASSERT_EQ(s.Rows.count(2), 1u);
  EXPECT_EQ(s.Rows.at(2).Size, 20);  // Round(300 / 20 * 1.325) = Round(19.875)
  EXPECT_EQ(s.Rows.at(2).OriginalSize, 300);
  EXPECT_FALSE(s.Rows.at(2).Visible);
  EXPECT_EQ(s.Rows.count(3), 0u);
  EXPECT_EQ(s.DefaultRowHeight, 20);
  EXPECT_EQ(s.DefaultRowHeightUnits, 255);
  EXPECT_EQ(s.DefaultColumnWidth, 84);  // Round(10 * 8.38)
  EXPECT_EQ(s.DefaultColumnWidthUnits, 0);  // characters, not 1/256 of one
  // 10 characters of the default font's digit width.
  TFontAttributes arial;
  arial.Name = u"Arial";
  // Width of one digit in Arial from the same measurer; this handle is the one live font counted
  // at the end.
  const int digit = measurer.TextExtent(measurer.CreateFontHandle(arial), u"1").Width;
  for (int col = 1; col <= 3; ++col) {
    ASSERT_EQ(s.Columns.count(col), 1u);
    EXPECT_EQ(s.Columns.at(col).Size, 10 * digit);
    EXPECT_EQ(s.Columns.at(col).OriginalSize, 2560);
    EXPECT_FALSE(s.Columns.at(col).Visible);
    EXPECT_TRUE(s.Columns.at(col).Locked);
  }
  EXPECT_EQ(s.Columns.count(4), 0u);
  EXPECT_EQ(measurer.LiveFontCount(), 1u);  // the reader's own handle is gone again
}

TEST(BiffReader, ProgressInWholePercentsEndsAtHundred) {
  TSheetLayout sheet{"S"};
  // 300 number cells in row 0, enough records for more than 50 progress steps.
  for (std::uint16_t i = 0; i < 300; ++i) sheet.Body.Record(0x0203, CellData(i, 0, 15, Double(i)));
  TReadResult r;
  Read(BuildWorkbook(StandardGlobals(), {sheet}), r);
  ASSERT_FALSE(r.Progress.empty());
  EXPECT_EQ(r.Progress.back(), 100);
  EXPECT_GT(r.Progress.size(), 50u);
  // Each report must be a new whole percent, strictly above the one before.
  for (std::size_t i = 1; i < r.Progress.size(); ++i) EXPECT_GT(r.Progress[i], r.Progress[i - 1]);
}

// A stream of a few megabytes is handed back to the system behind the
// record being read, about every megabyte, while every cell still receives
// what the stream said: the shared strings and the shared formula body met
// at the start serve cells megabytes later.
TEST(BiffReader, TheStreamIsReleasedBehindTheRecordsAsReadingGoesOn) {
  constexpr int kStrings = 100;
  constexpr std::uint16_t kRows = 65535;
  std::vector<std::string> strings;
  for (int i = 0; i < kStrings; ++i) strings.push_back("text " + std::to_string(i));
  TBiffBuilder globals = StandardGlobals();
  globals.Record(0x00FC, SstOf(strings));

  TSheetLayout numbers{"Numbers"};
  const std::vector<std::uint8_t> shared = {0x24, 1, 0, 0, 0xC0};
  // Shared body over rows 0 to 65535 of column 1, anchored at row 0, with one more referring
  // formula at row 65534.
  std::vector<std::uint8_t> shrfmla = Bytes({0, kRows});
  shrfmla.insert(shrfmla.end(), {1, 1});
  PutU16(shrfmla, 0);
  PutU16(shrfmla, static_cast<std::uint16_t>(shared.size()));
  shrfmla.insert(shrfmla.end(), shared.begin(), shared.end());
  const std::vector<std::uint8_t> exp = {0x01, 0, 0, 1, 0};  // ptgExp to B1
  numbers.Body.Record(0x0006, FormulaData(0, 1, 15, exp)).Record(0x04BC, shrfmla);
  // numberAt(0, 1) = 4.5 and numberAt(2, 1) = 6.5: each value is distinct and ends in .5, so every
  // text can be checked.
  auto numberAt = [](int col, int row) { return row * 4.0 + col + 0.5; };
  for (std::uint16_t row = 0; row < kRows; ++row)
    for (std::uint16_t col : {0, 2}) numbers.Body.Record(0x0203, CellData(row, col, 15, Double(numberAt(col, row))));
  numbers.Body.Record(0x0006, FormulaData(kRows - 1, 1, 15, exp));

  TSheetLayout labels{"Labels"};
  for (std::uint16_t row = 0; row < kRows; ++row)
    labels.Body.Record(0x00FD, CellData(row, 0, 15, Rk(row % kStrings)));
  const std::vector<std::uint8_t> stream = BuildWorkbook(globals, {numbers, labels});
  // More than 3 MiB, so releasing about every megabyte must happen several times.
  ASSERT_GT(stream.size(), std::size_t{3} << 20);

  TReadResult r;
  // The reader is driven directly so the progress callback can query ReleasedStreamSize while
  // reading; the callback has to be set before OpenStream.
  TcxExcelFileReader reader(&r.Book, r.Converter, FakeClassifyFormat, TFormatSettings());
  ASSERT_TRUE(reader.AssignWorkbookStream(stream));
  std::vector<std::pair<int, std::size_t>> released;  // per progress step: percent, bytes released
  reader.SetOnProgress([&](int percent) { released.emplace_back(percent, reader.ReleasedStreamSize()); });
  reader.OpenStream();
  EXPECT_EQ(reader.ReleasedStreamSize(), 0u);  // the stream is gone

  // Never beyond the reading position, never more than a megabyte (and the
  // page and record it stands in) behind it.
  const double size = static_cast<double>(stream.size());
  // One megabyte plus 16384 bytes for the page and record in progress.
  const double lag = (1 << 20) + 16384;
  ASSERT_FALSE(released.empty());
  EXPECT_EQ(released.back().first, 100);
  for (const auto& [percent, bytes] : released) {
    SCOPED_TRACE(percent);
    // Half a percent of slack either way: at 50 percent of a 4,000,000-byte stream, released bytes
    // must be at most 2,020,000 and, with the lag added, at least 1,980,000.
    EXPECT_LE(static_cast<double>(bytes), (percent + 0.5) / 100 * size);
    EXPECT_GE(static_cast<double>(bytes) + lag, (percent - 0.5) / 100 * size);
  }

  int wrong = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int col : {0, 2}) {
      // numberAt(2, 3) = 14.5, so the expected text is "14" followed by ".5".
      const std::u16string expected = Utf8ToUtf16(std::to_string(static_cast<int>(numberAt(col, row))) + ".5");
      // All wrong cells are counted, but only the first four become separate failures.
      if (CellAt(r, 0, col, row).Text != expected && ++wrong < 5) ADD_FAILURE() << "number at " << col << "," << row;
    }
    const std::u16string label = Utf8ToUtf16(strings[static_cast<std::size_t>(row % kStrings)]);
    if (CellAt(r, 1, 0, row).Text != label && ++wrong < 5) ADD_FAILURE() << "label at row " << row;
  }
  EXPECT_EQ(wrong, 0);
  // Both ends of the shared range show the body, so the body met at the start still serves row
  // 65534 after the early stream was released.
  for (int row : {0, kRows - 1}) EXPECT_EQ(CellAt(r, 0, 1, row).Text, FakeFormulaText(shared));
}

// Pairs the given globals with one sheet "S" whose body is a copy of the given records.
std::vector<std::uint8_t> WithSheet(const TBiffBuilder& globals, const TBiffBuilder& body) {
  TSheetLayout sheet{"S"};
  sheet.Body = body;
  return BuildWorkbook(globals, {sheet});
}

// The stream offset of the first record with that id.
std::size_t OffsetOf(const std::vector<std::uint8_t>& stream, std::uint16_t id) {
  TBiffRecordStream records(stream);
  TBiffRecord record;
  while (records.Next(record))
    if (record.Id == id) return record.Offset;
  // Reached only when no record has the id: the test fails and the caller gets 0.
  ADD_FAILURE() << "no record " << id;
  return 0;
}

// Formats the location that refusals and warnings carry: id 0x0203 at offset 20 gives "record
// 0x0203 at offset 20".
std::u16string RecordAt(std::uint16_t id, std::size_t offset) {
  char text[64];
  std::snprintf(text, sizeof text, "record 0x%04X at offset %zu", id, offset);
  return Utf8ToUtf16(text);
}

// A stream the reader cannot read is refused with a message that says what
// was wrong and at which record.
TEST(BiffReader, RefusalsSayWhatWasWrongAndWhere) {
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> Stream;
    TResString Reason;
    std::uint16_t Id;
    std::size_t Offset;
  };
  std::vector<TCase> cases;
  {
    TBiffBuilder g = StandardGlobals();
    // The stream must be refused at this record's own offset.
    g.Record(0x002F, Bytes({0, 1, 1}));
    const std::vector<std::uint8_t> s = WithSheet(g, {});
    cases.push_back({"encrypted", s, TResString::sStreamEncrypted, 0x002F, OffsetOf(s, 0x002F)});
  }
  {
    std::vector<std::uint8_t> s = WithSheet(StandardGlobals(), {});
    // The sheet ends with a 20-byte BOF and a 4-byte EOF, so its BOF starts 24 bytes before the
    // end; cutting 10 bytes leaves that BOF 6 bytes short.
    const std::size_t lastBof = s.size() - 4 - 20;  // the sheet's BOF, then its EOF
    s.resize(s.size() - 10);  // cuts the sheet's BOF
    cases.push_back({"truncated", s, TResString::sStreamRecordPastEnd, 0x0809, lastBof});
  }
  {
    TBiffBuilder b;
    b.Record(0x0203, CellData(0, 0, 15, Double(1)));
    // The stream opens with a number cell, so it is refused at offset 0 for lacking a BOF.
    cases.push_back({"no BOF", b.Data, TResString::sStreamNoBof, 0x0203, 0});
  }
  {
    std::vector<std::uint8_t> s = WithSheet(StandardGlobals(), {});
    // Byte 5 is the high byte of the first BOF's version word.
    s[5] = 0x05;  // BIFF5
    cases.push_back({"older BIFF version", s, TResString::sStreamNotBiff8, 0x0809, 0});
  }
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Name);
    TReadResult r;
    try {
      ReadStream(test.Stream, r);
      ADD_FAILURE() << "no error";
    } catch (const ESpreadSheetError& e) {
      // The message is a fixed prefix, the reason and the location in parentheses; the location
      // alone is also left in r.Diagnostic.
      EXPECT_EQ(Utf16ToUtf8(e.Message()),
                "Invalid stream format: " + Utf16ToUtf8(ResString(test.Reason)) + " (" +
                    Utf16ToUtf8(RecordAt(test.Id, test.Offset)) + ")");
      EXPECT_EQ(r.Diagnostic, RecordAt(test.Id, test.Offset));
    }
  }
}

// Damage that other readers tolerate is read through: a record shorter than
// its fields, a shared string table whose count is wrong, a string index
// beyond the table, FORMULA under its old id. One warning per kind of damage
// names how often it occurred and where first.
TEST(BiffReader, ToleratedDamageIsReadThroughWithAWarning) {
  struct TCase {
    const char* Name;
    TBiffBuilder Globals, Body;
    std::vector<std::pair<std::pair<int, int>, std::u16string>> Texts;  // (col, row) -> text
    std::uint16_t WarnedId;  // the record the warning names first, 0 for no warning
    TResString Warning;
  };
  std::vector<TCase> cases;
  // Overwrites the 32-bit count at bytes 4 to 7 so it disagrees with the strings the table holds.
  auto sst = [](std::uint32_t declared, const std::vector<std::string>& strings) {
    std::vector<std::uint8_t> data = SstOf(strings);
    data[4] = static_cast<std::uint8_t>(declared);
    data[5] = data[6] = data[7] = 0;
    return data;
  };
  {
    TCase c{"string index beyond the table", StandardGlobals(), {}, {}, 0x00FD,
            TResString::sStringsBeyondTable};
    c.Globals.Record(0x00FC, SstOf({"a"}));
    // Index 5 is beyond the single string: the cell at column 0, row 1 exists but is empty, and
    // the valid record after it is still read.
    c.Body.Record(0x00FD, CellData(1, 0, 15, Rk(5))).Record(0x00FD, CellData(0, 0, 15, Rk(0)));
    c.Texts = {{{0, 0}, u"a"}, {{0, 1}, u""}};
    cases.push_back(c);
  }
  {
    TCase c{"table declaring more strings than it holds", StandardGlobals(), {}, {}, 0x00FD,
            TResString::sStringsBeyondTable};
    // Declares 5, holds 2: index 4 beyond the held strings warns the same way as an index beyond
    // the declared count.
    c.Globals.Record(0x00FC, sst(5, {"a", "b"}));
    c.Body.Record(0x00FD, CellData(1, 0, 15, Rk(4))).Record(0x00FD, CellData(0, 0, 15, Rk(1)));
    c.Texts = {{{0, 0}, u"b"}, {{0, 1}, u""}};
    cases.push_back(c);
  }
  {
    // Declaring fewer is no damage: all three held strings are read and index 2 gives "c" without
    // a warning.
    TCase c{"table declaring fewer strings than it holds", StandardGlobals(), {}, {}, 0, {}};
    c.Globals.Record(0x00FC, sst(1, {"a", "b", "c"}));
    c.Body.Record(0x00FD, CellData(0, 0, 15, Rk(2)));
    c.Texts = {{{0, 0}, u"c"}};
    cases.push_back(c);
  }
  {
    TCase c{"string going on in a record that is no CONTINUE", StandardGlobals(), {}, {}, 0x00FC,
            TResString::sShortRecords};
    std::vector<std::uint8_t> table = SstOf({"abcdef"});
    // Cuts off "def"; the record carrying it is not a CONTINUE, so only "abc" is kept and the
    // warning names the table.
    table.resize(table.size() - 3);
    c.Globals.Record(0x00FC, table).Record(0x00FF, {0, 'd', 'e', 'f'});
    c.Body.Record(0x00FD, CellData(0, 0, 15, Rk(0)));
    c.Texts = {{{0, 0}, u"abc"}};
    cases.push_back(c);
  }
  {
    TCase c{"NUMBER without the high bytes of its value", StandardGlobals(), {}, {}, 0x0203,
            TResString::sShortRecords};
    std::vector<std::uint8_t> value = Double(2.5);
    value.resize(4);  // the low half of 2.5 is zero
    c.Body.Record(0x0203, CellData(0, 0, 15, value)).Record(0x0203, CellData(1, 0, 15, Double(7)));
    // With the high half missing the value comes out as 0, and the next number still reads 7.
    c.Texts = {{{0, 0}, u"0"}, {{0, 1}, u"7"}};
    cases.push_back(c);
  }
  {
    TCase c{"LABEL of 8 bytes", StandardGlobals(), {}, {}, 0x0204, TResString::sShortRecords};
    // The record ends right after a zero string length: the label is empty and the next label is
    // still read.
    c.Body.Record(0x0204, CellData(0, 0, 15, Bytes({0}))).Record(0x0204, CellData(1, 0, 15, Label("x")));
    c.Texts = {{{0, 0}, u""}, {{0, 1}, u"x"}};
    cases.push_back(c);
  }
  {
    TCase c{"MERGEDCELLS announcing more areas than it holds", StandardGlobals(), {}, {}, 0x00E5,
            TResString::sShortRecords};
    // Announces 5000 areas but holds one: rows 1 to 2, columns 0 to 1.
    c.Body.Record(0x00E5, Bytes({5000, 1, 2, 0, 1}));
    cases.push_back(c);
  }
  {
    TCase c{"FORMULA under the old id 0x0406", StandardGlobals(), {}, {}, 0, {}};
    std::vector<std::uint8_t> formula = FormulaData(0, 0, 15, {0x1E, 7, 0});
    c.Body.Record(0x0406, formula);
    c.Texts = {{{0, 0}, FakeFormulaText(std::vector<std::uint8_t>{0x1E, 7, 0})}};
    cases.push_back(c);
  }
  {
    TCase c{"FORMULA whose tokens are cut short", StandardGlobals(), {}, {}, 0x0006,
            TResString::sShortRecords};
    std::vector<std::uint8_t> formula = FormulaData(0, 0, 15, {0x1E, 7, 0, 0x1E, 8, 0});
    // Drops the last 3 bytes, cutting the second token short; the formula after it must still be
    // read.
    formula.resize(formula.size() - 3);
    c.Body.Record(0x0006, formula).Record(0x0006, FormulaData(1, 0, 15, {0x1E, 9, 0}));
    c.Texts = {{{0, 1}, FakeFormulaText(std::vector<std::uint8_t>{0x1E, 9, 0})}};
    cases.push_back(c);
  }
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // Messages are collected only while the scope object is alive, so each case sees its own.
    TCollectingMessageReporter reporter;
    TScopedMessageReporter scope(reporter);
    const std::vector<std::uint8_t> stream = WithSheet(test.Globals, test.Body);
    TReadResult r;
    ASSERT_NO_THROW(ReadStream(stream, r));
    for (const auto& [at, text] : test.Texts) {
      const TRecordedCell* cell = r.Book.Sheet(0).Cell(at.first, at.second);
      ASSERT_NE(cell, nullptr) << at.first << "," << at.second;
      EXPECT_EQ(cell->Text, text) << at.first << "," << at.second;
    }
    std::vector<std::u16string> messages;
    for (const TReportedMessage& m : reporter.Messages()) messages.push_back(m.Text);
    if (test.WarnedId == 0) {
      EXPECT_EQ(messages, std::vector<std::u16string>{});
      continue;
    }
    // Each case has one damaged record, so the warning carries the count 1 and that record's
    // location.
    const std::u16string expected =
        FormatResString(test.Warning, {u"1", RecordAt(test.WarnedId, OffsetOf(stream, test.WarnedId))});
    EXPECT_EQ(messages, std::vector<std::u16string>{expected});
  }
  // The areas a MERGEDCELLS record holds are taken.
  TBiffBuilder merged;
  // The one area the record holds is still taken: TRect{0, 1, 1, 2}.
  merged.Record(0x00E5, Bytes({5000, 1, 2, 0, 1}));
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  TReadResult r;
  ReadStream(WithSheet(StandardGlobals(), merged), r);
  EXPECT_EQ(r.Book.Sheet(0).Merged, (std::vector<TRect>{TRect{0, 1, 1, 2}}));
}

TEST(BiffReader, MutatedStreamsNeverCrash) {
  // Every byte position of a small workbook is overwritten in turn; reading
  // either succeeds or reports the damage.
  TBiffBuilder globals = StandardGlobals();
  globals.Record(0x00FC, SstOf({"alpha", "beta"}));
  TSheetLayout sheet{"S"};
  std::vector<std::uint8_t> mulrk = Bytes({3, 1, 15});
  PutU32(mulrk, 10);
  PutU16(mulrk, 1);
  sheet.Body.Record(0x00FD, CellData(0, 0, 15, Rk(1)))
      .Record(0x00BD, mulrk)
      .Record(0x0006, FormulaData(1, 1, 15, {0x1E, 1, 0}))
      .Record(0x00E5, Bytes({1, 0, 1, 0, 1}))
      .Record(0x007D, Bytes({0, 2, 2000, 15, 0}));
  const std::vector<std::uint8_t> original = BuildWorkbook(globals, {sheet});
  int failures = 0;
  // Each byte is set in turn to 0xFF, 0x00 and 0x3C; anything thrown other than ESpreadSheetError,
  // or a crash, fails the test.
  for (std::size_t i = 0; i < original.size(); ++i) {
    for (std::uint8_t value : {std::uint8_t{0xFF}, std::uint8_t{0x00}, std::uint8_t{0x3C}}) {
      std::vector<std::uint8_t> damaged = original;
      damaged[i] = value;
      TReadResult r;
      try {
        ReadStream(damaged, r);
      } catch (const ESpreadSheetError&) {
        ++failures;
      }
    }
  }
  // At least one mutation must be refused, so damage is reported and not only read through.
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace tabulora

namespace tabulora {
namespace {

using namespace testing;

TEST(BiffReader, WorksheetWithAWrongOffsetTakesTheNextUnreadPage) {
  TSheetLayout first{"First"}, second{"Second"};
  first.Body.Record(0x0203, CellData(0, 0, 15, Double(1)));
  second.Body.Record(0x0203, CellData(0, 0, 15, Double(2)));
  std::vector<std::uint8_t> stream = BuildWorkbook(StandardGlobals(), {first, second});
  // Point the first BOUNDSHEET somewhere else.
  TBiffRecordStream records(stream);
  TBiffRecord record;
  // Stops at the first sheet's BOUNDSHEET record.
  while (records.Next(record) && record.Id != 0x0085) {}
  ASSERT_EQ(record.Id, 0x0085);
  // Flips the lowest bit of the first data byte, the low byte of the position it gives, so the
  // entry no longer points at the first sheet's BOF.
  stream[record.Offset + 4] ^= 0x01;
  TReadResult r;
  Read(stream, r);
  // The misplaced entry takes the next unread sheet, here the first one, so both pages keep their
  // own values.
  EXPECT_EQ(CellAt(r, 0, 0, 0).Text, u"1");
  EXPECT_EQ(CellAt(r, 1, 0, 0).Text, u"2");
}

}  // namespace
}  // namespace tabulora
