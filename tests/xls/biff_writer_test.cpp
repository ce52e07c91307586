/*
 * Checks the BIFF workbook writer by driving it through the calls a save makes and then parsing
 * the bytes it produces back into records. The fixture opens a book first: page count, palette,
 * book protection and default style, all before any sheet exists. Each sheet then gets its
 * protection and default sizes right after its AddSheet call. WriterRecords turns the writer's
 * output into TRecord items in stream order. Substream(records, 0) is the globals part,
 * Substream(records, n) the n-th sheet, and OfId filters by record id. Tests compare record ids,
 * byte offsets inside record data, and the counters the writer keeps for cells, texts and formulas
 * it cut or dropped.
 */
#include "xls/biff_writer.h"

#include "biff_writer_test_records.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "xls/column_width_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tabulora {
namespace {

using testing::Ids;
using testing::OfId;
using testing::Substream;
using testing::TRecord;
using testing::WriterRecords;

// Record ids compared against TRecord::Id; only the ids these tests look for are listed.
enum : std::uint16_t {
  idFormula = 0x0006, idEOF = 0x000A, idRefMode = 0x000F, idProtect = 0x0012,
  idExternSheet = 0x0017, idName = 0x0018, idFont = 0x0031, idContinue = 0x003C,
  idWindow1 = 0x003D, idColInfo = 0x007D, idBoundSheet = 0x0085, idPalette = 0x0092,
  idStandardWidth = 0x0099, idXF = 0x00E0, idMergedCells = 0x00E5, idSST = 0x00FC,
  idLabelSST = 0x00FD, idExtSST = 0x00FF, idTabId = 0x013D, idSupBook = 0x01AE,
  idDimensions = 0x0200, idBlank = 0x0201, idNumber = 0x0203, idLabel = 0x0204,
  idBoolErr = 0x0205, idString = 0x0207, idRow = 0x0208, idIndex = 0x020B,
  idDefaultRowHeight = 0x0225, idWindow2 = 0x023E, idStyle = 0x0293, idFormat = 0x041E, idBOF = 0x0809,
};

// Entry i gets (i + 1) * 0x010203, so every entry differs. Even entry 55 (56 * 0x010203 = 3698856)
// stays below 2^24, leaving its top byte zero.
TxlsPalette TestPalette() {
  TxlsPalette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<std::uint32_t>(0x010203 * (i + 1));
  return palette;
}

// The book side of a save: palette, protection, default style, then sheets
// as the save flow adds them.
class BiffWriterTest : public ::testing::Test {
protected:
  // FDefault points at the fixture's own FArial, so copies of FDefault made in tests share this
  // font object and stay valid only while the fixture lives.
  BiffWriterTest() {
    FArial.Name = u"Arial";
    FDefault.FontPtr = &FArial;
  }

  // Book-wide settings in the order the save flow uses them, all before the first AddSheet; page
  // -1 for SetProtection addresses the book, as ProtectionGoesToTheBookOrTheSheet shows.
  void BeginBook(int pageCount) {
    FWriter.SetPageCount(pageCount);
    FWriter.SetPalette(TestPalette());
    FWriter.SetProtection(-1, false);
    FWriter.SetDefaultStyle(FDefault);
  }

  // page must be the index the writer gives this sheet, that is the number of sheets added before
  // it. AddSheet itself takes no index, while the setters after it address the sheet by page.
  void AddSheet(int page, std::u16string_view caption,
                TxlsSheetVisibility visibility = svVisible) {
    FWriter.AddSheet(caption, true, visibility);
    FWriter.SetProtection(page, false);
    FWriter.SetDefaultColWidth(page, 64);
    FWriter.SetDefaultRowHeight(page, 17);
  }

  // Parses everything the writer would save at this moment; calling it twice parses the same state
  // again.
  std::vector<TRecord> Records() { return WriterRecords(FWriter); }

  TcxSSFontRec FArial;
  TcxSSCellStyleRec FDefault;
  TcxExcelFileWriter FWriter;
};

// A one-sheet book without cells: the exact id order of both substreams and the few fields that
// depend on the sheet.
TEST_F(BiffWriterTest, EmptyBookHasTheFixedRecordSequence) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  const std::vector<TRecord> records = Records();

  std::vector<std::uint16_t> globals{idBOF, idTabId, idWindow1};
  globals.insert(globals.end(), 5, idFont);  // four template fonts and the default style's
  globals.insert(globals.end(), 2, idFormat);
  globals.insert(globals.end(), 18, idXF);  // seventeen templates and the unlocked default
  globals.push_back(idPalette);
  globals.insert(globals.end(), 6, idStyle);
  globals.insert(globals.end(), {idBoundSheet, idSupBook, idExternSheet, idProtect, idEOF});
  const std::vector<std::uint16_t> sheet{idBOF,     idIndex,   idDimensions,
                                         idWindow2, idRefMode, idProtect,
                                         idStandardWidth, idDefaultRowHeight, idEOF};
  std::vector<std::uint16_t> expected = globals;
  expected.insert(expected.end(), sheet.begin(), sheet.end());
  EXPECT_EQ(Ids(records), expected);

