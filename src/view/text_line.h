#pragma once
// Lines of text measured once and drawn from the same glyphs. A grid shows a
// thousand short texts a frame, and shaping each twice (to measure it for
// its alignment, then to draw it) is most of the cost of a frame. A text of
// Latin characters that the font holds all of is turned into glyphs straight
// from the font's tables (with kerning); any other text keeps the full
// shaping of QPainter::drawText (other scripts, fallback fonts), and so do
// underlined and struck-out fonts.

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>

class QPaintDevice;
class QPainter;
class QPointF;

namespace tabulora {

struct TcxSSTextLine {
  QString Text;
  QGlyphRun Glyphs;  // empty when the text is drawn by shaping
  qreal Width = 0;
};

// A font ready for painting on one device.
class TcxSSFontFace {
public:
  TcxSSFontFace(const QFont& font, QPaintDevice* device);

  const QFont& Font() const { return FFont; }
  const QFontMetricsF& Metrics() const { return FMetrics; }
  TcxSSTextLine Line(const QString& text) const;

private:
  QFont FFont;
  QFontMetricsF FMetrics;
  QRawFont FRawFont;
};

// Draws a line with its baseline starting at APosition, in the painter's pen.
void DrawTextLine(QPainter& APainter, const QPointF& APosition, const TcxSSTextLine& ALine);

} // namespace tabulora
