// The pieces of convert between workbooks and text tables, in the process:
// how text splits into records, how bytes become text, how files and sheets
// are named, and that damaged input ends cleanly.

#include "cli/command_line.h"
#include "cli/csv_reader.h"
#include "cli/file_formats.h"
#include "cli/text_table_export.h"
#include "cli/text_table_import.h"
#include "model/book.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tabulora;
using namespace tabulora::cli;
using TRecords = std::vector<std::vector<std::string>>;

// Drains a TCsvReader: ReadRecord is called with the same fields vector until it returns false,
// and push_back stores a copy each time. Any ETextTableError from the reader passes straight to
// the caller.
TRecords ReadAll(std::string_view text, char separator) {
  TCsvReader reader(text, separator);
  TRecords records;
  std::vector<std::string> fields;
  while (reader.ReadRecord(fields)) records.push_back(fields);
  return records;
}

// Each case gives the text, the separator and the exact records expected. An empty text yields no
// records, while an empty line between records yields one record holding a single empty field; a
// final line break adds no trailing record.
TEST(CsvReader, SplitsRecordsAsRfc4180Says) {
  struct TCase {
    const char* Name;
    std::string_view Text;
    char Separator;
    TRecords Expected;
  };
  // A quote in the middle of a plain field stays as data, and text after a closing quote is
  // appended to the field. Blanks around fields, and separators other than the chosen one, stay in
  // the data.
  const TCase cases[] = {
      {"empty text", "", ',', {}},
      {"crlf records", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
      {"lf and lone cr", "a\nb\rc", ',', {{"a"}, {"b"}, {"c"}}},
      {"no final break", "1,2", ',', {{"1", "2"}}},
      {"empty fields", ",x,,", ',', {{"", "x", "", ""}}},
      {"empty line is an empty row", "a\r\n\r\nb\r\n", ',', {{"a"}, {""}, {"b"}}},
      {"quoted separator", "\"a,b\",c", ',', {{"a,b", "c"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\"", ',', {{"say \"hi\""}}},
      {"only a quote", "\"\"\"\"", ',', {{"\""}}},
      {"empty quoted field", "\"\",x", ',', {{"", "x"}}},
      {"line breaks in quotes", "\"1\r\n2\",\"3\n4\"\r\nend", ',', {{"1\r\n2", "3\n4"}, {"end"}}},
      {"quote inside a plain field", "ab\"c,d", ',', {{"ab\"c", "d"}}},
      {"text after a closing quote", "\"ab\"cd,e", ',', {{"abcd", "e"}}},
      {"ragged records", "a,b,c\r\nd\r\ne,f", ',', {{"a", "b", "c"}, {"d"}, {"e", "f"}}},
      {"tabs", "a\tb,c\t\"d\te\"", '\t', {{"a", "b,c", "d\te"}}},
      {"semicolons", "1,5;2\r\n", ';', {{"1,5", "2"}}},
      {"blanks kept", " a , b ", ',', {{" a ", " b "}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadAll(c.Text, c.Separator), c.Expected);
  }
}

// The error must name the line where the unclosed quote opened, counting CR LF, LF and a lone CR
// each as one break.
TEST(CsvReader, UnclosedQuoteNamesTheLineWhereItOpened) {
  struct TCase {
    std::string_view Text;
    const char* Message;
  };
  // In the second text a, b and c end with three different breaks, so the quote opens on the
  // fourth line; in the third, the breaks inside the closed field and the one after x also count,
  // which again puts the open quote on the fourth line.
  const TCase cases[] = {
      {"\"never closed", "line 1: a quoted field is not closed before the end of the file"},
      {"a\r\nb\nc\r\"x\r\ny", "line 4: a quoted field is not closed before the end of the file"},
      // Line breaks inside an earlier quoted field count as lines.
      {"\"1\n2\n3\",x\n\"open", "line 4: a quoted field is not closed before the end of the file"},
  };
  for (const TCase& c : cases) {
    try {
      ReadAll(c.Text, ',');
      // Reaching this means ReadAll returned, so the case fails explicitly; any exception other
      // than ETextTableError fails the test.
      ADD_FAILURE() << "no error for " << c.Text;
    } catch (const ETextTableError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

// Invalid UTF-8 must be rejected with a message that starts with the line holding the fault and
// names the cp1252 option, and Windows-1252 input must come back as UTF-8.
TEST(TextTableDecoding, ByteOrderMarkSkippedBadUtf8NamedWindows1252Read) {
  EXPECT_EQ(DecodeTextTable("\xEF\xBB\xBF" "a,b", TTextEncoding::teUtf8), "a,b");
  // Only a mark at the very start is one.
  EXPECT_EQ(DecodeTextTable("a\xEF\xBB\xBF", TTextEncoding::teUtf8), "a\xEF\xBB\xBF");
  struct TBadCase {
    std::string Bytes;
    const char* Line;
  };
  // Lines are counted the same way as by the reader: in the last case the fault follows the break
  // inside the quoted field, so it is reported on the fifth line.
  const TBadCase bad[] = {
      {"\xff", "line 1:"},
      {"ok\r\nok\r\nbad \xe9t\xe9\r\n", "line 3:"},
      {"a\nb\rc\r\n\"d\ne\xc3\"", "line 5:"},
  };
  for (const TBadCase& c : bad) {
    try {
      DecodeTextTable(c.Bytes, TTextEncoding::teUtf8);
      ADD_FAILURE() << "accepted " << c.Line;
    } catch (const ETextTableError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.Line, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find("--encoding cp1252"), std::string::npos);
    }
  }
  // The euro sign, e acute, a byte the code page leaves undefined, and ASCII.
  EXPECT_EQ(DecodeTextTable("\x80 caf\xe9 \x81 \xff!", TTextEncoding::teWindows1252),
            "\xe2\x82\xac caf\xc3\xa9 \xc2\x81 \xc3\xbf!");
}

TEST(FileFormats, ExtensionsAndNames) {
  struct TCase {
    const char* Path;
    std::optional<TFileFormat> Format;
  };
  const TCase cases[] = {
      {"book.xls", TFileFormat::ffXls},      {"BOOK.XLS", TFileFormat::ffXls},
      {"dir.v2/data.csv", TFileFormat::ffCsv}, {"data.Csv", TFileFormat::ffCsv},
      {"table.tsv", TFileFormat::ffTsv},     {"table.TXT", TFileFormat::ffTsv},
      {"book.xlsx", std::nullopt},           {"noextension", std::nullopt},
      {"dir.csv/file", std::nullopt},        {".csv", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(FileFormatOfPath(c.Path), c.Format) << c.Path;
  EXPECT_EQ(FileFormatByName("TSV"), TFileFormat::ffTsv);
  EXPECT_EQ(FileFormatByName("ods"), std::nullopt);
  EXPECT_EQ(TextEncodingByName("Windows-1252"), TTextEncoding::teWindows1252);
  EXPECT_EQ(TextEncodingByName("latin1"), std::nullopt);
}

TEST(TextTableNames, SheetCaptionFromTheInputFile) {
  struct TCase {
    const char* File;
    std::u16string Caption;
  };
  // Captions drop the folder and last extension, turn colons, brackets, question marks, stars,
  // backslashes and quotes at either end into underscores, and stop at 31 UTF-16 units: thirty
  // digits plus a character needing two units would reach 32, so that whole character is dropped,
  // leaving 30.
  const TCase cases[] = {
      {"/data/report.csv", u"report"},
      {"archive.2024.tsv", u"archive.2024"},
      {"q1:q2 [draft]?.csv", u"q1_q2 _draft__"},
      {"a*b\\c.csv", u"a_b_c"},
      {"'quoted'.csv", u"_quoted_"},
      {"it's.csv", u"it's"},
      {"0123456789012345678901234567890123456789.csv", u"0123456789012345678901234567890"},
      {"\xc3\xbc" "ber.csv", u"\u00fcber"},
      // A character beyond the 16-bit range is not cut in half at character 31.
      {"012345678901234567890123456789\xf0\x9f\x98\x80.csv", u"012345678901234567890123456789"},
      {".csv", u".csv"},  // a hidden file's whole name
  };
  for (const TCase& c : cases) EXPECT_EQ(SheetCaptionForFile(c.File), c.Caption) << c.File;
}

TEST(TextTableNames, OneFilePerSheetNamedFromTheOutput) {
  struct TCase {
    const char* Target;
    std::u16string Caption;
    const char* File;
  };
  // SheetFileName puts the caption, in UTF-8, before the target's last extension, or after the
  // whole name when there is none, and turns characters a file name cannot hold, tab included,
  // into underscores.
  const TCase cases[] = {
      {"out.csv", u"Sheet1", "out.Sheet1.csv"},
      {"dir/out.tsv", u"Data 2024", "dir/out.Data 2024.tsv"},
      {"out.csv", u"a/b\\c:d*e?f\"g<h>i|j", "out.a_b_c_d_e_f_g_h_i_j.csv"},
      {"out.csv", u"tab\there", "out.tab_here.csv"},
      {"export", u"S", "export.S"},
      {"two.dots.csv", u"\u00e4", "two.dots.\xc3\xa4.csv"},
  };
  for (const TCase& c : cases) EXPECT_EQ(SheetFileName(c.Target, c.Caption), c.File) << c.File;
}

}  // namespace

namespace {

using namespace tabulora;
using namespace tabulora::cli;

// Every input that ever crashed a fuzz target (tests/fuzz/regressions), read
// as a text table with each encoding, entry and locale: the import ends
// normally or in ETextTableError, and the book reads back and saves.
TEST(TextTableImport, FuzzRegressionsEndCleanly) {
  const std::filesystem::path folder =
      std::filesystem::path(TABULORA_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
  TCollectingMessageReporter reporter;
  TScopedMessageReporter reporterScope(reporter);
  int count = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    SCOPED_TRACE(item.path().string());
    const std::vector<std::uint8_t> bytes = tabulora::testing::ReadFileBytes(item.path());
    // The low three bits of variant pick the options independently, so eight values cover every
    // combination: 1 Windows-1252, 2 plain-text entry, 4 the de-DE settings; variant 5, for
    // example, is Windows-1252, typed entry and de-DE.
    for (int variant = 0; variant < 8; ++variant) {
      TcxSpreadSheetBook book;
      if (variant & 4) book.SetFormatSettings(*TFormatSettings::ForLocale("de-DE"));
      const TTextTableImport options{',', variant & 1 ? TTextEncoding::teWindows1252 : TTextEncoding::teUtf8,
                                     variant & 2 ? TFieldEntry::fePlainText : TFieldEntry::feTyped};
      // An ETextTableError is an accepted end and skips the save check; any other exception fails
      // the test.
      try {
        ImportTextTable(book, std::string(bytes.begin(), bytes.end()), u"regression", options);
      } catch (const ETextTableError&) {
        continue;
      }
      std::ostringstream saved;
      EXPECT_NO_THROW(book.SaveToStream(saved));
      EXPECT_FALSE(saved.str().empty());
    }
    ++count;
  }
  // count grows only for regular files, so a folder without any skips the test instead of passing
  // with nothing checked.
  if (count == 0) GTEST_SKIP() << "no regression inputs in " << folder;
}

}  // namespace
