#pragma once
// The formula handler: the lexer that cuts formula text into items, the
// builder of formula text from tokens, and the report step of the engine's
// parse and construction messages. One handler serves the formulas cache for
// parsing and text building; it keeps its delimiter set, error code and
// reference context between the items of one formula.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/formula_types.h"

namespace tabulora {

class TcxSSFormulasCache;
struct TFormatSettings;

// The argument separator of formula text: the locale's list separator, or ";"
// when the list and decimal separators are both ",".
char16_t FormulaListSeparator(const TFormatSettings& settings);

class TcxSSFunctionHandler {
public:
  explicit TcxSSFunctionHandler(TcxSSFormulasCache& cache);
  virtual ~TcxSSFunctionHandler() = default;
  TcxSSFunctionHandler(const TcxSSFunctionHandler&) = delete;
  TcxSSFunctionHandler& operator=(const TcxSSFunctionHandler&) = delete;

  // Parses the expression into the record's FuncTree; on any failure the
  // record keeps no tokens and the failure is reported.
  virtual void StringToTokens(std::u16string_view expression, TcxSSFuncRec& formula);
  // The formula text ("=" first) of the record's tokens; empty (with
  // ErrorCode set) when the tokens do not make one expression.
  std::u16string TokensToString(const TcxSSFuncRec& formula);

  // Resets the error code and takes the record's position as the reference
  // context; rebuilds the delimiters and the sheet list.
  virtual void PrepareFormula(const TcxSSFuncRec& formula);
  virtual void BuildDelimiters();

  // Pre-check of a formula text: strips leading spaces and "=" signs and
  // trailing spaces, removes spaces after "!", and checks parentheses and
  // string literals. False (reported) when they do not balance.
  bool CheckExpression(std::u16string& expression);

  // Takes the next item from the front of text and returns its token code
  // (0 when nothing was recognised; the error code tells why). Operand
  // tokens, and the function token of a function item, are left in
  // ItemTokens(); for "(" and function items subExpression receives the text
  // between the parentheses.
  std::uint8_t GetNextItem(std::u16string_view& text, std::u16string_view& subExpression);
  const std::vector<std::uint8_t>& ItemTokens() const { return FItem; }

  TcxSSErrorCode ErrorCode() const { return FErrorCode; }
  void SetErrorCode(TcxSSErrorCode code) { FErrorCode = code; }
  char16_t ListSeparator() const { return FListSeparator; }
  // The text of an operator token (0x03..0x14), empty for other codes.
  std::u16string_view OperatorText(std::uint8_t code) const;

  // The report step: while the book loads it only marks the failure for
  // AddFunction, otherwise the message goes to the user.
  void Report(const std::u16string& message);

  TcxSSFormulasCache& Cache() const { return FCache; }

private:
  bool IsDelimiter(char16_t c) const;
  std::uint8_t ClassifyItem(std::u16string_view text);
  bool ParseReference(std::u16string_view text);
  bool ParseCell(std::u16string_view text, std::int32_t contextCol, std::int32_t contextRow,
                 std::int32_t& col, std::int32_t& row, bool& colAbs, bool& rowAbs) const;
  bool ParseA1Cell(std::u16string_view text, std::int32_t contextCol, std::int32_t contextRow,
                   std::int32_t& col, std::int32_t& row, bool& colAbs, bool& rowAbs) const;
  bool ParseR1C1Cell(std::u16string_view text, std::int32_t contextCol, std::int32_t contextRow,
                     std::int32_t& col, std::int32_t& row, bool& colAbs, bool& rowAbs) const;
  std::u16string CellText(std::int64_t col, std::int64_t row, bool colAbs, bool rowAbs,
                          bool relativeToContext) const;

  TcxSSFormulasCache& FCache;
  std::u16string FExtraChars;
  char16_t FListSeparator = u',';
  char16_t FDecimalSeparator = u'.';
  TcxSSErrorCode FErrorCode = ecNone;
  std::int32_t FPage = 0;
  std::int32_t FCol = 0;
  std::int32_t FRow = 0;
  TcxSSSheetsDef FSheets;
  std::vector<std::uint8_t> FItem;
};

} // namespace tabulora
