// Workbooks written by the BIFF8 writer, read back by independent peers:
// python3-xlrd (values, sheets, sizes, merged ranges) and Gnumeric's
// ssconvert (values as CSV).

#include "xls/biff_writer.h"

#include "platform/exceptions.h"
#include "platform/unicode_text.h"
#include "support/test_support.h"
#include "xls/compound_document_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tabulora {
namespace {

namespace fs = std::filesystem;

// One cell to write and the value peers must report for it. Page, Col and Row are zero-based, and
// when Tokens is not empty, Value is written as the formula's cached result.
struct TCellCase {
  int Page, Col, Row;
  TxlsCellValue Value;
  std::vector<std::uint8_t> Tokens;  // a formula when not empty; Value is its last result
};

// xlrd prints the visibility as an integer, and the test expects the enum's integer value
// unchanged.
struct TSheetCase {
  std::u16string Caption;
  TxlsSheetVisibility Visibility;
};

// OriginalSize goes to the writer as is and is expected back unchanged as xlrd's column width or
// row height.
struct TColumnCase { int Page, Col, OriginalSize; bool Hidden; };
// A deleted name is expected back hidden and without an area.
struct TNameCase { std::u16string Name; int Page; TxlsCellRange Area; bool Deleted; };
struct TRowCase { int Page, Row, OriginalSize; bool Hidden; };

// Longer than 255 characters and holding characters beyond Latin-1; it is written to two cells of
// page 0.
const std::u16string kLongText = u"Lange Zeile \u00E4\u00F6\u00FC \u65E5\u672C " + std::u16string(280, u'z');
const std::u16string kNonAscii = u"Gr\u00FC\u00DFe-\u65E5\u672C-\u0416";

// The book: three sheets, values of every kind, formulas with cached results.
struct TBookCase {
  // One sheet per visibility state, with a non-ASCII caption on the hidden one.
  std::vector<TSheetCase> Sheets{{u"Data", svVisible},
                                 {u"Versteckt \u00E4", svHidden},
                                 {u"Deep", svVeryHidden}};
  // Fourteen cells on page 0 and one each on pages 1 and 2. The four formulas give a number, text,
  // a boolean and an error, and peers must report the cached values given here.
  std::vector<TCellCase> Cells{
      {0, 0, 0, 12.5, {}},
      {0, 1, 0, std::u16string_view(kNonAscii), {}},
      {0, 2, 0, true, {}},
      {0, 3, 0, false, {}},
      {0, 4, 0, xeDivZero, {}},
      {0, 5, 0, -0.001, {}},
      {0, 0, 1, std::u16string_view(kLongText), {}},
      {0, 1, 1, std::u16string_view(kLongText), {}},
      {0, 2, 1, 5.0, {0x1E, 0x02, 0x00, 0x1E, 0x03, 0x00, 0x03}},  // =2+3
      {0, 3, 1, std::u16string_view(u"abc"), {0x17, 0x03, 0x00, 'a', 'b', 'c'}},
      {0, 4, 1, true, {0x1D, 0x01}},
      {0, 5, 1, xeNA, {0x1C, 0x2A}},
      {0, 6, 1, 1e300, {}},
      {0, 0, 2, 3.0, {}},
      {1, 0, 0, std::u16string_view(u"hidden"), {}},
      {2, 1, 3, 7.0, {}},
  };
  // Left, Top, Right, Bottom, all inclusive: columns 0 to 2 of rows 3 and 4, and column 4 of rows
  // 6 to 9. Both ranges are on page 0 only.
  std::vector<TxlsCellRange> Merged{{0, 3, 2, 4}, {4, 6, 4, 9}};
  std::vector<TColumnCase> Columns{{0, 1, 5000, false}, {0, 7, 2340, true}};
  std::vector<TRowCase> Rows{{0, 2, 600, false}, {0, 8, 255, true}};
  // Each area is Left, Top, Right, Bottom, so Total covers columns 1 to 3 of rows 2 to 9 on the
  // first sheet.
  std::vector<TNameCase> Names{{u"Total", 0, {1, 2, 3, 9}, false},
                               {u"Elsewhere", 2, {0, 0, 4, 4}, false},
                               {u"Old", 1, {2, 2, 2, 2}, true}};
};

// The page count goes in before any AddSheet, and names, palette and default style before the
// first sheet. Each sheet's columns, rows, cells and merged ranges follow its own AddSheet.
void WriteBook(const TBookCase& book, const fs::path& path) {
  TcxSSFontRec font;
  font.Name = u"Arial";
  TcxSSCellStyleRec style;
  style.FontPtr = &font;
  TcxExcelFileWriter writer(96);
  writer.SetPageCount(static_cast<int>(book.Sheets.size()));
  TxlsPalette palette{};
  // A grey ramp in which entry i is i times 0x040404, so entry 2 is 0x080808 and no two entries
  // are equal.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint32_t>(0x040404 * i);
  writer.SetPalette(palette);
  writer.SetProtection(-1, false);
  for (const TNameCase& name : book.Names)
    writer.DefineName(name.Name, name.Page, name.Area, name.Deleted);
  writer.SetDefaultStyle(style);
  for (std::size_t page = 0; page < book.Sheets.size(); ++page) {
    const int p = static_cast<int>(page);
    writer.AddSheet(book.Sheets[page].Caption, true, book.Sheets[page].Visibility);
    writer.SetProtection(p, false);
    writer.SetDefaultColWidth(p, 64);
    for (const TColumnCase& column : book.Columns)
      if (column.Page == p) writer.SetColStyle(p, column.Col, 0, column.OriginalSize, false, column.Hidden);
    for (const TRowCase& row : book.Rows)
      if (row.Page == p) writer.SetRowStyle(p, row.Row, 0, row.OriginalSize, row.Hidden);
    // Two passes over Cells: the first writes plain values and the second writes formulas, each in
    // the order of the list.
    for (int pass = 0; pass < 2; ++pass)
      for (const TCellCase& cell : book.Cells) {
        // Keeps this page's cells whose kind matches the pass: empty tokens in pass 0, tokens in
        // pass 1.
        if (cell.Page != p || cell.Tokens.empty() != (pass == 0)) continue;
        // Selected again before every cell, so each cell carries the default style.
        writer.SelectStyle(style);
        if (cell.Tokens.empty())
          writer.SetCellValue(p, cell.Col, cell.Row, cell.Value);
        else
          writer.SetCellFunction(p, cell.Col, cell.Row, cell.Value, cell.Tokens);
      }
    if (p == 0) writer.SetMergedCells(p, book.Merged);
  }
  // The stream closes when WriteBook returns, so the file is complete before a peer opens it.
  std::ofstream out(path, std::ios::binary);
  writer.SaveToStream(out);
}

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, which fails the
// comparisons that follow.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// xlrd's view of a value: cell type and value, as the script below prints them.
std::string XlrdValue(const TxlsCellValue& value) {
  // The prefixes are xlrd's cell types: 1 text, 2 number, 4 boolean, 5 error. An error is compared
  // by the enum's integer, which must equal the code xlrd reads from the file.
  if (const double* number = std::get_if<double>(&value)) return "2\t" + Number(*number);
  if (const bool* flag = std::get_if<bool>(&value)) return std::string("4\t") + (*flag ? "1" : "0");
  if (const TxlsErrorValue* error = std::get_if<TxlsErrorValue>(&value))
    return "5\t" + std::to_string(static_cast<int>(*error));
  return "1\t" + Utf16ToUtf8(std::get<std::u16string_view>(value));
}

// Fails, and the tests skip, when the interpreter is missing or cannot import xlrd.
bool HaveXlrd() { return std::system("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1") == 0; }

// Writes one tab-separated line per sheet, non-empty cell, merged range, column, row and name.
// formatting_info=True makes xlrd fill colinfo_map, rowinfo_map and the XF lists. Half-open ranges
// are printed inclusive and column first, the order of TxlsCellRange.
const char* const kXlrdScript = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = open(sys.argv[2], 'w', encoding='utf-8')
for index, sheet in enumerate(book.sheets()):
    out.write('sheet\t%d\t%s\t%d\n' % (index, sheet.name, sheet.visibility))
    for row in range(sheet.nrows):
        for col in range(sheet.ncols):
            cell = sheet.cell(row, col)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                value = '%.17g' % value
            out.write('cell\t%d\t%d\t%d\t%d\t%s\n' % (index, col, row, cell.ctype, value))
    for rlo, rhi, clo, chi in sorted(sheet.merged_cells):
        out.write('merged\t%d\t%d\t%d\t%d\t%d\n' % (index, clo, rlo, chi - 1, rhi - 1))
    for col, info in sorted(sheet.colinfo_map.items()):
        out.write('column\t%d\t%d\t%d\t%d\n' % (index, col, info.width, info.hidden))
    for row, info in sorted(sheet.rowinfo_map.items()):
        out.write('row\t%d\t%d\t%d\t%d\n' % (index, row, info.height, info.hidden))
for name in book.name_obj_list:
    if name.result is None or not name.result.value:  # an invalid area: the reference error
        out.write('name\t%s\t%d\t#REF!\n' % (name.name, name.hidden))
        continue
    ref = name.result.value[0]
    sheet_lo, sheet_hi, row_lo, row_hi, col_lo, col_hi = ref.coords
    out.write('name\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n' % (name.name, name.hidden, sheet_lo,
              sheet_hi - 1, col_lo, row_lo, col_hi - 1, row_hi - 1))
)";

