// The desktop settings store and its file format.

#include "shell/xml_ini.h"
#include "support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fstream>

namespace tabulora {
namespace {

using testing::ReadFileBytes;
using testing::TTempDirectory;

// Folder with the input files and the expected outputs, which are compared byte for byte.
const std::filesystem::path kData = std::filesystem::path(TABULORA_SOURCE_DIR) / "tests/shell/data";

QString QtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Reads the whole file, so comparisons also cover line endings and the encoding.
QByteArray FileContent(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  // Binary mode writes the text exactly as given, with no newline conversion.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(XmlIniTest, ANewFileHoldsTheDesktopKeyAsTheProgramWritesIt) {
  TTempDirectory folder;
  // The "sub" folder does not exist yet, so a successful Flush has to create it.
  const auto file = folder.Path() / "sub" / "Desktop.XML";
  TXMLIni ini(QtPath(file));
  ASSERT_TRUE(ini.OpenKey("Desktop", true));
  // A file that does not exist yet holds no values, so both reads return their defaults.
  EXPECT_EQ(ini.ReadString("ShellTree", "none"), "none");
  EXPECT_EQ(ini.ReadInteger("TreeWidth", 210), 210);
  ini.WriteString("ShellTree", "/data/plans/2013");
  ini.WriteInteger("TreeWidth", 210);
  ASSERT_TRUE(ini.Flush());
  EXPECT_EQ(FileContent(file), FileContent(kData / "desktop_new_expected.xml"));

  // An empty value is left out of the file.
  ini.WriteString("ShellTree", "");
  // FileBytes reflects the write without a Flush; the flushed file still holds the earlier value.
  EXPECT_FALSE(ini.FileBytes().contains("ShellTree"));
}

TEST(XmlIniTest, KeysValuesAndCommentsItDoesNotKnowAreKept) {
  TTempDirectory folder;
  const auto file = folder.Path() / "Desktop.XML";
  std::filesystem::copy_file(kData / "desktop_unknown_keys.xml", file);
  TXMLIni ini(QtPath(file));
  ASSERT_TRUE(ini.OpenKey("Desktop", false));  // the file spells it "desktop"
  EXPECT_EQ(ini.ReadString("ShellTree", ""), "/old/path");
  EXPECT_EQ(ini.ReadInteger("TreeWidth", 0), 180);
  // Ampersand, angle bracket, quotes and non-ASCII letters must be escaped or encoded in the file;
  // the expected file fixes their exact form.
  ini.WriteString("ShellTree", QString::fromUtf8("/home/j\xc3\xbcrgen/R&D <1> \"q\""));
  ini.WriteInteger("TreeWidth", 250);
  ASSERT_TRUE(ini.Flush());
  EXPECT_EQ(FileContent(file), FileContent(kData / "desktop_unknown_keys_expected.xml"));

  // Read again, the escaped and non-ASCII texts come back as written.
  TXMLIni again(QtPath(file));
  // Key names match regardless of case, as "DESKTOP" finds the same element.
  ASSERT_TRUE(again.OpenKey("DESKTOP", false));
  EXPECT_EQ(again.ReadString("ShellTree", ""), QString::fromUtf8("/home/j\xc3\xbcrgen/R&D <1> \"q\""));
  // Parsing and serializing again without changes reproduces the written file exactly.
  EXPECT_EQ(again.FileBytes(), FileContent(file));
}

TEST(XmlIniTest, OpenKeyWalksCreatesOrFails) {
  // The folder does not exist, so the store starts empty, and nothing here is flushed.
  TXMLIni ini(QStringLiteral("/nonexistent/Desktop.XML"));
  // Without the create flag, a missing key fails the open.
  EXPECT_FALSE(ini.OpenKey("A\\B", false));
  EXPECT_THROW(ini.ReadString("x", ""), EXmlIniError);  // no key is current after a failed open
  ASSERT_TRUE(ini.OpenKey("A\\\\B", true));               // empty parts are skipped
  ini.WriteString("v", "1");
  ASSERT_TRUE(ini.OpenKey("A", false));
  ASSERT_TRUE(ini.OpenKey("\\b", false));                 // relative to the current key
  EXPECT_EQ(ini.ReadString("v", ""), "1");
  // The text "1" reads as the integer 1, while the non-numeric "twelve" below falls back to the
  // default 7.
  EXPECT_EQ(ini.ReadInteger("v", 7), 1);
  ini.WriteString("n", "twelve");
  EXPECT_EQ(ini.ReadInteger("n", 7), 7);
  // The serialized form is an XML declaration and a comment, then each element indented by its
  // depth, values as attributes in write order, and CRLF line ends.
  EXPECT_EQ(ini.FileBytes(),
            QByteArray("<?xml version=\"1.0\"?>\r\n"
                       "<!-- Tabulora desktop settings, written by its XML settings store -->\r\n"
                       "  <A>\r\n    <B v=\"1\" n=\"twelve\" />\r\n  </A>\r\n"));
}

TEST(XmlIniTest, ValuesNeedAnOpenKey) {
  TXMLIni ini(QStringLiteral("/nonexistent/Desktop.XML"));
  try {
    // No OpenKey has happened, so writing throws with exactly this message, and reading throws
    // too.
    ini.WriteString("ShellTree", "/x");
    FAIL() << "no exception";
  } catch (const EXmlIniError& error) {
    EXPECT_STREQ(error.what(), "Open key before writing");
  }
  EXPECT_THROW(ini.ReadInteger("TreeWidth", 1), EXmlIniError);
}

TEST(XmlIniTest, ADamagedOrForeignFileStartsEmpty) {
  TTempDirectory folder;
  struct TCase {
    const char* Name;
    std::string Content;
    QString ShellTree;
  };
  const TCase cases[] = {
      {"unclosed", "<Desktop ShellTree=\"/a\">", ""},
      {"mismatched", "<Desktop ShellTree=\"/a\"></Other>", ""},
      {"bad entity", "<Desktop ShellTree=\"&nope;\" />", ""},
      {"stray text", "hello <Desktop ShellTree=\"/a\" />", ""},
      // An older writer's file in a single-byte code page.
      {"latin-1", "<Desktop ShellTree=\"/caf\xe9\" />", QString::fromUtf8("/caf\xc3\xa9")},
  };
  // Each case gets its own file. A file that cannot be parsed behaves as empty, so the read gives
  // the default "".
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto file = folder.Path() / (std::string(c.Name) + ".xml");
    WriteText(file, c.Content);
    TXMLIni ini(QtPath(file));
    // OpenKey creates the key, so the read has a current key even when the file's content was
    // dropped.
    ini.OpenKey("Desktop", true);
    EXPECT_EQ(ini.ReadString("ShellTree", ""), c.ShellTree);
  }
}

TEST(XmlIniTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  TTempDirectory folder;
  const auto blocker = folder.Path() / "file";
  // A plain file stands where the settings folder would have to be, so Flush cannot create the
  // folder or the file.
  WriteText(blocker, "not a folder");
  TXMLIni ini(QtPath(blocker / "Desktop.XML"));
  ini.OpenKey("Desktop", true);
  ini.WriteInteger("TreeWidth", 1);
  EXPECT_FALSE(ini.Flush());
  // The failed Flush leaves the blocking file's content untouched.
  EXPECT_EQ(FileContent(blocker), QByteArray("not a folder"));
}

} // namespace
} // namespace tabulora
