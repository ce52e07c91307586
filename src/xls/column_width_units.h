#pragma once
// Column widths between file units (1/256 of a character) and screen pixels,
// shared by the reader and the writer so that a width saved and loaded again
// comes back at the same pixel count. A character is the pixel width of the
// digit "1" in the book's default font (the font of XF 15); when that font
// cannot be measured, a fixed 36.6 units per pixel at the screen scale.

#include "platform/text_measurer.h"
#include "styles/style_types.h"

#include <cstdint>

namespace tabulora {

// A screen font for the font record at the given resolution (0 when the
// measurer cannot realise it); the caller deletes it.
TFontHandle CreateColumnMeasureFont(const TcxSSFontRec& AFont, int APixelsPerInch);

// The pixel width of "1" in the font, 0 when it cannot be measured.
int MeasureDigitWidth(TFontHandle AFont);

// Pixels of a COLINFO width: Ceil(units × digit / 256), or without a digit
// width Round(units / 36.6 × scale).
std::int32_t ColumnUnitsToPixels(std::uint16_t AUnits, int ADigitWidth, int APixelsPerInch);

// A file width that ColumnUnitsToPixels turns back into exactly APixels
// (clamped to the 16-bit field).
std::uint16_t ColumnPixelsToUnits(std::int32_t APixels, int ADigitWidth, int APixelsPerInch);

} // namespace tabulora