  const std::vector<TRecord> book = Substream(records, 0);
  const std::vector<TRecord> first = Substream(records, 1);
  EXPECT_EQ(book.front().U16(2), 0x0005);   // globals substream
  EXPECT_EQ(first.front().U16(2), 0x0010);  // worksheet substream
  EXPECT_EQ(book[1].Data, (std::vector<std::uint8_t>{1, 0}));  // TABID: one sheet
  const TRecord& dimensions = first[2];
  // With no cells all fourteen DIMENSIONS bytes stay zero instead of describing some range.
  EXPECT_EQ(dimensions.Data, std::vector<std::uint8_t>(14, 0));
  // WINDOW2 options of the only sheet, which is also the active one (compare
  // TheFirstVisibleSheetIsActive).
  EXPECT_EQ(first[3].U16(0), 0x06B6);
  // BOUNDSHEET starts with the absolute stream position of its sheet's BOF record.
  EXPECT_EQ(OfId(book, idBoundSheet).at(0).U32(0), first.front().Position);
  EXPECT_EQ(OfId(book, idSupBook).at(0).U16(0), 1);
  const TRecord externSheet = OfId(book, idExternSheet).at(0);
  // EXTERNSHEET: count 1, then one six-byte entry holding SUPBOOK index 0, first sheet 0 and last
  // sheet 0.
  EXPECT_EQ(externSheet.Data, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  // The size the writer reports must equal the bytes it actually emits.
  EXPECT_EQ(FWriter.WorkbookStreamSize(), testing::StreamBytes(FWriter).size());
}

// Three sheets with different captions, grid flags and visibility, checked through their
// BOUNDSHEET, WINDOW2, EXTERNSHEET and TABID data.
TEST_F(BiffWriterTest, BoundSheetsPointAtTheirSheetsAndCarryVisibility) {
  BeginBook(3);
  struct TSheetCase {
    std::u16string Caption;
    TxlsSheetVisibility Visibility;
    bool Grid;
  };
  // The second caption mixes Latin-1 and CJK characters; the length byte checked below counts
  // UTF-16 units.
  const std::vector<TSheetCase> cases{{u"First", svVisible, true},
                                      {u"Zw\u00F6lf \u65E5\u672C", svHidden, false},
                                      {u"Third", svVeryHidden, true}};
  for (std::size_t page = 0; page < cases.size(); ++page) {
    FWriter.AddSheet(cases[page].Caption, cases[page].Grid, cases[page].Visibility);
    FWriter.SetDefaultColWidth(static_cast<int>(page), 64);
  }
  // A long text puts an SST between the globals and the sheets.
  FWriter.SetCellValue(1, 0, 0, std::u16string_view(std::u16string(9000, u'x')));
  FWriter.SetCellValue(2, 3, 4, 1.5);
  const std::vector<TRecord> records = Records();
  const std::vector<TRecord> boundSheets = OfId(Substream(records, 0), idBoundSheet);
  ASSERT_EQ(boundSheets.size(), cases.size());
  for (std::size_t page = 0; page < cases.size(); ++page) {
    SCOPED_TRACE(page);
    const TRecord& boundSheet = boundSheets[page];
    const std::vector<TRecord> sheet = Substream(records, static_cast<int>(page) + 1);
    ASSERT_FALSE(sheet.empty());
    // The positions still match with an SST inside the globals, so they account for its size.
    EXPECT_EQ(boundSheet.U32(0), sheet.front().Position);
    // BOUNDSHEET layout as checked here: position (4 bytes), visibility, a zero byte, caption
    // length, option 1 for two-byte characters, then the caption from +8.
    EXPECT_EQ(boundSheet.Data.at(4), cases[page].Visibility);
    EXPECT_EQ(boundSheet.Data.at(5), 0);
    EXPECT_EQ(boundSheet.Data.at(6), cases[page].Caption.size());
    EXPECT_EQ(boundSheet.Data.at(7), 1);
    EXPECT_EQ(boundSheet.Chars(8, cases[page].Caption.size()), cases[page].Caption);
    const std::uint16_t window2 = OfId(sheet, idWindow2).at(0).U16(0);
    EXPECT_EQ((window2 & 0x0002) != 0, cases[page].Grid);
    EXPECT_EQ((window2 & 0x0200) != 0, page == 0) << "only the first sheet is selected";
  }
  const TRecord externSheet = OfId(records, idExternSheet).at(0);
  // Three sheets give three EXTERNSHEET entries of six bytes, entry i covering sheet i alone.
  EXPECT_EQ(externSheet.U16(0), 3);
  for (std::uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(externSheet.U16(2 + 6 * i), 0);
    EXPECT_EQ(externSheet.U16(4 + 6 * i), i);
    EXPECT_EQ(externSheet.U16(6 + 6 * i), i);
  }
  // TABID holds the ids 1, 2, 3, one two-byte id per sheet.
  EXPECT_EQ(OfId(records, idTabId).at(0).Data, (std::vector<std::uint8_t>{1, 0, 2, 0, 3, 0}));
}

// The cell records of the only sheet.
std::vector<TRecord> CellRecords(const std::vector<TRecord>& records) {
  // Keeps only cell records of the first sheet, in stream order. STRING and CONTINUE are kept too,
  // so a FORMULA's string result follows it directly.
  std::vector<TRecord> cells;
  for (const TRecord& record : Substream(records, 1))
    if (record.Id == idBlank || record.Id == idNumber || record.Id == idLabel ||
        record.Id == idBoolErr || record.Id == idLabelSST || record.Id == idFormula ||
        record.Id == idString || record.Id == idContinue)
      cells.push_back(record);
  return cells;
}

// Each value kind lands in its own row of column 2; the row number doubles as the case index.
TEST_F(BiffWriterTest, ValueCellsGetTheRecordOfTheirKind) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  // 250 characters is the longest text that stays an inline LABEL;
  // LongTextsGoToTheSharedStringTableOnce uses 251 to get LABELSST.
  const std::u16string label250(250, u'\u00E4');
  struct TValueCase {
    const char* Name;
    TxlsCellValue Value;
    std::uint16_t Id;
    std::vector<std::uint8_t> Tail;  // data after row, column and XF; empty: not compared
  };
  // Empty text is written like no value (BLANK). Infinity and NaN both become error byte 0x24 with
  // flag 1. "12.5" stays text, with length 4 and option byte 1 before its two-byte characters.
  const std::vector<TValueCase> cases{
      {"empty", std::monostate{}, idBlank, {}},
      {"empty text", std::u16string_view(u""), idBlank, {}},
      {"true", true, idBoolErr, {1, 0}},
      {"false", false, idBoolErr, {0, 0}},
      {"#DIV/0!", xeDivZero, idBoolErr, {0x07, 1}},
      {"#N/A", xeNA, idBoolErr, {0x2A, 1}},
      {"infinity", std::numeric_limits<double>::infinity(), idBoolErr, {0x24, 1}},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), idBoolErr, {0x24, 1}},
      {"text", std::u16string_view(u"12.5"), idLabel, {4, 0, 1, u'1', 0, u'2', 0, u'.', 0, u'5', 0}},
  };
  for (std::size_t row = 0; row < cases.size(); ++row)
    FWriter.SetCellValue(0, 2, static_cast<int>(row), cases[row].Value);
  // The number and the 250-character label follow the table because their checks differ: NUMBER
  // carries the raw double at +6, LABEL its length at +6 and its characters from +9.
  FWriter.SetCellValue(0, 2, static_cast<int>(cases.size()), 12.5);
  FWriter.SetCellValue(0, 2, static_cast<int>(cases.size()) + 1, std::u16string_view(label250));

  const std::vector<TRecord> cells = CellRecords(Records());
  ASSERT_EQ(cells.size(), cases.size() + 2);
  for (std::size_t row = 0; row < cases.size(); ++row) {
    SCOPED_TRACE(cases[row].Name);
    EXPECT_EQ(cells[row].Id, cases[row].Id);
    // Row at +0, column at +2, XF at +4; the compared tail starts at +6.
    EXPECT_EQ(cells[row].U16(0), row);
    EXPECT_EQ(cells[row].U16(2), 2);
    if (!cases[row].Tail.empty()) {
      EXPECT_EQ(std::vector<std::uint8_t>(cells[row].Data.begin() + 6, cells[row].Data.end()),
                cases[row].Tail);
    }
  }
  const TRecord& number = cells[cases.size()];
  EXPECT_EQ(number.Id, idNumber);
  EXPECT_EQ(number.Double(6), 12.5);
  const TRecord& label = cells[cases.size() + 1];
  EXPECT_EQ(label.Id, idLabel);
  EXPECT_EQ(label.U16(6), 250);
  EXPECT_EQ(label.Chars(9, 250), label250);
}

