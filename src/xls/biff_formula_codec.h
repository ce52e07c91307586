#pragma once
// The codec between BIFF8 formula tokens (the rgce of FORMULA, SHRFMLA and
// ARRAY records) and the engine's formulas.
//
// Reading turns the token bytes into formula text, which the loader stores in
// the cell and the engine parses like typed text. Writing turns the engine's
// token stream into BIFF8 tokens: the engine's codes are the BIFF8 codes for
// operators, constants and function calls, so those are copied; references
// and names are rewritten into their BIFF8 layouts, and every operand and
// function token gets the operand class (reference, value, array) that its
// place in the expression asks for.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/formula_types.h"
#include "xls/biff_formula_converter.h"

namespace tabulora {

struct TFormatSettings;

class TcxFormulaReader : public IcxBiffFormulaConverter {
public:
  // Texts are written in the locale given (list and decimal separators), the
  // one the engine's parser reads them in; it is read at each conversion.
  explicit TcxFormulaReader(const TFormatSettings& settings);

  // "=" + the formula text; the empty text when the tokens only point at a
  // shared, array or table formula kept elsewhere; "Unknown function" when a
  // function cannot be named; "Formula not construct" when the tokens do not
  // make one expression (damaged, truncated or unsupported tokens).
  std::u16string ConvertFormulas(std::int32_t col, std::int32_t row,
                                 std::span<const std::uint8_t> tokens,
                                 std::span<const std::uint8_t> extra, TcxBiffFormulaSource source,
                                 const TcxBiffFormulaContext& context) override;
  bool UnknownFunction() const override { return FUnknownFunction; }

private:
  using TConverter = void (TcxFormulaReader::*)();
  using TTokensDefinition = std::array<TConverter, 256>;

  // One operand text: Prefix (stored last character first, so that
  // prepending signs and parentheses costs nothing) followed by Text. Name
  // marks the text of a name token, which may name the function of an
  // add-in or future-function call (function 255).
  // The text of an operand. What comes in front of it is kept reversed in
  // Prefix, so that adding text at either end costs the added text only:
  // an operator or a call then copies its shorter operands into the longest
  // one, and reading nested operators and calls stays within n log n.
  struct TOperand {
    std::u16string Text;
    std::u16string Prefix;
    bool Name = false;
    std::u16string Whole() const { return std::u16string(Prefix.rbegin(), Prefix.rend()) + Text; }
    std::size_t Size() const { return Prefix.size() + Text.size(); }
    void Prepend(std::u16string_view text) { Prefix.append(text.rbegin(), text.rend()); }
  };

  static const TTokensDefinition& TokensDefinition();
  static void RegistryConverters(TTokensDefinition& table, std::initializer_list<std::uint8_t> codes,
                                 TConverter converter);

  // Bounded reads of the token bytes and of the trailing data; a read past
  // the end stops the conversion as damaged.
  bool Need(std::size_t count);
  std::uint8_t U8();
  std::uint16_t U16();
  bool NeedExtra(std::size_t count);
  std::uint8_t ExtraU8();
  std::uint16_t ExtraU16();
  double ExtraDouble();

  void Fail() { FConstructBreak = true; }
  void Push(std::u16string text, bool name = false);
  bool PopOperands(std::size_t count, std::vector<TOperand>& operands);
  std::u16string SheetName(std::uint16_t ixti) const;
  std::u16string CellText(std::uint16_t row, std::uint16_t colWord, bool relativeOffsets) const;
  std::u16string ReadCell(bool relativeOffsets);
  std::u16string ReadArea(bool relativeOffsets);
  void CallFunction(std::uint16_t index, std::size_t count);

  // Converters, by token.
  void ConvertBinaryOperator();
  void ConvertUnaryPlus() {}
  void ConvertUnaryMinus();
  void ConvertPercent();
  void ConvertParentheses();
  void ConvertMissingArgument();
  void ConvertString();
  void ConvertAttribute();
  void ConvertError();
  void ConvertBoolean();
  void ConvertInteger();
  void ConvertNumber();
  void ConvertArray();
  void ConvertExp();
  void ConvertFunction();
  void ConvertFunctionVar();
  void ConvertName();
  void ConvertNameX();
  void ConvertRef();
  void ConvertArea();
  void ConvertRefErr();
  void ConvertAreaErr();
  void ConvertRefN();
  void ConvertAreaN();
  void ConvertRef3D();
  void ConvertArea3D();
  void ConvertRefErr3D();
  void ConvertAreaErr3D();
  void ConvertMemArea();
  void ConvertMemErr();
  void ConvertMemFunc();

  const TFormatSettings& FSettings;
  const TcxBiffFormulaContext* FContext = nullptr;
  char16_t FListSeparator = u',';
  char16_t FDecimalSeparator = u'.';
  TcxBiffFormulaSource FSource = TcxBiffFormulaSource::fsCellFormula;
  std::int32_t FCol = 0;
  std::int32_t FRow = 0;
  bool FConstructBreak = false;
  bool FNoOwnFormula = false;  // the tokens point at a formula held by another record
  bool FUnknownFunction = false;
  std::size_t FOffset = 0;
  std::size_t FExtraOffset = 0;
  std::vector<TOperand> FStringList;
  std::uint8_t FToken = 0;
  std::span<const std::uint8_t> FTokens;
  std::span<const std::uint8_t> FExtra;
};

// The functions a written workbook calls by name: the EXTERNNAME records of
// its add-in SUPBOOK, reached through one EXTERNSHEET entry.
class TcxAddInFunctionNames {
public:
  explicit TcxAddInFunctionNames(std::uint16_t externSheetIndex)
      : FExternSheetIndex(externSheetIndex) {}
  std::uint16_t ExternSheetIndex() const { return FExternSheetIndex; }
  // The 1-based EXTERNNAME index of the name (case-insensitive), added when
  // new; 0 when the table is full.
  std::uint16_t IndexOf(std::u16string_view name);
  const std::vector<std::u16string>& Names() const { return FNames; }

private:
  std::uint16_t FExternSheetIndex;
  std::vector<std::u16string> FNames;
  std::unordered_map<std::u16string, std::uint16_t> FIndexes;  // by upper-case name
};

// The BIFF8 tokens of a formula record's token stream, for the writer's
// FORMULA record. References without a sheet are made absolute positions
// from the record's cell; a sheet index is written as the EXTERNSHEET index
// of that sheet (the writer keeps one entry per sheet, in sheet order); a
// name index i as NAME record i + 1 (the writer writes one NAME per defined
// name, in list order). sheetCount is the number of sheets written: a
// reference to a sheet beyond them becomes a deleted reference. Empty when
// the tokens do not make one expression or cannot be expressed in BIFF8.
// Calls of functions by name (add-in and newer functions) are written as
// function 255 whose first operand is a ptgNameX to an EXTERNNAME of the
// add-in SUPBOOK, the way Excel writes them: addInNames collects the names in
// EXTERNNAME order; without it such a formula cannot be expressed. The values
// of array constants follow the tokens in the record, one block per
// constant in token order: arrayData receives them (it is cleared first);
// without it a formula with array constants cannot be expressed.
TcxStackItem TokensToExcelFormat(const TcxSSFuncRec& formula, int sheetCount,
                                 TcxAddInFunctionNames* addInNames = nullptr,
                                 std::vector<std::uint8_t>* arrayData = nullptr);

} // namespace tabulora
