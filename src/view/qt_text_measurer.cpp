/*
 * Measures text for the engine's layout in Qt fonts kept under integer handles, at the screen's
 * logical resolution.
 */
#include "view/qt_text_measurer.h"

#include "view/qt_text_support.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tabulora {

TQtTextMeasurer::TQtTextMeasurer() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Rounded to whole pixels; a missing screen or a non-positive reading falls back to 96.
  FPixelsPerInch = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
  if (FPixelsPerInch <= 0) FPixelsPerInch = 96;
}

TFontHandle TQtTextMeasurer::CreateFontHandle(const TFontAttributes& attributes) {
  // Handles count up from 1 and are never reused, so a deleted handle stays unknown.
  FFonts.emplace(++FLastHandle, QtFont(attributes));
  return FLastHandle;
}

void TQtTextMeasurer::DeleteFontHandle(TFontHandle handle) { FFonts.erase(handle); }

QFont TQtTextMeasurer::Font(TFontHandle handle) const {
  const auto found = FFonts.find(handle);
  // A deleted or never-created handle still measures, in the application font.
  return found != FFonts.end() ? found->second : QGuiApplication::font();
}

TTextExtent TQtTextMeasurer::TextExtent(TFontHandle font, std::u16string_view text) {
  const QFontMetrics metrics(Font(font));
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

std::vector<std::u16string> TQtTextMeasurer::WrapText(TFontHandle font, std::u16string_view text,
                                                      int maxWidth) {
  std::vector<std::u16string> lines;
  // Goes through WrapTextLines, the breaking shared with painting, so measured and painted lines
  // agree.
  for (const QString& line : WrapTextLines(Font(font), ToQString(text), maxWidth))
    lines.push_back(FromQString(line));
  return lines;
}

} // namespace tabulora
