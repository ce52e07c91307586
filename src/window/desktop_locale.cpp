/*
 * Returns format settings for the system locale's name, computed once on first call; a name the
 * engine lacks gives default settings.
 */
#include "window/desktop_locale.h"

#include <QLocale>

namespace tabulora {

const TFormatSettings& DesktopFormatSettings() {
  static const TFormatSettings settings =
      TFormatSettings::ForLocale(QLocale::system().name().toStdString()).value_or(TFormatSettings{});
  return settings;
}

} // namespace tabulora
