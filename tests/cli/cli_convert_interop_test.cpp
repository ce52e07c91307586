// Files made by convert, opened by independent programs: a CSV by gnumeric's
// ssconvert, an .xls made from CSV by python3-xlrd and by ssconvert, each
// with the same values and kinds of value.

#include "cli/cli_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tabulora::testing::RunCliWithInput;
using tabulora::testing::RunCommand;
using tabulora::testing::RunScript;
using tabulora::testing::TTempDirectory;

// The cells of the first sheet of a gnumeric file, one JSON array a line:
// row, column, kind and value (numbers as Python writes a float; a formula
// cell, which gnumeric keeps without a value, as its expression).
constexpr const char* kGnumericCells = R"(
import gzip, json, sys, xml.etree.ElementTree as ET
ns = {'gnm': 'http://www.gnumeric.org/v10.dtd'}
root = ET.parse(gzip.open(sys.argv[1])).getroot()
kinds = {'20': 'boolean', '40': 'number', '50': 'error', '60': 'string', None: 'formula'}
for cell in root.find('gnm:Sheets/gnm:Sheet/gnm:Cells', ns):
    kind = kinds.get(cell.get('ValueType'), cell.get('ValueType'))
    text = cell.text or ''
    value = repr(float(text)) if kind == 'number' else text
    print(json.dumps([int(cell.get('Row')), int(cell.get('Col')), kind, value], ensure_ascii=False))
)";

// The cells of the first sheet of an .xls file as xlrd reads them, in the
// same form; dates are numbers in a date format, which xlrd calls xldate.
constexpr const char* kXlrdCells = R"(
import json, sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype != xlrd.XL_CELL_EMPTY:
            value = repr(cell.value) if isinstance(cell.value, float) else cell.value
            print(json.dumps([r, c, xlrd.sheet.ctype_text[cell.ctype], value], ensure_ascii=False))
)";

class CliConvertInterop : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/ssconvert")) GTEST_SKIP() << "gnumeric (ssconvert) is not installed";
  }
  std::string Path(const std::string& name) const { return (Folder.Path() / name).string(); }
  std::string Quoted(const std::string& name) const { return "'" + Path(name) + "'"; }
  std::string Python(const char* program, const std::string& file) const {
    std::ofstream(Path("dump.py")) << program;
    const auto result = RunCommand("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + Quoted("dump.py") + " " +
                                   Quoted(file));
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return result.Out;
  }
  // ssconvert's reading of a file, saved in gnumeric's own format.
  std::string GnumericCells(const std::string& file) const {
    const auto result = RunCommand("/usr/bin/ssconvert -T Gnumeric_XmlIO:sax " + Quoted(file) + " " +
                                   Quoted("peer.gnumeric"));
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return Python(kGnumericCells, "peer.gnumeric");
  }

  TTempDirectory Folder;
};

// ssconvert guesses the kind of a column from its fields, so each column
// holds one kind. (Its separator guess also stumbles over a field ending in
// a doubled quote right before a minus sign, which RFC 4180 allows; no such
// pair here.)
TEST_F(CliConvertInterop, SsconvertReadsOurCsvWithTheSameValues) {
  const auto made = RunScript(
      "type A1 Name, first\ntype B1 12.5\ntype C1 3/4/2005\ntype D1 TRUE\ntype E1 12:30\n"
      "type A2 say \"hi\"\ntype B2 7.25\ntype C2 12/31/1999\ntype D2 FALSE\ntype E2 18:45\n"
      "type A3 caf\xC3\xA9 \xE6\x97\xA5\ntype B3 -7\ntype D3 =1>2\n"
      "type A4 =\"two\"&CHAR(10)&\"lines\"\ntype B4 =B1*2\ntype A5 =A1&\"!\"\ntype B5 1E-5\n"
      "type A6 a;b\ntype B6 =1/0\nsave " + Path("book.xls") + "\n");
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  ASSERT_EQ(RunCliWithInput("convert " + Quoted("book.xls") + " " + Quoted("ours.csv")).ExitCode, 0);
  EXPECT_EQ(GnumericCells("ours.csv"),
            "[0, 0, \"string\", \"Name, first\"]\n"
            "[0, 1, \"number\", \"12.5\"]\n"
            "[0, 2, \"number\", \"38415.0\"]\n"
            "[0, 3, \"boolean\", \"TRUE\"]\n"
            "[0, 4, \"number\", \"0.5208333333333334\"]\n"
            "[1, 0, \"string\", \"say \\\"hi\\\"\"]\n"
            "[1, 1, \"number\", \"7.25\"]\n"
            "[1, 2, \"number\", \"36525.0\"]\n"
            "[1, 3, \"boolean\", \"FALSE\"]\n"
            "[1, 4, \"number\", \"0.78125\"]\n"
            "[2, 0, \"string\", \"caf\xC3\xA9 \xE6\x97\xA5\"]\n"
            "[2, 1, \"number\", \"-7.0\"]\n"
            "[2, 3, \"boolean\", \"FALSE\"]\n"
            "[3, 0, \"string\", \"two\\nlines\"]\n"
            "[3, 1, \"number\", \"25.0\"]\n"
            "[4, 0, \"string\", \"Name, first!\"]\n"
            "[4, 1, \"number\", \"1e-05\"]\n"
            "[5, 0, \"string\", \"a;b\"]\n"
            "[5, 1, \"error\", \"#DIV/0!\"]\n");
}