TEST_F(BiffWriterTest, LongTextsGoToTheSharedStringTableOnce) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  // 251 characters, one more than the longest inline LABEL.
  const std::u16string long1(251, u'L');
  const std::u16string long2 = std::u16string(300, u'\u00FC') + u"\u4E2D";
  FWriter.SetCellValue(0, 0, 0, std::u16string_view(long1));
  FWriter.SetCellValue(0, 0, 1, std::u16string_view(long2));
  // A separate copy of long1, so the shared table must match texts by content and not by address:
  // both cells get index 0.
  FWriter.SetCellValue(0, 1, 0, std::u16string_view(std::u16string(long1)));
  const std::vector<TRecord> records = Records();
  const std::vector<TRecord> cells = CellRecords(records);
  ASSERT_EQ(cells.size(), 3u);
  for (const TRecord& cell : cells) EXPECT_EQ(cell.Id, idLabelSST);
  EXPECT_EQ(cells[0].U32(6), 0u);
  EXPECT_EQ(cells[1].U32(6), 1u);
  EXPECT_EQ(cells[2].U32(6), 0u);
  const testing::TDecodedSST sst = testing::DecodeSST(records);
  // Total counts every LABELSST cell (3), Unique the distinct strings (2).
  EXPECT_EQ(sst.Total, 3u);
  EXPECT_EQ(sst.Unique, 2u);
  EXPECT_EQ(sst.Strings, (std::vector<std::u16string>{long1, long2}));

  // SST, then EXTSST right after it, then the globals' EOF.
  const std::vector<std::uint16_t> ids = Ids(Substream(records, 0));
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids[ids.size() - 3], idSST);
  EXPECT_EQ(ids[ids.size() - 2], idExtSST);
  EXPECT_EQ(ids.back(), idEOF);
  const TRecord extSST = OfId(records, idExtSST).at(0);
  // The four bytes at +2 of EXTSST equal the stream position DecodeSST reports for the first SST
  // header.
  EXPECT_EQ(extSST.U32(2), sst.HeaderPositions.at(0));
}

// Short texts stay inline LABEL records, so neither SST nor EXTSST is written.
TEST_F(BiffWriterTest, BookWithoutLongTextsHasNoSharedStringTable) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  FWriter.SetCellValue(0, 0, 0, std::u16string_view(u"short"));
  const std::vector<TRecord> records = Records();
  EXPECT_TRUE(OfId(records, idSST).empty());
  EXPECT_TRUE(OfId(records, idExtSST).empty());
}

// 40000 characters are cut to 32767 and counted once. The text of exactly 32767 is not counted,
// and after the cut both texts are equal, so the table holds one string used twice.
TEST_F(BiffWriterTest, TextsBeyondTheCellLimitAreCutAndCounted) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  FWriter.SetCellValue(0, 0, 0, std::u16string_view(std::u16string(40000, u'k')));
  FWriter.SetCellValue(0, 0, 1, std::u16string_view(std::u16string(32767, u'k')));
  EXPECT_EQ(FWriter.TruncatedTextCount(), 1u);
  const testing::TDecodedSST sst = testing::DecodeSST(Records());
  EXPECT_EQ(sst.Unique, 1u);
  EXPECT_EQ(sst.Total, 2u);
  ASSERT_EQ(sst.Strings.size(), 1u);
  EXPECT_EQ(sst.Strings[0].size(), 32767u);
}

// Valid places are columns 0..255 and rows 0..65535; column 256, row 65536, negative columns and
// places beyond both limits are dropped.
TEST_F(BiffWriterTest, CellsBeyondTheSheetLimitsAreLeftOutAndCounted) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  struct TPlace { int Col, Row; bool Written; };
  const std::vector<TPlace> places{{0, 0, true},     {255, 65535, true}, {256, 0, false},
                                   {0, 65536, false}, {300, 70000, false}, {-1, 0, false}};
  const std::vector<std::uint8_t> tokens{0x1E, 0x01, 0x00};  // tInt 1
  // Each place gets a NUMBER and a FORMULA, so the four dropped places add two each to the
  // counter: 4 * 2 = 8.
  for (const TPlace& place : places) {
    FWriter.SetCellValue(0, place.Col, place.Row, 1.0);
    FWriter.SetCellFunction(0, place.Col, place.Row, 1.0, tokens);
  }
  EXPECT_EQ(FWriter.OutOfRangeCellCount(), 8u);
  const std::vector<TRecord> records = Records();
  const std::vector<TRecord> cells = CellRecords(records);
  // The two kept places times two records each; the last two belong to column 255, row 65535.
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[2].U16(0), 65535);
  EXPECT_EQ(cells[2].U16(2), 255);
  EXPECT_EQ(cells[3].Id, idFormula);
  // DIMENSIONS: first row 0, row after the last, first column 0, column after the last.
  const TRecord dimensions = OfId(records, idDimensions).at(0);
  EXPECT_EQ(dimensions.U32(0), 0u);
  EXPECT_EQ(dimensions.U32(4), 65536u);
  EXPECT_EQ(dimensions.U16(8), 0);
  EXPECT_EQ(dimensions.U16(10), 256);
}

