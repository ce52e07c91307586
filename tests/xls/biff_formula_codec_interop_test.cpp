// Formulas written through the codec, judged by independent peers: xlrd
// reads the formula cells with their results, and Gnumeric's ssconvert,
// recalculating the workbook, computes the same results from the tokens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formula/fake_formula_book.h"
#include "formula/formulas_cache.h"
#include "formula/function_handler.h"
#include "peer_oracle.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "platform/unicode_text.h"
#include "support/test_support.h"
#include "xls/biff_formula_codec.h"
#include "xls/biff_reader.h"
#include "xls/biff_writer.h"
#include "xls/compound_document_reader.h"
#include "recording_book.h"

namespace tabulora {
namespace {

namespace fs = std::filesystem;

// One case of the interop book: the formula text, the result both peers must print for it, and the
// value stored as the cell's cached result when true results are written. Case i is written to row
// i of column D, so the case order links each written row to its expected output line.
struct TFormulaCase {
  const char16_t* Text;
  // The result as the peers print it: a number in shortest form or a text.
  const char* Result;
  // Holds either a double or a text; the alternative it holds decides which xlrd cell type is
  // expected, 2 for a number and 1 for text.
  TxlsCellValue Cached;
};

// Functions the engine evaluates and functions it only names, references to
// other sheets (one with a space in its name) and defined names.
const std::vector<TFormulaCase>& FormulaCases() {
  // A function-local static, so it is built once and every test reads the same cases in the same
  // order. The expected results follow from the values WriteBook stores: for example SUM(A1:A3) is
  // 1+2+3 = 6, and AVERAGE(A1:A3,'My Sheet'!A1) is (1+2+3+10)/4 = 4.
  static const std::vector<TFormulaCase> cases{
      {u"=SUM(A1:A3)", "6", 6.0},
      {u"=VLOOKUP(2,A1:B3,2,FALSE)", "y", std::u16string_view(u"y")},
      {u"='My Sheet'!A1*2", "20", 20.0},
      {u"=Rate+1", "11", 11.0},
      {u"=SUM(Items)", "6", 6.0},
      {u"=SUMPRODUCT(A1:A3*A1:A3)", "14", 14.0},
      {u"=INDEX(B1:B3,3)", "z", std::u16string_view(u"z")},
      {u"=IF(A1>0,\"pos\",\"neg\")", "pos", std::u16string_view(u"pos")},
      {u"=ROUND(PI()*100,0)", "314", 314.0},
      {u"=MATCH(3,A1:A3,0)", "3", 3.0},
      {u"=LEN(B1&\"abc\")", "4", 4.0},
      {u"=MEDIAN(A1:A3)", "2", 2.0},
      {u"=COUNTIF(A1:A3,\">1\")", "2", 2.0},
      {u"=SUM(Other!A1:B2)", "10", 10.0},
      {u"=-(A3%)*100", "-3", -3.0},
      {u"=AVERAGE(A1:A3,'My Sheet'!A1)", "4", 4.0},
      {u"=OFFSET(A1,2,0)+1", "4", 4.0},
      {u"=CHOOSE(2,\"a\",\"b\",\"c\")", "b", std::u16string_view(u"b")},
      {u"=TEXT(A2,\"0.00\")", "2.00", std::u16string_view(u"2.00")},
      // Array constants (their values follow the tokens), error constants and
      // the union of references.
      {u"=SUM({1,2;3,4})", "10", 10.0},
      {u"=VLOOKUP(2,{1,\"x\";2,\"y\"},2,FALSE)", "y", std::u16string_view(u"y")},
      {u"=INDEX({10;20;30},2)+INDEX({1,2;3,4},2,1)", "23", 23.0},
      {u"=MATCH(\"b\",{\"a\",\"b\"},0)", "2", 2.0},
      {u"=IF(ISNA(#N/A),1,0)", "1", 1.0},
      {u"=AREAS((A1:A2,A3,Other!A1))", "3", 3.0},
  };
  // Returned by reference, so callers index it directly, row by row.
  return cases;
}

// Zero-based, so this is column D. The xlrd script reads cell(row, 3) and the CSV check takes
// field 3, so all three places must agree.
constexpr int kFormulaColumn = 3;

// Whether the formula cells carry their true results or a stale 0, which a
// peer that recalculates must replace.
enum class TCachedResults { crTrue, crStale };

// Writes the book: values on three sheets, two defined names and the
// formulas of the cases in column D of the first sheet.
void WriteBook(const fs::path& path, TCachedResults cached) {
  // The fake book supplies the sheet captions that let the cache resolve sheet names such as 'My
  // Sheet' when the formula texts are parsed.
  testing::TFakeFormulaBook book;
  book.Captions = {u"Data", u"My Sheet", u"Other"};
  TCollectingMessageReporter reporter;
  // Kept alive for the whole function, so messages from defining names and parsing land in the
  // collecting reporter.
  TScopedMessageReporter scoped(reporter);
  TcxSSFormulasCache cache(book);
  // DefineName returns the new name's index, so the two asserts also pin the order: Rate is 0 and
  // Items is 1. Rate is My Sheet's A1, which holds 10, so =Rate+1 gives 11.
  ASSERT_EQ(cache.DefineName(u"Rate", 1, TRange{0, 0, 0, 0}, TNameValidation::Validate), 0);
  // TRange is given as Left, Top, Right, Bottom (see the DefineName call below), so {0,0,0,2} on
  // page 0 is Data!A1:A3. SUM(Items) is therefore 6, and xlrd prints this name as Data!$A$1:$A$3.
  ASSERT_EQ(cache.DefineName(u"Items", 0, TRange{0, 0, 0, 2}, TNameValidation::Validate), 1);

  TcxExcelFileWriter writer(96);
  // Must match the three captions added below.
  writer.SetPageCount(3);
  writer.SetDefaultStyle(TcxSSCellStyleRec());
  // One NAME per defined name, in the cache's order.
  for (const TcxSSNameDefinition& name : cache.DefinedNames()) {
    // Deleted names are passed on with their flag rather than skipped, so the position of every
    // name in the written records matches its index in the cache.
    const TRange& a = name.Definition.Area;
    writer.DefineName(name.Name, name.Definition.Page, {a.Left, a.Top, a.Right, a.Bottom},
                      name.IsDeleted);
  }
  // Sheets are added in caption order, which makes Data sheet 0, My Sheet sheet 1 and Other sheet
  // 2, the first argument of SetCellValue.
  for (const std::u16string& caption : book.Captions) writer.AddSheet(caption, true, svVisible);
  const std::u16string_view texts[] = {u"x", u"y", u"z"};
  // On Data, column A gets 1, 2, 3 and column B gets x, y, z. For example,
  // VLOOKUP(2,A1:B3,2,FALSE) finds 2 in the second row and returns y.
  for (int row = 0; row < 3; ++row) {
    writer.SetCellValue(0, 0, row, static_cast<double>(row + 1));
    writer.SetCellValue(0, 1, row, texts[row]);
  }
  // My Sheet!A1 = 10, which gives 20 for 'My Sheet'!A1*2 and 4 for the AVERAGE case.
  writer.SetCellValue(1, 0, 0, 10.0);
  // On Other, i % 2 picks the column and i / 2 the row, giving A1=1, B1=2, A2=3, B2=4.
  // SUM(Other!A1:B2) is therefore 10.
  for (int i = 0; i < 4; ++i) writer.SetCellValue(2, i % 2, i / 2, static_cast<double>(i + 1));

  int row = 0;
  for (const TFormulaCase& c : FormulaCases()) {
    TcxSSFuncRec rec;
    rec.Col = kFormulaColumn;
    rec.Row = row;
    rec.States = fsSource;
    // Parsing fills FuncTree. An empty tree means the text was not understood, and the assert
    // stops before any tokens are written.
    cache.FuncHandler().StringToTokens(c.Text, rec);
    ASSERT_FALSE(rec.FuncTree.Empty()) << Utf16ToUtf8(c.Text);
    // Receives the values of array constants. These are written after the tokens, so without this
    // buffer the array cases could not be encoded.
    std::vector<std::uint8_t> arrayData;
    const TcxStackItem tokens = TokensToExcelFormat(rec, {book.PageCount(), nullptr, nullptr, &arrayData});
    ASSERT_FALSE(tokens.Empty()) << Utf16ToUtf8(c.Text);
    // With stale results the cached value is 0, so any correct number ssconvert prints can only
    // come from recalculating the tokens.
    writer.SetCellFunction(0, kFormulaColumn, row,
                           cached == TCachedResults::crTrue ? c.Cached : TxlsCellValue(0.0),
                           tokens.Tokens, arrayData);
    ++row;
  }
  // Confirms that the writer kept every formula it was given, before the file is saved.
  ASSERT_EQ(writer.UnwrittenFormulaCount(), 0u);
  std::ofstream out(path, std::ios::binary);
  writer.SaveToStream(out);
}

// Reads a text file into lines, dropping a trailing carriage return so output with CRLF endings
// compares the same. A missing or empty file gives an empty vector, which the size asserts in the
// callers then catch.
std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Prints one line per row of column D as the cell type, a tab and the value; numbers go through
// repr with a trailing ".0" cut, so 6.0 prints as "6". After the rows, it prints one line per
// defined name with its formula text, or nothing after the tab when xlrd gives no result.
const char* const kXlrdScript = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
out = open(sys.argv[2], 'w', encoding='utf-8')
for row in range(sheet.nrows):
    cell = sheet.cell(row, 3)
    value = cell.value
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        value = repr(value)
        if value.endswith('.0'):
            value = value[:-2]
    out.write('%d\t%s\n' % (cell.ctype, value))
for name in book.name_obj_list:
    out.write('name\t%s\t%s\n' % (name.name, name.result.text if name.result else ''))
)";

TEST(BiffFormulaCodecInterop, XlrdReadsFormulaCellsAndNames) {
  if (!testing::PythonPeerAvailable()) GTEST_SKIP() << "/usr/bin/python3 with xlrd not available";
  testing::TTempDirectory folder;
  const fs::path file = folder.Path() / "formulas.xls";
  // True cached results are needed here, because xlrd reports the stored values and does not
  // calculate.
  WriteBook(file, TCachedResults::crTrue);
  const fs::path script = folder.Path() / "read.py";
  std::ofstream(script) << kXlrdScript;
  const fs::path out = folder.Path() / "xlrd.txt";
  ASSERT_EQ(testing::RunPython(script.string(), {file.string(), out.string()}), 0);
  const std::vector<std::string> lines = Lines(out);
  const auto& cases = FormulaCases();
  // One line per case, plus the two name lines at least.
  ASSERT_GE(lines.size(), cases.size() + 2);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string expectedType = std::holds_alternative<double>(cases[i].Cached) ? "2" : "1";
    EXPECT_EQ(lines[i], expectedType + "\t" + cases[i].Result) << Utf16ToUtf8(cases[i].Text);
  }
  // Name lines follow the formula rows in the order of the NAME records. Rate lies on My Sheet, so
  // its sheet name is quoted because of the space.
  EXPECT_EQ(lines[cases.size()], "name\tRate\t'My Sheet'!$A$1");
  EXPECT_EQ(lines[cases.size() + 1], "name\tItems\tData!$A$1:$A$3");
}

