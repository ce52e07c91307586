#pragma once
// The book's own clipboard format ("Cellvane 1.0"), byte for byte, so that
// two running instances exchange cells with their styles, value kinds,
// formula tokens and merged areas. All integers are little-endian, strings
// UTF-16LE preceded by their length in bytes and without terminator:
//
//   source Left, Top, Right, Bottom (inclusive)        4 x int32
//   N, the merged areas that meet the source           int32
//   N areas, half-open (Right and Bottom one past)     N x 4 x int32
//   one block per cell, column by column, each column
//   from Top to Bottom: byte count L, then L bytes     int32 + L
//   CR LF (appended by the sheet's Copy)
//
// The data of a cell block: format index (u16), horizontal and vertical
// alignment, word break, shrink to fit, fill pattern (u8 each), fill
// foreground and background colours (u16 each), font name (int32 byte count
// and characters), font colour (u16), font style set, charset, size (u8
// each), the left, top, right and bottom edges (line style u8, colour u16),
// cell state set and value kind (u8 each); for a date its serial (double),
// for a formula its token count (u16) and tokens; then the cell text (int32
// byte count and characters).
//
// The bytes come from outside (another program may have put them there), so
// the reader checks every count against the data before it reads and refuses
// data that does not follow the layout as a whole.

#include "model/cell_record.h"
#include "model/model_types.h"
#include "platform/clipboard.h"
#include "styles/style_types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tabulora {

// One cell as the format carries it.
struct TcxSSClipboardCell {
  TxlsDataFormat FormatIndex = 0;
  TcxHorzTextAlign HorzAlign = haGENERAL;
  TcxVertTextAlign VertAlign = vaCENTER;
  bool WordBreak = false;
  bool ShrinkToFit = false;
  TcxSSFillStyle BrushStyle = fsSolid;
  TcxSSColor BrushFgColor = kDefaultBrushColor;
  TcxSSColor BrushBkColor = kDefaultBrushColor;
  std::u16string FontName;
  TcxSSColor FontColor = kAutomaticColor;
  TFontStyles FontStyle = 0;
  std::uint8_t FontCharset = 1;
  std::int8_t FontSize = 10;
  TcxSSBordersStyle Borders{};
  TcxSSCellStates CellState = 0;
  TcxSSDataType DataType = dtText;
  double DateTime = 0.0;              // dtDateTime only
  std::vector<std::uint8_t> Tokens;   // dtFunction only, at most 65535 bytes
  std::u16string Text;
  // A string kept as text whatever it looks like (a string from a file).
  // The own format has no place for it: it travels in the literal-texts
  // format beside it (see LiteralTextsData).
  bool LiteralText = false;

  bool operator==(const TcxSSClipboardCell&) const = default;
};

// A whole block of copied cells as read back.
struct TcxSSClipboardCells {
  TRect Source;                  // inclusive, source-sheet coordinates
  TcxSSRectsArray MergedAreas;   // half-open, source-sheet coordinates
  // Column by column, each column from Top to Bottom; empty for a block of
  // length 0, which leaves its cell untouched.
  std::vector<std::optional<TcxSSClipboardCell>> Cells;
};

// The head of the data: the source rectangle and the merged areas as stored.
void AppendClipboardHeader(TClipboardBytes& AData, const TRect& ASource,
                           const TcxSSRectsArray& AMergedAreas);
// One cell block, its byte count first.
void AppendClipboardCell(TClipboardBytes& AData, const TcxSSClipboardCell& ACell);

// Reads data in the own format, which may carry trailing bytes (the final CR
// LF, the terminating zero, rounding of the platform's block). Nothing when
// the data does not follow the layout: a count or length running past the
// data, fewer than two bytes after the last block, a source rectangle turned
// inside out or starting before column A or row 1, an enumeration value or
// value kind out of range, a date that is no number, a string of an odd byte
// count, merged areas turned inside out, overlapping one another or covering
// together more cells than a sheet of the file format has.
std::optional<TcxSSClipboardCells> ReadClipboardCells(std::span<const std::uint8_t> AData);

// The companion of a block of the own format that says which of its cells
// hold literal texts, so that a paste keeps them texts; programs that know
// only the own format ignore it. It is tied to the exact bytes of the block
// it belongs to, so that it is never applied to other data:
//
//   byte count L of the own format's data as written        u32
//   FNV-1a 64-bit hash of those L bytes                      u64
//   N, then N cell indexes (block order, ascending)          u32, N x u32
TClipboardBytes LiteralTextsData(std::span<const std::uint8_t> AOwnFormat,
                                 std::span<const std::uint32_t> ACellIndexes);
// The indexes, when AData belongs to AOwnFormat (as the clipboard gives it
// back, trailing bytes included) and every index is below ACellCount;
// nothing otherwise.
std::optional<std::vector<std::uint32_t>> ReadLiteralTexts(std::span<const std::uint8_t> AData,
                                                          std::span<const std::uint8_t> AOwnFormat,
                                                          std::size_t ACellCount);

} // namespace tabulora
