// convert between .xls and CSV/TSV through the built binary: an import types
// each field as the desktop program would, an export writes what cat prints,
// round trips keep what a text table can carry, and failures leave nothing
// behind.

#include "cli/cli_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tabulora::testing::ReadWholeFile;
using tabulora::testing::RunCliWithInput;
using tabulora::testing::RunScript;
using tabulora::testing::TTempDirectory;

// Each test gets a fresh Folder, and every helper below resolves bare file names inside it, so a
// test can compare the folder's whole listing before and after a run.
class CliConvert : public ::testing::Test {
protected:
  // Joins a bare name onto Folder; Quoted adds single quotes, which is how every file argument on
  // the command lines here is written.
  std::string Path(const std::string& name) const { return (Folder.Path() / name).string(); }
  std::string Quoted(const std::string& name) const { return "'" + Path(name) + "'"; }
  void Write(const std::string& name, const std::string& bytes) const {
    // Binary mode writes the bytes as given, so CR LF line ends, a byte order mark and invalid
    // UTF-8 reach the file unchanged.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // The file names in the folder.
  std::set<std::string> Listing() const {
    // A std::set sorts the names, so two listings compare equal whatever order the directory
    // iterator yields them in.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder.Path()))
      names.insert(entry.path().filename().string());
    return names;
  }
  // Converts and expects success.
  void Convert(const std::string& from, const std::string& to, const std::string& options = {}) {
    // Options come after both paths; with none, the command line just ends in a space.
    const auto result = RunCliWithInput("convert " + Quoted(from) + " " + Quoted(to) + " " + options);
    // An ASSERT inside a helper returns only from Convert, not from the calling test, so the test
    // goes on and later checks fail on the missing output.
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
  }
  // The answers of a script run against a workbook of the folder.
  std::string Ask(const std::string& book, const std::string& script) const {
    // The script is fed as standard input. EXPECT rather than ASSERT lets the helper still return
    // the output, so the caller's comparison shows what came back.
    const auto result = RunCliWithInput("run " + Quoted(book), script);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return result.Out;
  }
  // Cat's output is the reference that exported files are compared against, with the same content
  // options passed to both.
  std::string Cat(const std::string& book, const std::string& options = {}) const {
    const auto result = RunCliWithInput("cat " + Quoted(book) + " " + options);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return result.Out;
  }

  // Temporary directory holding every input, output and workbook of one test.
  TTempDirectory Folder;
};

// What a cell of an imported book holds once saved and loaded again: the
// answers of `value` and `raw` (kind|format index|stored text) for it; an
// empty Raw is not checked. Dates load as numbers in a date format.
struct TCellCase {
  // An A1 address. It is used both in the generated script and as the trace label of a failing
  // cell.
  const char* Ref;
  const char* Value;
  const char* Raw;
};

// Splits the answers at each line feed. For "a\nb\n" this gives "a" (start moves to 2), then "b"
// (start moves to 4, the size), and no empty trailing line. A last line without a line feed is
// still kept, because substr from start with npos takes the rest.
void ExpectCells(const std::string& answers, const std::vector<TCellCase>& cells) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < answers.size();) {
    const std::size_t end = answers.find('\n', start);
    lines.push_back(answers.substr(start, end - start));
    start = end == std::string::npos ? answers.size() : end + 1;
  }
  // Each cell gives two answer lines, value then raw, so any other count stops here before lines
  // is indexed out of range.
  ASSERT_EQ(lines.size(), cells.size() * 2) << answers;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(cells[i].Ref);
    EXPECT_EQ(lines[2 * i], cells[i].Value);
    // An empty Raw skips the check of the raw answer, so only the cells that carry a format index
    // need to state it.
    if (*cells[i].Raw) {
      EXPECT_EQ(lines[2 * i + 1], cells[i].Raw);
    }
  }
}

// For {"A1", ...} the script gets "value A1\nraw A1\n", which is the order ExpectCells reads the
// answers in.
std::string ValueAndRawScript(const std::vector<TCellCase>& cells) {
  std::string script;
  for (const TCellCase& cell : cells)
    script += std::string("value ") + cell.Ref + "\nraw " + cell.Ref + "\n";
  return script;
}

