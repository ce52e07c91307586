/*
 * Keeps one global pointer to the most recently constructed TDataModuleHelp. It is cleared only
 * when that same instance is destroyed, so an older instance's destructor leaves a newer one
 * registered.
 */
#include "shell/help_module.h"

#include "shell/about_dialog.h"

namespace tabulora {

namespace {
TDataModuleHelp* GHelpModule = nullptr;
}

TDataModuleHelp::TDataModuleHelp(QObject* parent) : QObject(parent) { GHelpModule = this; }

TDataModuleHelp::~TDataModuleHelp() {
  if (GHelpModule == this) GHelpModule = nullptr;
}

void TDataModuleHelp::ShowAbout(QWidget* parent) {
  TUniAboutDlg dialog(QStringLiteral(TABULORA_FILE_VERSION), parent);
  dialog.exec();
}

TDataModuleHelp* DataModuleHelp() { return GHelpModule; }

} // namespace tabulora
