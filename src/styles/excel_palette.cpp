/*
 * Builds the default palette at compile time from packed RGB values, maps fill styles to and from
 * .xls pattern numbers through one shared table, and turns colour indexes into display colours.
 * Both mapping directions read the same table, so they stay consistent with each other.
 */
#include "styles/excel_palette.h"

namespace tabulora {

namespace {

// The colours of the .xls default palette, indexes 8 to 63, as 0xRRGGBB.
constexpr std::array<std::uint32_t, kPaletteColorCount> kDefaultPaletteRGB = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Pattern numbers of the fill styles, in the order of TcxSSFillStyle.
constexpr std::array<std::uint8_t, 18> kFillPatterns = {1,  3,  2,  4,  17, 18, 5,  6,  7,
                                                        8,  9,  10, 11, 12, 13, 14, 15, 16};

constexpr TcxExcelPalette MakeDefaultPalette() {
  TcxExcelPalette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::uint32_t rgb = kDefaultPaletteRGB[i];
    // Unpacks 0xRRGGBB and repacks the bytes in platform order, so for example 0x123456 becomes
    // 0x563412.
    palette[i] = RGBColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  return palette;
}

// Constant-initialised, so it is ready before any dynamic initialiser can call
// DefaultExcelPalette.
constexpr TcxExcelPalette kDefaultPalette = MakeDefaultPalette();

} // namespace

const TcxExcelPalette& DefaultExcelPalette() { return kDefaultPalette; }

std::uint8_t FillStyleToPattern(TcxSSFillStyle style) {
  // A style past the table's end gets the solid style's pattern.
  return style < kFillPatterns.size() ? kFillPatterns[style] : kFillPatterns[fsSolid];
}

TcxSSFillStyle PatternToFillStyle(unsigned pattern) {
  // The table holds no duplicate numbers, so the first match inverts FillStyleToPattern; for
  // example, pattern 17 gives the style at position 4.
  for (std::size_t i = 0; i < kFillPatterns.size(); ++i) {
    if (kFillPatterns[i] == pattern) return static_cast<TcxSSFillStyle>(i);
  }
  return fsSolid;
}

TColorRef BackgroundColorToRGB(TcxSSColor color, const TcxExcelPalette& palette,
                               TColorRef windowColor) {
  // Automatic and other indexes of 56 or more show windowColor.
  return color < kPaletteColorCount ? palette[color] : windowColor;
}

TColorRef FontColorToRGB(TcxSSColor color, const TcxExcelPalette& palette) {
  return color < kPaletteColorCount ? palette[color] : kBlackColor;
}

} // namespace tabulora