// Gnumeric recalculates every formula from its tokens: wrong operand
// classes, argument counts or references would show as other results.
TEST(BiffFormulaCodecInterop, SsconvertComputesTheFormulasFromTheirTokens) {
  // std::system returns nonzero when the command is missing or fails, and the test is then skipped
  // rather than failed.
  if (std::system("ssconvert --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
  testing::TTempDirectory folder;
  const fs::path file = folder.Path() / "formulas.xls";
  // Stale results make the test fail unless ssconvert recalculates from the tokens.
  WriteBook(file, TCachedResults::crStale);
  const fs::path csv = folder.Path() / "formulas.csv";
  // Exports as plain text with '|' between fields, no quoting and raw values, so a text result
  // such as 2.00 arrives exactly as the formula produced it. The paths are wrapped in single
  // quotes.
  const std::string command = "ssconvert --recalc --export-type=Gnumeric_stf:stf_assistant "
                              "-O 'separator=| quote=never format=raw' '" +
                              file.string() + "' '" + csv.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::string> lines = Lines(csv);
  const auto& cases = FormulaCases();
  ASSERT_GE(lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<std::string> fields;
    std::istringstream row(lines[i]);
    // Splits the row on '|'. Field kFormulaColumn is then column D of that row.
    for (std::string field; std::getline(row, field, '|');) fields.push_back(field);
    // A row with too few fields would make the index below read out of range, so the assert stops
    // first.
    ASSERT_GT(fields.size(), static_cast<std::size_t>(kFormulaColumn)) << lines[i];
    EXPECT_EQ(fields[kFormulaColumn], cases[i].Result) << Utf16ToUtf8(cases[i].Text);
  }
}

// Calls by name (add-in and newer functions) are written as function 255
// with an add-in EXTERNNAME; our reader gives back the same texts and xlrd
// opens the file.
class TTextCollector : public IcxBiffFormulaConverter {
public:
  std::u16string ConvertFormulas(std::int32_t col, std::int32_t row,
                                 std::span<const std::uint8_t> tokens,
                                 std::span<const std::uint8_t> extra, TcxBiffFormulaSource source,
                                 const TcxBiffFormulaContext& context) override {
    // Delegates the conversion to a real reader and records each returned text in the order the
    // file reader asks for them, so Texts lines up with the rows written.
    std::u16string text = FReader.ConvertFormulas(col, row, tokens, extra, source, context);
    Texts.push_back(text);
    return text;
  }
  // Forwarded so the file reader sees the same unknown-function state the wrapped reader reports.
  bool UnknownFunction() const override { return FReader.UnknownFunction(); }
  std::vector<std::u16string> Texts;

private:
  // Declared before FReader so that it is constructed first; members are initialised in
  // declaration order, and FReader is built from it.
  TFormatSettings FSettings;
  TcxFormulaReader FReader{FSettings};
};

TEST(BiffFormulaCodecInterop, CallsByNameSurviveWritingAndReading) {
  // The list holds an add-in style call, a prefixed newer function, one name in lower case and
  // then again in upper case, and a function no table knows.
  const std::u16string texts[] = {u"=ISODD(A1)", u"=_xlfn.IFERROR(A1,0)+1",
                                  u"=SUM(isodd(2),ISEVEN(3),Data!A1)", u"=MyUdf()"};
  testing::TFakeFormulaBook book;
  book.Captions = {u"Data", u"Other"};
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scoped(reporter);
  TcxSSFormulasCache cache(book);
  TcxExcelFileWriter writer(96);
  writer.SetPageCount(2);
  writer.SetDefaultStyle(TcxSSCellStyleRec());
  for (const std::u16string& caption : book.Captions) writer.AddSheet(caption, true, svVisible);
  // Holds the engine's own text of each parsed formula, which is what the reader must give back.
  std::vector<std::u16string> canonical;
  int row = 0;
  for (const std::u16string& text : texts) {
    TcxSSFuncRec rec;
    rec.Row = row;
    rec.Col = 1;
    rec.States = fsSource;
    cache.FuncHandler().StringToTokens(text, rec);
    ASSERT_FALSE(rec.FuncTree.Empty()) << Utf16ToUtf8(text);
    canonical.push_back(cache.FuncHandler().TokensToString(rec));
    // Uses the writer's own context so that functions called by name are registered in the
    // writer's add-in name list.
    const TcxStackItem tokens =
        TokensToExcelFormat(rec, writer.FormulaContext(nullptr));
    ASSERT_FALSE(tokens.Empty()) << Utf16ToUtf8(text);
    // Rows 0 to 3 of column B on the first sheet, each with a cached 0.
    writer.SetCellFunction(0, 1, row++, TxlsCellValue(0.0), tokens.Tokens);
  }
  // The same function in another case is one EXTERNNAME.
  EXPECT_EQ(writer.AddInFunctionNames().Names().size(), 4u);
  testing::TTempDirectory folder;
  const fs::path file = folder.Path() / "addins.xls";
  {
    std::ofstream out(file, std::ios::binary);
    // Inside the block so the stream is closed and flushed before the file is read back.
    writer.SaveToStream(out);
  }

  std::ifstream in(file, std::ios::binary);
  // Reads the whole file. ReadWorkbookStream then takes the workbook stream out of the compound
  // document.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  testing::TRecordingBook readBook;
  TTextCollector collector;
  // The collector is the reader's converter, so every formula read passes through it and is
  // recorded.
  TcxExcelFileReader reader(&readBook, collector, testing::FakeClassifyFormat, TFormatSettings());
  ASSERT_TRUE(reader.AssignWorkbookStream(ReadWorkbookStream(bytes)));
  reader.OpenStream();
  std::vector<std::string> expected, read;
  // A name keeps the spelling of its first use.
  for (const std::u16string& t : canonical) expected.push_back(Utf16ToUtf8(UpperCase(t)));
  for (const std::u16string& t : collector.Texts) read.push_back(Utf16ToUtf8(UpperCase(t)));
  EXPECT_EQ(read, expected);
  ASSERT_EQ(collector.Texts.size(), canonical.size());
  // MyUdf is used only once, so its spelling must come back unchanged; this row is compared
  // without case folding.
  EXPECT_EQ(collector.Texts[3], canonical[3]);

  // The xlrd check comes last, so the reader checks above still run on a machine without Python.
  if (!testing::PythonPeerAvailable()) GTEST_SKIP() << "/usr/bin/python3 with xlrd not available";
  const fs::path script = folder.Path() / "open.py";
  std::ofstream(script) << "import sys, xlrd\n"
                           "book = xlrd.open_workbook(sys.argv[1])\n"
                           "open(sys.argv[2], 'w').write('%d\\n' % book.sheet_by_index(0).nrows)\n";
  const fs::path out = folder.Path() / "xlrd.txt";
  ASSERT_EQ(testing::RunPython(script.string(), {file.string(), out.string()}), 0);
  // xlrd must open the file and see one row per formula written.
  EXPECT_EQ(Lines(out), std::vector<std::string>{std::to_string(std::size(texts))});
}

} // namespace
} // namespace tabulora