// Compares every line of the dump with what the book case expects. Both sides are multisets, so
// line order does not matter but an extra, missing or doubled line does.
TEST(BiffWriterInterop, XlrdReadsSheetsValuesAndSizes) {
  if (!HaveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed for /usr/bin/python3";
  testing::TTempDirectory folder;
  const TBookCase book;
  const fs::path file = folder.Path() / "book.xls";
  WriteBook(book, file);
  // The temporary stream is flushed and closed at the end of this statement, before python runs
  // the script.
  std::ofstream(folder.Path() / "dump.py") << kXlrdScript;
  const fs::path dump = folder.Path() / "dump.txt";
  const std::string command = "/usr/bin/python3 '" + (folder.Path() / "dump.py").string() + "' '" +
                              file.string() + "' '" + dump.string() + "'";
  // A nonzero status covers a missing interpreter, a script error and a workbook xlrd rejects.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::multiset<std::string> expected;
  for (std::size_t page = 0; page < book.Sheets.size(); ++page)
    expected.insert("sheet\t" + std::to_string(page) + "\t" + Utf16ToUtf8(book.Sheets[page].Caption) +
                    "\t" + std::to_string(book.Sheets[page].Visibility));
  for (const TCellCase& cell : book.Cells)
    expected.insert("cell\t" + std::to_string(cell.Page) + "\t" + std::to_string(cell.Col) + "\t" +
                    std::to_string(cell.Row) + "\t" + XlrdValue(cell.Value));
  for (const TxlsCellRange& range : book.Merged)
    expected.insert("merged\t0\t" + std::to_string(range.Left) + "\t" + std::to_string(range.Top) +
                    "\t" + std::to_string(range.Right) + "\t" + std::to_string(range.Bottom));
  for (const TColumnCase& column : book.Columns)
    expected.insert("column\t" + std::to_string(column.Page) + "\t" + std::to_string(column.Col) +
                    "\t" + std::to_string(column.OriginalSize) + "\t" + (column.Hidden ? "1" : "0"));
  for (const TRowCase& row : book.Rows)
    expected.insert("row\t" + std::to_string(row.Page) + "\t" + std::to_string(row.Row) + "\t" +
                    std::to_string(row.OriginalSize) + "\t" + (row.Hidden ? "1" : "0"));

  // A deleted name is written hidden, as an invalid area: it never comes
  // back as a range of some sheet.
  for (const TNameCase& name : book.Names)
    expected.insert("name\t" + Utf16ToUtf8(name.Name) + "\t" +
                    (name.Deleted ? std::string("1\t#REF!")
                                  : "0\t" + std::to_string(name.Page) + "\t" +
                                        std::to_string(name.Page) + "\t" +
                                        std::to_string(name.Area.Left) + "\t" +
                                        std::to_string(name.Area.Top) + "\t" +
                                        std::to_string(name.Area.Right) + "\t" +
                                        std::to_string(name.Area.Bottom)));

  // getline makes no empty entry for the dump's final newline, so both sets hold only real lines.
  std::multiset<std::string> actual;
  std::istringstream lines(ReadFile(dump));
  for (std::string line; std::getline(lines, line);) actual.insert(line);
  EXPECT_EQ(actual, expected);
}

// For each row of column 0 on the first sheet, prints one space-separated line: the row, the font
// name, then the font and XF fields as integers, with booleans as 0 or 1.
const char* const kXlrdStyleScript = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = open(sys.argv[2], 'w', encoding='utf-8')
sheet = book.sheet_by_index(0)
for row in range(sheet.nrows):
    xf = book.xf_list[sheet.cell_xf_index(row, 0)]
    font = book.font_list[xf.font_index]
    b, a, g = xf.border, xf.alignment, xf.background
    values = [row, font.name, font.height, font.bold, font.italic, font.underline_type,
              font.struck_out, font.colour_index, font.character_set, xf.format_key,
              xf.protection.cell_locked, a.hor_align, a.vert_align, a.text_wrapped,
              b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style,
              b.left_colour_index, b.right_colour_index, b.top_colour_index, b.bottom_colour_index,
              g.fill_pattern, g.pattern_colour_index, g.background_colour_index]
    out.write(' '.join(str(int(v)) if not isinstance(v, str) else v for v in values) + '\n')
)";

