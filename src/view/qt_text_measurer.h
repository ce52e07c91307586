#pragma once
// The engine's text measurement on the desktop: real fonts measured with
// QFontMetrics, at the screen's logical resolution, so that automatic row
// heights and fitted column widths follow the fonts the grid paints with.
// Needs a QGuiApplication.

#include "platform/text_measurer.h"

#include <QFont>

#include <unordered_map>

namespace tabulora {

class TQtTextMeasurer : public ITextMeasurer {
public:
  // Reads the logical vertical resolution of the primary screen (96 when
  // there is none).
  TQtTextMeasurer();

  int PixelsPerInch() const override { return FPixelsPerInch; }
  TFontHandle CreateFontHandle(const TFontAttributes& attributes) override;
  void DeleteFontHandle(TFontHandle handle) override;
  // The advance width of the text and the font's line height.
  TTextExtent TextExtent(TFontHandle font, std::u16string_view text) override;
  std::vector<std::u16string> WrapText(TFontHandle font, std::u16string_view text,
                                       int maxWidth) override;

private:
  // The font of a handle; the application font for an unknown handle.
  QFont Font(TFontHandle handle) const;

  int FPixelsPerInch;
  TFontHandle FLastHandle = 0;
  std::unordered_map<TFontHandle, QFont> FFonts;
};

} // namespace tabulora
