/*
 * Builds the formula fidelity fixtures: small BIFF workbooks, each packed as a Workbook stream
 * inside a compound file and paired with the formula text and value expected for chosen cells. The
 * ptg helpers emit formula tokens as raw bytes, and Join concatenates them in reverse Polish
 * order. The record helpers produce the bodies of name, book, sheet-list, external-name, formula,
 * array and number records. Each fixture feeds them to TBiffBuilder and TSheetLayout.
 * FidelityFixtures builds the whole list once, and FidelityFixture finds one entry by name.
 */
#include "fidelity_fixtures.h"

#include "biff_workbook_builder.h"
#include "compound_file_builder.h"
#include "formula/formula_types.h"

#include <gtest/gtest.h>

namespace tabulora::testing {

namespace ptg {

namespace {
// Setting both top bits of the column word marks the row and the column as relative: column 1
// becomes 0xC001.
constexpr std::uint16_t kRelative = 0xC000;  // row and column relative
}

// A token code followed by the value as little-endian bytes: Int(2) gives {0x1E, 2, 0}.
TTokens Int(std::uint16_t value) { return {0x1E, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}; }

TTokens Ref(std::uint16_t row, std::uint8_t col) {
  TTokens t{0x44};
  PutU16(t, row);
  PutU16(t, static_cast<std::uint16_t>(col | kRelative));
  return t;
}

// Uses the same token code as Area but sets no relative bits, so both corners are absolute.
TTokens AbsArea(std::uint16_t row1, std::uint16_t row2, std::uint8_t col1, std::uint8_t col2) {
  TTokens t{0x25};
  PutU16(t, row1);
  PutU16(t, row2);
  PutU16(t, col1);
  PutU16(t, col2);
  return t;
}

TTokens Area(std::uint16_t row1, std::uint16_t row2, std::uint8_t col1, std::uint8_t col2) {
  TTokens t{0x25};
  PutU16(t, row1);
  PutU16(t, row2);
  PutU16(t, static_cast<std::uint16_t>(col1 | kRelative));
  PutU16(t, static_cast<std::uint16_t>(col2 | kRelative));
  return t;
}

// Names the top-left cell of the array or table that a cell belongs to; every cell of an array in
// ArraysAndADataTable points to the same corner.
TTokens Exp(std::uint16_t row, std::uint8_t col) {
  TTokens t{0x01};
  PutU16(t, row);
  PutU16(t, col);
  return t;
}

// Has the same layout as Exp; only the code byte differs.
TTokens Tbl(std::uint16_t row, std::uint8_t col) {
  TTokens t = Exp(row, col);
  t[0] = 0x02;
  return t;
}

TTokens Num(double value) {
  TTokens t{0x1F};
  PutDouble(t, value);
  return t;
}

// ixti is an index into the entry list given to ExternSheet, so it selects a sheet, a span of
// sheets or an external book.
TTokens Ref3d(std::uint16_t ixti, std::uint16_t row, std::uint8_t col, bool absolute) {
  TTokens t{0x5A};
  PutU16(t, ixti);
  PutU16(t, row);
  PutU16(t, static_cast<std::uint16_t>(col | (absolute ? 0 : kRelative)));
  return t;
}

TTokens Area3d(std::uint16_t ixti, std::uint16_t row1, std::uint16_t row2, std::uint8_t col1,
               std::uint8_t col2, bool absolute) {
  const std::uint16_t flags = absolute ? 0 : kRelative;
  TTokens t{0x3B};
  PutU16(t, ixti);
  PutU16(t, row1);
  PutU16(t, row2);
  PutU16(t, static_cast<std::uint16_t>(col1 | flags));
  PutU16(t, static_cast<std::uint16_t>(col2 | flags));
  return t;
}

// The code byte is followed by four zero bytes, the same length as Ref.
TTokens RefErr() { return {0x2A, 0, 0, 0, 0}; }

// Eight zero bytes take the place of the two rows and two columns.
TTokens AreaErr3d(std::uint16_t ixti) {
  TTokens t{0x3D};
  PutU16(t, ixti);
  t.resize(t.size() + 8, 0);
  return t;
}

// The index counts NAME records from 1 in the order the globals add them: in NameEqualToASheet,
// Name(1) is DATA.
TTokens Name(std::uint16_t index) {
  TTokens t{0x43};
  PutU16(t, index);
  PutU16(t, 0);
  return t;
}

TTokens NameX(std::uint16_t ixti, std::uint16_t index) {
  TTokens t{0x59};
  PutU16(t, ixti);
  PutU16(t, index);
  PutU16(t, 0);
  return t;
}

// The argument count comes before the function number: FuncVar(1, 4) is shown as SUM( ) in the
// expectations.
TTokens FuncVar(std::uint8_t count, std::uint16_t function) {
  TTokens t{0x42, count};
  PutU16(t, function);
  return t;
}

TTokens Func(std::uint16_t function) {
  TTokens t{0x41};
  PutU16(t, function);
  return t;
}

// A one-byte operator; the expectations show 0x03 as + and 0x05 as *.
TTokens Op(std::uint8_t code) { return {code}; }

TTokens Join(std::initializer_list<TTokens> parts) {
  TTokens t;
  for (const TTokens& part : parts) t.insert(t.end(), part.begin(), part.end());
  return t;
}

} // namespace ptg

std::vector<std::uint8_t> InternalSupBook(std::uint16_t sheets) { return Bytes({sheets, 0x0401}); }

// A 16-bit entry count, followed by three 16-bit words per entry: the book index, the first sheet
// and the last sheet.
std::vector<std::uint8_t> ExternSheet(
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>>& entries) {
  std::vector<std::uint8_t> data;
  PutU16(data, static_cast<std::uint16_t>(entries.size()));
  for (const auto& [book, first, last] : entries) {
    PutU16(data, book);
    PutU16(data, first);
    PutU16(data, last);
  }
  return data;
}

// The fields follow this order: options, shortcut, name length, token byte count, a zero word, the
// sheet index itab, four zero text lengths, the name and the tokens. itab ties a name to a sheet,
// as the two MyData names show.
std::vector<std::uint8_t> NameRecord(const std::string& name, const ptg::TTokens& tokens,
                                     std::uint16_t itab, std::uint16_t options) {
  std::vector<std::uint8_t> data;
  PutU16(data, options);
  PutU8(data, 0);  // keyboard shortcut
  PutU8(data, static_cast<std::uint8_t>(name.size()));
  PutU16(data, static_cast<std::uint16_t>(tokens.size()));
  PutU16(data, 0);
  PutU16(data, itab);
  data.insert(data.end(), 4, 0);  // menu, description, help and status text lengths
  PutCompressed(data, name);
  data.insert(data.end(), tokens.begin(), tokens.end());
  return data;
}

// Only the low byte of each character is written, so the encoded path must use 8-bit characters.
// Each sheet name is a 16-bit length followed by compressed text.
std::vector<std::uint8_t> ExternalSupBook(std::u16string_view encoded,
                                          const std::vector<std::string>& sheets) {
  std::vector<std::uint8_t> data;
  PutU16(data, static_cast<std::uint16_t>(sheets.size()));
  PutU16(data, static_cast<std::uint16_t>(encoded.size()));
  PutU8(data, 0);
  for (char16_t c : encoded) PutU8(data, static_cast<std::uint8_t>(c));
  for (const std::string& sheet : sheets) {
    PutU16(data, static_cast<std::uint16_t>(sheet.size()));
    PutCompressed(data, sheet);
  }
  return data;
}

std::vector<std::uint8_t> WorkbookExternName(const std::string& name, const ptg::TTokens& tokens) {
  std::vector<std::uint8_t> data = Bytes({0, 0, 0});  // options, sheet, reserved
  PutU8(data, static_cast<std::uint8_t>(name.size()));
  PutCompressed(data, name);
  PutU16(data, static_cast<std::uint16_t>(tokens.size()));
  data.insert(data.end(), tokens.begin(), tokens.end());
  return data;
}

// Without values the record ends after the name, which leaves the link's formula cached result as
// the only value, as "quote" shows.
std::vector<std::uint8_t> LinkExternName(const std::string& name,
                                         const std::vector<std::uint8_t>& values) {
  std::vector<std::uint8_t> data = Bytes({0x0002, 0, 0});  // wants updates; reserved
  PutU8(data, static_cast<std::uint8_t>(name.size()));
  PutCompressed(data, name);
  if (!values.empty()) {
    data.insert(data.end(), {0, 0, 0});  // one column, one row
    data.insert(data.end(), values.begin(), values.end());
  }
  return data;
}

// A type byte of 1 followed by the 8-byte double, 9 bytes in all.
std::vector<std::uint8_t> SerArNumber(double value) {
  std::vector<std::uint8_t> data{0x01};
  PutDouble(data, value);
  return data;
}

namespace {

// CellData supplies the row, the column, the value 15 and the 8-byte cached result. The options,
// four zero bytes, the token byte count and the tokens follow.
std::vector<std::uint8_t> FormulaWithResult(std::uint16_t row, std::uint16_t col,
                                            const ptg::TTokens& tokens,
                                            const std::vector<std::uint8_t>& result) {
  std::vector<std::uint8_t> data = CellData(row, col, 15, result);
  PutU16(data, 0x0002);  // calculate on load
  PutU32(data, 0);
  PutU16(data, static_cast<std::uint16_t>(tokens.size()));
  data.insert(data.end(), tokens.begin(), tokens.end());
  return data;
}

// The workbook becomes the only stream, named Workbook; a workbook under 4096 bytes is stored in
// the mini stream.
std::vector<std::uint8_t> WorkbookFile(const TBiffBuilder& globals,
                                       const std::vector<TSheetLayout>& sheets) {
  return BuildCompoundFile({{u"Workbook", BuildWorkbook(globals, sheets)}}).Bytes;
}

TcxSSCellValue Error(TcxSSErrorCode code) { return TcxSSCellError{code}; }

// Main shows the sheet DATA through references and the name DATA.
TFidelityFixture NameEqualToASheet() {
  using namespace ptg;
  // Sheet-list entry 0 is Main and entry 1 is DATA, and the name DATA covers DATA!A1:B2 with
  // absolute references.
  TBiffBuilder globals = StandardGlobals();
  globals.Record(0x01AE, InternalSupBook(2))
      .Record(0x0017, ExternSheet({{0, 0, 0}, {0, 1, 1}}))
      .Record(0x0018, NameRecord("DATA", Area3d(1, 0, 1, 0, 1, true)));
  TSheetLayout main("Main"), data("DATA");
  main.Body.Record(0x0006, FormulaRecord(0, 0, Ref3d(1, 0, 1), 2))
      .Record(0x0006, FormulaRecord(1, 0, Join({Name(1), FuncVar(1, 4)}), 10))
      .Record(0x0006, FormulaRecord(2, 0, Join({Area3d(1, 0, 0, 0, 1), FuncVar(1, 4),
                                                Ref3d(1, 1, 0), Op(0x03)}),
                                    6));
  // Fills A1, B1, A2 and B2 with 1 to 4. So DATA!B1 is 2, SUM(DATA) is 10, and A1:B1 plus A2 is 1
  // + 2 + 3 = 6.
  for (int i = 0; i < 4; ++i)
    data.Body.Record(0x0203, NumberCell(static_cast<std::uint16_t>(i / 2),
                                        static_cast<std::uint16_t>(i % 2), i + 1));
  return {"name equal to a sheet",
          WorkbookFile(globals, {main, data}),
          {{0, 0, 0, u"=DATA!B1", 2.0},
           {0, 0, 1, u"=SUM(DATA)", 10.0},
           {0, 0, 2, u"=SUM(DATA!A1:B1)+DATA!A2", 6.0}}};
}

// References Excel already found invalid (tRefErr, tAreaErr3d), references
// and a name through the EXTERNSHEET entry of a deleted sheet (0xFFFF).
TFidelityFixture ReferenceErrors() {
  using namespace ptg;
  TBiffBuilder globals = StandardGlobals();
  globals.Record(0x01AE, InternalSupBook(2))
      .Record(0x0017, ExternSheet({{0, 0, 0}, {0, 0xFFFF, 0xFFFF}, {0, 1, 1}}))
      .Record(0x0018, NameRecord("Lost", Area3d(1, 0, 1, 0, 0, true)))
      .Record(0x0018, NameRecord("Broken", AreaErr3d(2)));
  // The cached error byte for each formula whose expected value is #REF!.
  constexpr std::uint8_t kRef = 0x17;
  TSheetLayout main("Main"), kept("Kept");
  // B1 = 5 on Main is used by row 0 and by row 5, where Kept!A1 + B1 = 2 + 5 = 7.
  main.Body.Record(0x0203, NumberCell(0, 1, 5))
      .Record(0x0006, ErrorFormulaRecord(0, 0, Join({RefErr(), Ref(0, 1), FuncVar(2, 4)}), kRef))
      .Record(0x0006, ErrorFormulaRecord(1, 0, Join({AreaErr3d(2), Int(1), Op(0x03)}), kRef))
      .Record(0x0006, ErrorFormulaRecord(2, 0, Join({Ref3d(1, 0, 0), Int(1), Op(0x03)}), kRef))
      .Record(0x0006, FormulaRecord(3, 0, Join({RefErr(), Func(3)}), 1))
      .Record(0x0006, ErrorFormulaRecord(4, 0, Join({Name(1), FuncVar(1, 4)}), kRef))
      .Record(0x0006, FormulaRecord(5, 0, Join({Ref3d(2, 0, 0), Ref(0, 1), Op(0x03)}), 7))
      .Record(0x0006, ErrorFormulaRecord(6, 0, Join({Name(2), Int(1), Op(0x03)}), kRef));
  kept.Body.Record(0x0203, NumberCell(0, 0, 2));
  return {"reference errors",
          WorkbookFile(globals, {main, kept}),
          {{0, 0, 0, u"=SUM(#REF!,B1)", Error(ecRefErr)},
           {0, 0, 1, u"=#REF!+1", Error(ecRefErr)},
           {0, 0, 2, u"=#REF!+1", Error(ecRefErr)},
           {0, 0, 3, u"=ISERROR(#REF!)", true},
           {0, 0, 4, u"=SUM(Lost)", Error(ecRefErr)},
           {0, 0, 5, u"=Kept!A1+B1", 7.0},
           {0, 0, 6, u"=Broken+1", Error(ecRefErr)}}};
}

// References over spans of sheets, one with a blank in a sheet name, in
// the functions that take them.
TFidelityFixture SheetSpans() {
  using namespace ptg;
  TBiffBuilder globals = StandardGlobals();
  // Sheet-list entries: 0 is Summary, 1 spans Jan:Feb, 2 spans Jan to Mar Q1, and 3 is Feb alone.
  globals.Record(0x01AE, InternalSupBook(4))
      .Record(0x0017, ExternSheet({{0, 0, 0}, {0, 1, 2}, {0, 1, 3}, {0, 2, 2}}));
  TSheetLayout summary("Summary"), jan("Jan"), feb("Feb"), mar("Mar Q1");
  summary.Body.Record(0x0006, FormulaRecord(0, 0, Join({Ref3d(1, 0, 0), FuncVar(1, 4)}), 11))
      .Record(0x0006, FormulaRecord(1, 0, Join({Area3d(2, 0, 0, 0, 1), FuncVar(1, 5)}), 55.5))
      .Record(0x0006, FormulaRecord(2, 0, Join({Area3d(2, 0, 1, 0, 1), FuncVar(1, 0)}), 6))
      .Record(0x0006, FormulaRecord(3, 0, Join({Ref3d(1, 0, 1), FuncVar(1, 7)}), 20))
      .Record(0x0006, FormulaRecord(4, 0, Join({Ref3d(2, 0, 0), FuncVar(1, 183)}), 1000))
      .Record(0x0006, FormulaRecord(5, 0, Join({Ref3d(3, 0, 0), Ref3d(1, 0, 0), FuncVar(2, 4)}), 21));
  // Jan gets A1 = 1 and B1 = 2, Feb gets 10 and 20, and Mar Q1 gets 100 and 200. The average over
  // A1:B1 is 333 / 6 = 55.5, COUNT finds 6 numbers because row 2 is empty, and PRODUCT of A1 is 1
  // × 10 × 100 = 1000.
  double value = 1;
  for (TSheetLayout* month : {&jan, &feb, &mar}) {
    month->Body.Record(0x0203, NumberCell(0, 0, value)).Record(0x0203, NumberCell(0, 1, 2 * value));
    value *= 10;
  }
  return {"sheet spans",
          WorkbookFile(globals, {summary, jan, feb, mar}),
          {{0, 0, 0, u"=SUM(Jan:Feb!A1)", 11.0},
           {0, 0, 1, u"=AVERAGE('Jan:Mar Q1'!A1:B1)", 55.5},
           {0, 0, 2, u"=COUNT('Jan:Mar Q1'!A1:B2)", 6.0},
           {0, 0, 3, u"=MAX(Jan:Feb!B1)", 20.0},
           {0, 0, 4, u"=PRODUCT('Jan:Mar Q1'!A1)", 1000.0},
           {0, 0, 5, u"=SUM(Feb!A1,Jan:Feb!A1)", 21.0}}};
}

// Names of a sheet and of the workbook, names of an expression and of a
// constant, built-in and hidden names, and a macro name with no formula.
TFidelityFixture ScopedAndExpressionNames() {
  using namespace ptg;
  TBiffBuilder globals = StandardGlobals();
  // The two MyData names have the same text and differ only by itab, 1 for First and 2 for Second.
  // The two one-character names are the built-in and hidden names from the comment above, and no
  // cell refers to them.
  globals.Record(0x01AE, InternalSupBook(2))
      .Record(0x0017, ExternSheet({{0, 0, 0}, {0, 1, 1}}))
      .Record(0x0018, NameRecord("MyData", Area3d(0, 0, 2, 0, 0, true), 1))
      .Record(0x0018, NameRecord("MyData", Area3d(1, 0, 2, 0, 0, true), 2))
      .Record(0x0018, NameRecord("Rate", Num(0.5)))
      .Record(0x0018, NameRecord("Twice", Join({Ref3d(1, 0, 0, true), Int(2), Op(0x05)})))
      .Record(0x0018, NameRecord("\x06", Area3d(0, 0, 2, 0, 1, true), 1, 0x0020))
      .Record(0x0018, NameRecord("\x0D", AreaErr3d(1), 2, 0x0021))
      .Record(0x0018, NameRecord("MacroName", {}, 0, 0x000E));
  TSheetLayout first("First"), second("Second");
  // First!A1:A3 holds 1, 2 and 3, and Second!A1:A3 holds 10, 20 and 30, so the two MyData sums are
  // 6 and 60.
  for (std::uint16_t row = 0; row < 3; ++row) {
    first.Body.Record(0x0203, NumberCell(row, 0, row + 1));
    second.Body.Record(0x0203, NumberCell(row, 0, 10.0 * (row + 1)));
  }
  // Rate * Twice is 0.5 × (Second!A1 × 2) = 0.5 × 20 = 10, and on Second, Twice + 1 is 21.
  first.Body.Record(0x0006, FormulaRecord(0, 1, Join({Name(1), FuncVar(1, 4)}), 6))
      .Record(0x0006, FormulaRecord(1, 1, Join({Name(2), FuncVar(1, 4)}), 60))
      .Record(0x0006, FormulaRecord(2, 1, Join({Name(3), Name(4), Op(0x05)}), 10));
  second.Body.Record(0x0006, FormulaRecord(0, 1, Join({Name(2), FuncVar(1, 4)}), 60))
      .Record(0x0006, FormulaRecord(1, 1, Join({Name(4), Int(1), Op(0x03)}), 21));
  return {"scoped and expression names",
          WorkbookFile(globals, {first, second}),
          {{0, 1, 0, u"=SUM(MyData)", 6.0},
           {0, 1, 1, u"=SUM(Second!MyData)", 60.0},
           {0, 1, 2, u"=Rate*Twice", 10.0},
           {1, 1, 0, u"=SUM(MyData)", 60.0},
           {1, 1, 1, u"=Twice+1", 21.0}}};
}

// References to another workbook (a sheet, two sheets, a span and a name,
// with the values Excel kept of them) and to a DDE link (an item with its
// value, and one whose formula's cached result is all there is).
TFidelityFixture ExternalReferences() {
  using namespace ptg;
  // The cached rows of the external book: row 1 holds the number 10 in A and the 5-character
  // string "apple" in B, giving LEN = 5; B2 holds 0.25, and A1 of the second sheet holds 7.
  std::vector<std::uint8_t> crnRow0 = {1, 0, 0, 0};  // columns A..B of row 1
  const std::vector<std::uint8_t> ten = SerArNumber(10);
  crnRow0.insert(crnRow0.end(), ten.begin(), ten.end());
  crnRow0.insert(crnRow0.end(), {0x02, 5, 0, 0});
  PutCompressed(crnRow0, "apple");
  std::vector<std::uint8_t> crnRate = {1, 1, 1, 0};  // B2
  const std::vector<std::uint8_t> quarter = SerArNumber(0.25);
  crnRate.insert(crnRate.end(), quarter.begin(), quarter.end());
  std::vector<std::uint8_t> crnFeb = {0, 0, 0, 0};  // A1
  const std::vector<std::uint8_t> seven = SerArNumber(7);
  crnFeb.insert(crnFeb.end(), seven.begin(), seven.end());

  TBiffBuilder globals = StandardGlobals();
  // Books are numbered in the order they are added: 0 is this workbook, 1 is the external file and
  // 2 is the DDE link. Bytes({2, 0}) comes before the two cached rows of the first sheet, and
  // Bytes({1, 1}) before the one row of the second.
  globals.Record(0x01AE, InternalSupBook(1))
      .Record(0x01AE, ExternalSupBook(u"\x01\x01" u"C\x03" u"data\x03" u"Prices.xls", {"Jan", "Feb Q"}))
      .Record(0x0023, WorkbookExternName("Rate", Ref3d(1, 1, 1, true)))
      .Record(0x0059, Bytes({2, 0}))
      .Record(0x005A, crnRow0)
      .Record(0x005A, crnRate)
      .Record(0x0059, Bytes({1, 1}))
      .Record(0x005A, crnFeb)
      .Record(0x01AE, ExternalSupBook(u"dgate\x03SON", {}))
      .Record(0x0023, LinkExternName("price", SerArNumber(42)))
      .Record(0x0023, LinkExternName("quote"))
      .Record(0x0017, ExternSheet({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0xFFFE, 0xFFFE},
                                   {2, 0xFFFE, 0xFFFE}}));
  TSheetLayout main("Main");
  // Expected values: Jan!A1 = 10, Feb Q!A1 × 2 = 14, and the span sum is 10 + 7 = 17 because
  // neither A2 is cached. F6 has no cached value and reads 0.
  main.Body.Record(0x0006, FormulaRecord(0, 0, Ref3d(1, 0, 0), 10))
      .Record(0x0006, FormulaRecord(1, 0, Join({Ref3d(2, 0, 0), Int(2), Op(0x05)}), 14))
      .Record(0x0006, FormulaRecord(2, 0, Join({Area3d(3, 0, 1, 0, 0), FuncVar(1, 4)}), 17))
      .Record(0x0006, FormulaRecord(3, 0, NameX(4, 1), 0.25))
      .Record(0x0006, FormulaRecord(4, 0, NameX(5, 1), 42))
      .Record(0x0006, FormulaRecord(5, 0, NameX(5, 2), 99))
      .Record(0x0006, FormulaRecord(6, 0, Ref3d(1, 5, 5), 0))
      .Record(0x0006, FormulaRecord(7, 0, Join({Ref3d(1, 0, 1), Func(32)}), 5));
  return {"external references",
          WorkbookFile(globals, {main}),
          {{0, 0, 0, u"='C:\\data\\[Prices.xls]Jan'!A1", 10.0},
           {0, 0, 1, u"='C:\\data\\[Prices.xls]Feb Q'!A1*2", 14.0},
           {0, 0, 2, u"=SUM('C:\\data\\[Prices.xls]Jan:Feb Q'!A1:A2)", 17.0},
           {0, 0, 3, u"='C:\\data\\Prices.xls'!Rate", 0.25},
           {0, 0, 4, u"=dgate|SON!price", 42.0},
           {0, 0, 5, u"=dgate|SON!quote", 99.0},
           {0, 0, 6, u"='C:\\data\\[Prices.xls]Jan'!F6", 0.0},
           {0, 0, 7, u"=LEN('C:\\data\\[Prices.xls]Jan'!B1)", 5.0}},
          true};
}

// ARRAY over rows row1..row2 and columns col1..col2 with its formula.
std::vector<std::uint8_t> ArrayRecord(std::uint16_t row1, std::uint16_t row2, std::uint8_t col1,
                                      std::uint8_t col2, const ptg::TTokens& tokens) {
  // The two rows are 16-bit words and the two columns single bytes, followed by the options, four
  // zero bytes, the token byte count and the tokens.
  std::vector<std::uint8_t> data = Bytes({row1, row2});
  data.insert(data.end(), {col1, col2});
  PutU16(data, 0x0001);  // always calculate
  PutU32(data, 0);
  PutU16(data, static_cast<std::uint16_t>(tokens.size()));
  data.insert(data.end(), tokens.begin(), tokens.end());
  return data;
}

// Multi-cell array formulas (a function and an operator element by
// element), one of one cell that sums element-wise products, and a data
// table of one column input whose cells show the values Excel cached.
TFidelityFixture ArraysAndADataTable() {
  using namespace ptg;
  TSheetLayout main("Main");
  for (std::uint16_t row = 0; row < 3; ++row)
    main.Body.Record(0x0203, NumberCell(row, 1, (row + 1) * (row + 1)));  // B1:B3 1, 4, 9
  // Each array cell's formula points through Exp to the array's top-left cell. The expected values
  // are SQRT of 1, 4, 9 → 1, 2, 3; times 2 → 2, 8, 18; and the sum of squares 1 + 16 + 81 = 98.
  main.Body.Record(0x0006, FormulaRecord(0, 2, Exp(0, 2), 1))
      .Record(0x0221, ArrayRecord(0, 2, 2, 2, Join({Area(0, 2, 1, 1), Func(20)})))
      .Record(0x0006, FormulaRecord(1, 2, Exp(0, 2), 2))
      .Record(0x0006, FormulaRecord(2, 2, Exp(0, 2), 3))
      .Record(0x0006, FormulaRecord(0, 3, Exp(0, 3), 2))
      .Record(0x0221, ArrayRecord(0, 2, 3, 3, Join({Area(0, 2, 1, 1), Int(2), Op(0x05)})))
      .Record(0x0006, FormulaRecord(1, 3, Exp(0, 3), 8))
      .Record(0x0006, FormulaRecord(2, 3, Exp(0, 3), 18))
      .Record(0x0006, FormulaRecord(0, 4, Exp(0, 4), 98))
      .Record(0x0221, ArrayRecord(0, 0, 4, 4, Join({Area(0, 2, 1, 1), Area(0, 2, 1, 1), Op(0x05),
                                                    FuncVar(1, 4)})))
      // The table: input cell A6, input values F6:F8, formula G5, results G6:G8.
      .Record(0x0203, NumberCell(5, 0, 3))
      .Record(0x0006, FormulaRecord(4, 6, Join({Ref(5, 0), Int(10), Op(0x05)}), 30));
  for (std::uint16_t row = 5; row < 8; ++row)
    main.Body.Record(0x0203, NumberCell(row, 5, row - 4));
  // Rows 6 to 8 and column G, then two zero bytes, the input cell A6 as row 5 and column 0, and
  // three zero words.
  std::vector<std::uint8_t> table = Bytes({5, 7});
  table.insert(table.end(), {6, 6, 0, 0});  // columns G..G; one column input
  PutU16(table, 5);  // A6
  PutU16(table, 0);
  PutU16(table, 0);
  PutU16(table, 0);
  // Each result cell points through Tbl to G6 and caches its F value times 10: 10, 20 and 30.
  main.Body.Record(0x0006, FormulaRecord(5, 6, Tbl(5, 6), 10))
      .Record(0x0236, table)
      .Record(0x0006, FormulaRecord(6, 6, Tbl(5, 6), 20))
      .Record(0x0006, FormulaRecord(7, 6, Tbl(5, 6), 30));
  return {"arrays and a data table",
          WorkbookFile(StandardGlobals(), {main}),
          {{0, 2, 0, u"{=SQRT(B1:B3)}", 1.0},
           {0, 2, 1, u"{=SQRT(B1:B3)}", 2.0},
           {0, 2, 2, u"{=SQRT(B1:B3)}", 3.0},
           {0, 3, 0, u"{=B1:B3*2}", 2.0},
           {0, 3, 2, u"{=B1:B3*2}", 18.0},
           {0, 4, 0, u"{=SUM(B1:B3*B1:B3)}", 98.0},
           {0, 6, 4, u"=A6*10", 30.0},
           {0, 6, 5, u"{=TABLE(,A6)}", 10.0},
           {0, 6, 7, u"{=TABLE(,A6)}", 30.0}}};
}

} // namespace

