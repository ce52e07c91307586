/*
 * Redirects Qt's per-user settings, native and INI alike, into a config folder inside a temporary
 * directory this object owns, so each test starts from an empty store.
 */
#include "gui_support/settings_sandbox.h"

#include <QCoreApplication>
#include <QSettings>

namespace tabulora::testing {

TSettingsSandbox::TSettingsSandbox() {
  QCoreApplication::setOrganizationName(QStringLiteral("Quillmark"));
  QCoreApplication::setApplicationName(QStringLiteral("Tabulora"));
  const QString folder = QtPath(FFolder.Path() / "config");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString TSettingsSandbox::DesktopFile() const { return QtPath(FFolder.Path() / "Desktop.XML"); }

QString TSettingsSandbox::RegistryFile() const {
  // Built from the same two names the constructor sets, so the file it reports lies under the
  // redirected folder.
  return QSettings(QStringLiteral("Quillmark"), QStringLiteral("Tabulora")).fileName();
}

QString QtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

} // namespace tabulora::testing