// Awkward fields of an en-US table: quoting, separators and line breaks in
// fields, values of every kind, an empty line and a ragged last line
// without a line break.
const char* const kAwkwardCsv =
    "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",007,1E5,TRUE,=1+2,\"=A1&\"\"!\"\"\",3/4/2005\r\n"
    "\"$1,234.50\",15%,12.5%,-3.25, 12 ,#DIV/0!,12:30,\"=SUM(F1,2)\",false,1/2/2013 12:30\r\n"
    "\r\n"
    "last,ragged";

// Trace of the import: 007 becomes 7, 1E5 becomes 100000, =1+2 is stored as a formula worth 3, and
// =A1&"!" gives "plain!" from A1.
TEST_F(CliConvert, ImportTypesEveryFieldAsIfTyped) {
  Write("awkward.csv", kAwkwardCsv);
  Convert("awkward.csv", "typed.xls");
  // J1 3/4/2005 loads as serial 38415. G2 12:30 is 750/1440 of a day, 0.5208333. H2 adds 2 to F1's
  // 100000, giving 100002. The empty third CSV line leaves row 3 empty. The ragged last line fills
  // only A4:B4. D1's answer shows its CR LF escaped as \r\n.
  const std::vector<TCellCase> cells = {
      {"A1", "string plain", "dtText|0|plain"},
      {"B1", "string a,b", ""},
      {"C1", "string say \"hi\"", ""},
      {"D1", "string two\\r\\nlines", ""},
      {"E1", "number 7", ""},
      {"F1", "number 100000", ""},
      {"G1", "boolean TRUE", ""},
      {"H1", "number 3", ""},
      {"I1", "string plain!", ""},
      {"J1", "number 38415", "dtText|14|38415"},
      {"A2", "number 1234.5", "dtText|8|1234.5"},
      {"B2", "number 0.15", "dtText|9|0.15"},
      {"C2", "number 0.125", "dtText|10|0.125"},
      {"D2", "number -3.25", ""},
      {"E2", "number 12", ""},
      // An error text is saved as an error value (interop tests read it so)
      // and loads as its text.
      {"F2", "string #DIV/0!", "dtText|0|#DIV/0!"},
      {"G2", "number 0.520833333333333", "dtText|21|0.520833333333333"},
      {"H2", "number 100002", ""},
      {"I2", "boolean FALSE", ""},
      {"J2", "number 41276.5208333333", "dtText|22|41276.5208333333"},
      {"A3", "empty", ""},
      {"J3", "empty", ""},
      {"A4", "string last", ""},
      {"B4", "string ragged", ""},
      {"C4", "empty", ""},
  };
  ExpectCells(Ask("typed.xls", ValueAndRawScript(cells)), cells);
  // The formulas themselves survive the save, and the single sheet takes its caption from the file
  // name without the extension.
  EXPECT_EQ(Ask("typed.xls", "edit H1\nedit H2\nsheets\n"), "=1+2\n=SUM(F1,2)\nawkward\n");
}

// --text stores every field as typed: numbers, booleans, formulas, dates and error texts all stay
// strings, and E2 keeps its surrounding spaces.
TEST_F(CliConvert, ImportWithTextKeepsEveryField) {
  Write("awkward.csv", kAwkwardCsv);
  Convert("awkward.csv", "texts.xls", "--text");
  const std::vector<TCellCase> cells = {
      {"E1", "string 007", ""},          {"F1", "string 1E5", ""},
      {"G1", "string TRUE", ""},         {"H1", "string =1+2", ""},
      {"J1", "string 3/4/2005", ""},     {"A2", "string $1,234.50", ""},
      {"B2", "string 15%", ""},          {"E2", "string  12 ", ""},
      {"F2", "string #DIV/0!", ""},      {"D1", "string two\\r\\nlines", ""},
  };
  ExpectCells(Ask("texts.xls", ValueAndRawScript(cells)), cells);
}