// Without BeginBook or SelectStyle a cell uses XF 15. Clear drops the earlier sheet, its cells and
// the selected style, so only the cell written after it remains and it again gets 15.
TEST_F(BiffWriterTest, CellsBeforeAnyStyleUseTheDefaultCellFormat) {
  FWriter.AddSheet(u"S", true, svVisible);
  FWriter.SetCellValue(0, 0, 0, 1.0);
  FWriter.SelectStyle(FDefault);
  FWriter.SetCellValue(0, 0, 1, 1.0);
  FWriter.Clear();
  FWriter.AddSheet(u"S", true, svVisible);
  FWriter.SetCellValue(0, 0, 2, 1.0);
  const std::vector<TRecord> cells = CellRecords(Records());
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].U16(0), 2);
  EXPECT_EQ(cells[0].U16(4), 15);
  // Parses again to check that XF 15 is a cell format and not a style XF.
  const TRecord xf = OfId(Records(), idXF).at(15);
  EXPECT_EQ(xf.U16(4) & 0x0004, 0) << "XF 15 is a cell format";
}

// Rows used are 2, 11 and 1, so the row after the last is 12; columns 7, 3 and 1 give 8.
TEST_F(BiffWriterTest, DimensionsCoverTheUsedCells) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  FWriter.SetCellValue(0, 7, 2, 1.0);
  FWriter.SetCellValue(0, 3, 11, std::u16string_view(u"a"));
  FWriter.SetCellValue(0, 1, 1, std::monostate{});
  const TRecord dimensions = OfId(Records(), idDimensions).at(0);
  EXPECT_EQ(dimensions.U32(4), 12u);
  EXPECT_EQ(dimensions.U16(10), 8);
}

TEST_F(BiffWriterTest, FormulasCarryTheirLastResult) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  const std::vector<std::uint8_t> tokens{0x1E, 0x02, 0x00, 0x1E, 0x03, 0x00, 0x03};  // 2+3
  const std::u16string longResult(9000, u'\u00E9');
  struct TResultCase {
    const char* Name;
    TxlsCellValue Result;
    std::vector<std::uint8_t> Cached;  // 8 bytes at +6
    std::u16string StringResult;       // the following STRING record's text
  };
  // The expected cache for a number is the double's own eight bytes in memory order.
  std::vector<std::uint8_t> number(8);
  const double five = 5.0;
  std::memcpy(number.data(), &five, 8);
  // Non-number caches start with a type byte (1 bool, 2 error, 3 empty text, 0 text that a STRING
  // record follows), keep the value at +2 and end in 0xFF 0xFF; no result is eight zeros.
  const std::vector<TResultCase> cases{
      {"number", 5.0, number, {}},
      {"no result", std::monostate{}, std::vector<std::uint8_t>(8, 0), {}},
      {"true", true, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, {}},
      {"false", false, {1, 0, 0, 0, 0, 0, 0xFF, 0xFF}, {}},
      {"error", xeRef, {2, 0, 0x17, 0, 0, 0, 0xFF, 0xFF}, {}},
      {"not finite", std::numeric_limits<double>::infinity(), {2, 0, 0x24, 0, 0, 0, 0xFF, 0xFF}, {}},
      {"empty text", std::u16string_view(u""), {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, {}},
      {"text", std::u16string_view(u"s\u00FC\u4E2D"), {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, u"s\u00FC\u4E2D"},
      {"long text", std::u16string_view(longResult), {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, longResult},
  };
  for (std::size_t row = 0; row < cases.size(); ++row)
    FWriter.SetCellFunction(0, 1, static_cast<int>(row), cases[row].Result, tokens);

  const std::vector<TRecord> cells = CellRecords(Records());
  std::size_t next = 0;
  for (std::size_t row = 0; row < cases.size(); ++row) {
    SCOPED_TRACE(cases[row].Name);
    ASSERT_LT(next, cells.size());
    const TRecord& formula = cells[next++];
    ASSERT_EQ(formula.Id, idFormula);
    EXPECT_EQ(formula.U16(0), row);
    EXPECT_EQ(std::vector<std::uint8_t>(formula.Data.begin() + 6, formula.Data.begin() + 14),
              cases[row].Cached);
    EXPECT_EQ(formula.U16(14), 0x0003);  // recalculated on load
    EXPECT_EQ(formula.U32(16), 0u);
    // Token length at +20, tokens from +22 to the end of the record.
    EXPECT_EQ(formula.U16(20), tokens.size());
    EXPECT_EQ(std::vector<std::uint8_t>(formula.Data.begin() + 22, formula.Data.end()), tokens);
    if (cases[row].StringResult.empty()) continue;
    // STRING, then CONTINUE records that each start with the option byte.
    ASSERT_LT(next, cells.size());
    const TRecord& string = cells[next++];
    ASSERT_EQ(string.Id, idString);
    // 8224 is the per-record data limit; 9000 characters take 18000 bytes, so the long result
    // spans a STRING and several CONTINUE records.
    EXPECT_LE(string.Data.size(), 8224u);
    EXPECT_EQ(string.U16(0), cases[row].StringResult.size());
    // Option byte 1: the characters are stored as two-byte units.
    EXPECT_EQ(string.Data[2], 1);
    std::u16string text = string.Chars(3, (string.Data.size() - 3) / 2);
    while (next < cells.size() && cells[next].Id == idContinue) {
      const TRecord& more = cells[next++];
      EXPECT_LE(more.Data.size(), 8224u);
      EXPECT_EQ(more.Data[0], 1);
      text += more.Chars(1, (more.Data.size() - 1) / 2);
    }
    EXPECT_EQ(text, cases[row].StringResult);
  }
  // Every cell record was consumed, so no extra STRING or CONTINUE was written.
  EXPECT_EQ(next, cells.size());
}

// Empty token lists and lists one byte over MaxFormulaTokenBytes drop the formula and are counted;
// exactly MaxFormulaTokenBytes is kept.
TEST_F(BiffWriterTest, FormulasWithoutUsableTokensAreLeftOutAndCounted) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  FWriter.SetCellFunction(0, 0, 0, 1.0, {});
  FWriter.SetCellFunction(0, 0, 1, 1.0,
                          std::vector<std::uint8_t>(TcxExcelFileWriter::MaxFormulaTokenBytes + 1, 0x16));
  FWriter.SetCellFunction(0, 0, 2, 1.0,
                          std::vector<std::uint8_t>(TcxExcelFileWriter::MaxFormulaTokenBytes, 0x16));
  EXPECT_EQ(FWriter.UnwrittenFormulaCount(), 2u);
  const std::vector<TRecord> cells = CellRecords(Records());
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].U16(0), 2);
  // 22 header bytes plus the tokens fill the record exactly, so MaxFormulaTokenBytes is 8224 - 22
  // = 8202.
  EXPECT_EQ(cells[0].Data.size(), 8224u);
}

