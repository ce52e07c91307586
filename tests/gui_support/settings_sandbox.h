#pragma once
// Settings of the desktop program for one test: the per-user store and
// Desktop.XML in a fresh folder of the test's own, never the user's; the
// application named as the program names itself.

#include "support/test_support.h"

#include <QString>

namespace tabulora::testing {

class TSettingsSandbox {
public:
  TSettingsSandbox();

  const std::filesystem::path& Folder() const { return FFolder.Path(); }
  // The Desktop.XML of this test.
  QString DesktopFile() const;
  // The per-user store's file (the registry's stand-in).
  QString RegistryFile() const;

private:
  TTempDirectory FFolder;
};

// A path of the test folder as Qt text.
QString QtPath(const std::filesystem::path& path);

} // namespace tabulora::testing
