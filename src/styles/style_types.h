#pragma once
// The shared style record of cells, its font record, and the enumerations of
// alignment, fill, borders and cell states. Every cell points to one style
// record owned and reference-counted by the book's style cache; fonts are
// shared the same way, so records can compare fonts by pointer.

#include "platform/text_measurer.h"

#include <array>
#include <cstdint>
#include <string>

namespace tabulora {

// Number format index (see the number format table); 0 is General.
using TxlsDataFormat = std::uint16_t;

// Colour index: 0..55 an entry of the book's palette (BIFF8 colour index + 8),
// 57 automatic / no colour; 56 appears only as the default record's brush colours
// and counts as no colour wherever colours are resolved.
using TcxSSColor = std::uint16_t;
inline constexpr TcxSSColor kPaletteColorCount = 56;
inline constexpr TcxSSColor kDefaultBrushColor = 56;
inline constexpr TcxSSColor kAutomaticColor = 57;

enum TcxHorzTextAlign : std::uint8_t { haGENERAL, haLEFT, haCENTER, haRIGHT, haFILL, haJUSTIFY };
enum TcxVertTextAlign : std::uint8_t { vaTOP, vaCENTER, vaBOTTOM, vaJUSTIFY };

// Cell states as a bit set.
enum TcxSSCellState : std::uint8_t { cLocked = 0, cReadOnly = 1, cMerge = 2, cShrinkToFit = 3 };
using TcxSSCellStates = std::uint8_t;
constexpr TcxSSCellStates CellStateBit(TcxSSCellState state) {
  return static_cast<TcxSSCellStates>(1u << state);
}
constexpr bool HasCellState(TcxSSCellStates states, TcxSSCellState state) {
  return (states & CellStateBit(state)) != 0;
}

enum TcxSSFillStyle : std::uint8_t {
  fsSolid, fsGray75, fsGray50, fsGray25, fsGray12, fsGray6, fsHorzStrip, fsVertStrip,
  fsRevDiagonalStrip, fsDiagonalStrip, fsDiagCrossHatch, fsThickCrossHatch, fsThinHorzStrip,
  fsThinVertStrip, fsThinRevDiagonalStrip, fsThinDiagonalStrip, fsThinDiagCrossHatch,
  fsThinThickCrossHatch
};

// Values 1..13 equal the BIFF8 border line styles. lsDefault: no border of the
// cell's own (the grid line shows); lsNone: nothing is drawn, not even the grid line.
enum TcxSSEdgeLineStyle : std::uint8_t {
  lsDefault, lsThin, lsMedium, lsDashed, lsDotted, lsThick, lsDouble, lsHair, lsMediumDashed,
  lsDashDot, lsMediumDashDot, lsDashDotDot, lsMediumDashDotDot, lsSlantedDashDot, lsNone
};

enum TcxSSEdgeBorder : std::uint8_t { eLeft, eTop, eRight, eBottom };

// What kind of style information changed.
enum TcxSSStyleInfoType : std::uint8_t {
  siAlign, siMerge, siReadOnly, siTextColor, siBrush, siBorder, siFont, siFormat, siAll
};

// Font style set: bold 1, italic 2, underline 4, strike-out 8.
enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
using TFontStyles = std::uint8_t;
constexpr TFontStyles FontStyleBit(TFontStyle style) { return static_cast<TFontStyles>(1u << style); }

struct TcxSSEdgeStyleRec {
  TcxSSEdgeLineStyle Style = lsDefault;
  TcxSSColor Color = kAutomaticColor;
  bool operator==(const TcxSSEdgeStyleRec&) const = default;
};
using TcxSSBordersStyle = std::array<TcxSSEdgeStyleRec, 4>;  // indexed by TcxSSEdgeBorder

// One per distinct font, owned by the style cache.
struct TcxSSFontRec {
  std::u16string Name;
  TcxSSColor FontColor = kAutomaticColor;
  TFontStyles Style = 0;
  std::uint8_t Charset = 1;
  std::int8_t Size = 10;  // points
  TFontHandle FontHandle = 0;  // realised by the text measurer
  TTextExtent Extents;         // size of "Zq" in this font on the screen
};

// The shared style record. Two records are equal when every field but
// RefCount is equal; the font is compared by pointer.
struct TcxSSCellStyleRec {
  TxlsDataFormat FormatIndex = 0;
  TcxHorzTextAlign HorzAlign = haGENERAL;
  TcxVertTextAlign VertAlign = vaCENTER;
  bool WordBreak = false;
  bool ShrinkToFit = false;
  TcxSSCellStates CellState = CellStateBit(cLocked);
  TcxSSFontRec* FontPtr = nullptr;
  TcxSSFillStyle BrushStyle = fsSolid;
  TcxSSColor BrushFgColor = kDefaultBrushColor;
  TcxSSColor BrushBkColor = kDefaultBrushColor;
  TcxSSBordersStyle Borders{};
  std::int32_t RefCount = 0;

  bool SameStyle(const TcxSSCellStyleRec& other) const {
    return FormatIndex == other.FormatIndex && HorzAlign == other.HorzAlign &&
           VertAlign == other.VertAlign && WordBreak == other.WordBreak &&
           ShrinkToFit == other.ShrinkToFit && CellState == other.CellState &&
           FontPtr == other.FontPtr && BrushStyle == other.BrushStyle &&
           BrushFgColor == other.BrushFgColor && BrushBkColor == other.BrushBkColor &&
           Borders == other.Borders;
  }
};

} // namespace tabulora