// Fields of every kind, typed by the import.
const char* const kTypedCsv =
    "text,\"a,b\",\"two\r\nlines\",007,1E5,TRUE,=1+2,3/4/2005,15%,#DIV/0!\r\n"
    "\"$1,234.50\",-3.25,caf\xC3\xA9,12:30,FALSE\r\n";

TEST_F(CliConvertInterop, XlrdAndSsconvertReadTheXlsMadeFromCsv) {
  std::ofstream(Path("typed.csv"), std::ios::binary) << kTypedCsv;
  ASSERT_EQ(RunCliWithInput("convert " + Quoted("typed.csv") + " " + Quoted("typed.xls")).ExitCode, 0);
  EXPECT_EQ(Python(kXlrdCells, "typed.xls"),
            "[0, 0, \"text\", \"text\"]\n"
            "[0, 1, \"text\", \"a,b\"]\n"
            "[0, 2, \"text\", \"two\\r\\nlines\"]\n"
            "[0, 3, \"number\", \"7.0\"]\n"
            "[0, 4, \"number\", \"100000.0\"]\n"
            "[0, 5, \"bool\", 1]\n"
            "[0, 6, \"number\", \"3.0\"]\n"
            "[0, 7, \"xldate\", \"38415.0\"]\n"
            "[0, 8, \"number\", \"0.15\"]\n"
            "[0, 9, \"error\", 7]\n"
            "[1, 0, \"number\", \"1234.5\"]\n"
            "[1, 1, \"number\", \"-3.25\"]\n"
            "[1, 2, \"text\", \"caf\xC3\xA9\"]\n"
            "[1, 3, \"xldate\", \"0.5208333333333334\"]\n"
            "[1, 4, \"bool\", 0]\n");
  EXPECT_EQ(GnumericCells("typed.xls"),
            "[0, 0, \"string\", \"text\"]\n"
            "[0, 1, \"string\", \"a,b\"]\n"
            "[0, 2, \"string\", \"two\\nlines\"]\n"
            "[0, 3, \"number\", \"7.0\"]\n"
            "[0, 4, \"number\", \"100000.0\"]\n"
            "[0, 5, \"boolean\", \"TRUE\"]\n"
            "[0, 6, \"formula\", \"=1+2\"]\n"
            "[0, 7, \"number\", \"38415.0\"]\n"
            "[0, 8, \"number\", \"0.15\"]\n"
            "[0, 9, \"error\", \"#DIV/0!\"]\n"
            "[1, 0, \"number\", \"1234.5\"]\n"
            "[1, 1, \"number\", \"-3.25\"]\n"
            "[1, 2, \"string\", \"caf\xC3\xA9\"]\n"
            "[1, 3, \"number\", \"0.5208333333333334\"]\n"
            "[1, 4, \"boolean\", \"FALSE\"]\n");
}

} // namespace
