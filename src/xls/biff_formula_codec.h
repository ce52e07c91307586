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
#include <optional>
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
  bool ReadsOtherBooks() const override { return FReadsOtherBooks; }
  bool Unreadable() const override { return FUnreadable; }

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
  // The name of the sheet an EXTERNSHEET index refers to, as formula text
  // writes it; nothing for a deleted sheet.
  std::optional<std::u16string> SheetName(std::uint16_t ixti);
  // The text of the file's name of that 0-based index, with its sheet when
  // it belongs to another sheet than the formula's.
  std::u16string NameText(std::size_t index) const;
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
  bool FReadsOtherBooks = false;
  bool FUnreadable = false;
  std::size_t FOffset = 0;
  std::size_t FExtraOffset = 0;
  std::vector<TOperand> FStringList;
  std::uint8_t FToken = 0;
  std::span<const std::uint8_t> FTokens;
  std::span<const std::uint8_t> FExtra;
};

// The EXTERNSHEET entries of a written workbook beyond its first ones, one
// per sheet (entry i names sheet i): spans of sheets, and the add-in book of
// the functions called by name, each made when a formula first needs it.
class TcxExternSheetTable {
public:
  // The supporting book an entry refers to: this workbook, or the add-in
  // book, which follows every other SUPBOOK.
  static constexpr std::uint16_t kAddInBook = 0xFFFF;
  // The sheets of an entry for a whole book (its names, its functions).
  static constexpr std::uint16_t kWholeBook = 0xFFFE;
  struct TEntry {
    std::uint16_t Book = 0;
    std::uint16_t First = 0;
    std::uint16_t Last = 0;
    bool operator==(const TEntry&) const = default;
  };
  // The most entries one EXTERNSHEET record holds.
  static constexpr std::size_t kMaxEntries = (8224 - 2) / 6;

  // firstIndex: the number of entries before these (one per sheet).
  explicit TcxExternSheetTable(std::uint16_t firstIndex) : FFirstIndex(firstIndex) {}
  // The index of an entry, added when new; nothing when the record is full.
  std::optional<std::uint16_t> IndexOf(const TEntry& entry);
  std::uint16_t FirstIndex() const { return FFirstIndex; }
  const std::vector<TEntry>& Entries() const { return FEntries; }

private:
  static std::uint64_t Key(const TEntry& entry) {
    return (std::uint64_t{entry.Book} << 32) | (std::uint64_t{entry.First} << 16) | entry.Last;
  }
  std::uint16_t FFirstIndex;
  std::vector<TEntry> FEntries;
  std::unordered_map<std::uint64_t, std::uint16_t> FIndexes;  // by Key
};

// The functions a written workbook calls by name: the EXTERNNAME records of
// its add-in SUPBOOK, reached through one EXTERNSHEET entry, made in the
// table when the first name is added.
class TcxAddInFunctionNames {
public:
  explicit TcxAddInFunctionNames(TcxExternSheetTable& externSheets) : FExternSheets(externSheets) {}
  // The EXTERNSHEET index of the add-in book; nothing when the table is full.
  std::optional<std::uint16_t> ExternSheetIndex();
  // The 1-based EXTERNNAME index of the name (case-insensitive), added when
  // new; 0 when the table is full.
  std::uint16_t IndexOf(std::u16string_view name);
  const std::vector<std::u16string>& Names() const { return FNames; }

private:
  TcxExternSheetTable& FExternSheets;
  std::vector<std::u16string> FNames;
  std::unordered_map<std::u16string, std::uint16_t> FIndexes;  // by upper-case name
};

// What encoding a formula needs from the file it goes to.
struct TcxBiffWriteContext {
  // Only the sheets are known: spans of sheets, calls by name and array
  // constants cannot be expressed.
  TcxBiffWriteContext(int sheetCount = 0) : SheetCount(sheetCount) {}
  TcxBiffWriteContext(int sheetCount, TcxExternSheetTable* externSheets,
                      TcxAddInFunctionNames* addInNames, std::vector<std::uint8_t>* arrayData,
                      int externalBookCount = 0)
      : SheetCount(sheetCount), ExternalBookCount(externalBookCount), ExternSheets(externSheets),
        AddInNames(addInNames), ArrayData(arrayData) {}
  // The sheets written: a reference to a sheet beyond them is a deleted one.
  int SheetCount = 0;
  // The other books written, whose SUPBOOKs follow this workbook's.
  int ExternalBookCount = 0;
  // The EXTERNSHEET entries for spans of sheets and for other books.
  TcxExternSheetTable* ExternSheets = nullptr;
  // The functions called by name, in EXTERNNAME order.
  TcxAddInFunctionNames* AddInNames = nullptr;
  // Receives the values of the array constants (cleared first).
  std::vector<std::uint8_t>* ArrayData = nullptr;
};

// The BIFF8 tokens of a formula record's token stream, for the writer's
// FORMULA record. References without a sheet are made absolute positions
// from the record's cell; a sheet index is written as the EXTERNSHEET index
// of that sheet (the writer keeps one entry per sheet, in sheet order), a
// span of sheets as an entry of the context's table; a name index i as NAME
// record i + 1 (the writer writes one NAME per defined name, in list order).
// Calls of functions by name (add-in and newer functions) are written as
// function 255 whose first operand is a ptgNameX to an EXTERNNAME of the
// add-in SUPBOOK, the way Excel writes them. The values of array constants
// follow the tokens in the record, one block per constant in token order.
// Empty when the tokens do not make one expression or cannot be expressed
// in BIFF8 with what the context offers.
TcxStackItem TokensToExcelFormat(const TcxSSFuncRec& formula, const TcxBiffWriteContext& context);

} // namespace tabulora
