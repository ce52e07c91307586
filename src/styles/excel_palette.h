#pragma once
// The book's 56-colour palette and the mapping between fill styles and the
// pattern numbers of the .xls format. Colours inside the model are indexes
// into this palette; they are turned into RGB values only for display.

#include "styles/style_types.h"

#include <array>
#include <cstdint>

namespace tabulora {

// A platform colour: 0x00BBGGRR for an RGB value. A value whose high byte is
// 0xFF names a system colour whose RGB value belongs to the desktop theme.
using TColorRef = std::uint32_t;
inline constexpr TColorRef kSystemColorFlag = 0xFF000000;
// The system colour of window (cell) backgrounds.
inline constexpr TColorRef kSystemWindowColor = 0xFF000005;
inline constexpr TColorRef kBlackColor = 0x00000000;
inline constexpr TColorRef kWhiteColor = 0x00FFFFFF;

constexpr TColorRef RGBColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<TColorRef>(red) | (static_cast<TColorRef>(green) << 8) |
         (static_cast<TColorRef>(blue) << 16);
}
constexpr std::uint8_t RedOf(TColorRef color) { return color & 0xFF; }
constexpr std::uint8_t GreenOf(TColorRef color) { return (color >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(TColorRef color) { return (color >> 16) & 0xFF; }
constexpr bool IsSystemColor(TColorRef color) { return (color & kSystemColorFlag) == kSystemColorFlag; }

// Entry i is the colour index i + 8 of an .xls file.
using TcxExcelPalette = std::array<TColorRef, kPaletteColorCount>;

// The default colour palette of the .xls format (its colour indexes 8 to 63).
const TcxExcelPalette& DefaultExcelPalette();

// The .xls fill pattern number of a fill style (1 = solid ... 18).
std::uint8_t FillStyleToPattern(TcxSSFillStyle style);
// The fill style of an .xls pattern number; a number outside the map reads as fsSolid.
TcxSSFillStyle PatternToFillStyle(unsigned pattern);

// Clamps a colour given to a style object: 56 and above become automatic.
constexpr TcxSSColor ClampStyleColor(TcxSSColor color) {
  return color >= kPaletteColorCount ? kAutomaticColor : color;
}

// Display colours. A background index outside the palette shows the given
// window colour; a font colour index outside the palette shows black.
TColorRef BackgroundColorToRGB(TcxSSColor color, const TcxExcelPalette& palette,
                               TColorRef windowColor);
TColorRef FontColorToRGB(TcxSSColor color, const TcxExcelPalette& palette);

} // namespace tabulora
