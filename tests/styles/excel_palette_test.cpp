/*
 * Tests of the default .xls colour palette, the two-way mapping between fill styles and pattern
 * numbers, and the style cache's colour lookups. Palette entries are reached with the file's
 * colour index minus 8. Display colours fall back to the given window colour, or to black for
 * fonts, when the colour is not a palette entry. Reverse lookup returns the first matching entry,
 * so duplicate colours resolve to the lower index.
 */
#include "styles/excel_palette.h"
#include "styles/style_cache.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

// Colours of the .xls default palette as published for its colour indexes.
TEST(ExcelPaletteTest, DefaultPaletteHoldsTheFileFormatColours) {
  struct Case {
    int biffIndex;
    std::uint8_t red, green, blue;
  };
  const Case cases[] = {
      {8, 0, 0, 0},         {9, 255, 255, 255},   {10, 255, 0, 0},     {12, 0, 0, 255},
      {13, 255, 255, 0},    {16, 128, 0, 0},      {22, 192, 192, 192}, {24, 153, 153, 255},
      {40, 0, 204, 255},    {52, 255, 153, 0},    {55, 150, 150, 150}, {63, 51, 51, 51},
  };
  const TcxExcelPalette& palette = DefaultExcelPalette();
  for (const Case& c : cases) {
    // The palette starts at file colour index 8, so index 10 is entry 2.
    const TColorRef color = palette[c.biffIndex - 8];
    EXPECT_EQ(RedOf(color), c.red) << "index " << c.biffIndex;
    EXPECT_EQ(GreenOf(color), c.green) << "index " << c.biffIndex;
    EXPECT_EQ(BlueOf(color), c.blue) << "index " << c.biffIndex;
    // The top byte is zero, unlike system colour values such as 0xFF000008 below.
    EXPECT_EQ(color >> 24, 0u) << "index " << c.biffIndex;
  }
}

TEST(ExcelPaletteTest, FillStylesMapToPatternNumbersBothWays) {
  const std::pair<TcxSSFillStyle, unsigned> cases[] = {
      {fsSolid, 1},          {fsGray75, 3},         {fsGray50, 2},
      {fsGray25, 4},         {fsGray12, 17},        {fsGray6, 18},
      {fsHorzStrip, 5},      {fsDiagCrossHatch, 9}, {fsThinHorzStrip, 11},
      {fsThinThickCrossHatch, 16},
  };
  for (const auto& [style, pattern] : cases) {
    EXPECT_EQ(FillStyleToPattern(style), pattern) << "style " << int(style);
    EXPECT_EQ(PatternToFillStyle(pattern), style) << "pattern " << pattern;
  }
  // Every style survives the round trip, and the numbers are distinct.
  for (int style = fsSolid; style <= fsThinThickCrossHatch; ++style) {
    const auto fill = static_cast<TcxSSFillStyle>(style);
    EXPECT_EQ(PatternToFillStyle(FillStyleToPattern(fill)), fill);
  }
  for (unsigned unknown : {0u, 19u, 63u, 255u}) {
    EXPECT_EQ(PatternToFillStyle(unknown), fsSolid) << "pattern " << unknown;
  }
}

TEST(ExcelPaletteTest, DisplayColoursFallBackOutsideThePalette) {
  const TcxExcelPalette& palette = DefaultExcelPalette();
  const TColorRef window = RGBColor(1, 2, 3);
  // Colour 5 is palette entry 5, file index 13, which is yellow. The default brush and automatic
  // colours show as the window colour passed in.
  EXPECT_EQ(BackgroundColorToRGB(5, palette, window), RGBColor(255, 255, 0));
  EXPECT_EQ(BackgroundColorToRGB(kDefaultBrushColor, palette, window), window);
  EXPECT_EQ(BackgroundColorToRGB(kAutomaticColor, palette, window), window);
  EXPECT_EQ(FontColorToRGB(2, palette), RGBColor(255, 0, 0));
  // A font with automatic or default brush colour is drawn black.
  EXPECT_EQ(FontColorToRGB(kAutomaticColor, palette), kBlackColor);
  EXPECT_EQ(FontColorToRGB(kDefaultBrushColor, palette), kBlackColor);
}

TEST(ExcelPaletteTest, ColorToPaletteIndexFindsTheFirstEqualEntry) {
  const TcxExcelPalette& palette = DefaultExcelPalette();
  constexpr TcxSSColor kFallback = 42;
  struct Case {
    TColorRef color;
    TcxSSColor expected;
  };
  const Case cases[] = {
      {kSystemWindowColor, kAutomaticColor},
      {RGBColor(255, 0, 0), 2},
      {RGBColor(255, 255, 0), 5},    // yellow is both entry 5 and entry 26
      {RGBColor(0, 0, 128), 10},     // navy is both entry 10 and entry 24
      {RGBColor(51, 51, 51), 55},
      {RGBColor(1, 2, 3), kFallback},
      {0xFF000008, kFallback},       // another system colour
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TcxSSStyleCache::ColorToPaletteIndex(c.color, palette, kFallback), c.expected)
        << std::hex << c.color;
  }
  TcxExcelPalette custom = palette;
  custom[30] = RGBColor(1, 2, 3);
  // The palette passed in is the one searched, so a custom entry 30 is found.
  EXPECT_EQ(TcxSSStyleCache::ColorToPaletteIndex(RGBColor(1, 2, 3), custom, kFallback), 30);
}

} // namespace
} // namespace tabulora
