#pragma once
// What the Qt side shares about texts, fonts and colours: conversion between
// the engine's UTF-16 strings and QString and between its colour values and
// QColor, the Qt font of an engine font, and the one line-breaking rule used
// both to measure wrapped texts (automatic row heights) and to paint them, so
// that a row is as tall as its painted lines.

#include "styles/excel_palette.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace tabulora {

struct TFontAttributes;
struct TcxSSFontRec;

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

inline QColor QtColor(TColorRef color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

inline TColorRef ColorRefOf(const QColor& color) {
  return RGBColor(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                  static_cast<std::uint8_t>(color.blue()));
}

// A pixel-sized font: it keeps its size in the sheet's pixels on a screen of
// any scale and on a printer whose painter is scaled to the page.
QFont QtFont(const TFontAttributes& attributes);
// The font a cell's font record is shown in ("Default" is Tahoma).
QFont QtFontOfRecord(const TcxSSFontRec& font);

// Breaks a text into lines no wider than maxWidth at blanks and line breaks
// (LF, CR or CR LF); a word wider than maxWidth keeps a line of its own.
// An empty text is one empty line.
QStringList WrapTextLines(const QFont& font, const QString& text, qreal maxWidth);

} // namespace tabulora