// One styled cell and the line the style script must print for it after the row number.
struct TStyleCase {
  const char* Name;
  TcxSSFontRec Font;
  TcxSSCellStyleRec Style;
  // As a peer reads it: font height, bold, italic, underline, strike-out,
  // colour, charset; format; locked; horizontal, vertical, wrapped; line
  // styles left, right, top, bottom; their colours; fill pattern and colours.
  std::string Expected;
};

// Fonts read in twentieths of a point, and palette colours read 8 above the index given. The
// automatic colour reads 64 for lines and 65 for a background, and an unset font colour reads
// 32767.
std::vector<TStyleCase> StyleCases() {
  std::vector<TStyleCase> cases(4);
  cases[0].Name = "bold red date";
  cases[0].Font.Name = u"Tahoma";
  cases[0].Font.Size = 12;
  cases[0].Font.FontColor = 2;
  cases[0].Font.Style = FontStyleBit(fsBold);
  cases[0].Style.FormatIndex = 14;
  cases[0].Style.HorzAlign = haRIGHT;
  cases[0].Style.VertAlign = vaTOP;
  cases[0].Style.WordBreak = true;
  // Size 12 reads as 240 and FontColor 2 as 10. Format 14 stays 14, the cell is locked by default,
  // and right, top and wrap read 3, 0 and 1.
  cases[0].Expected = "Tahoma 240 1 0 0 0 10 0 14 1 3 0 1 0 0 0 0 64 64 64 64 0 64 65";

  cases[1].Name = "italic, underlined, struck out, borders, solid fill";
  cases[1].Font.Name = u"Arial";
  cases[1].Font.Size = 9;
  cases[1].Font.Charset = 204;
  cases[1].Font.Style = static_cast<TFontStyles>(FontStyleBit(fsItalic) | FontStyleBit(fsUnderline) |
                                                 FontStyleBit(fsStrikeOut));
  // A zero CellState is expected to read as unlocked.
  cases[1].Style.CellState = 0;
  cases[1].Style.Borders[eLeft] = {lsThin, 2};
  cases[1].Style.Borders[eRight] = {lsThick, kAutomaticColor};
  cases[1].Style.Borders[eTop] = {lsDouble, 0};
  // A bottom line of style none still keeps its colour, 5 reading as 13. Left colour 2 reads as
  // 10, top colour 0 as 8, and the automatic right colour as 64.
  cases[1].Style.Borders[eBottom] = {lsNone, 5};
  cases[1].Style.BrushStyle = fsSolid;
  cases[1].Style.BrushBkColor = 5;
  cases[1].Style.BrushFgColor = 1;
  // Size 9 reads as 180 and charset 204 passes through. Thin, thick, double and none read 1, 5, 6
  // and 0. The solid fill gives pattern 1, with BrushBkColor 5 as pattern colour 13 and
  // BrushFgColor 1 as background 9.
  cases[1].Expected = "Arial 180 0 1 1 1 32767 204 0 0 0 1 0 1 5 6 0 10 64 8 13 1 13 9";

  cases[2].Name = "centred, grey pattern";
  cases[2].Font.Name = u"Courier New";
  cases[2].Style.HorzAlign = haCENTER;
  cases[2].Style.VertAlign = vaBOTTOM;
  cases[2].Style.BrushStyle = fsGray50;
  cases[2].Style.BrushFgColor = 3;
  cases[2].Style.BrushBkColor = kAutomaticColor;
  // An unset size reads as 200, and centre and bottom both read 2. The grey pattern reads 2 and
  // takes BrushFgColor 3 as pattern colour 11, while the automatic background reads 65.
  cases[2].Expected = "Courier New 200 0 0 0 0 32767 0 0 1 2 2 0 0 0 0 0 64 64 64 64 2 11 65";

  // A solid white fill is a fill (it hides the grid lines), not the absence of one.
  cases[3].Name = "solid white fill";
  cases[3].Font.Name = u"Arial";
  cases[3].Style.BrushStyle = fsSolid;
  cases[3].Style.BrushBkColor = 1;
  cases[3].Style.BrushFgColor = 56;
  // Pattern 1, with BrushBkColor 1 as pattern colour 9 and BrushFgColor 56 as background 64.
  cases[3].Expected = "Arial 200 0 0 0 0 32767 0 0 1 0 1 0 0 0 0 0 64 64 64 64 1 9 64";
  return cases;
}