TEST_F(CliConvert, ImportReadsTheLocaleAndTheSeparatorGiven) {
  // de-DE reading: "1.234,5" is 1234.5, "4.3.2005" is day.month.year, "=1,5+1" uses a decimal
  // comma, and the quoted field hides a separator.
  Write("bericht.csv", "1.234,5;4.3.2005;1,5;3/4/2005;=1,5+1;\"a;b\";17:45\n");
  const auto result = RunCliWithInput("--locale de-DE convert " + Quoted("bericht.csv") + " " +
                                      Quoted("bericht.xls") + " --separator ';'");
  // The global --locale comes before the command, while --separator follows the file names.
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  // Read back in en-US: the file holds the values, not the texts.
  const std::vector<TCellCase> cells = {
      {"A1", "number 1234.5", "dtText|8|1234.5"},
      {"B1", "number 38415", "dtText|14|38415"},
      {"C1", "number 1.5", ""},
      {"D1", "string 3/4/2005", ""},
      {"E1", "number 2.5", ""},
      {"F1", "string a;b", ""},
      {"G1", "number 0.739583333333333", "dtText|21|0.739583333333333"},
  };
  // B1 gets the same serial, 38415, as the en-US 3/4/2005, while D1's 3/4/2005 is not a de-DE date
  // and stays text. E1 is 1.5+1 = 2.5. G1 17:45 is 1065/1440 of a day.
  ExpectCells(Ask("bericht.xls", ValueAndRawScript(cells)), cells);
}

TEST_F(CliConvert, ImportSkipsAByteOrderMarkAndReadsWindows1252OnRequest) {
  // The UTF-8 byte order mark before the first field must not end up in A1's text.
  Write("bom.csv", "\xEF\xBB\xBF" "caf\xC3\xA9,2\r\n");
  Convert("bom.csv", "bom.xls");
  EXPECT_EQ(Ask("bom.xls", "value A1\nvalue B1\n"), "string caf\xC3\xA9\nnumber 2\n");

  // This file's bytes are not valid UTF-8. With --encoding cp1252 they are read as Windows-1252,
  // and both cells come back as UTF-8 strings.
  Write("legacy.csv", "caf\xE9,\x80 5\r\n");
  Convert("legacy.csv", "legacy.xls", "--encoding cp1252");
  EXPECT_EQ(Ask("legacy.xls", "value A1\nvalue B1\n"), "string caf\xC3\xA9\nstring \xE2\x82\xAC 5\n");
}

// A book with a value of every kind, formats shown exactly, and texts that
// need quoting.
const char* const kExportScript =
    "type A1 Name, first\ntype B1 say \"hi\"\ntype C1 12.5\ntype D1 3/4/2005\ntype E1 TRUE\n"
    "type A2 caf\xC3\xA9 \xE6\x97\xA5\ntype B2 -7\ntype C2 =C1*2\ntype D2 =A1&\"!\"\ntype E2 1E-5\n"
    "type A3 =\"two\"&CHAR(10)&\"lines\"\ntype B3 12:30\ntype C3 =1/0\ntype E3 a;b\n";

TEST_F(CliConvert, ExportWritesWhatCatPrints) {
  // The book comes from a script run and is saved, so the export reads a real .xls file rather
  // than a book in memory.
  ASSERT_EQ(RunScript(std::string(kExportScript) + "save " + Path("book.xls") + "\n").ExitCode, 0);
  struct TCase {
    const char* Output;
    const char* Options;
    const char* CatOptions;
    const char* Prefix;
  };
  // The output's extension picks the format: .tsv and .txt write tabs, matching cat --tsv, and the
  // upper-case .CSV still means CSV. A name with no extension needs --to. --bom only prepends its
  // three bytes.
  const TCase cases[] = {
      {"display.csv", "", "", ""},
      {"values.csv", "--values", "--values", ""},
      {"formulas.csv", "--formulas", "--formulas", ""},
      {"raw.csv", "--raw", "--raw", ""},
      {"tabs.tsv", "", "--tsv", ""},
      {"tabs.txt", "--values", "--tsv --values", ""},
      {"upper.CSV", "", "", ""},
      {"marked.csv", "--bom", "", "\xEF\xBB\xBF"},
      {"part.csv", "--range B2:C3", "--range B2:C3", ""},
      {"noext", "--to csv", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Output);
    Convert("book.xls", c.Output, c.Options);
    // Every export must equal cat's output for the same sheet and options, byte for byte, apart
    // from the optional prefix.
    EXPECT_EQ(ReadWholeFile(Path(c.Output)), c.Prefix + Cat("book.xls", c.CatOptions));
  }
  // The display texts, exactly: quoted where RFC 4180 asks, CR LF records.
  EXPECT_EQ(ReadWholeFile(Path("display.csv")),
            "\"Name, first\",\"say \"\"hi\"\"\",12.5,3/4/2005,TRUE\r\n"
            "caf\xC3\xA9 \xE6\x97\xA5,-7,25,\"Name, first!\",1E-05\r\n"
            "\"two\nlines\",12:30:00 PM,#DIV/0!,,a;b\r\n");
  // Quoting follows the separator in use: with ';' the comma in "Name, first" needs no quotes, but
  // "a;b" does. Line breaks inside fields and the quote marks are still quoted.
  Convert("book.xls", "semi.csv", "--separator ';'");
  EXPECT_EQ(ReadWholeFile(Path("semi.csv")),
            "Name, first;\"say \"\"hi\"\"\";12.5;3/4/2005;TRUE\r\n"
            "caf\xC3\xA9 \xE6\x97\xA5;-7;25;Name, first!;1E-05\r\n"
            "\"two\nlines\";12:30:00 PM;#DIV/0!;;\"a;b\"\r\n");
}

