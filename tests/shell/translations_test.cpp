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
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace tabulora {
namespace {

const QString kGermanSource = QStringLiteral(TABULORA_SOURCE_DIR "/translations/tabulora_de.ts");

QString BuiltCatalogueFolder() {
  return QFileInfo(QStringLiteral(TABULORA_GUI_PATH)).absolutePath() + QStringLiteral("/locale");
}

TEST(TranslationTest, TheCataloguesKnowTheEnginesOwnTexts) {
  ResetResStrings();
  for (int i = 0; i < static_cast<int>(TResString::Count); ++i) {
    const auto id = static_cast<TResString>(i);
    EXPECT_EQ(EngineTextSource(id).toStdU16String(), ResString(id)) << i;
  }
}

// Every message of the German source catalogue is translated.
TEST(TranslationTest, TheGermanCatalogueIsComplete) {
  QFile file(kGermanSource);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  int messages = 0;
  QStringList untranslated;
  QString source;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"source") source = xml.readElementText();
    if (xml.name() == u"translation") {
      ++messages;
      const bool unfinished = !xml.attributes().value("type").isEmpty();
      if (unfinished || xml.readElementText(QXmlStreamReader::IncludeChildElements).isEmpty())
        untranslated.append(source);
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GT(messages, static_cast<int>(TResString::Count));
  EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(u'\n').toStdString();
}

TEST(TranslationTest, GermanShowsInTheWindowAndInTheEngine) {
  testing::TSettingsSandbox settings;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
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
  QLocale::setDefault(QLocale::c());
  ResetResStrings();
  TExcelFrame english;
  EXPECT_EQ(english.tbMenu->actions().first()->text(), "&File");
}

TEST(TranslationTest, NoCatalogueForTheLanguageKeepsEnglish) {
  QLocale::setDefault(QLocale(QLocale::Icelandic));
  QObject catalogues;
  EXPECT_FALSE(InstallTranslations(catalogues, {BuiltCatalogueFolder()}));
  EXPECT_EQ(ResString(TResString::sCannotDeleteLastSheet), u"Cannot delete the last sheet");
  QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace tabulora
