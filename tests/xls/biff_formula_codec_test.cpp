// The BIFF8 formula codec: token bytes of files read as formula text, the
// engine's formulas written as token bytes that read back the same, and
// damaged token bytes that must fail without reading past their end.

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "biff_workbook_builder.h"
#include "formula/formula_fixture.h"
#include "formula/function_table.h"
#include "platform/format_settings.h"
#include "platform/message_reporter.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "xls/biff_formula_codec.h"

namespace tabulora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the byte parts in the order given.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The IEEE bits of the value, lowest byte first, as BIFF stores doubles.
Bytes Double(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return out;
}

// A number token: the code byte followed by the eight value bytes, nine bytes in all.
Bytes Num(double value) { return Cat({{0x1F}, Double(value)}); }

// A file's view of its globals: three sheets, the second with a space in its
// name, an add-in book with one function, and two defined names, the second
// a future function as Excel 2007 and later write it.
TcxBiffFormulaContext FileContext() {
  TcxBiffFormulaContext c;
  c.BoundSheets = {u"Sheet1", u"My Sheet", u"Data"};
  // Maps EXTERNSHEET entries to sheets: entries 0 to 2 are the three sheets, and entry 3 holds no
  // sheet index.
  c.SheetXlt = {0, 1, 2, 0xFFFE};
  // Entry 3 belongs to SupBooks[1], the add-in book, so a name token through it finds EDATE, while
  // a cell reference through it gives #REF!.
  c.XtiSupBook = {0, 0, 0, 1};
  using TKind = TcxBiffFormulaContext::TSupBook::TKind;
  c.SupBooks = {TcxBiffFormulaContext::TSupBook(TKind::Internal), TcxBiffFormulaContext::TSupBook(TKind::AddIn, {u"EDATE"})};
  // Name tokens count from 1, so index 1 reads as Rate and index 2 as _xlfn.IFERROR.
  c.Names = {u"Rate", u"_xlfn.IFERROR"};
  return c;
}

// One token stream to read and the text expected from it. Col and Row are the formula cell's
// position, which matters for shared formulas whose references are offsets. Extra holds the
// trailing data of array constants.
struct TReadCase {
  const char* What;
  Bytes Tokens;
  const char* Expected;
  Bytes Extra = {};
  int Col = 0;
  int Row = 0;
  TcxBiffFormulaSource Source = TcxBiffFormulaSource::fsCellFormula;
};

class BiffFormulaReadTest : public ::testing::Test {
protected:
  TFormatSettings Settings;
  TcxFormulaReader Reader{Settings};
  TcxBiffFormulaContext Context = FileContext();
  TCollectingMessageReporter Reporter;
  TScopedMessageReporter ScopedReporter{Reporter};

  // Converts with the fixture's reader and file context, returning UTF-8 so failures print
  // readably.
  std::string Read(const TReadCase& c) {
    return Utf16ToUtf8(Reader.ConvertFormulas(c.Col, c.Row, c.Tokens, c.Extra, c.Source, Context));
  }
};