TEST(BiffWriterInterop, XlrdReadsFontsAndCellFormats) {
  if (!HaveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed for /usr/bin/python3";
  std::vector<TStyleCase> cases = StyleCases();
  testing::TTempDirectory folder;
  const fs::path file = folder.Path() / "styles.xls";
  {
    TcxSSFontRec font;
    font.Name = u"Arial";
    TcxSSCellStyleRec defaultStyle;
    defaultStyle.FontPtr = &font;
    TcxExcelFileWriter writer(96);
    writer.SetPageCount(1);
    writer.SetDefaultStyle(defaultStyle);
    writer.AddSheet(u"Styles", true, svVisible);
    for (std::size_t row = 0; row < cases.size(); ++row) {
      // The font pointer is set only now that cases no longer grows, so it stays valid while the
      // writer uses it.
      cases[row].Style.FontPtr = &cases[row].Font;
      writer.SelectStyle(cases[row].Style);
      // One cell per case in column 0, at the case's index as row, so the script's row numbers
      // match the cases.
      writer.SetCellValue(0, 0, static_cast<int>(row), 1.0);
    }
    std::ofstream out(file, std::ios::binary);
    // Leaving the braces closes the file and destroys the writer before the script reads the file.
    writer.SaveToStream(out);
  }
  std::ofstream(folder.Path() / "styles.py") << kXlrdStyleScript;
  const fs::path dump = folder.Path() / "styles.txt";
  const std::string command = "/usr/bin/python3 '" + (folder.Path() / "styles.py").string() + "' '" +
                              file.string() + "' '" + dump.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::istringstream lines(ReadFile(dump));
  for (std::size_t row = 0; row < cases.size(); ++row) {
    SCOPED_TRACE(cases[row].Name);
    std::string line;
    // Stops the test when the script printed fewer lines than there are cases.
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, std::to_string(row) + " " + cases[row].Expected);
  }
}