TEST_F(CliConvert, RoundTripThroughTextKeepsWhatTextCarries) {
  ASSERT_EQ(RunScript(std::string(kExportScript) + "save " + Path("book.xls") + "\n").ExitCode, 0);
  struct TCase {
    const char* Text;
    const char* Options;
  };
  // Each text export is imported back into an .xls, exercising both directions with the same
  // option set.
  for (const TCase& c : {TCase{"shown.csv", ""}, TCase{"values.csv", "--values"},
                         TCase{"values.tsv", "--values"}}) {
    SCOPED_TRACE(c.Text);
    Convert("book.xls", c.Text, c.Options);
    Convert(c.Text, "back.xls");
    // The reimported book must print the same as the source under the export's own option and as
    // raw values. Texts are retyped on import, so 12.5, TRUE and the dates become values again.
    EXPECT_EQ(Cat("back.xls", c.Options), Cat("book.xls", c.Options));
    EXPECT_EQ(Cat("back.xls", "--values"), Cat("book.xls", "--values"));
  }
  // Text to text: the fields typed on the way.
  Convert("values.csv", "again.tsv", "--values");
  EXPECT_EQ(ReadWholeFile(Path("again.tsv")), Cat("book.xls", "--values --tsv"));
}

TEST_F(CliConvert, LeadingZerosSurviveWithText) {
  // Texts in the text format, saved as strings: they load as strings.
  ASSERT_EQ(RunScript("style A1:B1 format=49\ntype A1 00123\ntype B1 1E5\nsave " + Path("codes.xls") + "\n")
                .ExitCode,
            0);
  Convert("codes.xls", "codes.csv");
  // The export writes the texts unquoted, since neither holds a separator, a quote or a line
  // break.
  EXPECT_EQ(ReadWholeFile(Path("codes.csv")), "00123,1E5\r\n");
  Convert("codes.csv", "typed.xls");
  // A plain reimport types the same fields, so the leading zeros and the exponent form are lost.
  EXPECT_EQ(Ask("typed.xls", "value A1\nvalue B1\n"), "number 123\nnumber 100000\n");
  Convert("codes.csv", "kept.xls", "--text");
  // Only --text brings back the original strings.
  EXPECT_EQ(Ask("kept.xls", "value A1\nvalue B1\n"), "string 00123\nstring 1E5\n");
}

TEST_F(CliConvert, SheetAllWritesOneFilePerSheet) {
  // Five sheets: Sheet1, Data, a/b, a_b, and Hidden, which hidesheet 4 hides. The slash in "a/b"
  // cannot appear in a file name.
  ASSERT_EQ(RunScript("type A1 first\naddsheet Data\nsheet Data\ntype A1 2\naddsheet a/b\n"
                      "sheet a/b\ntype A1 slash\naddsheet a_b\nsheet a_b\ntype A1 under\n"
                      "addsheet Hidden\nhidesheet 4\nsave " + Path("book.xls") + "\n")
                .ExitCode,
            0);
  Convert("book.xls", "out.csv", "--sheet all");
  // The '/' in a/b becomes '_', so the real a_b sheet collides and is written as a_b_2. The hidden
  // sheet is written too. The source book is the only other file in the folder.
  const std::set<std::string> expected = {"book.xls",         "out.Sheet1.csv", "out.Data.csv",
                                          "out.a_b.csv",      "out.a_b_2.csv",  "out.Hidden.csv"};
  EXPECT_EQ(Listing(), expected);
  const char* const files[] = {"out.Sheet1.csv", "out.Data.csv", "out.a_b.csv", "out.a_b_2.csv",
                               "out.Hidden.csv"};
  // Files are listed in sheet order, so sheet index i matches cat --sheet i.
  for (int sheet = 0; sheet < 5; ++sheet)
    EXPECT_EQ(ReadWholeFile(Path(files[sheet])), Cat("book.xls", "--sheet " + std::to_string(sheet)))
        << files[sheet];
  // out.a_b.csv holds "slash", so the sheet earlier in order, a/b, takes the plain name, and a_b
  // gets the suffix.
  EXPECT_EQ(ReadWholeFile(Path("out.a_b.csv")), "slash\r\n");

  // A single sheet chosen by name is written to the given file name, with no sheet suffix.
  Convert("book.xls", "data.csv", "--sheet Data");
  EXPECT_EQ(ReadWholeFile(Path("data.csv")), "2\r\n");
}

