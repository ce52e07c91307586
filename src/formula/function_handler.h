#pragma once
// The formula handler: the lexer that cuts formula text into items, the
// builder of formula text from tokens, and the report step of the engine's
// parse and construction messages. One handler serves the formulas cache for
// parsing and text building; it keeps its delimiter set, error code and
// reference context between the items of one formula.

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/formula_types.h"
#include "model/formulas_cache_link.h"

namespace tabulora {

// The element of an array constant that holds a cell value (an empty one
// for a value of no array kind).
TcxArrayValue ArrayValueOf(const TcxSSCellValue& value);

class TcxSSFormulasCache;
class TcxSSFunctionHandler;
struct TFormatSettings;

enum TcxSSResultType : std::uint8_t { rtValue, rtString };

// How EnumParamValues delivers values: every value as text, or as numbers.
enum TcxValueType : std::uint8_t { vtFloat, vtString };

// Receives one value of a function's arguments: the number (vtFloat) or the
// text (vtString), which stands for repeat equal values in a row. Repeat is 1
// but for the vacant cells of an area beyond what its sheet holds, which
// come as one value (0 and the empty text) with their count.
using TcxEnumParamProc = std::function<void(TcxSSFunctionHandler& handler, double value,
                                            const std::u16string& text, std::int64_t repeat)>;

// The argument separator of formula text: the locale's list separator, or ";"
// when the list and decimal separators are both ",".
char16_t FormulaListSeparator(const TFormatSettings& settings);
// The separators of an array constant's text ({1,2;3,4}): rows by ";",
// columns by the list separator, or by "\\" where the list separator is ";".
inline constexpr char16_t kArrayRowSeparator = u';';
inline char16_t ArrayColumnSeparator(char16_t listSeparator) {
  return listSeparator == kArrayRowSeparator ? u'\\' : listSeparator;
}
// The prefix formula text writes before "!" for sheets: one sheet's caption,
// in apostrophes when it holds a space; a span First:Last, in apostrophes
// when a caption holds anything but letters, digits, "_" and "." (inside
// apostrophes an apostrophe is doubled).
std::u16string SheetPrefixText(std::u16string_view first, std::u16string_view last);

// The prefix formula text writes before "!" for sheets of another
// workbook, always in apostrophes: 'C:\dir\[Book.xls]First:Last'.
std::u16string ExternalSheetPrefixText(std::u16string_view path, std::u16string_view first,
                                       std::u16string_view last);
// The text of a name of another book: Book.xls!Name, 'C:\dir\Book.xls'!Name,
// or app|topic!item for a DDE or OLE link (parts in apostrophes when they
// hold more than letters, digits, "_" and ".").
std::u16string ExternalNameText(TcxSSExternalKind kind, std::u16string_view path,
                                std::u16string_view name);

// The text of an array constant in formula text.
std::u16string ArrayConstantText(const TcxArrayConstant& array, char16_t listSeparator,
                                 char16_t decimalSeparator);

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
  // Sets the error of the function being called, before or after it pushes
  // its result: the errors of its arguments are replaced by code. With
  // ecNone the formula keeps only the errors raised before the arguments.
  void SetErrorCode(TcxSSErrorCode code);
  char16_t ListSeparator() const { return FListSeparator; }
  // The text of an operator token (0x03..0x14), empty for other codes.
  std::u16string_view OperatorText(std::uint8_t code) const;

  // The report step: while the book loads it only marks the failure for
  // AddFunction, otherwise the message goes to the user.
  void Report(const std::u16string& message);

  TcxSSFormulasCache& Cache() const { return FCache; }

  // Returns the handler to the state of a new one, keeping only the capacity
  // of its buffers, so that one handler serves one evaluation after another
  // without allocating. Every field of the handler must be reset here.
  void Reset();

  // Evaluation. EvaluateExpression computes the record's CalcResult from its
  // tokens; the fetch helpers pop one argument (the last one first) and
  // coerce it, setting an error code when they cannot.
  void EvaluateExpression(TcxSSFuncRec& formula);
  double GetFloatParameter();
  std::u16string GetStringParameter();
  std::u16string GetStringParameter(std::uint8_t& type);
  bool GetBooleanParameter();
  // Delivers every value of the ParamsCount() arguments, last argument first.
  void EnumParamValues(const TcxEnumParamProc& proc, TcxValueType valueType);
  void SetFloatResult(double value);
  void SetStringResult(std::u16string_view value);
  void SetBooleanResult(bool value);
  void SetError(TcxSSErrorCode code);
  bool CheckCondition(bool condition, TcxSSErrorCode code);
  bool Error() const { return FErrorCode != ecNone; }
  // The first error raised while the argument at index (0: the first) of the
  // function being called was computed or fetched; ecNone when it had none.
  // Read it before pushing anything: a push takes the arguments' errors over.
  TcxSSErrorCode ArgumentError(int index) const;