// Excel's spelling of the error values, as a spreadsheet shows them.
std::string ExcelErrorText(TxlsErrorValue error) {
  // at() throws std::out_of_range for an error value that is not listed, which fails the test.
  static const std::map<TxlsErrorValue, std::string> kTexts{
      {xeNull, "#NULL!"}, {xeDivZero, "#DIV/0!"}, {xeValue, "#VALUE!"}, {xeRef, "#REF!"},
      {xeName, "#NAME?"}, {xeNum, "#NUM!"},       {xeNA, "#N/A"}};
  return kTexts.at(error);
}

// Doubles are not handled here, where std::get would throw; the test compares them as numbers
// before calling this.
std::string CsvValue(const TxlsCellValue& value) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "TRUE" : "FALSE";
  if (const TxlsErrorValue* error = std::get_if<TxlsErrorValue>(&value)) return ExcelErrorText(*error);
  return Utf16ToUtf8(std::get<std::u16string_view>(value));
}

// Splits each line at commas outside double quotes. Inside quotes a doubled quote is one literal
// quote, and outside quotes carriage returns are dropped. A quoted field cannot span lines.
// Example: "a,""b""",c gives the fields a,"b" and c, and an empty line gives one empty field.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char ch = line[i];
      if (quoted) {
        if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') field += line[++i];
        else if (ch == '"') quoted = false;
        else field += ch;
      } else if (ch == '"') {
        quoted = true;
      } else if (ch == ',') {
        fields.push_back(field);
        field.clear();
      } else if (ch != '\r') {
        field += ch;
      }
    }
    // The field after the last comma is always added, so a line ending in a comma ends with an
    // empty field.
    fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

