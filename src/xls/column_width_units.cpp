#include "xls/column_width_units.h"

#include "platform/platform_services.h"

#include <algorithm>
#include <cmath>

namespace tabulora {

namespace {

// File units per pixel at 96 pixels per inch, for fonts that cannot be measured.
constexpr double kUnitsPerPixel = 36.6;

} // namespace

TFontHandle CreateColumnMeasureFont(const TcxSSFontRec& AFont, int APixelsPerInch) {
  TFontAttributes attributes;
  attributes.Name = AFont.Name;
  attributes.Height = -static_cast<int>(std::nearbyint(AFont.Size * APixelsPerInch / 72.0));
  attributes.Weight = (AFont.Style & FontStyleBit(fsBold)) ? 700 : 400;
  attributes.Italic = (AFont.Style & FontStyleBit(fsItalic)) != 0;
  attributes.Charset = AFont.Charset;
  return TextMeasurer().CreateFontHandle(attributes);
}

int MeasureDigitWidth(TFontHandle AFont) {
  if (AFont == 0) return 0;
  return std::max(0, TextMeasurer().TextExtent(AFont, u"1").Width);
}

std::int32_t ColumnUnitsToPixels(std::uint16_t AUnits, int ADigitWidth, int APixelsPerInch) {
  if (ADigitWidth > 0) return static_cast<std::int32_t>(std::ceil(AUnits * ADigitWidth / 256.0));
  return static_cast<std::int32_t>(std::nearbyint(AUnits / kUnitsPerPixel * APixelsPerInch / 96.0));
}

std::uint16_t ColumnPixelsToUnits(std::int32_t APixels, int ADigitWidth, int APixelsPerInch) {
  double units = 0;
  if (ADigitWidth > 0) {
    // Ceil(units × digit / 256) = pixels for every units in
    // ((pixels − 1) × 256 / digit, pixels × 256 / digit]; the largest one is
    // the nearest to the exact width.
    units = std::floor(APixels * 256.0 / ADigitWidth);
  } else {
    units = std::nearbyint(APixels * kUnitsPerPixel * 96.0 / APixelsPerInch);
  }
  return static_cast<std::uint16_t>(std::clamp(units, 0.0, 65535.0));
}

} // namespace tabulora