// Range i covers rows 2i..2i+1 and columns i % 200..i % 200 + 1, so no two ranges overlap and 3000
// ranges end at row 5999, inside the sheet.
std::vector<TxlsCellRange> Ranges(std::size_t count) {
  std::vector<TxlsCellRange> ranges;
  for (std::size_t i = 0; i < count; ++i) {
    const auto row = static_cast<std::int32_t>(2 * i);
    ranges.push_back({static_cast<std::int32_t>(i % 200), row, static_cast<std::int32_t>(i % 200 + 1), row + 1});
  }
  return ranges;
}

// MERGEDCELLS holds at most 1024 ranges: 3000 split as 1024 + 1024 + 952, and no ranges means no
// record at all.
TEST_F(BiffWriterTest, MergedRangesGoInRecordsOfAtMost1024) {
  struct TChunkCase { std::size_t Ranges; std::vector<std::size_t> Records; };
  const std::vector<TChunkCase> cases{
      {0, {}}, {1, {1}}, {1024, {1024}}, {1025, {1024, 1}}, {3000, {1024, 1024, 952}}};
  for (const TChunkCase& chunk : cases) {
    SCOPED_TRACE(chunk.Ranges);
    // Clear lets one fixture run each case from an empty writer.
    FWriter.Clear();
    BeginBook(1);
    AddSheet(0, u"Sheet1");
    const std::vector<TxlsCellRange> ranges = Ranges(chunk.Ranges);
    FWriter.SetMergedCells(0, ranges);
    const std::vector<TRecord> merged = OfId(Records(), idMergedCells);
    ASSERT_EQ(merged.size(), chunk.Records.size());
    std::size_t index = 0;
    for (std::size_t r = 0; r < merged.size(); ++r) {
      const TRecord& record = merged[r];
      EXPECT_EQ(record.U16(0), chunk.Records[r]);
      // A two-byte count plus eight bytes per range, stored as top, bottom, left, right.
      EXPECT_EQ(record.Data.size(), 2 + 8 * chunk.Records[r]);
      for (std::size_t i = 0; i < chunk.Records[r]; ++i, ++index) {
        EXPECT_EQ(record.U16(2 + 8 * i), ranges[index].Top);
        EXPECT_EQ(record.U16(4 + 8 * i), ranges[index].Bottom);
        EXPECT_EQ(record.U16(6 + 8 * i), ranges[index].Left);
        EXPECT_EQ(record.U16(8 + 8 * i), ranges[index].Right);
      }
    }
    EXPECT_EQ(index, chunk.Ranges);
  }
}

// Ranges reaching past the sheet are cut at column 255 or row 65535, and ranges starting past it
// are dropped, leaving two ranges in one record.
TEST_F(BiffWriterTest, MergedRangesAreKeptWithinTheSheetLimits) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  const std::vector<TxlsCellRange> ranges{{254, 10, 300, 11},      // cut at column 255
                                          {0, 65530, 1, 70000},    // cut at row 65535
                                          {256, 0, 257, 1},        // starts beyond: left out
                                          {0, 65536, 1, 65537}};   // starts beyond: left out
  FWriter.SetMergedCells(0, ranges);
  const std::vector<TRecord> merged = OfId(Records(), idMergedCells);
  ASSERT_EQ(merged.size(), 1u);
  // Count 2; then 10, 11, 254, 255 for the first range and 0xFFFA (65530), 0xFFFF, 0, 1 for the
  // second.
  EXPECT_EQ(merged[0].Data, (std::vector<std::uint8_t>{2, 0, 10, 0, 11, 0, 254, 0, 255, 0,
                                                       0xFA, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0}));
}

TEST_F(BiffWriterTest, ColumnsAndRowsKeepSizeAndHiddenState) {
  // Widths count characters of the default font, as the reader measures them.
  const TFontHandle font = CreateColumnMeasureFont(FArial, 144);
  const int digit = MeasureDigitWidth(font);
  TextMeasurer().DeleteFontHandle(font);
  TcxExcelFileWriter writer(144);  // scale 1.5
  writer.SetPageCount(1);
  writer.SetDefaultStyle(FDefault);
  writer.AddSheet(u"S", true, svVisible);
  writer.SetDefaultColWidth(0, 64);
  writer.SetDefaultRowHeight(0, 20);
  // Column 2 is given in both pixels and 3000 units and must keep 3000 exactly; column 3 is given
  // only as 90 pixels, with units 0.
  writer.SetColStyle(0, 2, ColumnUnitsToPixels(3000, digit, 144), 3000, false, true);
  writer.SetColStyle(0, 3, 90, 0, true, false);
  writer.SetColStyle(0, 256, 90, 0, false, false);  // beyond the sheet: nothing
  writer.SetRowStyle(0, 4, 0, 600, true);
  writer.SetRowStyle(0, 5, 30, 0, false);
  writer.SetRowStyle(0, 65536, 30, 0, false);  // beyond the sheet: nothing
  const std::vector<TRecord> records = WriterRecords(writer);

  // 64 pixels * 25782 / 705 = 2340.49, rounded to 2340.
  EXPECT_EQ(OfId(records, idStandardWidth).at(0).U16(0), std::lround(64 * 25782.0 / 705));
  // DEFAULTROWHEIGHT: options 0, then twips read back without the scale (Round(254 / 12.7) = 20).
  EXPECT_EQ(OfId(records, idDefaultRowHeight).at(0).Data, (std::vector<std::uint8_t>{0, 0, 254, 0}));
  const std::vector<TRecord> columns = OfId(records, idColInfo);
  ASSERT_EQ(columns.size(), 2u);
  // Each COLINFO carries 11 data bytes; column 256 produces none.
  for (const TRecord& column : columns) EXPECT_EQ(column.Data.size(), 11u);
  EXPECT_EQ(columns[0].U16(0), 2);
  EXPECT_EQ(columns[0].U16(2), 2);
  EXPECT_EQ(columns[0].U16(4), 3000);
  EXPECT_EQ(columns[0].U16(8), 1);  // hidden
  EXPECT_EQ(columns[1].U16(0), 3);
  // The units derived from 90 pixels convert back to 90.
  EXPECT_EQ(ColumnUnitsToPixels(columns[1].U16(4), digit, 144), 90);
  EXPECT_EQ(columns[1].U16(8), 0);
  // A column whose lock state differs uses the default style with the lock inverted.
  const std::vector<TRecord> xfs = OfId(records, idXF);
  // The COLINFO XF index sits at +6.
  const std::uint16_t unlockedXF = columns[1].U16(6);
  ASSERT_LT(unlockedXF, xfs.size());
  // Indexes below 17 are template XFs, so the unlocked XF is one the writer added.
  EXPECT_GE(unlockedXF, 17);
  EXPECT_EQ(xfs[unlockedXF].U16(4) & 1, 0);
  EXPECT_EQ(xfs[15].U16(4) & 1, 1);

  const std::vector<TRecord> rows = OfId(records, idRow);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].U16(0), 4);
  EXPECT_EQ(rows[0].U16(4), 256);
  // Row 4 keeps the 600 twips it was given.
  EXPECT_EQ(rows[0].U16(6), 600);
  // Row 4 is the hidden one: its options have 0x0020 set on top of the 0x0140 that row 5 has.
  EXPECT_EQ(rows[0].U16(12), 0x0160);
  // 30 pixels * 20 / (1.325 * 1.5) = 301.9, rounded to 302 twips.
  EXPECT_EQ(rows[1].U16(6), std::lround(30 * 20 / (1.325 * 1.5)));
  EXPECT_EQ(rows[1].U16(12), 0x0140);
}