TEST(BiffWriterInterop, SsconvertReadsTheSameValues) {
  if (std::system("ssconvert --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
  testing::TTempDirectory folder;
  const TBookCase book;
  const fs::path file = folder.Path() / "book.xls";
  WriteBook(book, file);
  const fs::path csv = folder.Path() / "book.csv";
  const std::string command = "ssconvert --export-type=Gnumeric_stf:stf_csv '" + file.string() +
                              "' '" + csv.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::vector<std::string>> rows = ParseCsv(ReadFile(csv));
  int checked = 0;
  // Only page 0 is checked, with the CSV read as that sheet's grid starting at A1.
  for (const TCellCase& cell : book.Cells) {
    if (cell.Page != 0) continue;
    SCOPED_TRACE("column " + std::to_string(cell.Col) + " row " + std::to_string(cell.Row));
    // ASSERT stops at the first missing row or column, which would otherwise misalign every later
    // check.
    ASSERT_LT(static_cast<std::size_t>(cell.Row), rows.size());
    ASSERT_LT(static_cast<std::size_t>(cell.Col), rows[cell.Row].size());
    const std::string& field = rows[cell.Row][cell.Col];
    // Gnumeric writes numbers with as many digits as it takes to read them back.
    if (const double* number = std::get_if<double>(&cell.Value))
      EXPECT_EQ(std::strtod(field.c_str(), nullptr), *number) << field;
    else
      EXPECT_EQ(field, CsvValue(cell.Value));
    ++checked;
  }
  // Page 0 holds fourteen cells, so this fails if Cells ever stops placing most of them there.
  EXPECT_GT(checked, 10);
}

TEST(BiffWriterInterop, ContainerHoldsExactlyTheWorkbookStream) {
  struct TSizeCase { const char* Name; std::size_t LongTexts; };
  // Under 4096 bytes the stream lives in mini sectors; above it in sectors.
  for (const TSizeCase& size : {TSizeCase{"small", 0}, TSizeCase{"large", 40}}) {
    SCOPED_TRACE(size.Name);
    TcxExcelFileWriter writer(96);
    writer.SetPageCount(1);
    writer.AddSheet(u"S", true, svVisible);
    // Forty distinct 300-character texts put the stream well above 4096 bytes, while the small
    // case leaves the sheet empty.
    for (std::size_t i = 0; i < size.LongTexts; ++i)
      writer.SetCellValue(0, 0, static_cast<int>(i),
                          std::u16string_view(std::u16string(300, static_cast<char16_t>(u'a' + i))));
    std::ostringstream stream;
    // The bare Workbook stream, to compare with what the compound document reader finds inside the
    // saved file.
    writer.WriteWorkbookStream(stream);
    std::ostringstream file;
    writer.SaveToStream(file);
    const std::string bytes = file.str();
    // A compound document is made of 512-byte sectors, so the file size is a whole number of them.
    EXPECT_EQ(bytes.size() % 512, 0u);
    TcxWorkBookReader reader(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // A null Memory means the reader found no workbook stream in the container.
    ASSERT_NE(reader.Memory(), nullptr);
    EXPECT_EQ(reader.IsSmallFile(), stream.str().size() < 4096);
    const std::string read(reinterpret_cast<const char*>(reader.Memory()), reader.Size());
    EXPECT_EQ(read, stream.str());
  }
}

TEST(BiffWriterInterop, FailingDestinationIsReported) {
  TcxExcelFileWriter writer(96);
  writer.SetPageCount(1);
  writer.AddSheet(u"S", true, svVisible);
  std::ostringstream out;
  // With badbit set every write fails, and SaveToStream must report this by throwing
  // EcxExcelDataWriter rather than return.
  out.setstate(std::ios::badbit);
  EXPECT_THROW(writer.SaveToStream(out), EcxExcelDataWriter);
}

}  // namespace
}  // namespace tabulora
