#pragma once
// Between the engine's platform colours (0x00BBGGRR) and Qt's colours.

#include "styles/excel_palette.h"

#include <QColor>

namespace tabulora {

inline QColor ToQColor(TColorRef color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

inline TColorRef ToColorRef(const QColor& color) {
  return RGBColor(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                  static_cast<std::uint8_t>(color.blue()));
}

} // namespace tabulora
