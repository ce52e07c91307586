#include "view/text_line.h"

#include <QPainter>

namespace tabulora {

namespace {

// Characters whose glyphs follow each other without shaping: printable
// Latin up to the end of the IPA block (combining marks start at U+0300).
bool IsPlainLatin(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() >= 0x300 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
      return false;
  return true;
}

} // namespace

TcxSSFontFace::TcxSSFontFace(const QFont& font, QPaintDevice* device)
    : FFont(font), FMetrics(font, device), FRawFont(QRawFont::fromFont(font)) {}

TcxSSTextLine TcxSSFontFace::Line(const QString& text) const {
  TcxSSTextLine line;
  line.Text = text;
  // Underlined and struck-out texts keep drawText, which places those lines.
  if (FRawFont.isValid() && !FFont.underline() && !FFont.strikeOut() && IsPlainLatin(text)) {
    const QList<quint32> glyphs = FRawFont.glyphIndexesForString(text);
    if (glyphs.size() == text.size() && !glyphs.contains(0)) {
      const QList<QPointF> advances =
          FRawFont.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
      QList<QPointF> positions;
      positions.reserve(glyphs.size());
      QPointF position;
      for (const QPointF& advance : advances) {
        positions.append(position);
        position += advance;
      }
      line.Glyphs.setRawFont(FRawFont);
      line.Glyphs.setGlyphIndexes(glyphs);
      line.Glyphs.setPositions(positions);
      line.Width = position.x();
      return line;
    }
  }
  line.Width = FMetrics.horizontalAdvance(text);
  return line;
}

void DrawTextLine(QPainter& APainter, const QPointF& APosition, const TcxSSTextLine& ALine) {
  if (!ALine.Glyphs.isEmpty())
    APainter.drawGlyphRun(APosition, ALine.Glyphs);
  else
    APainter.drawText(APosition, ALine.Text);
}

} // namespace tabulora