// The cached result is the value's 8 bytes as a double.
std::vector<std::uint8_t> FormulaRecord(std::uint16_t row, std::uint16_t col,
                                        const ptg::TTokens& tokens, double cached) {
  std::vector<std::uint8_t> result;
  PutDouble(result, cached);
  return FormulaWithResult(row, col, tokens, result);
}

// The third result byte carries the error code, and the last two bytes are 0xFF.
std::vector<std::uint8_t> ErrorFormulaRecord(std::uint16_t row, std::uint16_t col,
                                             const ptg::TTokens& tokens, std::uint8_t error) {
  return FormulaWithResult(row, col, tokens, {2, 0, error, 0, 0, 0, 0xFF, 0xFF});
}

// CellData with the value 15 followed by the number as an 8-byte double.
std::vector<std::uint8_t> NumberCell(std::uint16_t row, std::uint16_t col, double value) {
  std::vector<std::uint8_t> data = CellData(row, col, 15);
  PutDouble(data, value);
  return data;
}

// The list is built once, on the first call, and kept for the rest of the run, so every caller
// sees the same bytes.
const std::vector<TFidelityFixture>& FidelityFixtures() {
  static const std::vector<TFidelityFixture> fixtures{NameEqualToASheet(), ReferenceErrors(),
                                                      SheetSpans(), ScopedAndExpressionNames(),
                                                      ExternalReferences(), ArraysAndADataTable()};
  return fixtures;
}

// On an unknown name this records a failure and returns the first fixture, so the caller keeps
// running instead of dereferencing nothing.
const TFidelityFixture& FidelityFixture(const std::string& name) {
  for (const TFidelityFixture& fixture : FidelityFixtures())
    if (fixture.Name == name) return fixture;
  ADD_FAILURE() << "no fixture " << name;
  return FidelityFixtures().front();
}

} // namespace tabulora::testing
