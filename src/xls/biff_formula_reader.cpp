// Reading BIFF8 formula tokens as formula text. The tokens are postfix: each
// operand pushes its text, each operator or function replaces its operands'
// texts by the text of the whole.

#include "xls/biff_formula_codec.h"

#include <bit>
#include <cmath>

#include "formula/function_handler.h"
#include "styles/text_conversion.h"
#include "formula/function_table.h"
#include "formula/general_number.h"
#include "platform/format_settings.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "xls/biff_values.h"

namespace tabulora {

namespace {

constexpr std::uint16_t kColumnRelative = 0x4000;
constexpr std::uint16_t kRowRelative = 0x8000;
constexpr std::uint16_t kIfFunction = 1;
constexpr std::uint16_t kSumFunction = 4;
// The call of an add-in, user-defined or future function: its first operand
// is the name of the function.
constexpr std::uint16_t kNamedFunctionCall = 255;
// tFuncVar index bit: a macro command equivalent, not a worksheet function.
constexpr std::uint16_t kCommandEquivalent = 0x8000;

constexpr std::uint8_t kAttrChoose = 0x04;
constexpr std::uint8_t kAttrSum = 0x10;

// Array constant value kinds.
constexpr std::uint8_t kArrayEmpty = 0x00;
constexpr std::uint8_t kArrayNumber = 0x01;
constexpr std::uint8_t kArrayString = 0x02;
constexpr std::uint8_t kArrayBoolean = 0x04;
constexpr std::uint8_t kArrayError = 0x10;

std::u16string ColumnLetters(std::int32_t col) {
  std::u16string letters;
  for (std::int32_t n = col + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char16_t>(u'A' + (n - 1) % 26));
  return letters;
}

std::u16string DecimalText(std::int64_t value) {
  return Utf8ToUtf16(std::to_string(value));
}

std::u16string Quoted(std::u16string_view value) {
  std::u16string text = u"\"";
  for (char16_t c : value) {
    text += c;
    if (c == u'"') text += u'"';
  }
  return text + u'"';
}

// Operator texts as the engine's parser reads them, by code 0x03..0x11; the
// union (0x10) is the list separator and filled in per conversion.
constexpr std::u16string_view kOperatorTexts[] = {u"+", u"-", u"*", u"/",  u"^", u"&",
                                                  u"<", u"<=", u"=", u">=", u">", u"<>",
                                                  u" ", u",", u":"};

} // namespace

TcxFormulaReader::TcxFormulaReader(const TFormatSettings& settings) : FSettings(settings) {}

void TcxFormulaReader::RegistryConverters(TTokensDefinition& table,
                                          std::initializer_list<std::uint8_t> codes,
                                          TConverter converter) {
  for (std::uint8_t code : codes) table[code] = converter;
}

const TcxFormulaReader::TTokensDefinition& TcxFormulaReader::TokensDefinition() {
  static const TTokensDefinition table = [] {
    TTokensDefinition t{};
    for (std::uint8_t code = 0x03; code <= 0x11; ++code)
      t[code] = &TcxFormulaReader::ConvertBinaryOperator;
    RegistryConverters(t, {0x01}, &TcxFormulaReader::ConvertExp);
    RegistryConverters(t, {0x02}, &TcxFormulaReader::ConvertExp);  // data table cell
    RegistryConverters(t, {0x12}, &TcxFormulaReader::ConvertUnaryPlus);
    RegistryConverters(t, {0x13}, &TcxFormulaReader::ConvertUnaryMinus);
    RegistryConverters(t, {0x14}, &TcxFormulaReader::ConvertPercent);
    RegistryConverters(t, {0x15}, &TcxFormulaReader::ConvertParentheses);
    RegistryConverters(t, {0x16}, &TcxFormulaReader::ConvertMissingArgument);
    RegistryConverters(t, {0x17}, &TcxFormulaReader::ConvertString);
    RegistryConverters(t, {0x19}, &TcxFormulaReader::ConvertAttribute);
    RegistryConverters(t, {0x1C}, &TcxFormulaReader::ConvertError);
    RegistryConverters(t, {0x1D}, &TcxFormulaReader::ConvertBoolean);
    RegistryConverters(t, {0x1E}, &TcxFormulaReader::ConvertInteger);
    RegistryConverters(t, {0x1F}, &TcxFormulaReader::ConvertNumber);
    // Operand tokens in their reference, value and array classes.
    RegistryConverters(t, {0x20, 0x40, 0x60}, &TcxFormulaReader::ConvertArray);
    RegistryConverters(t, {0x21, 0x41, 0x61}, &TcxFormulaReader::ConvertFunction);
    RegistryConverters(t, {0x22, 0x42, 0x62}, &TcxFormulaReader::ConvertFunctionVar);
    RegistryConverters(t, {0x23, 0x43, 0x63}, &TcxFormulaReader::ConvertName);
    RegistryConverters(t, {0x24, 0x44, 0x64}, &TcxFormulaReader::ConvertRef);
    RegistryConverters(t, {0x25, 0x45, 0x65}, &TcxFormulaReader::ConvertArea);
    RegistryConverters(t, {0x26, 0x46, 0x66, 0x28, 0x48, 0x68}, &TcxFormulaReader::ConvertMemArea);
    RegistryConverters(t, {0x27, 0x47, 0x67}, &TcxFormulaReader::ConvertMemErr);
    RegistryConverters(t, {0x29, 0x49, 0x69, 0x2E, 0x4E, 0x6E, 0x2F, 0x4F, 0x6F},
                       &TcxFormulaReader::ConvertMemFunc);
    RegistryConverters(t, {0x2A, 0x4A, 0x6A}, &TcxFormulaReader::ConvertRefErr);
    RegistryConverters(t, {0x2B, 0x4B, 0x6B}, &TcxFormulaReader::ConvertAreaErr);
    RegistryConverters(t, {0x2C, 0x4C, 0x6C}, &TcxFormulaReader::ConvertRefN);
    RegistryConverters(t, {0x2D, 0x4D, 0x6D}, &TcxFormulaReader::ConvertAreaN);
    RegistryConverters(t, {0x39, 0x59, 0x79}, &TcxFormulaReader::ConvertNameX);
    RegistryConverters(t, {0x3A, 0x5A, 0x7A}, &TcxFormulaReader::ConvertRef3D);
    RegistryConverters(t, {0x3B, 0x5B, 0x7B}, &TcxFormulaReader::ConvertArea3D);
    RegistryConverters(t, {0x3C, 0x5C, 0x7C}, &TcxFormulaReader::ConvertRefErr3D);
    RegistryConverters(t, {0x3D, 0x5D, 0x7D}, &TcxFormulaReader::ConvertAreaErr3D);
    return t;
  }();
  return table;
}

std::u16string TcxFormulaReader::ConvertFormulas(std::int32_t col, std::int32_t row,
                                                 std::span<const std::uint8_t> tokens,
                                                 std::span<const std::uint8_t> extra,
                                                 TcxBiffFormulaSource source,
                                                 const TcxBiffFormulaContext& context) {
  FStringList.clear();
  FUnknownFunction = false;
  FReadsOtherBooks = false;
  FUnreadable = false;
  FConstructBreak = false;
  FNoOwnFormula = false;
  if (tokens.empty() || (tokens.size() == 1 && tokens[0] == 0x01)) return {};

  FContext = &context;
  FListSeparator = FormulaListSeparator(FSettings);
  FDecimalSeparator = FSettings.DecimalSeparator;
  FSource = source;
  FCol = col;
  FRow = row;
  FTokens = tokens;
  FExtra = extra;
  FOffset = 0;
  FExtraOffset = 0;

  const TTokensDefinition& table = TokensDefinition();
  // Every step consumes at least the code byte, so the walk ends.
  while (FOffset < FTokens.size() && !FConstructBreak && !FUnknownFunction && !FNoOwnFormula) {
    FToken = FTokens[FOffset++];
    const TConverter converter = table[FToken];
    if (!converter) {
      Fail();
      break;
    }
    (this->*converter)();
  }
  FContext = nullptr;

  if (FNoOwnFormula) return {};
  if (FUnknownFunction) return ResString(TResString::sUnknownFunction);
  if (FConstructBreak || FStringList.size() != 1) {
    FUnreadable = true;
    return ResString(TResString::sFormulaNotConstruct);
  }
  return u'=' + FStringList.back().Whole();
}

// ---- bounded reading ----

bool TcxFormulaReader::Need(std::size_t count) {
  if (FConstructBreak || FTokens.size() - FOffset < count) {
    Fail();
    return false;
  }
  return true;
}

std::uint8_t TcxFormulaReader::U8() { return Need(1) ? FTokens[FOffset++] : 0; }

std::uint16_t TcxFormulaReader::U16() {
  if (!Need(2)) return 0;
  const std::uint16_t value = static_cast<std::uint16_t>(FTokens[FOffset] | (FTokens[FOffset + 1] << 8));
  FOffset += 2;
  return value;
}

bool TcxFormulaReader::NeedExtra(std::size_t count) {
  if (FConstructBreak || FExtra.size() - FExtraOffset < count) {
    Fail();
    return false;
  }
  return true;
}

std::uint8_t TcxFormulaReader::ExtraU8() { return NeedExtra(1) ? FExtra[FExtraOffset++] : 0; }

std::uint16_t TcxFormulaReader::ExtraU16() {
  if (!NeedExtra(2)) return 0;
  const std::uint16_t value =
      static_cast<std::uint16_t>(FExtra[FExtraOffset] | (FExtra[FExtraOffset + 1] << 8));
  FExtraOffset += 2;
  return value;
}

double TcxFormulaReader::ExtraDouble() {
  if (!NeedExtra(8)) return 0;
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | FExtra[FExtraOffset + static_cast<std::size_t>(i)];
  FExtraOffset += 8;
  return std::bit_cast<double>(bits);
}

// ---- operand stack ----

void TcxFormulaReader::Push(std::u16string text, bool name) {
  FStringList.push_back({std::move(text), {}, name});
}

bool TcxFormulaReader::PopOperands(std::size_t count, std::vector<TOperand>& operands) {
  if (FStringList.size() < count) {
    Fail();
    return false;
  }
  operands.assign(std::make_move_iterator(FStringList.end() - static_cast<std::ptrdiff_t>(count)),
                  std::make_move_iterator(FStringList.end()));
  FStringList.resize(FStringList.size() - count);
  return true;
}

// ---- references ----

std::optional<std::u16string> TcxFormulaReader::SheetName(std::uint16_t ixti) {
  if (FContext->IsExternalSheet(ixti)) {
    // Sheets of another workbook: 'dir\[Book.xls]Sheet1'.
    const TcxBiffFormulaContext::TSupBook& book = *FContext->SupBookOf(ixti);
    const std::size_t first = FContext->SheetXlt[ixti];
    const std::size_t last =
        ixti < FContext->SheetXltLast.size() ? FContext->SheetXltLast[ixti] : first;
    if (first > last || last >= book.Sheets.size()) return std::nullopt;
    FReadsOtherBooks = true;
    return ExternalSheetPrefixText(book.Path, book.Sheets[first], book.Sheets[last]);
  }
  const std::int32_t first = FContext->TranslateSheet(ixti);
  const std::int32_t last = FContext->TranslateLastSheet(ixti);
  // A deleted sheet names no sheet: the reference reads as #REF!.
  if (first < 0 || last < 0) return std::nullopt;
  return SheetPrefixText(FContext->BoundSheets[static_cast<std::size_t>(std::min(first, last))],
                         FContext->BoundSheets[static_cast<std::size_t>(std::max(first, last))]);
}

std::u16string TcxFormulaReader::CellText(std::uint16_t row, std::uint16_t colWord,
                                          bool relativeOffsets) const {
  const bool colRelative = (colWord & kColumnRelative) != 0;
  const bool rowRelative = (colWord & kRowRelative) != 0;
  std::int32_t col = colWord & 0xFF;
  std::int32_t r = row;
  // In shared formulas a relative part is an offset from the cell: a signed
  // byte for the column, a signed word for the row; positions wrap around
  // the sheet as they do in Excel.
  if (relativeOffsets && colRelative) col = (FCol + static_cast<std::int8_t>(col)) & 0xFF;
  if (relativeOffsets && rowRelative) r = (FRow + static_cast<std::int16_t>(row)) & 0xFFFF;
  std::u16string text;
  if (!colRelative) text += u'$';
  text += ColumnLetters(col);
  if (!rowRelative) text += u'$';
  return text + DecimalText(r + 1);
}

std::u16string TcxFormulaReader::ReadCell(bool relativeOffsets) {
  const std::uint16_t row = U16();
  const std::uint16_t colWord = U16();
  return CellText(row, colWord, relativeOffsets);
}

std::u16string TcxFormulaReader::ReadArea(bool relativeOffsets) {
  const std::uint16_t row1 = U16(), row2 = U16();
  const std::uint16_t col1 = U16(), col2 = U16();
  return CellText(row1, col1, relativeOffsets) + u':' + CellText(row2, col2, relativeOffsets);
}

void TcxFormulaReader::ConvertRef() {
  std::u16string text = ReadCell(false);
  if (!FConstructBreak) Push(std::move(text));
}

void TcxFormulaReader::ConvertArea() {
  std::u16string text = ReadArea(false);
  if (!FConstructBreak) Push(std::move(text));
}

void TcxFormulaReader::ConvertRefN() {
  std::u16string text = ReadCell(true);
  if (!FConstructBreak) Push(std::move(text));
}

void TcxFormulaReader::ConvertAreaN() {
  std::u16string text = ReadArea(true);
  if (!FConstructBreak) Push(std::move(text));
}

void TcxFormulaReader::ConvertRefErr() {
  if (!Need(4)) return;
  FOffset += 4;
  Push(ResString(TResString::sErrRef));
}

void TcxFormulaReader::ConvertAreaErr() {
  if (!Need(8)) return;
  FOffset += 8;
  Push(ResString(TResString::sErrRef));
}

// 3-D references of shared formulas hold relative parts as offsets, like the
// N forms of plain references.
void TcxFormulaReader::ConvertRef3D() {
  const std::uint16_t ixti = U16();
  std::u16string cell = ReadCell(FSource == TcxBiffFormulaSource::fsSharedFormula);
  if (FConstructBreak) return;
  const std::optional<std::u16string> sheet = SheetName(ixti);
  Push(sheet ? *sheet + u'!' + cell : ResString(TResString::sErrRef));
}

void TcxFormulaReader::ConvertArea3D() {
  const std::uint16_t ixti = U16();
  std::u16string area = ReadArea(FSource == TcxBiffFormulaSource::fsSharedFormula);
  if (FConstructBreak) return;
  const std::optional<std::u16string> sheet = SheetName(ixti);
  Push(sheet ? *sheet + u'!' + area : ResString(TResString::sErrRef));
}

// A reference Excel already found invalid is the reference error, whatever
// sheet it was on.
void TcxFormulaReader::ConvertRefErr3D() {
  if (!Need(6)) return;
  FOffset += 6;
  Push(ResString(TResString::sErrRef));
}

void TcxFormulaReader::ConvertAreaErr3D() {
  if (!Need(10)) return;
  FOffset += 10;
  Push(ResString(TResString::sErrRef));
}

// ---- names ----

void TcxFormulaReader::ConvertName() {
  const std::uint16_t index = U16();
  if (!Need(2)) return;
  FOffset += 2;
  if (index == 0 || index > FContext->Names.size()) {
    ReportMessage(TMessageKind::mkError,
                  FormatResString(TResString::sInvalidNameReference,
                                  {DecimalText(static_cast<int>(index) - 1)}));
    return;
  }
  Push(NameText(index - 1u), true);
}

std::u16string TcxFormulaReader::NameText(std::size_t index) const {
  // A name of another sheet than the formula's is written with its sheet.
  const std::u16string& name = FContext->Names[index];
  const std::int32_t sheet = index < FContext->NameSheets.size() ? FContext->NameSheets[index] : -1;
  if (sheet < 0 || sheet == FContext->CurrentSheet) return name;
  const std::u16string& caption = FContext->BoundSheets[static_cast<std::size_t>(sheet)];
  return SheetPrefixText(caption, caption) + u'!' + name;
}

void TcxFormulaReader::ConvertNameX() {
  const std::uint16_t ixti = U16();
  const std::uint16_t index = U16();
  if (!Need(2)) return;
  FOffset += 2;
  // Through an entry of this workbook: one of its own names, the way Excel
  // refers to a name of another sheet.
  if (FContext->IsInternalSheet(ixti)) {
    if (index == 0 || index > FContext->Names.size()) return Fail();
    Push(NameText(index - 1u), true);
    return;
  }
  const std::u16string* name = FContext->ExternName(ixti, index);
  if (!name) {
    Fail();
    return;
  }
  // A name of another workbook, or a link's item, shows with its book; an
  // add-in function's name alone.
  using TKind = TcxBiffFormulaContext::TSupBook::TKind;
  const TcxBiffFormulaContext::TSupBook& book = *FContext->SupBookOf(ixti);
  if (book.Kind == TKind::Workbook || book.Kind == TKind::Link) {
    FReadsOtherBooks = true;
    Push(ExternalNameText(book.Kind == TKind::Link ? TcxSSExternalKind::ekLink
                                                   : TcxSSExternalKind::ekWorkbook,
                          book.Path, *name));
    return;
  }
  Push(*name, true);
}

// ---- constants ----

void TcxFormulaReader::ConvertMissingArgument() { Push(u"0"); }

void TcxFormulaReader::ConvertString() {
  const std::size_t count = U8();
  const bool wide = (U8() & 0x01) != 0;
  if (!Need(wide ? 2 * count : count)) return;
  std::u16string value(count, u'\0');
  for (std::size_t i = 0; i < count; ++i) {
    value[i] = wide ? static_cast<char16_t>(FTokens[FOffset] | (FTokens[FOffset + 1] << 8))
                    : static_cast<char16_t>(FTokens[FOffset]);
    FOffset += wide ? 2 : 1;
  }
  Push(Quoted(value));
}

void TcxFormulaReader::ConvertError() {
  const std::uint8_t code = U8();
  if (FConstructBreak) return;
  std::u16string text = ErrorCodeToText(code);
  if (text.empty()) {
    Fail();
    return;
  }
  Push(std::move(text));
}

void TcxFormulaReader::ConvertBoolean() {
  const std::uint8_t value = U8();
  if (!FConstructBreak) Push(ResString(value ? TResString::sTrue : TResString::sFalse));
}

void TcxFormulaReader::ConvertInteger() {
  const std::uint16_t value = U16();
  if (!FConstructBreak) Push(DecimalText(value));
}

void TcxFormulaReader::ConvertNumber() {
  if (!Need(8)) return;
  const double value = ReadTokenDouble(FTokens.data() + FOffset);
  FOffset += 8;
  if (!std::isfinite(value)) {
    Fail();
    return;
  }
  Push(FloatToGeneralText(value, FDecimalSeparator));
}

// The values of an array constant follow the tokens, one block per array
// token in token order: column count - 1, row count - 1, then the values row
// by row.
void TcxFormulaReader::ConvertArray() {
  if (!Need(7)) return;
  FOffset += 7;
  const std::size_t cols = ExtraU8() + 1u;
  const std::size_t rows = ExtraU16() + 1u;
  std::u16string text = u"{";
  for (std::size_t r = 0; r < rows && !FConstructBreak; ++r) {
    if (r > 0) text += kArrayRowSeparator;
    for (std::size_t c = 0; c < cols && !FConstructBreak; ++c) {
      if (c > 0) text += ArrayColumnSeparator(FListSeparator);
      switch (ExtraU8()) {
        case kArrayEmpty:
          if (NeedExtra(8)) FExtraOffset += 8;
          break;
        case kArrayNumber: {
          const double value = ExtraDouble();
          if (!std::isfinite(value)) Fail();
          else text += FloatToGeneralText(value, FDecimalSeparator);
          break;
        }
        case kArrayString: {
          const std::size_t count = ExtraU16();
          const bool wide = (ExtraU8() & 0x01) != 0;
          if (!NeedExtra(wide ? 2 * count : count)) break;
          std::u16string value(count, u'\0');
          for (std::size_t i = 0; i < count; ++i) {
            value[i] = wide ? static_cast<char16_t>(FExtra[FExtraOffset] | (FExtra[FExtraOffset + 1] << 8))
                            : static_cast<char16_t>(FExtra[FExtraOffset]);
            FExtraOffset += wide ? 2 : 1;
          }
          text += Quoted(value);
          break;
        }
        case kArrayBoolean: {
          const std::uint8_t value = ExtraU8();
          if (NeedExtra(7)) FExtraOffset += 7;
          text += ResString(value ? TResString::sTrue : TResString::sFalse);
          break;
        }
        case kArrayError: {
          std::u16string error = ErrorCodeToText(ExtraU8());
          if (NeedExtra(7)) FExtraOffset += 7;
          if (error.empty()) Fail();
          text += error;
          break;
        }
        default:
          Fail();
          break;
      }
    }
  }
  if (!FConstructBreak) Push(text + u'}');
}

// ---- operators ----

// The longer operand's text grows in place, so a long chain of operators
// costs time in proportion to its text, whichever way it nests.
void TcxFormulaReader::ConvertBinaryOperator() {
  if (FStringList.size() < 2) return Fail();
  const std::u16string_view op =
      FToken == 0x10 ? std::u16string_view(&FListSeparator, 1) : kOperatorTexts[FToken - 0x03];
  TOperand right = std::move(FStringList.back());
  FStringList.pop_back();
  TOperand& left = FStringList.back();
  if (left.Size() >= right.Size()) {
    left.Text += op;
    left.Text += right.Whole();
  } else {
    right.Prepend(op);
    right.Prepend(left.Whole());
    left = std::move(right);
  }
  left.Name = false;
}

void TcxFormulaReader::ConvertUnaryMinus() {
  if (FStringList.empty()) return Fail();
  FStringList.back().Prefix += u'-';
  FStringList.back().Name = false;
}

void TcxFormulaReader::ConvertPercent() {
  if (FStringList.empty()) return Fail();
  FStringList.back().Text += u'%';
  FStringList.back().Name = false;
}

void TcxFormulaReader::ConvertParentheses() {
  if (FStringList.empty()) return Fail();
  FStringList.back().Prefix += u'(';
  FStringList.back().Text += u')';
  FStringList.back().Name = false;
}

// ptgExp and ptgTbl: the cell is part of a shared, array or table formula
// whose own record gives the formula.
void TcxFormulaReader::ConvertExp() {
  if (Need(4)) FNoOwnFormula = true;
}

void TcxFormulaReader::ConvertAttribute() {
  const std::uint8_t options = U8();
  const std::uint16_t data = U16();
  if (FConstructBreak) return;
  if (options & kAttrChoose) {
    // The jump table of CHOOSE: one offset per choice and one past them.
    const std::size_t size = 2 * (static_cast<std::size_t>(data) + 1);
    if (Need(size)) FOffset += size;
  } else if (options & kAttrSum) {
    CallFunction(kSumFunction, 1);
  }
  // Every other attribute (IF and GOTO jumps, volatility, spaces) only
  // helps Excel's evaluation or layout.
}

// Memory tokens precede the tokens of a sub-expression whose value Excel
// cached; the sub-expression itself follows and is read as usual.
void TcxFormulaReader::ConvertMemArea() {
  if (Need(6)) FOffset += 6;
}

void TcxFormulaReader::ConvertMemErr() {
  if (Need(5)) FOffset += 5;
}

void TcxFormulaReader::ConvertMemFunc() {
  if (Need(2)) FOffset += 2;
}

// ---- functions ----

void TcxFormulaReader::CallFunction(std::uint16_t index, std::size_t count) {
  std::vector<TOperand> operands;
  if (!PopOperands(count, operands)) return;
  std::u16string name;
  std::size_t first = 0;
  if (index == kNamedFunctionCall) {
    // An add-in, user-defined or future function shows as its own name.
    if (operands.empty() || !operands[0].Name) {
      FUnknownFunction = true;
      return;
    }
    name = operands[0].Whole();
    first = 1;
  } else {
    TcxFuncDefinition def;
    if (!FuncDefByToken(index, def)) {
      FUnknownFunction = true;
      return;
    }
    name = def.Name;
    if (index == kIfFunction && count == 2) operands.push_back({u"0", {}, false});
  }
  if (first == operands.size()) {
    Push(name + u"()");
    return;
  }
  // The longest argument keeps its place; the rest of the call is written
  // around it.
  std::size_t longest = first;
  for (std::size_t i = first; i < operands.size(); ++i)
    if (operands[i].Size() > operands[longest].Size()) longest = i;
  std::u16string before = name + u'(';
  for (std::size_t i = first; i < longest; ++i) before += operands[i].Whole() + FListSeparator;
  TOperand call = std::move(operands[longest]);
  call.Prepend(before);
  for (std::size_t i = longest + 1; i < operands.size(); ++i) {
    call.Text += FListSeparator;
    call.Text += operands[i].Whole();
  }
  call.Text += u')';
  call.Name = false;
  FStringList.push_back(std::move(call));
}

void TcxFormulaReader::ConvertFunction() {
  const std::uint16_t index = U16();
  if (FConstructBreak) return;
  TcxFuncDefinition def;
  if (!FuncDefByToken(index, def)) {
    FUnknownFunction = true;
    return;
  }
  // A function whose argument count later versions made variable keeps the
  // count of its fixed form (GETPIVOTDATA of Excel 97 took two arguments).
  CallFunction(index, def.FixedArgs() || def.ParamsCount == 0 ? def.MinArgs : def.ParamsCount);
}

void TcxFormulaReader::ConvertFunctionVar() {
  const std::uint8_t count = U8() & 0x7F;
  const std::uint16_t index = U16();
  if (FConstructBreak) return;
  if (index & kCommandEquivalent) {
    FUnknownFunction = true;
    return;
  }
  CallFunction(index, count);
}

} // namespace tabulora