  int ParamsCount() const { return FParamsCount; }
  // Lets a function that took some of its arguments itself hand the rest to
  // EnumParamValues.
  void SetParamsCount(int count) { FParamsCount = count; }
  // Pushes copies of the ParamsCount() topmost items in the same order, so a
  // function can enumerate its arguments twice.
  void DuplicateParams();
  // Takes the topmost item off the stack unread (an argument a function
  // ignores); nothing when the stack is empty.
  void DropValue();
  // The code of the topmost item (0 when the stack is empty), so a function
  // can tell a reference argument from a value.
  std::uint8_t TopItemType() const;
  // Pops a reference argument (cell, area, name, on a sheet or not) as its
  // sheet and rectangle; #VALUE! for a value, #REF! for an invalid one.
  bool PopRange(std::int32_t& page, TRange& area);
  // The same for the functions that take a span of sheets (SUM, COUNT,
  // PRODUCT ...): the first and the last sheet and the area on each.
  bool PopSheetsRange(std::int32_t& page, std::int32_t& lastPage, TRange& area);
  // Pops a reference argument and returns how many areas it holds (a
  // union holds several); 0 (with #VALUE!) for a value.
  int PopAreaCount();
  // Pops an array constant argument; false (nothing popped) when the topmost
  // item is no array constant.
  bool PopArray(TcxArrayConstant& array);
  // Pushes a reference to a cell or an area of a sheet as a function's
  // result (INDIRECT, the reference operators).
  void SetReferenceResult(std::int32_t page, const TRange& area);
  // Pushes an array constant as a function's result (CHOOSE).
  void SetArrayResult(const TcxArrayConstant& array);
  int CallBackIndex() const { return FCallBackIndex; }
  double FloatValue() const { return FFloatValue; }
  void SetFloatValue(double value) { FFloatValue = value; FIsValueAssigned = true; }
  const std::u16string& StringValue() const { return FStringValue; }
  void SetStringValue(std::u16string value) { FStringValue = std::move(value); FIsValueAssigned = true; }
  bool IsValueAssigned() const { return FIsValueAssigned; }
  std::int32_t Page() const { return FPage; }
  // The name a formula of a page means by a text: that sheet's own, else the
  // workbook's (deleted names included).
  std::optional<std::size_t> FindName(std::u16string_view text, std::int32_t page) const;
  std::int32_t Col() const { return FCol; }
  std::int32_t Row() const { return FRow; }
  std::size_t StackCount() const { return FValueCount; }

private:
  friend class TcxArrayFormulaEvaluator;

  // A cell a reference item points at, or why it points at none.
  struct TCellTarget {
    std::int32_t Page = 0;
    std::int32_t Col = 0;
    std::int32_t Row = 0;
  };
  // Sheets and inclusive rectangle of any reference item; Page equals
  // LastPage but for a span of sheets.
  struct TRangeTarget {
    std::int32_t Page = 0;
    std::int32_t LastPage = 0;
    TRange Area;
  };

