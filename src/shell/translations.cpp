/*
 * Installs Qt's own and the program's translation catalogues for the system locale, then has the
 * engine's texts retranslated.
 */
#include "shell/translations.h"

#include "shell/engine_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tabulora {

QStringList CatalogueFolders() {
  const QDir program(QCoreApplication::applicationDirPath());
  return {program.filePath(QStringLiteral("locale")),
          QDir::cleanPath(program.filePath(QStringLiteral(TABULORA_INSTALLED_LOCALE_DIR)))};
}

bool InstallTranslations(QObject& owner, const QStringList& folders) {
  const QLocale locale;
  auto* qtCatalogue = new QTranslator(&owner);
  // Qt's catalogue comes from Qt's translations folder and is installed only when it loads.
  if (qtCatalogue->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qtCatalogue);

  bool found = false;
  auto* catalogue = new QTranslator(&owner);
  for (const QString& folder : folders) {
    // The first folder holding a catalogue wins; later folders are not tried.
    if (catalogue->load(locale, QStringLiteral("tabulora"), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(catalogue);
      found = true;
      break;
    }
  }
  // Runs whether or not a catalogue was found.
  TranslateEngineTexts();
  return found;
}

} // namespace tabulora