TEST_F(CliConvert, FailuresSetTheExitStatusAndLeaveNothingBehind) {
  ASSERT_EQ(RunScript("type A1 1\naddsheet Data\nsave " + Path("book.xls") + "\n").ExitCode, 0);
  // good.csv is a valid input, so only the unwritable target can cause its case to fail.
  Write("good.csv", "1,2\r\n");
  Write("bad.csv", "ok,1\r\nstill ok\r\nbad \xE9t\xE9,2\r\n");
  Write("open.csv", "a\r\n\"b,\r\nc\r\n");
  // old.csv is the target of a failing conversion, and its content must survive that failure.
  Write("old.csv", "old content");
  // A directory with a file's name makes both reading and writing that name fail.
  fs::create_directory(Path("taken.csv"));
  // With --sheet all, Sheet1 is written as all.Sheet1.csv before Data hits this directory. The
  // unchanged listing then shows that no partial output is left behind.
  fs::create_directory(Path("all.Data.csv"));
  struct TCase {
    std::string Arguments;
    int ExitCode;
    std::string ErrorPart;
  };
  // Exit status 2 is for files that cannot be read or written, including bad content. Status 1 is
  // for a bad request: an unknown extension or a missing sheet.
  const TCase cases[] = {
      {"convert " + Quoted("missing.csv") + " " + Quoted("x.xls"), 2,
       "cannot read '" + Path("missing.csv") + "': No such file or directory"},
      {"convert " + Quoted("missing.xls") + " " + Quoted("x.csv"), 2,
       "cannot read '" + Path("missing.xls") + "'"},
      {"convert " + Quoted("book.xls") + " " + Quoted("no/such/folder/x.csv"), 2,
       "cannot write '" + Path("no/such/folder/x.csv") + "'"},
      {"convert " + Quoted("good.csv") + " " + Quoted("no/such/folder/x.xls"), 2,
       "cannot write '" + Path("no/such/folder/x.xls") + "'"},
      {"convert " + Quoted("taken.csv") + " " + Quoted("x.xls"), 2,
       "cannot read '" + Path("taken.csv") + "': Is a directory"},
      {"convert " + Quoted("book.xls") + " " + Quoted("taken.csv"), 2,
       "cannot write '" + Path("taken.csv") + "': Is a directory"},
      {"convert " + Quoted("book.xls") + " " + Quoted("all.csv") + " --sheet all", 2,
       "cannot write '" + Path("all.Data.csv") + "': Is a directory"},
      {"convert " + Quoted("bad.csv") + " " + Quoted("old.csv") + " --to xls", 2,
       "cannot read '" + Path("bad.csv") +
           "': line 3: not valid UTF-8 (for Windows-1252 text give --encoding cp1252)"},
      {"convert " + Quoted("open.csv") + " " + Quoted("x.xls"), 2,
       "line 2: a quoted field is not closed before the end of the file"},
      {"convert " + Quoted("book.xls") + " " + Quoted("book.xlsx"), 1,
       "convert: unknown file type of '" + Path("book.xlsx") +
           "' (known: .xls, .csv, .tsv, .txt; or name the format with --from and --to)"},
      {"convert " + Quoted("book.xls") + " " + Quoted("x.csv") + " --sheet Nowhere", 1,
       "no sheet named 'Nowhere'"},
  };
  // Taken after every fixture file exists, so each case must add or remove nothing.
  const std::set<std::string> before = Listing();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const auto result = RunCliWithInput(c.Arguments);
    EXPECT_EQ(result.ExitCode, c.ExitCode);
    EXPECT_NE(result.Err.find(c.ErrorPart), std::string::npos) << result.Err;
    // A failed convert writes nothing to standard output.
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(Listing(), before);
  }
  // The failed conversion to old.csv did not truncate it.
  EXPECT_EQ(ReadWholeFile(Path("old.csv")), "old content");
}

