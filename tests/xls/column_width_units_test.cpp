// Column widths between pixels and file units: every pixel width the writer
// turns into file units reads back as the same pixels.

#include "xls/column_width_units.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tabulora {
namespace {

TEST(ColumnWidthUnits, PixelsComeBackAfterAWriteAndARead) {
  // Digit widths of small to large default fonts, 0 for an unmeasurable one.
  for (const int digit : {0, 1, 5, 7, 8, 11, 17, 40}) {
    for (const int ppi : {72, 96, 120, 144, 192}) {
      // Up to the widest column the 16-bit field holds.
      const int widest = ColumnUnitsToPixels(65535, digit, ppi);
      for (int pixels = 0; pixels <= std::min(widest, 1500); ++pixels) {
        const std::uint16_t units = ColumnPixelsToUnits(pixels, digit, ppi);
        ASSERT_EQ(ColumnUnitsToPixels(units, digit, ppi), pixels)
            << "digit " << digit << ", " << ppi << " ppi, units " << units;
      }
    }
  }
}

TEST(ColumnWidthUnits, FileWidthsAsTheReaderConvertsThem) {
  EXPECT_EQ(ColumnUnitsToPixels(2560, 7, 96), 70);   // Ceil(10 characters × 7)
  EXPECT_EQ(ColumnUnitsToPixels(2342, 7, 96), 65);   // Ceil(64.04)
  EXPECT_EQ(ColumnUnitsToPixels(3660, 0, 96), 100);  // 3660 / 36.6
  EXPECT_EQ(ColumnUnitsToPixels(3660, 0, 120), 125);
  // The units for 64 pixels stay within them (a fixed 36.6 per pixel would
  // give 2342, which reads back as 65).
  EXPECT_EQ(ColumnPixelsToUnits(64, 7, 96), 2340);
  EXPECT_EQ(ColumnPixelsToUnits(100, 0, 96), 3660);
  EXPECT_EQ(ColumnPixelsToUnits(100000, 7, 96), 65535);
}

} // namespace
} // namespace tabulora