// Fonts are kept once per distinct content: two equal font records at different addresses give one
// FONT and share one XF.
TEST_F(BiffWriterTest, FontsAreEmittedOncePerDistinctFont) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  auto font = [](std::u16string name, TcxSSColor color, TFontStyles style, std::uint8_t charset,
                 std::int8_t size) {
    TcxSSFontRec result;
    result.Name = std::move(name);
    result.FontColor = color;
    result.Style = style;
    result.Charset = charset;
    result.Size = size;
    return result;
  };
  // Palette colour 2, charset 1, 12 points.
  TcxSSFontRec boldRed = font(u"Tahoma", 2, FontStyleBit(fsBold), 1, 12);
  TcxSSFontRec italicStruck =
      font(u"Arial", kAutomaticColor,
           static_cast<TFontStyles>(FontStyleBit(fsItalic) | FontStyleBit(fsStrikeOut) |
                                    FontStyleBit(fsUnderline)),
           204, 9);
  TcxSSFontRec boldRedCopy = boldRed;
  TcxSSCellStyleRec style = FDefault;
  for (TcxSSFontRec* font : {&boldRed, &italicStruck, &boldRedCopy}) {
    style.FontPtr = font;
    FWriter.SelectStyle(style);
    FWriter.SetCellValue(0, 0, 0, 1.0);
  }
  const std::vector<TRecord> records = Records();
  const std::vector<TRecord> fonts = OfId(records, idFont);
  ASSERT_EQ(fonts.size(), 4u + 3u);  // templates, the default style's font, two more
  const TRecord& bold = fonts[5];
  // Sizes are stored in twentieths of a point: 12 * 20 = 240, and 9 * 20 = 180 below.
  EXPECT_EQ(bold.U16(0), 240);
  EXPECT_EQ(bold.U16(2), 0x0001);  // the redundant bold bit
  EXPECT_EQ(bold.U16(4), 10);  // palette entry 2 is colour 10
  // Weight 700 for bold, 400 otherwise.
  EXPECT_EQ(bold.U16(6), 700);
  // Underline byte at +10, charset at +12, name length at +14, name from +16.
  EXPECT_EQ(bold.Data.at(10), 0);
  EXPECT_EQ(bold.Data.at(12), 0);  // default charset written as 0
  EXPECT_EQ(bold.Data.at(14), 6);
  EXPECT_EQ(bold.Chars(16, 6), u"Tahoma");
  const TRecord& italic = fonts[6];
  EXPECT_EQ(italic.U16(0), 180);
  EXPECT_EQ(italic.U16(2), 0x0002 | 0x0008);  // not bold
  // The automatic colour is written as 0x7FFF.
  EXPECT_EQ(italic.U16(4), 0x7FFF);
  EXPECT_EQ(italic.U16(6), 400);
  EXPECT_EQ(italic.Data.at(10), 1);
  EXPECT_EQ(italic.Data.at(12), 204);

  // Cells: the two bold red cells share their XF, which names font index 6
  // (the file has no font 4; the default style's font is 5).
  const std::vector<TRecord> cells = CellRecords(records);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].U16(4), cells[2].U16(4));
  EXPECT_NE(cells[0].U16(4), cells[1].U16(4));
  const std::vector<TRecord> xfs = OfId(records, idXF);
  EXPECT_EQ(xfs.at(cells[0].U16(4)).U16(0), 6);
  EXPECT_EQ(xfs.at(cells[1].U16(4)).U16(0), 7);
  EXPECT_EQ(xfs.at(15).U16(0), 5);
}

