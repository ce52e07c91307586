#pragma once
// Small hand-made workbooks with the forms real files use that are hard to
// keep through a load and a save: a defined name spelt like a sheet,
// references Excel already found invalid and references to a deleted sheet,
// and more. Each comes with what a loaded book must show: formula texts and
// values. They are laid out record by record, independently of the writer.

#include "model/formulas_cache_link.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tabulora::testing {

// A cell a loaded fixture must show: its edit text and its value.
struct TFixtureCell {
  int Sheet = 0, Col = 0, Row = 0;
  std::u16string Text;
  TcxSSCellValue Value;
};

struct TFidelityFixture {
  std::string Name;
  std::vector<std::uint8_t> File;  // the .xls file
  std::vector<TFixtureCell> Cells;
  // Formulas that read other workbooks or links.
  bool ReadsOtherBooks = false;
};

// Every fixture.
const std::vector<TFidelityFixture>& FidelityFixtures();
// The fixture of that name (the test fails on an unknown one).
const TFidelityFixture& FidelityFixture(const std::string& name);

// BIFF8 formula tokens, to lay out fixtures and test files by hand.
namespace ptg {
using TTokens = std::vector<std::uint8_t>;
TTokens Int(std::uint16_t value);
TTokens Num(double value);
TTokens Ref(std::uint16_t row, std::uint8_t col);             // relative row and column
TTokens AbsArea(std::uint16_t row1, std::uint16_t row2, std::uint8_t col1, std::uint8_t col2);
TTokens Area(std::uint16_t row1, std::uint16_t row2, std::uint8_t col1, std::uint8_t col2);  // relative
// A cell of an array formula (tExp) or of a data table (tTbl) whose first cell is (row, col).
TTokens Exp(std::uint16_t row, std::uint8_t col);
TTokens Tbl(std::uint16_t row, std::uint8_t col);
// References through an EXTERNSHEET index, relative as Excel writes them
// in cells; names hold absolute ones.
TTokens Ref3d(std::uint16_t ixti, std::uint16_t row, std::uint8_t col, bool absolute = false);
TTokens Area3d(std::uint16_t ixti, std::uint16_t row1, std::uint16_t row2, std::uint8_t col1,
               std::uint8_t col2, bool absolute = false);
TTokens RefErr();
TTokens AreaErr3d(std::uint16_t ixti);
TTokens Name(std::uint16_t index);  // 1-based
TTokens NameX(std::uint16_t ixti, std::uint16_t index);  // index 1-based
TTokens FuncVar(std::uint8_t count, std::uint16_t function);
TTokens Func(std::uint16_t function);
TTokens Op(std::uint8_t code);  // an operator, 0x03..0x11
TTokens Join(std::initializer_list<TTokens> parts);
} // namespace ptg

// Globals records.
std::vector<std::uint8_t> InternalSupBook(std::uint16_t sheets);
// EXTERNSHEET with (supporting book, first sheet, last sheet) entries.
std::vector<std::uint8_t> ExternSheet(
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>>& entries);
// NAME: options, the sheet it belongs to (itab: 0 global, else 1-based) and
// its formula tokens.
std::vector<std::uint8_t> NameRecord(const std::string& name, const ptg::TTokens& tokens,
                                     std::uint16_t itab = 0, std::uint16_t options = 0);
// SUPBOOK of another workbook (its encoded place and sheets) or of a link.
std::vector<std::uint8_t> ExternalSupBook(std::u16string_view encoded,
                                          const std::vector<std::string>& sheets);
// EXTERNNAME of another workbook (with its formula) or of a link (with its
// values as SerAr bytes, or none).
std::vector<std::uint8_t> WorkbookExternName(const std::string& name, const ptg::TTokens& tokens);
std::vector<std::uint8_t> LinkExternName(const std::string& name,
                                         const std::vector<std::uint8_t>& values = {});
// A number as a value of a CRN record or of a link's values (SerAr).
std::vector<std::uint8_t> SerArNumber(double value);
// FORMULA with a number as its cached result.
std::vector<std::uint8_t> FormulaRecord(std::uint16_t row, std::uint16_t col,
                                        const ptg::TTokens& tokens, double cached = 0);
// FORMULA with an error as its cached result (the BIFF error value).
std::vector<std::uint8_t> ErrorFormulaRecord(std::uint16_t row, std::uint16_t col,
                                             const ptg::TTokens& tokens, std::uint8_t error);
std::vector<std::uint8_t> NumberCell(std::uint16_t row, std::uint16_t col, double value);

} // namespace tabulora::testing