TEST_F(BiffFormulaReadTest, TokenBytesReadAsFormulaText) {
  const Bytes a1 = {0x44, 0x00, 0x00, 0x00, 0xC0};       // A1, relative
  const Bytes absB2 = {0x44, 0x01, 0x00, 0x01, 0x00};    // $B$2
  // The area A1:B2 with all parts relative, as the expected texts built from it show.
  const Bytes areaA1B2 = {0x25, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x01, 0xC0};
  // Tokens are in reverse Polish order, operands before their operator or function. The expected
  // text is the engine's canonical form, so redundant attribute, memory and space tokens leave no
  // trace. The shared cases sit at Col 1, Row 2 (cell B3), and their relative offsets are added to
  // that cell. Codes that only point to a shared formula or data table read as empty text, not as
  // an error.
  const std::vector<TReadCase> cases{
      {"variable-argument SUM of an area", Cat({areaA1B2, {0x42, 0x01, 0x04, 0x00}}), "=SUM(A1:B2)"},
      {"operators and absolute parts", Cat({a1, absB2, {0x1E, 0x03, 0x00, 0x05, 0x03}}),
       "=A1+$B$2*3"},
      {"mixed absolute parts", {0x24, 0x09, 0x00, 0x02, 0x40, 0x24, 0x09, 0x00, 0x02, 0x80, 0x04},
       "=C$10-$C10"},
      {"fixed-argument function", Cat({Num(-1.5), {0x21, 0x18, 0x00}}), "=ABS(-1.5)"},
      {"IF with two arguments gets a third", Cat({a1, {0x1E, 0x01, 0x00, 0x42, 0x02, 0x01, 0x00}}),
       "=IF(A1,1,0)"},
      {"function the engine does not evaluate",
       Cat({a1, {0x25, 0x00, 0x00, 0x02, 0x00, 0x01, 0xC0, 0x02, 0xC0, 0x1E, 0x02, 0x00, 0x1D, 0x00,
                 0x42, 0x04, 0x66, 0x00}}),
       "=VLOOKUP(A1,B1:C3,2,FALSE)"},
      {"8-bit string with quotes", {0x17, 0x05, 0x00, 'a', '"', 'b', '"', 'c'}, "=\"a\"\"b\"\"c\""},
      {"16-bit string", {0x17, 0x02, 0x01, 0xE9, 0x00, 0x3A, 0x04}, "=\"\xC3\xA9\xD0\xBA\""},
      {"empty string", {0x17, 0x00, 0x00}, "=\"\""},
      {"booleans", {0x1D, 0x01, 0x1D, 0x00, 0x08}, "=TRUE&FALSE"},
      {"error constant inside a formula", Cat({a1, {0x1C, 0x2A, 0x0B}}), "=A1=#N/A!"},
      {"unary minus, percent, parentheses", {0x1E, 0x05, 0x00, 0x14, 0x15, 0x13}, "=-(5%)"},
      {"comparison operators", Cat({a1, {0x1E, 0x01, 0x00, 0x0E}}), "=A1<>1"},
      {"SUM attribute", Cat({areaA1B2, {0x19, 0x10, 0x00, 0x00}}), "=SUM(A1:B2)"},
      {"IF and GOTO attributes and spaces",
       Cat({{0x19, 0x40, 0x00, 0x01}, a1, {0x1E, 0x00, 0x00, 0x0D, 0x19, 0x02, 0x08, 0x00, 0x17,
                                           0x01, 0x00, 'y', 0x19, 0x08, 0x07, 0x00, 0x17, 0x01,
                                           0x00, 'n', 0x19, 0x08, 0x03, 0x00, 0x42, 0x03, 0x01,
                                           0x00}}),
       "=IF(A1>0,\"y\",\"n\")"},
      {"CHOOSE with its jump table",
       {0x1E, 0x02, 0x00, 0x19, 0x04, 0x02, 0x00, 0x06, 0x00, 0x0E, 0x00, 0x12, 0x00, 0x17, 0x01,
        0x00, 'a', 0x19, 0x08, 0x08, 0x00, 0x17, 0x01, 0x00, 'b', 0x19, 0x08, 0x03, 0x00, 0x42,
        0x03, 0x64, 0x00},
       "=CHOOSE(2,\"a\",\"b\")"},
      {"missing argument", Cat({Num(1.5), {0x16, 0x41, 0x1B, 0x00}}), "=ROUND(1.5,0)"},
      {"union inside a function call", Cat({a1, absB2, {0x10, 0x15, 0x42, 0x01, 0x04, 0x00}}),
       "=SUM((A1,$B$2))"},
      {"range operator", Cat({a1, absB2, {0x11}}), "=A1:$B$2"},
      {"cell on a sheet with a space", {0x3A, 0x01, 0x00, 0x04, 0x00, 0x02, 0x00}, "='My Sheet'!$C$5"},
      {"area on a sheet, value class", {0x5B, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0xC0, 0x01, 0xC0},
       "=Data!A1:B3"},
      {"deleted cell on a sheet", {0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "=#REF!"},
      {"deleted area", {0x2B, 0, 0, 0, 0, 0, 0, 0, 0}, "=#REF!"},
      {"EXTERNSHEET entry with no sheet", {0x3A, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}, "=#REF!"},
      {"defined name", {0x43, 0x01, 0x00, 0x00, 0x00}, "=Rate"},
      {"future function through a NAME", Cat({{0x23, 0x02, 0x00, 0x00, 0x00}, a1,
                                              {0x1E, 0x00, 0x00, 0x42, 0x03, 0xFF, 0x00}}),
       "=_xlfn.IFERROR(A1,0)"},
      {"add-in function through EXTERNNAME", Cat({{0x39, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00}, a1,
                                                  {0x1E, 0x01, 0x00, 0x42, 0x03, 0xFF, 0x00}}),
       "=EDATE(A1,1)"},
      {"memory token before its sub-expression",
       Cat({{0x29, 0x09, 0x00}, areaA1B2, {0x42, 0x01, 0x04, 0x00}}), "=SUM(A1:B2)"},
      {"memory area token", Cat({{0x26, 0, 0, 0, 0, 0x09, 0x00}, areaA1B2, {0x42, 0x01, 0x04, 0x00}}),
       "=SUM(A1:B2)"},
      {"array constant from the trailing data", {0x60, 0, 0, 0, 0, 0, 0, 0},
       "={1,\"x\";TRUE,#DIV/0!}",
       Cat({{0x01, 0x01, 0x00, 0x01}, Double(1), {0x02, 0x01, 0x00, 0x00, 'x', 0x04, 0x01, 0, 0, 0,
                                                 0, 0, 0, 0, 0x10, 0x07, 0, 0, 0, 0, 0, 0, 0}})},
      {"shared formula offsets from the cell", {0x4C, 0xFF, 0xFF, 0x01, 0xC0, 0x1E, 0x02, 0x00, 0x05},
       "=C2*2", {}, 1, 2, TcxBiffFormulaSource::fsSharedFormula},
      {"shared formula area with an absolute corner",
       {0x2D, 0x00, 0x00, 0x05, 0x00, 0xFF, 0xC0, 0x03, 0x00, 0x42, 0x01, 0x04, 0x00},
       "=SUM(A3:$D$6)", {}, 1, 2, TcxBiffFormulaSource::fsSharedFormula},
      {"shared 3-D reference keeps offsets", {0x3A, 0x02, 0x00, 0x01, 0x00, 0x00, 0xC0}, "=Data!B4",
       {}, 1, 2, TcxBiffFormulaSource::fsSharedFormula},
      {"part of a shared formula", {0x01, 0x00, 0x00, 0x00, 0x00}, ""},
      {"data table cell", {0x02, 0x00, 0x00, 0x00, 0x00}, ""},
      {"a lone shared-formula code", {0x01}, ""},
      {"last column and row", {0x44, 0xFF, 0xFF, 0xFF, 0x00}, "=$IV$65536"},
  };
  // What labels each failure with its case.
  for (const TReadCase& c : cases) EXPECT_EQ(Read(c), c.Expected) << c.What;
}

TEST_F(BiffFormulaReadTest, TextFollowsTheLocaleSeparators) {
  Settings.DecimalSeparator = u',';
  // With both separators commas, an argument list would be ambiguous, so ROUND's arguments are
  // split by ';' while 1.5 prints as 1,5.
  Settings.ListSeparator = u',';  // both commas: arguments are separated by ";"
  EXPECT_EQ(Read({"", Cat({Num(1.5), Num(2), {0x41, 0x1B, 0x00}}), ""}), "=ROUND(1,5;2)");
  Settings.ListSeparator = u';';
  // Here the union of two operands is written with the list separator ';', and the decimal comma
  // turns 0.25 into 0,25.
  EXPECT_EQ(Read({"", Cat({Num(0.25), {0x1E, 0x01, 0x00, 0x10}}), ""}), "=0,25;1");
}

TEST_F(BiffFormulaReadTest, UnknownFunctionsAndBrokenTokensAreNamed) {
  struct TCase {
    const char* What;
    Bytes Tokens;
    const char* Expected;
    bool Unknown;
  };
  // Only a function that cannot be named sets the unknown flag; broken structure gives the generic
  // text with the flag clear. Because cases with the flag set come before cases without it, the
  // flag must be reset by every conversion.
  const std::vector<TCase> cases{
      {"function index outside the table", {0x1E, 0x01, 0x00, 0x42, 0x01, 0xF0, 0x01}, "Unknown function", true},
      {"fixed-argument index outside the table", {0x41, 0x80, 0x01}, "Unknown function", true},
      {"macro command equivalent", {0x42, 0x00, 0x05, 0x80}, "Unknown function", true},
      {"function 255 without a name", {0x1E, 0x01, 0x00, 0x42, 0x01, 0xFF, 0x00}, "Unknown function", true},
      {"code without converter", {0x1E, 0x01, 0x00, 0x18, 0x00}, "Formula not construct", false},
      {"operator without operands", {0x1E, 0x01, 0x00, 0x03}, "Formula not construct", false},
      {"function with too few operands", {0x42, 0x03, 0x04, 0x00}, "Formula not construct", false},
      {"two operands left over", {0x1E, 0x01, 0x00, 0x1E, 0x02, 0x00}, "Formula not construct", false},
      {"unknown error code", {0x1C, 0x05}, "Formula not construct", false},
      {"name token of another book's missing name", {0x39, 0x03, 0x00, 0x07, 0x00, 0x00, 0x00}, "Formula not construct", false},
      {"array without trailing data", {0x40, 0, 0, 0, 0, 0, 0, 0}, "Formula not construct", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Read({c.What, c.Tokens, ""}), c.Expected) << c.What;
    EXPECT_EQ(Reader.UnknownFunction(), c.Unknown) << c.What;
  }
}

TEST_F(BiffFormulaReadTest, NameOutsideTheFileIsReported) {
  // The token asks for the ninth name while the context holds two. The message gives the
  // zero-based index, 8.
  EXPECT_EQ(Read({"", {0x23, 0x09, 0x00, 0x00, 0x00}, ""}), "Formula not construct");
  const auto messages = Reporter.Take();
  // Exactly one message is expected, with no duplicate from the failed conversion itself.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(messages[0].Text), "Invalid name reference: 8");
}

// Every token cut short at every length must fail without reading past the
// bytes given (the sanitizer build checks the reads); every whole token that
// is cut at its code alone is not a formula either.
TEST_F(BiffFormulaReadTest, TruncatedTokensFail) {
  // One whole token of each kind the reader decodes: strings of both widths, numbers, integers,
  // areas, 3-D and shared references, names, arrays, attributes with jump tables, memory tokens
  // and errors.
  const std::vector<Bytes> formulas{
      {0x17, 0x05, 0x00, 'a', 'b', 'c', 'd', 'e'},
      {0x17, 0x02, 0x01, 0xE9, 0x00, 0x3A, 0x04},
      Num(2.5),
      {0x1E, 0x07, 0x00},
      {0x25, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x01, 0xC0},
      {0x3B, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0xC0, 0x01, 0xC0},
      {0x3D, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0xC0, 0x01, 0xC0},
      {0x2D, 0x00, 0x00, 0x05, 0x00, 0xFF, 0xC0, 0x03, 0x00},
      {0x43, 0x01, 0x00, 0x00, 0x00},
      {0x59, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00},
      {0x60, 0, 0, 0, 0, 0, 0, 0},
      {0x19, 0x04, 0x01, 0x00, 0x04, 0x00, 0x08, 0x00},
      {0x26, 0, 0, 0, 0, 0x00, 0x00},
      {0x1C, 0x07},
  };
  for (const Bytes& whole : formulas) {
    // Covers every proper prefix from 1 byte to one short of the whole. An empty result is
    // accepted, as the lone shared-formula code shows.
    for (std::size_t n = 1; n < whole.size(); ++n) {
      // Each prefix is copied to a buffer of exactly its size.
      const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      const std::string text = Read({"", prefix, ""});
      EXPECT_TRUE(text == "Formula not construct" || text.empty()) << n << " of " << whole.size();
    }
  }
}

TEST_F(BiffFormulaReadTest, TruncatedArrayDataFails) {
  // The array data that reads back as {1,"abc"}: a header, a number and a three-character string.
  const Bytes extra = Cat({{0x01, 0x00, 0x00, 0x01}, Double(1), {0x02, 0x03, 0x00, 0x00, 'a', 'b', 'c'}});
  ASSERT_EQ(Read({"", {0x60, 0, 0, 0, 0, 0, 0, 0}, "", extra}), "={1,\"abc\"}");
  // Every prefix of the data, from empty to one byte short, must fail, even though the tokens
  // themselves are whole.
  for (std::size_t n = 0; n < extra.size(); ++n) {
    const Bytes cut(extra.begin(), extra.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(Read({"", {0x60, 0, 0, 0, 0, 0, 0, 0}, "", cut}), "Formula not construct") << n;
  }
}

// Random bytes, and random changes of valid formulas: every conversion ends
// with some text, and a formula text only when it starts with "=".
TEST_F(BiffFormulaReadTest, RandomBytesEndInSomeResult) {
  // A fixed seed, so each run tries the same byte streams and any failure can be repeated.
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  const Bytes valid = {0x19, 0x40, 0x00, 0x01, 0x44, 0x00, 0x00, 0x00, 0xC0, 0x3A, 0x01, 0x00,
                       0x04, 0x00, 0x02, 0x00, 0x03, 0x17, 0x02, 0x00, 'h', 'i', 0x08, 0x60, 0, 0,
                       0, 0, 0, 0, 0, 0x42, 0x02, 0x04, 0x00};
  int formulas = 0;
  for (int round = 0; round < 20000; ++round) {
    Bytes tokens;
    // Odd rounds use up to 40 random bytes. Even rounds take the valid formula and replace one
    // byte at a random position.
    if (round % 2) {
      tokens.resize(static_cast<std::size_t>(length(random)));
      for (auto& b : tokens) b = static_cast<std::uint8_t>(byte(random));
    } else {
      tokens = valid;
      tokens[static_cast<std::size_t>(byte(random)) % tokens.size()] = static_cast<std::uint8_t>(byte(random));
    }
    // Random trailing data as well, which reaches the array constant of the valid formula.
    Bytes extra(static_cast<std::size_t>(length(random)));
    for (auto& b : extra) b = static_cast<std::uint8_t>(byte(random));
    const std::string text = Read({"", tokens, "", extra});
    // Any text beginning with "=" counts as a formula. Every other result must be one of the three
    // known outcomes.
    if (!text.empty() && text[0] == '=') ++formulas;
    else EXPECT_TRUE(text.empty() || text == "Formula not construct" || text == "Unknown function") << text;
    // Clears the messages so they do not pile up over 20000 rounds.
    Reporter.Take();
  }
  EXPECT_GT(formulas, 0);  // the changed valid formulas often stay formulas
}

// The reader hands the codec what the globals say: sheets through
// EXTERNSHEET, names of NAME records, add-in function names of EXTERNNAME
// records of an add-in SUPBOOK, and references into another workbook.
TEST(BiffFormulaCodecReading, GlobalsResolveSheetsNamesAndAddInFunctions) {
  using namespace testing;
  // Starts from the builder's usual globals and adds the records a formula needs to resolve
  // sheets, names and add-in functions.
  TBiffBuilder globals = StandardGlobals();
  globals.Record(0x01AE, testing::Bytes({2, 0x0401}));  // this workbook, two sheets
  globals.Record(0x01AE, testing::Bytes({1, 0x3A01}));  // add-in functions
  std::vector<std::uint8_t> externName = testing::Bytes({0, 0, 0});
  externName.insert(externName.end(), {5, 0, 'I', 'S', 'O', 'D', 'D', 2, 0, 0x1C, 0x17});
  // An EXTERNNAME record naming ISODD in the add-in book just declared.
  globals.Record(0x0023, externName);
  std::vector<std::uint8_t> externalBook = testing::Bytes({1, 5});
  externalBook.insert(externalBook.end(), {0, 'o', 't', 'h', 'e', 'r', 1, 0, 0, 'X'});
  globals.Record(0x01AE, externalBook);        // another workbook
  // EXTERNSHEET: both sheets of this workbook, the add-in book, the other book.
  globals.Record(0x0017, testing::Bytes({4, 0, 0, 0, 0, 1, 1, 1, 0xFFFE, 0xFFFE, 2, 0, 0}));
  // NAME "Rate" without a formula of its own.
  globals.Record(0x0018, {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'R', 'a', 't', 'e'});

  // Builds a FORMULA record body: the cell header, 14 zero bytes, then the token length and the
  // tokens.
  auto formula = [](std::uint16_t col, const std::vector<std::uint8_t>& tokens) {
    std::vector<std::uint8_t> data = CellData(0, col, 15);
    data.resize(data.size() + 14, 0);  // result, options, reserved
    PutU16(data, static_cast<std::uint16_t>(tokens.size()));
    data.insert(data.end(), tokens.begin(), tokens.end());
    return data;
  };
  TSheetLayout first{"First"}, second{"Second Sheet"};
  // Three formulas in row 0, columns 0 to 2: an add-in call, a 3-D reference plus a name, and a
  // reference into the other workbook.
  first.Body.Record(0x0006, formula(0, {0x39, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1E, 0x05, 0x00, 0x42, 0x02, 0xFF, 0x00}))
      .Record(0x0006, formula(1, {0x3A, 0x01, 0x00, 0x02, 0x00, 0x01, 0xC0, 0x43, 0x01, 0x00, 0x00, 0x00, 0x03}))
      .Record(0x0006, formula(2, {0x3A, 0x03, 0x00, 0x00, 0x00, 0x00, 0xC0}));

  TRecordingBook book;
  TFormatSettings settings;
  TcxFormulaReader codec(settings);
  TcxExcelFileReader reader(&book, codec, FakeClassifyFormat, settings);
  ASSERT_TRUE(reader.AssignWorkbookStream(BuildWorkbook(globals, {first, second})));
  reader.OpenStream();
  // ISODD is resolved through the add-in SUPBOOK, so nothing is counted as unknown.
  EXPECT_FALSE(reader.HasUnknownFunction());
  // Cell takes the column first, then the row.
  EXPECT_EQ(book.Sheet(0).Cell(0, 0)->Text, u"=ISODD(5)");
  EXPECT_EQ(book.Sheet(0).Cell(1, 0)->Text, u"='Second Sheet'!B3+Rate");
  // A reference into another workbook names its book and sheet.
  EXPECT_EQ(book.Sheet(0).Cell(2, 0)->Text, u"='[other]X'!A1");
  EXPECT_EQ(book.Sheet(0).Cell(2, 0)->Kind, TValueKind::Formula);
}

// A formula whose tokens cannot be read (here the reserved token 0x18)
// leaves its cell with the value the record cached, of each kind, and one
// warning counts such formulas and names the first record.
TEST(BiffFormulaCodecReading, AnUnreadableFormulaKeepsItsCachedValue) {
  using namespace testing;
  // A valid integer followed by the reserved token, so reading fails only once the reader reaches
  // the second token.
  const std::vector<std::uint8_t> unreadable = {0x1E, 0x05, 0x00, 0x18, 0x00, 0x00};
  auto formula = [&](std::uint16_t col, const std::vector<std::uint8_t>& result,
                     const std::vector<std::uint8_t>& tokens) {
    // Here the cached result bytes go into the cell header, so 6 zero bytes make up the rest of
    // the fixed part.
    std::vector<std::uint8_t> data = CellData(0, col, 15, result);
    data.resize(data.size() + 6, 0);  // options, reserved
    PutU16(data, static_cast<std::uint16_t>(tokens.size()));
    data.insert(data.end(), tokens.begin(), tokens.end());
    return data;
  };
  // The record placed after the second formula carries the text that formula cached, "kept".
  std::vector<std::uint8_t> kept = {4, 0, 0, 'k', 'e', 'p', 't'};
  TSheetLayout sheet{"Sheet1"};
  // The four unreadable formulas cache a number, a text, a boolean and an error. The fifth reads
  // as =5 and serves as a control.
  sheet.Body.Record(0x0006, formula(0, Double(4321), unreadable))
      .Record(0x0006, formula(1, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, unreadable))
      .Record(0x0207, kept)
      .Record(0x0006, formula(2, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, unreadable))
      .Record(0x0006, formula(3, {2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF}, unreadable))
      .Record(0x0006, formula(4, Double(9), {0x1E, 0x05, 0x00}));

  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  TRecordingBook book;
  TFormatSettings settings;
  TcxFormulaReader codec(settings);
  TcxExcelFileReader reader(&book, codec, FakeClassifyFormat, settings);
  ASSERT_TRUE(reader.AssignWorkbookStream(BuildWorkbook(StandardGlobals(), {sheet})));
  reader.OpenStream();
  struct TExpected {
    std::u16string Text;
    TValueKind Kind;
  };
  const TExpected expected[] = {{u"4321", TValueKind::Number},
                                {u"kept", TValueKind::Plain},
                                {ResString(TResString::sTrue), TValueKind::Typed},
                                {u"#DIV/0!", TValueKind::Typed},
                                {u"=5", TValueKind::Formula}};
  // Columns 0 to 4 of row 0, checked in the same order as expected.
  for (std::int32_t col = 0; col < 5; ++col) {
    SCOPED_TRACE(col);
    const TRecordedCell* cell = book.Sheet(0).Cell(col, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Text, expected[col].Text);
    EXPECT_EQ(cell->Kind, expected[col].Kind);
  }
  // One warning covers all four failures, not one message per formula.
  ASSERT_EQ(reporter.Messages().size(), 1u);
  const std::string warning = Utf16ToUtf8(reporter.Messages().front().Text);
  EXPECT_TRUE(warning.starts_with("4 formulas could not be read; their cells keep the values the file showed "
                                  "(first: record 0x0006 at offset "))
      << warning;
}

// ---- writing ----

class BiffFormulaWriteTest : public testing::TFormulaFixture {
protected:
  BiffFormulaWriteTest() {
    // Rate is index 0, the A1 of page 1; Items is index 1 on page 0, covering A1:B10 in Left, Top,
    // Right, Bottom order.
    Cache.DefineName(u"Rate", 1, TRange{0, 0, 0, 0}, TNameValidation::Validate);
    Cache.DefineName(u"Items", 0, TRange{0, 0, 1, 9}, TNameValidation::Validate);
  }

  // The globals our writer produces for this book: one EXTERNSHEET entry per
  // sheet, one NAME per defined name.
  TcxBiffFormulaContext WriterContext() {
    // Mirrors the writer's globals: EXTERNSHEET entry i is sheet i from first to last, every entry
    // belongs to the one internal SUPBOOK, and the names keep the cache's order.
    TcxBiffFormulaContext c;
    for (const std::u16string& caption : Book.Captions) c.BoundSheets.push_back(caption);
    for (std::uint16_t i = 0; i < Book.Captions.size(); ++i) {
      c.SheetXlt.push_back(i);
      c.SheetXltLast.push_back(i);
      c.XtiSupBook.push_back(0);
    }
    c.SupBooks = {TcxBiffFormulaContext::TSupBook()};
    for (const TcxSSNameDefinition& name : Cache.DefinedNames()) c.Names.push_back(name.Name);
    return c;
  }

  // Parses the text as if it stood at the given cell and returns only the token bytes. Any array
  // values are left behind in a local buffer.
  Bytes Encode(std::u16string_view text, int col, int row) {
    TcxSSFuncRec rec = Parse(text, col, row);
    EXPECT_FALSE(rec.FuncTree.Empty()) << Utf16ToUtf8(text);
    Bytes arrayData;  // the values of array constants, not compared here
    return TokensToExcelFormat(rec, {Book.PageCount(), nullptr, nullptr, &arrayData}).Tokens;
  }

  TFormatSettings Settings;
  TcxFormulaReader Reader{Settings};
};

TEST_F(BiffFormulaWriteTest, FormulasReadBackAsTheirText) {
  const std::vector<const char16_t*> texts{
      u"=SUM(A1:B2)", u"=A1+$B$2*3", u"=C$10-$D4/2^2", u"=-(5%)", u"=\"a\"\"b\"&\"\"",
      u"=TRUE", u"=IF(A1>0,\"y\",\"n\")", u"=IF(A1,1,0)", u"=ABS(-1.5)", u"=PI()*2",
      u"=ROUND(A1,2)+MID(\"abc\",2,1)", u"=VLOOKUP(A1,B1:C3,2,FALSE)",
      u"=INDEX(B1:C3,2,1)+MATCH(A1,B1:B3,0)", u"=SUMPRODUCT(A1:A3*B1:B3)",
      u"=OFFSET(A1,1,1)", u"=Sheet2!$A$1+'My Sheet'!B2:C4", u"=SUM(Sheet2!A1:A9)", u"=Rate*Items",
      u"=COUNTIF(A1:A9,\">3\")", u"=TEXT(NOW(),\"yyyy\")", u"=CHOOSE(2,A1,B1)",
      u"=1E+20+0.000015", u"=A1<>B1", u"=SUM(A1,B2,C3)", u"=NPV(0.1,A1:A5)",
      u"=$IV$65536",
  };
  const TcxBiffFormulaContext context = WriterContext();
  for (const char16_t* text : texts) {
    // Each text is written at two cells, C3 and H101, so relative references must read back the
    // same wherever the formula sits.
    for (const auto& [col, row] : {std::pair{2, 2}, std::pair{7, 100}}) {
      TcxSSFuncRec rec = Parse(text, col, row);
      ASSERT_FALSE(rec.FuncTree.Empty()) << Utf16ToUtf8(text);
      // The engine's own text of the parsed formula. Round-tripping must reproduce this, not the
      // input spelling.
      const std::u16string canonical = Text(rec);
      // Only a page count is given, with no place for array values, which is enough because none
      // of these texts holds an array.
      const Bytes tokens = TokensToExcelFormat(rec, Book.PageCount()).Tokens;
      ASSERT_FALSE(tokens.empty()) << Utf16ToUtf8(text);
      EXPECT_EQ(Utf16ToUtf8(Reader.ConvertFormulas(col, row, tokens, {},
                                                   TcxBiffFormulaSource::fsCellFormula, context)),
                Utf16ToUtf8(canonical))
          << Utf16ToUtf8(text);
    }
  }
}

TEST_F(BiffFormulaWriteTest, TokensTakeTheLayoutAndClassBiffAsks) {
  struct TCase {
    const char16_t* Text;
    Bytes Expected;
  };
  // The formula cell is C3; relative references are written as positions.
  const std::vector<TCase> cases{
      {u"=SUM(A1:B2)", {0x25, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x01, 0xC0, 0x42, 0x01, 0x04, 0x00}},
      {u"=A1", {0x44, 0x00, 0x00, 0x00, 0xC0}},
      {u"=$B2+C$1", {0x44, 0x01, 0x00, 0x01, 0x80, 0x44, 0x00, 0x00, 0x02, 0x40, 0x03}},
      {u"=ABS(A1)", {0x44, 0x00, 0x00, 0x00, 0xC0, 0x41, 0x18, 0x00}},
      {u"=ROUND(A1,2)", Cat({{0x44, 0x00, 0x00, 0x00, 0xC0}, Num(2), {0x41, 0x1B, 0x00}})},
      {u"=PI()", {0x41, 0x13, 0x00}},
      {u"=A1:B2", {0x45, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x01, 0xC0}},
      {u"=SUMPRODUCT(A1:A2*B1:B2)",
       {0x65, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x00, 0xC0, 0x65, 0x00, 0x00, 0x01, 0x00, 0x01,
        0xC0, 0x01, 0xC0, 0x05, 0x42, 0x01, 0xE4, 0x00}},
      {u"=Sheet2!A1", {0x5A, 0x01, 0x00, 0x00, 0x00, 0x00, 0xC0}},
      {u"=SUM('My Sheet'!$A$1:$B$2)", {0x3B, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x42, 0x01, 0x04, 0x00}},
      {u"=Items", {0x43, 0x02, 0x00, 0x00, 0x00}},
      {u"=SUM(Items)", {0x23, 0x02, 0x00, 0x00, 0x00, 0x42, 0x01, 0x04, 0x00}},
      {u"=\"ab\"", {0x17, 0x02, 0x01, 'a', 0x00, 'b', 0x00}},
      {u"=(1)", Cat({Num(1), {0x15}})},
  };
  // Every case is encoded at C3 (col 2, row 2).
  for (const TCase& c : cases) EXPECT_EQ(Encode(c.Text, 2, 2), c.Expected) << Utf16ToUtf8(c.Text);
}

// Error constants, unions, intersections and ranges of references copy
// their BIFF8 codes; an array constant writes tArray with seven reserved
// bytes, its values following the tokens.
TEST_F(BiffFormulaWriteTest, ConstantsAndReferenceOperatorsTakeTheirBiffForms) {
  // Items is the second defined name, so name tokens carry 2 and Rate carries 1, matching the
  // 1-based numbering read earlier.
  const std::vector<std::pair<const char16_t*, Bytes>> cases{
      {u"=#N/A", {0x1C, 0x2A}},
      {u"=ISNA(#DIV/0!)", {0x1C, 0x07, 0x41, 0x02, 0x00}},
      {u"=SUM((A1,B1))", {0x24, 0x00, 0x00, 0x00, 0xC0, 0x24, 0x00, 0x00, 0x01, 0xC0, 0x10, 0x15,
                          0x42, 0x01, 0x04, 0x00}},
      {u"=SUM(A1:B2 B1)", {0x25, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x01, 0xC0, 0x24, 0x00, 0x00,
                           0x01, 0xC0, 0x0F, 0x42, 0x01, 0x04, 0x00}},
      {u"=SUM(Items:Rate)", {0x23, 0x02, 0x00, 0x00, 0x00, 0x23, 0x01, 0x00, 0x00, 0x00, 0x11,
                             0x42, 0x01, 0x04, 0x00}},
      {u"=SUM({1,2})", {0x60, 0, 0, 0, 0, 0, 0, 0, 0x42, 0x01, 0x04, 0x00}},
      {u"={1,2}", {0x40, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Encode(text, 2, 2), expected) << Utf16ToUtf8(text);

  // Two arrays in one formula: their values are written one after the other, in the order the
  // arrays appear.
  TcxSSFuncRec rec = Parse(u"=SUM({1,\"ab\";TRUE,#N/A},{2})", 2, 2);
  Bytes data;
  const Bytes tokens = TokensToExcelFormat(rec, {Book.PageCount(), nullptr, nullptr, &data}).Tokens;
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(data, Cat({{0x01, 0x01, 0x00, 0x01}, Double(1),
                       {0x02, 0x02, 0x00, 0x01, 'a', 0x00, 'b', 0x00},
                       {0x04, 0x01, 0, 0, 0, 0, 0, 0, 0}, {0x10, 0x2A, 0, 0, 0, 0, 0, 0, 0},
                       {0x00, 0x00, 0x00, 0x01}, Double(2)}));
  // Reading the tokens together with the same data must reproduce the engine's text.
  EXPECT_EQ(Utf16ToUtf8(Reader.ConvertFormulas(2, 2, tokens, data, TcxBiffFormulaSource::fsCellFormula,
                                               WriterContext())),
            Utf16ToUtf8(Text(rec)));
  // Without a place for the values, a formula with an array cannot be written.
  EXPECT_TRUE(TokensToExcelFormat(rec, Book.PageCount()).Empty());
}

TEST_F(BiffFormulaWriteTest, LongStringsAreCut) {
  const std::u16string value(300, u'x');
  // A 300-character literal, longer than a string token can hold.
  const Bytes tokens = Encode(u"=\"" + value + u"\"", 0, 0);
  // The code, the length and the option byte, then 253 two-byte characters: 3 + 506 = 509 bytes.
  ASSERT_EQ(tokens.size(), 3u + 2 * 253);
  EXPECT_EQ(tokens[0], 0x17);
  EXPECT_EQ(tokens[1], 253);
  const std::u16string text = Reader.ConvertFormulas(0, 0, tokens, {}, TcxBiffFormulaSource::fsCellFormula, WriterContext());
  EXPECT_EQ(text, u"=\"" + value.substr(0, 253) + u"\"");
}

// A pasted or damaged stream may hold a string token whose option byte says
// 8-bit characters; the written token must agree with the characters it holds.
TEST_F(BiffFormulaWriteTest, StringOptionByteFollowsTheCharacters) {
  TcxSSFuncRec rec;
  // Two characters, 'a' and U+0401, stored two bytes each, while the option byte claims otherwise.
  rec.FuncTree.Tokens = {0x17, 0x02, 0x60, 'a', 0x00, 0x01, 0x04};
  const Bytes tokens = TokensToExcelFormat(rec, 3).Tokens;
  // Only the option byte changes; the characters are kept as they are.
  EXPECT_EQ(tokens, (Bytes{0x17, 0x02, 0x01, 'a', 0x00, 0x01, 0x04}));
  EXPECT_EQ(Reader.ConvertFormulas(0, 0, tokens, {}, TcxBiffFormulaSource::fsCellFormula, WriterContext()),
            u"=\"a\u0401\"");
}

TEST_F(BiffFormulaWriteTest, ReferencesOutsideTheSheetsBecomeDeleted) {
  // Written for one sheet only, so the Sheet2 reference becomes a deleted 3-D reference, while B1
  // is still written.
  TcxSSFuncRec rec = Parse(u"=Sheet2!A1+B1", 2, 2);
  ASSERT_FALSE(rec.FuncTree.Empty());
  // Written for a book of one sheet, the second sheet does not exist.
  EXPECT_EQ(TokensToExcelFormat(rec, 1).Tokens,
            (Bytes{0x5C, 0x00, 0x00, 0, 0, 0, 0, 0x44, 0x00, 0x00, 0x01, 0xC0, 0x03}));
  // Relative offsets that leave the sheet once the cell is moved up or left.
  TcxSSFuncRec moved = Parse(u"=B1+SUM(A1:B2)", 2, 2);
  // The formula now stands at A2. B1 was one column left and two rows up of C3, which from A2
  // would be column -1, so it is written as a deleted reference; so is the area, whose rows would
  // fall above row 1.
  moved.Row = 1;
  moved.Col = 0;
  EXPECT_EQ(TokensToExcelFormat(moved, 3).Tokens,
            (Bytes{0x4A, 0, 0, 0, 0, 0x2B, 0, 0, 0, 0, 0, 0, 0, 0, 0x42, 0x01, 0x04, 0x00, 0x03}));
}

// A span of sheets is written through an EXTERNSHEET entry of the table
// made for it, shared by every formula that names the same span; the reader
// gives back the span's text from that entry.
TEST_F(BiffFormulaWriteTest, SpansOfSheetsGoThroughTheirOwnEntries) {
  // The table starts with one entry per sheet. Spans added to it get the entries after those, and
  // Entries lists only the added ones, as {book, first, last}.
  TcxExternSheetTable table(static_cast<std::uint16_t>(Book.PageCount()));
  const TcxBiffWriteContext context(Book.PageCount(), &table, nullptr, nullptr);
  TcxSSFuncRec first = Parse(u"=SUM(Sheet1:Sheet2!A1:B2)+Sheet2!A1");
  TcxSSFuncRec second = Parse(u"=SUM('Sheet2:My Sheet'!C3,Sheet1:Sheet2!A1)");
  const Bytes firstTokens = TokensToExcelFormat(first, context).Tokens;
  const Bytes secondTokens = TokensToExcelFormat(second, context).Tokens;
  // Sheet1:Sheet2 (sheets 0 to 1) is added once although both formulas use it; 'Sheet2:My Sheet'
  // (sheets 1 to 2) follows.
  EXPECT_EQ(table.Entries(), (std::vector<TcxExternSheetTable::TEntry>{{0, 0, 1}, {0, 1, 2}}));
  // Sheet1:Sheet2 is entry 3, after the three sheets' own; Sheet2 is entry 1.
  EXPECT_EQ(Bytes(firstTokens.begin(), firstTokens.begin() + 3), (Bytes{0x3B, 0x03, 0x00}));
  // The 3-D area takes 11 bytes and the SUM call 4, so the Sheet2 reference starts at byte 15.
  EXPECT_EQ(Bytes(firstTokens.begin() + 15, firstTokens.begin() + 18), (Bytes{0x5A, 0x01, 0x00}));
  EXPECT_EQ(Bytes(secondTokens.begin(), secondTokens.begin() + 3), (Bytes{0x3A, 0x04, 0x00}));
  // The first 3-D reference takes 7 bytes, so the reused span entry 3 shows at byte 7.
  EXPECT_EQ(Bytes(secondTokens.begin() + 7, secondTokens.begin() + 10), (Bytes{0x3A, 0x03, 0x00}));

  // The span entries are appended after the three sheets' own, so the indices the reader sees
  // match the ones written.
  TcxBiffFormulaContext read = WriterContext();
  for (const TcxExternSheetTable::TEntry& entry : table.Entries()) {
    read.SheetXlt.push_back(entry.First);
    read.SheetXltLast.push_back(entry.Last);
    read.XtiSupBook.push_back(entry.Book);
  }
  EXPECT_EQ(Reader.ConvertFormulas(2, 2, firstTokens, {}, TcxBiffFormulaSource::fsCellFormula, read),
            Text(first));
  EXPECT_EQ(Reader.ConvertFormulas(2, 2, secondTokens, {}, TcxBiffFormulaSource::fsCellFormula, read),
            Text(second));
  // Without a table a span cannot be expressed.
  EXPECT_TRUE(TokensToExcelFormat(first, Book.PageCount()).Empty());
}

TEST_F(BiffFormulaWriteTest, StreamsThatAreNoExpressionGiveNothing) {
  // Each stream either is no single expression or holds something the writer cannot express. Each
  // must give an empty result rather than partial tokens.
  const std::vector<Bytes> streams{
      {},
      {0x03},                                   // operator without operands
      Cat({Num(1), Num(2)}),                    // two values
      {0x42, 0x01, 0x04},                       // cut function token
      Cat({Num(1), {0x42, 0x01, 0xF0, 0x01}}),  // function outside the table
      Cat({Num(1), {0x42, 0x01, 0xFF, 0x00}}),  // function 255 has no name to write
      {0x01, 0x02},                             // codes the engine does not store
  };
  for (const Bytes& s : streams) {
    TcxSSFuncRec rec;
    rec.FuncTree.Tokens = s;
    // The size printed on failure tells which stream failed.
    EXPECT_TRUE(TokensToExcelFormat(rec, 3).Empty()) << s.size();
  }
}

} // namespace
} // namespace tabulora