// One styled cell, one hatched cell and one cell of the default style; their XFs are checked field
// by field.
TEST_F(BiffWriterTest, CellFormatsCarryAlignmentBordersAndFill) {
  BeginBook(1);
  AddSheet(0, u"Sheet1");
  TcxSSCellStyleRec style = FDefault;
  style.FormatIndex = 14;
  style.HorzAlign = haRIGHT;
  style.VertAlign = vaTOP;
  style.WordBreak = true;
  style.CellState = CellStateBit(cMerge);  // not locked
  style.Borders[eLeft] = {lsThin, 2};
  style.Borders[eRight] = {lsThick, kAutomaticColor};
  style.Borders[eTop] = {lsDouble, 0};
  style.Borders[eBottom] = {lsNone, 5};
  style.BrushStyle = fsSolid;
  style.BrushBkColor = 5;  // the cell's colour is the solid pattern's colour
  style.BrushFgColor = 1;
  FWriter.SelectStyle(style);
  FWriter.SetCellValue(0, 0, 0, 1.0);
  TcxSSCellStyleRec hatched = FDefault;
  hatched.BrushStyle = fsGray50;
  hatched.BrushFgColor = 3;
  hatched.BrushBkColor = kAutomaticColor;
  FWriter.SelectStyle(hatched);
  FWriter.SetCellValue(0, 0, 1, 1.0);
  FWriter.SelectStyle(FDefault);
  FWriter.SetCellValue(0, 0, 2, 1.0);

  const std::vector<TRecord> records = Records();
  const std::vector<TRecord> cells = CellRecords(records);
  const std::vector<TRecord> xfs = OfId(records, idXF);
  ASSERT_EQ(cells.size(), 3u);
  const TRecord& xf = xfs.at(cells[0].U16(4));
  EXPECT_EQ(xf.U16(2), 14);
  EXPECT_EQ(xf.U16(4), 0);                     // unlocked cell format, parent 0
  EXPECT_EQ(xf.Data[6], 3 + 8 + 16 * 0);       // right, wrapped, top
  EXPECT_EQ(xf.Data[8] & 0x20, 0x20);          // merged
  EXPECT_EQ(xf.Data[9], 0xFC);
  // Border line styles packed four bits each, left, right, top, bottom: thin 1, thick 5, double 6,
  // none 0.
  EXPECT_EQ(xf.U16(10), 1 | (5 << 4) | (6 << 8) | (0 << 12));
  const std::uint32_t colors = xf.U32(12);
  // Border colours move up by 8 into the palette's indexes (2 → 10, 0 → 8, 5 → 13), and the
  // automatic colour becomes 64.
  EXPECT_EQ(colors & 0x7F, 10u);
  EXPECT_EQ((colors >> 7) & 0x7F, 64u);
  EXPECT_EQ((colors >> 16) & 0x7F, 8u);
  EXPECT_EQ((colors >> 23) & 0x7F, 13u);
  EXPECT_EQ(xf.U16(16) >> 10, 1);              // solid
  EXPECT_EQ(xf.U16(18) & 0x7F, 13);            // pattern colour: palette 5
  // The background colour from BrushFgColor 1 becomes 9.
  EXPECT_EQ((xf.U16(18) >> 7) & 0x7F, 9);

  const TRecord& hatch = xfs.at(cells[1].U16(4));
  EXPECT_EQ(hatch.U16(16) >> 10, 2);           // 50% grey
  EXPECT_EQ(hatch.U16(18) & 0x7F, 11);
  // The automatic background becomes 65, while the automatic border colour above became 64.
  EXPECT_EQ((hatch.U16(18) >> 7) & 0x7F, 65);

  // The default style has no fill of its own: the template's empty fill stays.
  const TRecord& plain = xfs.at(cells[2].U16(4));
  EXPECT_EQ(plain.U16(16) >> 10, 0);
  // The fill colour word keeps the template's 0x20C0.
  EXPECT_EQ(plain.U16(18), 0x20C0);
  // The default style's XF stays locked.
  EXPECT_EQ(plain.U16(4) & 1, 1);
  EXPECT_NE(cells[2].U16(4), 15) << "cells of the default style get an XF of their own";
}

// DefineName takes the sheet, an area as {left, top, right, bottom} and a deleted flag. The names
// are defined before any sheet is added.
TEST_F(BiffWriterTest, NamesRefer3DAreas) {
  BeginBook(2);
  FWriter.DefineName(u"Total", 1, {2, 3, 4, 9}, false);
  FWriter.DefineName(u"Gone", 5, {0, 0, 300, 70000}, true);
  FWriter.DefineName(u"\u03A3umme", 0, {1, 1, 1, 1}, false);
  FWriter.DefineName(u"Lost", -1, {-1, -1, -1, -1}, false);
  FWriter.DefineName(u"Anywhere", -1, {1, 2, 3, 4}, false);
  AddSheet(0, u"A");
  AddSheet(1, u"B");
  const std::vector<TRecord> names = OfId(Records(), idName);
  // All five names are written, the deleted one included.
  ASSERT_EQ(names.size(), 5u);
  struct TNameCase {
    std::u16string Name;
    std::uint16_t Options;
    std::uint8_t Token;
    std::uint16_t Sheet, Top, Bottom, Left, Right;
  };
  // A deleted name, and one of no sheet and no area, is an invalid area,
  // never a range of the first sheet.
  const std::vector<TNameCase> cases{{u"Total", 0, 0x3B, 1, 3, 9, 2, 4},
                                     {u"Gone", 1, 0x3D, 0, 0, 0, 0, 0},
                                     {u"\u03A3umme", 0, 0x3B, 0, 1, 1, 1, 1},
                                     {u"Lost", 0, 0x3D, 0, 0, 0, 0, 0}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const TRecord& name = names[i];
    const TNameCase& expected = cases[i];
    EXPECT_EQ(name.U16(0), expected.Options);
    // +3 holds the name length in characters, +4 the formula length: 11 for a sheet-bound area.
    EXPECT_EQ(name.Data[3], expected.Name.size());
    EXPECT_EQ(name.U16(4), 11);
    // Bit 0 of the byte at +14 chooses one- or two-byte characters; the Σ in Σumme needs two
    // bytes.
    const bool wide = name.Data[14] & 1;
    std::u16string text;
    std::size_t offset = 15;
    for (std::size_t c = 0; c < expected.Name.size(); ++c, offset += wide ? 2 : 1)
      text += wide ? static_cast<char16_t>(name.U16(offset)) : static_cast<char16_t>(name.Data[offset]);
    EXPECT_EQ(text, expected.Name);
    // The 11-byte formula follows the name directly: token, sheet index, top, bottom, left, right.
    ASSERT_EQ(name.Data.size(), offset + 11);
    EXPECT_EQ(name.Data[offset], expected.Token);
    EXPECT_EQ(name.U16(offset + 1), expected.Sheet);
    EXPECT_EQ(name.U16(offset + 3), expected.Top);
    EXPECT_EQ(name.U16(offset + 5), expected.Bottom);
    EXPECT_EQ(name.U16(offset + 7), expected.Left);
    EXPECT_EQ(name.U16(offset + 9), expected.Right);
  }
  // An area of no sheet in particular stays one (tArea).
  const TRecord& anywhere = names[4];
  // Without a sheet the area formula takes 9 bytes. "Anywhere" is 8 one-byte characters, so the
  // token sits at 15 + 8 = 23.
  ASSERT_EQ(anywhere.U16(4), 9);
  ASSERT_EQ(anywhere.Data.size(), 15u + 8 + 9);
  EXPECT_EQ(anywhere.Data[23], 0x25);
  EXPECT_EQ(anywhere.U16(24), 2);
  EXPECT_EQ(anywhere.U16(26), 4);
  EXPECT_EQ(anywhere.U16(28), 1);
  EXPECT_EQ(anywhere.U16(30), 3);
}

