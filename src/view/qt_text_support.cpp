/*
 * Converts engine font attributes to pixel-sized Qt fonts. Breaks texts into lines by first
 * turning LF, CR and CR LF into Qt's line separator, then laying the text out with word wrap.
 */
#include "view/qt_text_support.h"

#include "platform/text_measurer.h"
#include "styles/style_cache.h"

#include <QTextLayout>
#include <QTextOption>

#include <cstdlib>

namespace tabulora {

QFont QtFont(const TFontAttributes& attributes) {
  QFont font(ToQString(attributes.Name));
  // The height's sign is dropped and the size is kept at least 1 pixel: -13 gives 13, 0 gives 1.
  font.setPixelSize(std::max(1, std::abs(attributes.Height)));
  // Only two weights result: 700 becomes bold, 400 or 599 normal.
  font.setWeight(attributes.Weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(attributes.Italic);
  font.setUnderline(attributes.Underline);
  font.setStrikeOut(attributes.StrikeOut);
  return font;
}

QFont QtFontOfRecord(const TcxSSFontRec& font) {
  return QtFont(TcxSSStyleCache::FontAttributes(font));
}

namespace {

// QTextLayout breaks lines at its own separator; CR LF counts as one break.
QString WithLineSeparators(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      result += QChar::LineSeparator;
      // A CR directly followed by LF is one break, so "a\r\nb" gives two lines while "a\r\rb"
      // gives three.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      result += QChar::LineSeparator;
    } else {
      result += c;
    }
  }
  return result;
}

QString WithoutTrailingBreaks(QString line) {
  // Strips the separator and blanks that the layout leaves at the end of a line's text.
  while (!line.isEmpty() && (line.back() == QChar::LineSeparator || line.back() == u' '))
    line.chop(1);
  return line;
}

} // namespace

QStringList WrapTextLines(const QFont& font, const QString& text, qreal maxWidth) {
  const QString prepared = WithLineSeparators(text);
  QTextLayout layout(prepared, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A width of zero or less is raised to 1 so lines still come out.
    line.setLineWidth(std::max<qreal>(maxWidth, 1));
    lines << WithoutTrailingBreaks(prepared.mid(line.textStart(), line.textLength()));
  }
  layout.endLayout();
  // When the layout yields no lines, one empty line is returned, so callers always get at least
  // one.
  if (lines.isEmpty()) lines << QString();
  return lines;
}

} // namespace tabulora
