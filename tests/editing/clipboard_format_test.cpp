// The own clipboard format byte for byte, and the reader's refusal of data
// that does not follow it.

#include "history_test_support.h"

#include "editing/clipboard_format.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tabulora::testing {
namespace {

// Little-endian pieces of an expected byte string, written out independently
// of the code under test.
class TBytes {
public:
  // Every wider writer is built from single bytes in a fixed order, so the expected data is
  // little-endian whatever the host. U16(0x0102) appends 02 then 01.
  TBytes& U8(std::uint8_t v) {
    Data.push_back(v);
    return *this;
  }
  TBytes& U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  // Casting to unsigned keeps the shifts defined for negative values, so I32(-1) appends four 0xFF
  // bytes.
  TBytes& I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return U16(u & 0xFFFF).U16(u >> 16);
  }
  // The double's bit pattern is copied into an integer and written low half first, eight bytes in
  // all.
  TBytes& F64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    return I32(static_cast<std::int32_t>(u & 0xFFFFFFFF)).I32(static_cast<std::int32_t>(u >> 32));
  }
  // Writes a length in bytes, two per UTF-16 unit, then the units: "ab" gives the length 4
  // followed by four bytes.
  TBytes& Text(std::u16string_view text) {
    I32(static_cast<std::int32_t>(text.size() * 2));
    for (char16_t c : text) U16(c);
    return *this;
  }
  TBytes& Raw(const std::vector<std::uint8_t>& bytes) {
    Data.insert(Data.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // A cell block: its byte count, then the bytes.
  TBytes& Block(const TBytes& cell) {
    I32(static_cast<std::int32_t>(cell.Data.size()));
    return Raw(cell.Data);
  }
  TClipboardBytes Data;
};

// Installs an in-memory clipboard for each test. Copied copies a rectangle of the first sheet and
// returns the bytes stored under the own format's name.
class ClipboardFormat : public THistoryTest {
protected:
  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
  void Type(std::int32_t col, std::int32_t row, const std::u16string& text) {
    // Goes through the cell object, so text starting with = becomes a formula cell, as the
    // dtFunction kind expected for A2 shows.
    Book.GetCellObject(col, row)->SetText(text);
  }
  TClipboardBytes Copied(const TRect& rect) {
    Sheet().Copy(rect, false);
    return Memory.FormatData(u"Cellvane 1.0");
  }

  TMemoryClipboard Memory;
  // Declared after Memory, so the clipboard exists before it is installed and outlives the
  // installation.
  TScopedClipboard Installed{Memory};
};

TEST_F(ClipboardFormat, CopyWritesTheLayoutByteForByte) {
  // A1: a styled text; A2: a formula in the default style.
  Type(0, 0, u"ab");
  Style(0, 0, [](TcxSSCellStyle& s) {
    s.SetFormat(4);
    s.SetHorzTextAlign(haRIGHT);
    s.SetWordBreak(true);
    s.Brush().AssignInfo(fsGray50, 12, 10);
    s.Font().AssignInfo(u"Tahoma", 12, FontStyleBit(fsBold) | FontStyleBit(fsItalic), 0, 10);
    s.Borders().Left().AssignInfo(lsThin, 8);
  });
  Type(0, 1, u"=A1");
  // A2 keeps the default style, so its font fields are taken from the default record instead of
  // being spelled out.
  const TcxSSFontRec& font = *Book.StyleCache().DefaultStyleRec()->FontPtr;

  TBytes a1;
  // The fixed style fields come in the order the format writes them, then the font name as a
  // length-prefixed text and its remaining attributes.
  a1.U16(4).U8(haRIGHT).U8(vaCENTER).U8(1).U8(0).U8(fsGray50).U16(10).U16(12);
  a1.Text(u"Tahoma").U16(10).U8(3).U8(0).U8(12);
  a1.U8(lsThin).U16(8);
  // Only the left edge was set, so the other three are written as default lines in the automatic
  // colour.
  for (int edge = 1; edge < 4; ++edge) a1.U8(lsDefault).U16(kAutomaticColor);
  a1.U8(CellStateBit(cLocked)).U8(dtText).Text(u"ab");

  TBytes a2;
  a2.U16(0).U8(haGENERAL).U8(vaCENTER).U8(0).U8(0).U8(fsSolid).U16(56).U16(56);
  a2.Text(font.Name).U16(font.FontColor).U8(font.Style).U8(font.Charset).U8(static_cast<std::uint8_t>(font.Size));
  for (int edge = 0; edge < 4; ++edge) a2.U8(lsDefault).U16(kAutomaticColor);
  a2.U8(CellStateBit(cLocked)).U8(dtFunction);
  // =A1 in A2: a cell reference, both parts relative, one row up.
  a2.U16(11).U8(0x24).U8(0).U8(0).I32(-1).I32(0);
  a2.Text(u"=A1");

  TBytes expected;
  // The header holds the source rectangle as Left, Top, Right, Bottom (A1:A2 here) and then the
  // number of merged areas, zero.
  expected.I32(0).I32(0).I32(0).I32(1).I32(0);
  // Each cell is a length-prefixed block in column order, and the data ends with CR, LF and a zero
  // byte.
  expected.Block(a1).Block(a2).U8('\r').U8('\n').U8(0);
  EXPECT_EQ(Copied({0, 0, 0, 1}), expected.Data);
}

TEST_F(ClipboardFormat, MergedAreasDatesAndColumnOrder) {
  Sheet().SetMergedState({1, 0, 2, 1}, true);  // B1:C2, meets B1:B2 below
  Sheet().SetMergedState({5, 5, 6, 6}, true);  // far away
  Sheet().SetMergedState({0, 3, 3, 3}, true);  // A4:D4, meets B4
  // The date goes to D10 and a text to D9, the last two positions of the copied range.
  Book.GetCellObject(3, 9)->SetDateTime(41276.5);
  Type(3, 8, u"above");

  // B1:D10 is three columns of ten rows, so thirty cells, and D10 is index 2 * 10 + 9 = 29.
  const TClipboardBytes data = Copied({1, 0, 3, 9});
  const auto cells = ReadClipboardCells(data);
  // Areas reaching into the copy are taken whole and made half-open: the inclusive {1, 0, 2, 1}
  // becomes {1, 0, 3, 2}, while F6:G7 lies outside and is left out.
  ASSERT_TRUE(cells);
  EXPECT_EQ(cells->Source, (TRect{1, 0, 3, 9}));
  // Whole, half-open and in the order of the sheet's list.
  EXPECT_EQ(cells->MergedAreas, (TcxSSRectsArray{{1, 0, 3, 2}, {0, 3, 4, 4}}));
  ASSERT_EQ(cells->Cells.size(), 30u);
  // Column by column: D9 and D10 are the last two blocks.
  const TcxSSClipboardCell& date = *cells->Cells[29];
  EXPECT_EQ(date.DataType, dtDateTime);
  EXPECT_EQ(date.DateTime, 41276.5);
  EXPECT_EQ(date.Text, u"41276.5");
  EXPECT_EQ(cells->Cells[28]->Text, u"above");
  // The date's serial sits right after the kind byte.
  TBytes serial;
  // The kind byte followed by the eight bytes of the serial, searched for anywhere in the data.
  serial.U8(dtDateTime).F64(41276.5);
  EXPECT_NE(std::search(data.begin(), data.end(), serial.Data.begin(), serial.Data.end()), data.end());
}

// Every field is set to an unusual but accepted value and must survive writing and reading. The
// header's rectangle {7, 8, 7, 9} holds exactly the two cells appended.
TEST_F(ClipboardFormat, WrittenCellsReadBackUnchanged) {
  TcxSSClipboardCell cell;
  cell.FormatIndex = 165;
  cell.HorzAlign = haJUSTIFY;
  cell.VertAlign = vaJUSTIFY;
  cell.ShrinkToFit = true;
  cell.BrushStyle = fsThinThickCrossHatch;
  cell.BrushFgColor = 3;
  cell.BrushBkColor = 300;  // out of the palette: carried as it is
  cell.FontName = u"Ünïcode font";
  cell.FontColor = 5;
  cell.FontStyle = 15;
  cell.FontCharset = 204;
  // A negative font size is carried as it is.
  cell.FontSize = -8;
  cell.Borders = {TcxSSEdgeStyleRec{lsNone, 1}, {lsDouble, 2}, {lsSlantedDashDot, 3}, {lsHair, 57}};
  cell.CellState = CellStateBit(cMerge) | CellStateBit(cReadOnly);
  cell.DataType = dtFunction;
  // The token bytes are carried as written; the test does not interpret them.
  cell.Tokens = {0x1F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  cell.Text = u"=1";
  TcxSSClipboardCell empty;
  empty.Text = u"";

  TClipboardBytes data;
  AppendClipboardHeader(data, {7, 8, 7, 9}, {});
  AppendClipboardCell(data, cell);
  AppendClipboardCell(data, empty);
  // CR LF ends the blocks. The terminating zero is left out, which the reader accepts.
  data.insert(data.end(), {'\r', '\n'});
  const auto back = ReadClipboardCells(data);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Cells.size(), 2u);
  EXPECT_EQ(*back->Cells[0], cell);
  EXPECT_EQ(*back->Cells[1], empty);
}

// A valid block of two cells (a text and a formula) to damage in many ways.
class DamagedClipboardData : public ClipboardFormat {
protected:
  // Copies A1:A3, holding a text, a formula and the merged area A3:B3, which gives three blocks
  // and one area.
  DamagedClipboardData() {
    Type(0, 0, u"text");
    Type(0, 1, u"=A1*2");
    Sheet().SetMergedState({0, 2, 1, 2}, true);
    Valid = Copied({0, 0, 0, 2});
    // Where each part starts: header, one area, then the blocks.
    FirstBlock = 20 + 16;
  }
  // Reads four bytes of the valid data in host byte order.
  std::int32_t I32At(std::size_t offset) const {
    std::int32_t v;
    std::memcpy(&v, Valid.data() + offset, 4);
    return v;
  }
  // Overwrites bytes of a copy in place and keeps its size, so only the targeted field is damaged.
  TClipboardBytes With(std::size_t offset, const TBytes& bytes) const {
    TClipboardBytes data = Valid;
    std::copy(bytes.Data.begin(), bytes.Data.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
    return data;
  }
  TClipboardBytes Valid;
  std::size_t FirstBlock = 0;
};

TEST_F(DamagedClipboardData, EveryCutShortCopyIsRefusedAndTrailingBytesAreNot) {
  ASSERT_TRUE(ReadClipboardCells(Valid));
  // The data ends with the blocks, CR LF and the terminating zero.
  const std::size_t blocksEnd = Valid.size() - 3;
  // Every prefix shorter than the blocks plus CR LF is refused, the empty one included.
  for (std::size_t size = 0; size < blocksEnd + 2; ++size)
    EXPECT_FALSE(ReadClipboardCells(std::span(Valid).first(size))) << "cut at " << size;
  // The blocks and CR LF are enough without the zero.
  EXPECT_TRUE(ReadClipboardCells(std::span(Valid).first(blocksEnd + 2)));
  TClipboardBytes longer = Valid;
  longer.insert(longer.end(), 61, 0xAB);  // a platform's rounding of its block
  EXPECT_TRUE(ReadClipboardCells(longer));
}

TEST_F(DamagedClipboardData, CountsLengthsAndValuesOutOfRangeAreRefused) {
  // Offsets follow the layout written in the first test. Eleven bytes of fixed style fields (a
  // 2-byte format, five single bytes, two 2-byte colours) precede the font name's length. The name
  // ends 15 bytes plus its length into the block. Five font bytes, four 3-byte edges and the state
  // byte follow, so the value kind sits at afterFont + 18.
  const std::size_t a1 = FirstBlock + 4;  // the data of the first block
  const std::int32_t fontBytes = I32At(a1 + 11);
  const std::size_t afterFont = a1 + 15 + static_cast<std::size_t>(fontBytes);
  const std::size_t kind = afterFont + 18;
  const std::int32_t maxIndex = std::numeric_limits<std::int32_t>::max();
  struct TCase {
    const char* Name;
    std::size_t Offset;
    TBytes Bytes;
  };
  // Each case overwrites one field of otherwise valid data, and every one must be refused. The
  // header offsets are 0 to 12 for Left, Top, Right, Bottom, 16 for the area count and 20 for the
  // one area.
  const TCase cases[] = {
      {"source inside out", 8, TBytes().I32(-1)},
      {"source before column A", 0, TBytes().I32(-1)},
      {"rectangle larger than the data", 12, TBytes().I32(maxIndex)},
      {"whole-sheet rectangle", 8, TBytes().I32(maxIndex).I32(maxIndex)},
      {"area count beyond the data", 16, TBytes().I32(1000)},
      {"negative area count", 16, TBytes().I32(-1)},
      {"area inside out", 20, TBytes().I32(5)},
      {"area of more cells than a sheet", 28, TBytes().I32(maxIndex).I32(maxIndex)},
      {"block longer than the data", FirstBlock, TBytes().I32(100000)},
      {"negative block length", FirstBlock, TBytes().I32(-5)},
      {"block too short for its fields", FirstBlock, TBytes().I32(20)},
      {"horizontal alignment 6", a1 + 2, TBytes().U8(6)},
      {"vertical alignment 4", a1 + 3, TBytes().U8(4)},
      {"fill pattern 18", a1 + 6, TBytes().U8(18)},
      {"font name of odd length", a1 + 11, TBytes().I32(fontBytes - 1)},
      {"font name beyond the block", a1 + 11, TBytes().I32(fontBytes + 1000)},
      {"edge line style 15", afterFont + 5, TBytes().U8(15)},
      {"value kind 4", kind, TBytes().U8(4)},
      {"text beyond the block", kind + 1, TBytes().I32(1000)},
  };
  for (const TCase& c : cases)
    EXPECT_FALSE(ReadClipboardCells(With(c.Offset, c.Bytes))) << c.Name;
}

// Areas are half-open here, so areas that only share a border are accepted.
TEST_F(DamagedClipboardData, OverlappingMergedAreasAreRefused) {
  struct TCase {
    const char* Name;
    TcxSSRectsArray Areas;  // half-open
    bool Accepted;
  };
  // The crossing strips overlap although neither holds a corner of the other. The last case lists
  // disjoint areas out of order to show that order does not matter.
  const TCase cases[] = {
      {"side by side", {{0, 0, 2, 2}, {2, 0, 4, 2}}, true},
      {"one below the other", {{0, 0, 2, 2}, {0, 2, 2, 4}}, true},
      {"crossing strips", {{0, 5, 1000000, 6}, {500, 0, 501, 1000000}}, false},
      {"same left column", {{3, 0, 4, 9}, {3, 5, 6, 6}}, false},
      {"inside another", {{0, 0, 9, 9}, {2, 2, 3, 3}}, false},
      {"reaching in from the left", {{5, 5, 8, 8}, {0, 7, 6, 8}}, false},
      {"apart, listed backwards", {{5, 5, 6, 6}, {0, 0, 1, 1}, {2, 9, 4, 10}}, true},
  };
  for (const TCase& c : cases) {
    // One empty cell fills the one-cell source, so only the areas can cause a refusal.
    TClipboardBytes data;
    AppendClipboardHeader(data, {0, 0, 0, 0}, c.Areas);
    AppendClipboardCell(data, TcxSSClipboardCell{});
    data.insert(data.end(), {'\r', '\n'});
    EXPECT_EQ(ReadClipboardCells(data).has_value(), c.Accepted) << c.Name;
  }
}

TEST_F(DamagedClipboardData, DatesThatAreNoNumberAreRefused) {
  TClipboardBytes data;
  AppendClipboardHeader(data, {0, 0, 0, 0}, {});
  TcxSSClipboardCell cell;
  cell.DataType = dtDateTime;
  // Only the finite serial is accepted.
  for (double value : {std::nan(""), std::numeric_limits<double>::infinity(), 41276.0}) {
    cell.DateTime = value;
    TClipboardBytes bytes = data;
    AppendClipboardCell(bytes, cell);
    bytes.insert(bytes.end(), {'\r', '\n'});
    EXPECT_EQ(ReadClipboardCells(bytes).has_value(), std::isfinite(value)) << value;
  }
}

// A block of length zero reads as no cell. Extra bytes after a block's fields but inside its
// length are skipped.
TEST_F(DamagedClipboardData, BlocksOfLengthZeroAndExtraBytesInsideABlockAreAccepted) {
  TClipboardBytes data;
  AppendClipboardHeader(data, {0, 0, 0, 1}, {});
  TBytes zero;
  zero.I32(0);
  data.insert(data.end(), zero.Data.begin(), zero.Data.end());
  TcxSSClipboardCell cell;
  cell.Text = u"kept";
  TClipboardBytes block;
  AppendClipboardCell(block, cell);
  // Three more bytes inside the block, after the text.
  const std::int32_t length = static_cast<std::int32_t>(block.size() - 4 + 3);
  TBytes patched;
  patched.I32(length);
  // Overwrites the length prefix AppendClipboardCell wrote.
  std::copy(patched.Data.begin(), patched.Data.end(), block.begin());
  block.insert(block.end(), {1, 2, 3});
  data.insert(data.end(), block.begin(), block.end());
  data.insert(data.end(), {'\r', '\n'});
  const auto cells = ReadClipboardCells(data);
  ASSERT_TRUE(cells);
  // The zero-length block gives an empty slot, not a default cell.
  EXPECT_FALSE(cells->Cells[0]);
  ASSERT_TRUE(cells->Cells[1]);
  EXPECT_EQ(cells->Cells[1]->Text, u"kept");
}

// The literal-texts companion belongs to one block of the own format: it is
// read only with the exact bytes it was written for, whatever the platform
// adds behind them, and only with indexes that name cells of the block.
TEST(LiteralTextsData, IsReadOnlyWithItsOwnBlock) {
  // The own block's content is arbitrary; the companion is bound to these exact bytes.
  const TClipboardBytes own{1, 2, 3, 4, 5, 6, 7, 8, '\r', '\n'};
  const std::vector<std::uint32_t> indexes{0, 2, 5};
  const TClipboardBytes data = LiteralTextsData(own, indexes);
  // With six cells, indexes 0 to 5 are valid.
  EXPECT_EQ(ReadLiteralTexts(data, own, 6), indexes);
  TClipboardBytes asGiven = own;
  asGiven.insert(asGiven.end(), {0, 0xAB, 0xAB});  // terminating zero, rounding
  EXPECT_EQ(ReadLiteralTexts(data, asGiven, 6), indexes);
  // An empty index list round-trips with no cells.
  EXPECT_EQ(ReadLiteralTexts(LiteralTextsData(own, {}), own, 0), std::vector<std::uint32_t>{});

  TClipboardBytes otherBlock = own;
  // One changed bit makes another block of the same length.
  otherBlock[3] ^= 1;
  // Overwrites the stored index count, which the test places at byte 12 of the companion.
  auto withCount = [&](std::uint32_t count) {
    TClipboardBytes changed = data;
    std::memcpy(changed.data() + 12, &count, 4);  // little-endian, as the format
    return changed;
  };
  struct TCase {
    const char* What;
    TClipboardBytes Data, Own;
    std::size_t CellCount;
  };
  // With five cells, index 5 is out of range. Each case here must be refused.
  const std::vector<TCase> refused{
      {"another block", data, otherBlock, 6},
      {"a shorter block", data, TClipboardBytes(own.begin(), own.end() - 1), 6},
      {"an index beyond the cells", data, own, 5},
      {"indexes out of order", LiteralTextsData(own, std::vector<std::uint32_t>{2, 1}), own, 6},
      {"an index twice", LiteralTextsData(own, std::vector<std::uint32_t>{1, 1}), own, 6},
      {"more indexes than the data holds", withCount(4), own, 6},
      {"cut short", TClipboardBytes(data.begin(), data.end() - 1), own, 6},
      {"nothing", {}, own, 6},
  };
  for (const TCase& c : refused) EXPECT_FALSE(ReadLiteralTexts(c.Data, c.Own, c.CellCount)) << c.What;
}

} // namespace
} // namespace tabulora::testing