  void PrepareContext(const TcxSSFuncRec& formula);
  void MarkValueError(TcxSSErrorCode code);
  // Gathers the errors of the positions at and above the top into the top.
  void MergeValueErrors();
  void ClearValueErrors();
  // The top value, taken off the stack; null (with #VALUE!) when there is
  // none. It stays readable until the next value is pushed.
  const TcxStackItem* PopItem();
  // A new top value, empty, reusing the buffer that entry had before.
  std::vector<std::uint8_t>& PushValue();
  bool ResolveCell(const TcxStackItem& item, TCellTarget& target);
  // One area of one sheet; #REF! for a span of sheets.
  bool ResolveRange(const TcxStackItem& item, TRangeTarget& target);
  // One area on one sheet or on a span of sheets.
  bool ResolveSheetsRange(const TcxStackItem& item, TRangeTarget& target);
  void EnumRangeValues(const TcxStackItem& item, const TcxEnumParamProc& proc,
                       TcxValueType valueType);
  void ApplyOperator(std::uint8_t code);
  void ApplyReferenceOperator(std::uint8_t code);
  void PushError(TcxSSErrorCode code);
  void CallFunction(const std::uint8_t* token);
  // Walks a token stream on the value stack; nameDepth counts the names
  // whose formulas are being walked.
  void EvaluateTokens(const std::vector<std::uint8_t>& tokens, int nameDepth);
  bool NameHasFormula(std::uint16_t index) const;
  void PushNameValue(std::uint16_t index, int nameDepth);
  void PushExternalName(std::uint16_t book, std::uint16_t index);
  void StoreResult(TcxSSFuncRec& formula);
  // A cell of an array formula computes its own element of the result
  // (array_evaluation.cpp).
  void EvaluateArrayCell(const TcxSSFuncRec& formula);
  std::u16string NumberText(double value) const;
  bool TextToNumber(std::u16string_view text, double& value) const;

  bool IsDelimiter(char16_t c) const;
  bool LexErrorConstant(std::u16string_view& text);
  std::uint8_t LexArrayConstant(std::u16string_view& text);
  std::uint8_t ClassifyItem(std::u16string_view text);
  bool ParseReference(std::u16string_view text);
  // Whether a formula of this handler's page finds the name unqualified.
  bool NameVisible(const TcxSSNameDefinition& name) const;
  // The name of that text belonging to the sheet (-1: the workbook).
  std::optional<std::size_t> FindSheetName(std::u16string_view text, std::int32_t scope) const;
  // The position of the "!" that ends a sheet prefix at the front of text
  // (after a quoted prefix, its closing quote), npos when there is none.
  static std::size_t SheetPrefixEnd(std::u16string_view text);
  // A prefix without its quotes, a doubled quote read as one.
  static std::u16string UnquotedPrefix(std::u16string_view prefix);
  // The caption of a sheet of the list, without quotes.
  std::u16string SheetCaption(std::size_t index) const;
  // The sheets a prefix before "!" names: one sheet, or a span First:Last,
  // of this workbook or of another ('dir\[Book.xls]Sheet1', which the
  // formulas cache learns when new).
  bool ResolveSheetPrefix(std::u16string_view prefix, TcxSheetSpan& span);
  // The book and name index of a name of another book (Book.xls!Name for a
  // workbook the cache knows) or of a link's item (app|topic!item).
  std::optional<std::pair<std::uint16_t, std::uint16_t>> ResolveExternalName(
      std::u16string_view prefix, std::u16string_view item);
  // The prefix formula text writes for sheets; nothing for sheets outside
  // the list.
  std::optional<std::u16string> SheetPrefixText(const TcxSheetSpan& span) const;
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
  std::bitset<128> FAsciiDelimiters;  // the ASCII part of FExtraChars, for the lexer's scan
  char16_t FListSeparator = u',';
  char16_t FDecimalSeparator = u'.';
  TcxSSErrorCode FErrorCode = ecNone;
  std::int32_t FPage = 0;
  std::int32_t FCol = 0;
  std::int32_t FRow = 0;
  TcxSSSheetsDef FSheets;
  std::vector<std::uint8_t> FItem;

  // The value stack: FValues[0, FValueCount). Entries above keep their
  // buffers, so that pushing a value seldom allocates.
  std::vector<TcxStackItem> FValues;
  std::size_t FValueCount = 0;
  // Errors by stack position: FValueErrors[i] is the first error raised while
  // the value at position i (or the next value to be pushed there) was
  // computed or fetched. A push takes over the errors of its position and of
  // every position above, so a value carries the errors of the operands it
  // was made of, and a function can tell which of its arguments failed.
  // No position at FValueErrorsEnd or above holds an error.
  std::vector<TcxSSErrorCode> FValueErrors;
  std::size_t FValueErrorsEnd = 0;
  std::size_t FCallBase = 0;  // stack position of the called function's first argument
  TcxSSResultType FResultType = rtValue;
  bool FFuncHasResult = false;
  int FParamsCount = 0;
  int FCallBackIndex = 0;
  double FFloatValue = 0;
  std::u16string FStringValue;
  bool FIsValueAssigned = false;
};

} // namespace tabulora
