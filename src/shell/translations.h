#pragma once
// The user interface language: the catalogues of the program
// (tabulora_<language>.qm) and of Qt's own dialogs (qtbase_<language>.qm),
// and the engine's texts replaced from them.

#include <QStringList>

class QObject;

namespace tabulora {

// Where the program's catalogues are looked for, in order: the `locale`
// folder beside the program, then the installed data folder.
QStringList CatalogueFolders();

// Installs the catalogues of the default locale's user interface languages
// (the system's: LANGUAGE, LC_MESSAGES, LANG) and translates the engine's
// texts. The catalogues belong to owner; destroying it uninstalls them. True
// when the program's own catalogue was found for that language in folders.
bool InstallTranslations(QObject& owner, const QStringList& folders = CatalogueFolders());

} // namespace tabulora