// MaxSheetCount sheets are accepted and one more throws. The failed call adds no BOUNDSHEET, and
// the per-sheet lists in EXTERNSHEET and TABID still fit one record's 8224 bytes.
TEST_F(BiffWriterTest, SheetCountIsLimitedByTheSheetReferences) {
  for (int page = 0; page < TcxExcelFileWriter::MaxSheetCount; ++page)
    FWriter.AddSheet(u"S", true, svVisible);
  EXPECT_THROW(FWriter.AddSheet(u"S", true, svVisible), EcxExcelDataWriter);
  const std::vector<TRecord> records = Records();
  EXPECT_EQ(OfId(records, idBoundSheet).size(), std::size_t{TcxExcelFileWriter::MaxSheetCount});
  EXPECT_LE(OfId(records, idExternSheet).at(0).Data.size(), 8224u);
  EXPECT_LE(OfId(records, idTabId).at(0).Data.size(), 8224u);
}

TEST_F(BiffWriterTest, TheFirstVisibleSheetIsActive) {
  // Active is the index of the first visible sheet; with none visible it falls back to 0.
  struct TActiveCase { std::vector<TxlsSheetVisibility> Sheets; std::size_t Active; };
  const std::vector<TActiveCase> cases{{{svVisible, svHidden}, 0},
                                       {{svHidden, svVeryHidden, svVisible, svVisible}, 2},
                                       {{svHidden, svHidden}, 0}};
  for (const TActiveCase& book : cases) {
    SCOPED_TRACE(book.Active);
    FWriter.Clear();
    BeginBook(static_cast<int>(book.Sheets.size()));
    for (std::size_t page = 0; page < book.Sheets.size(); ++page)
      AddSheet(static_cast<int>(page), u"S" + std::u16string(1, u'0' + page), book.Sheets[page]);
    const std::vector<TRecord> records = Records();
    // WINDOW1 stores the active sheet at +10.
    EXPECT_EQ(OfId(records, idWindow1).at(0).U16(10), book.Active);
    const std::vector<TRecord> windows = OfId(records, idWindow2);
    ASSERT_EQ(windows.size(), book.Sheets.size());
    for (std::size_t page = 0; page < windows.size(); ++page)
      EXPECT_EQ(windows[page].U16(0), page == book.Active ? 0x06B6 : 0x00B6) << page;
  }
}

// Page -1 protects the book's globals, and pages 0..n-1 each get a PROTECT in their own substream,
// set after AddSheet. A page outside the book throws EcxExcelDataWriter in both setters.
TEST_F(BiffWriterTest, ProtectionGoesToTheBookOrTheSheet) {
  FWriter.SetPageCount(2);
  FWriter.SetProtection(-1, true);
  FWriter.AddSheet(u"A", true, svVisible);
  FWriter.AddSheet(u"B", true, svVisible);
  FWriter.SetProtection(1, true);
  FWriter.SetProtection(0, false);
  const std::vector<TRecord> records = Records();
  EXPECT_EQ(OfId(Substream(records, 0), idProtect).at(0).U16(0), 1);
  EXPECT_EQ(OfId(Substream(records, 1), idProtect).at(0).U16(0), 0);
  EXPECT_EQ(OfId(Substream(records, 2), idProtect).at(0).U16(0), 1);
  EXPECT_THROW(FWriter.SetProtection(2, true), EcxExcelDataWriter);
  EXPECT_THROW(FWriter.SetCellValue(7, 0, 0, 1.0), EcxExcelDataWriter);
}

// A later SetPalette replaces the earlier one; the PALETTE record and the six STYLE records are
// written once.
TEST_F(BiffWriterTest, PaletteIsWrittenOnceWithItsStyles) {
  BeginBook(1);
  TxlsPalette second = TestPalette();
  second[0] = 0x00336699;  // blue 0x33, green 0x66, red 0x99
  FWriter.SetPalette(second);
  AddSheet(0, u"Sheet1");
  const std::vector<TRecord> records = Records();
  const std::vector<TRecord> palettes = OfId(records, idPalette);
  ASSERT_EQ(palettes.size(), 1u);
  EXPECT_EQ(OfId(records, idStyle).size(), 6u);
  EXPECT_EQ(palettes[0].U16(0), 56);
  // A count plus 56 four-byte entries: 2 + 56 * 4 = 226.
  EXPECT_EQ(palettes[0].Data.size(), 226u);
  // Each entry is written red, green, blue, then a zero byte.
  EXPECT_EQ(palettes[0].Data[2], 0x99);
  EXPECT_EQ(palettes[0].Data[3], 0x66);
  EXPECT_EQ(palettes[0].Data[4], 0x33);
  EXPECT_EQ(palettes[0].Data[5], 0);
  EXPECT_EQ(palettes[0].U32(2 + 4 * 55), TestPalette()[55]);
}

// Both the resource texts and the fixed spellings map to error values. Matching is case-sensitive,
// so "#n/a" fails, and "TRUE" and empty text give no error.
TEST(TextToExcelError, KnowsTheEngineAndExcelSpellings) {
  // Resets the resource strings so that ResString returns known texts for the cases below.
  ResetResStrings();
  struct TErrorCase { std::u16string Text; std::optional<TxlsErrorValue> Value; };
  const std::vector<TErrorCase> cases{
      {ResString(TResString::sErrNull), xeNull},   {ResString(TResString::sErrDivZero), xeDivZero},
      {ResString(TResString::sErrValue), xeValue}, {ResString(TResString::sErrRef), xeRef},
      {ResString(TResString::sErrName), xeName},   {ResString(TResString::sErrNum), xeNum},
      {ResString(TResString::sErrNA), xeNA},       {u"#NAME?", xeName},
      {u"#N/A", xeNA},                             {u"#n/a", std::nullopt},
      {u"TRUE", std::nullopt},                     {u"", std::nullopt}};
  for (const TErrorCase& error : cases)
    EXPECT_EQ(TextToExcelError(error.Text), error.Value) << Utf16ToUtf8(error.Text);
}

// A UTF-16 string literal must become the text alternative of TxlsCellValue and must not be
// converted to another alternative such as bool.
TEST(TxlsCellValue, TextLiteralsStayTexts) {
  const TxlsCellValue value(u"TRUE");
  EXPECT_TRUE(std::holds_alternative<std::u16string_view>(value));
}

}  // namespace
}  // namespace tabulora
