// The translation catalogues: the engine's texts are all in them, and the
// German catalogue translates every text of the window and the engine.

#include "gui_support/settings_sandbox.h"
#include "platform/resource_strings.h"
#include "shell/engine_texts.h"
#include "shell/translations.h"
#include "window/excel_frame.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace tabulora {
namespace {

// Path of the German catalogue source inside the source tree. It is parsed as XML here, unlike the
// compiled catalogues that InstallTranslations loads.
const QString kGermanSource = QStringLiteral(TABULORA_SOURCE_DIR "/translations/tabulora_de.ts");

// The compiled catalogues are looked for in a "locale" folder beside the built program.
// absolutePath() returns the folder that holds TABULORA_GUI_PATH, not the program path itself.
QString BuiltCatalogueFolder() {
  return QFileInfo(QStringLiteral(TABULORA_GUI_PATH)).absolutePath() + QStringLiteral("/locale");
}

TEST(TranslationTest, TheCataloguesKnowTheEnginesOwnTexts) {
  // Texts from a catalogue installed by an earlier test are dropped first, so every ResString is
  // the English original. Each id from 0 up to Count - 1 must equal its source text, and a failure
  // streams the id's number.
  ResetResStrings();
  for (int i = 0; i < static_cast<int>(TResString::Count); ++i) {
    const auto id = static_cast<TResString>(i);
    EXPECT_EQ(EngineTextSource(id).toStdU16String(), ResString(id)) << i;
  }
}

// The messages of a .ts file ("context|source") and whether each is translated.
std::map<QString, bool> CatalogueMessages(const QString& path) {
  // Keys are "context|source", so a later message with the same context and source overwrites an
  // earlier one.
  std::map<QString, bool> messages;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QXmlStreamReader xml(&file);
  // Both strings persist across elements. A translation is filed under the last name and source
  // read before it.
  QString context, source;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"name") context = xml.readElementText();
    if (xml.name() == u"source") source = xml.readElementText();
    if (xml.name() == u"translation") {
      // Any type attribute at all counts as not translated, whatever its value.
      const bool unfinished = !xml.attributes().value("type").isEmpty();
      // Child elements are read as well, so a translation made of plural forms yields its text
      // instead of a read error.
      const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      messages[context + u'|' + source] = !unfinished && !text.isEmpty();
    }
  }
  // On a parse error the messages read so far are still returned, but the test fails.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return messages;
}

// Every text the sources hold now is in the German catalogue, translated.
TEST(TranslationTest, TheGermanCatalogueIsComplete) {
  const std::map<QString, bool> german = CatalogueMessages(kGermanSource);
  // The German catalogue must hold more messages than there are engine texts, so besides those
  // texts it needs at least one window text.
  EXPECT_GT(german.size(), static_cast<std::size_t>(TResString::Count));
  QStringList missing;
  for (const auto& [message, translated] : german)
    if (!translated) missing.append(message);
#ifdef TABULORA_LUPDATE
  // When lupdate is configured, a fresh catalogue is generated from the current sources in a
  // temporary folder. Source locations are left out because messages are compared only by their
  // "context|source" key.
  testing::TTempDirectory folder;
  const QString fresh = QString::fromStdString((folder.Path() / "fresh.ts").string());
  const QString root = QStringLiteral(TABULORA_SOURCE_DIR);
  QProcess lupdate;
  lupdate.start(QStringLiteral(TABULORA_LUPDATE),
                {"-silent", "-locations", "none", "-I", root + "/src", root + "/src/window",
                 root + "/src/shell", root + "/src/view", "-ts", fresh});
  // The run may take up to 60 seconds; a timeout fails the test before the output is read.
  ASSERT_TRUE(lupdate.waitForFinished(60000));
  ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
  // Only presence counts here, since the fresh file's translated flags are always empty. A source
  // text absent from the German catalogue is reported like an untranslated one.
  for (const auto& [message, translated] : CatalogueMessages(fresh))
    if (!german.contains(message)) missing.append(message);
#endif
  EXPECT_TRUE(missing.isEmpty()) << "not translated (see docs/translations.md):\n"
                                 << missing.join(u'\n').toStdString();
}

TEST(TranslationTest, GermanShowsInTheWindowAndInTheEngine) {
  testing::TSettingsSandbox settings;
  // The default locale decides which catalogue InstallTranslations picks, so it is set before the
  // install.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    // This object lives only in the inner block, so it is gone before the English frame below is
    // built.
    QObject catalogues;
    ASSERT_TRUE(InstallTranslations(catalogues, {BuiltCatalogueFolder()}));
    EXPECT_EQ(ResString(TResString::sCannotDeleteLastSheet),
              u"Das letzte Tabellenblatt kann nicht gel\u00f6scht werden");
    EXPECT_EQ(ResString(TResString::sDefaultSheetName), u"Tabelle");
    EXPECT_EQ(ResString(TResString::sTrue), u"TRUE");  // value words stay, as function names do
    TExcelFrame frame;
    EXPECT_EQ(frame.tbMenu->actions().first()->text(), "&Datei");
    EXPECT_EQ(frame.miFileOpen->text(), QString::fromUtf8("\xc3\x96" "ffnen..."));
  }
  // The C locale is restored and the engine texts are reset, so the second frame and later tests
  // see English again.
  QLocale::setDefault(QLocale::c());
  ResetResStrings();
  TExcelFrame english;
  EXPECT_EQ(english.tbMenu->actions().first()->text(), "&File");
}

TEST(TranslationTest, NoCatalogueForTheLanguageKeepsEnglish) {
  // No catalogue exists for this language, so the install reports false and the engine keeps its
  // English texts.
  QLocale::setDefault(QLocale(QLocale::Icelandic));
  QObject catalogues;
  EXPECT_FALSE(InstallTranslations(catalogues, {BuiltCatalogueFolder()}));
  EXPECT_EQ(ResString(TResString::sCannotDeleteLastSheet), u"Cannot delete the last sheet");
  QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace tabulora