TEST_F(CliConvert, OptionsOnlyWhereTheyApply) {
  struct TCase {
    const char* Arguments;
    const char* ErrorPart;
  };
  // Each option belongs to one side of the conversion or one format. The check depends only on the
  // file extensions and the option values, so names like a.xls are enough here.
  const TCase cases[] = {
      {"convert a.xls b.xls --bom", "convert: --bom applies only when writing CSV or TSV"},
      {"convert a.csv b.xls --values", "convert: --values applies only when writing CSV or TSV"},
      {"convert a.csv b.xls --sheet=1", "convert: --sheet applies only when writing CSV or TSV"},
      {"convert a.xls b.csv --text", "convert: --text applies only when reading CSV or TSV"},
      {"convert a.xls b.xls --encoding cp1252", "convert: --encoding applies only when reading"},
      {"convert a.tsv b.xls --separator ';'", "convert: --separator applies only to CSV"},
      {"convert a.xls b.csv --tsv", "convert does not take --tsv"},
      {"convert a.xls b.csv --separator '\"'", "--separator takes one ASCII character"},
      {"convert a.xls b.csv --separator ab", "--separator takes one ASCII character"},
      {"convert a.xls b --to ods", "unknown format 'ods' for --to (known: xls, csv, tsv, txt)"},
      {"convert a.csv b.xls --encoding latin1", "unknown encoding 'latin1' (known: utf-8, cp1252)"},
      {"cat a.xls --bom", "cat does not take --bom (only convert does)"},
      {"info a.xls --from csv", "info does not take --from (only convert does)"},
      {"run --text", "run does not take --text (only convert does)"},
      {"cat a.xls --json", "cat does not take --json"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const auto result = RunCliWithInput(c.Arguments);
    // Every misuse here is a usage error, status 1.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find(c.ErrorPart), std::string::npos) << result.Err;
  }
}

TEST_F(CliConvert, WhatASheetCannotHoldIsCountedAndLeftOut) {
  // Row 1: 258 fields, the last two beyond column IV; row 2: 300 fields, the
  // ones beyond IV empty (nothing lost); then rows up to 65,540, of which
  // the last four lie beyond the sheet, one of them empty.
  std::string csv;
  // Row 1 reads "1,2,...,258", so column IV, the 256th, holds 256.
  for (int col = 1; col <= 258; ++col) csv += (col > 1 ? "," : "") + std::to_string(col);
  // "x" plus 299 commas makes 300 fields, but fields 2 to 300 are empty, so nothing beyond IV is
  // lost on this row.
  csv += "\r\nx" + std::string(299, ',') + "\r\n";
  // Rows 3 to 65540 hold their own row number, except row 65538, which is an empty line.
  for (int row = 3; row <= 65540; ++row) csv += row == 65538 ? "\r\n" : std::to_string(row) + "\r\n";
  Write("big.csv", csv);
  const auto result = RunCliWithInput("convert " + Quoted("big.csv") + " " + Quoted("big.xls"));
  EXPECT_EQ(result.ExitCode, 0);
  // 258 - 256 = 2 fields are dropped. Rows 65537 to 65540 are four rows, but empty row 65538 loses
  // nothing, so 3 are counted. Status stays 0, and the warnings are the whole of standard error.
  EXPECT_EQ(result.Err, "tabulora-cli: warning: '" + Path("big.csv") +
                            "': 2 fields beyond column IV left out (a sheet holds 256 columns)\n"
                            "tabulora-cli: warning: '" + Path("big.csv") +
                            "': 3 rows beyond row 65536 left out (a sheet holds 65536 rows)\n");
  // The last cell that fits in each direction is still kept.
  EXPECT_EQ(Ask("big.xls", "value IV1\nvalue A65536\nsheets\n"), "number 256\nnumber 65536\nbig\n");
}

} // namespace
