// Evaluation side of the formula handler: the value stack, the fetch helpers
// with their coercions, the operators and the function call.

#include <algorithm>
#include <cmath>

#include "formula/formulas_cache.h"
#include "formula/function_handler.h"
#include "formula/function_table.h"
#include "formula/general_number.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

namespace tabulora {

namespace {

bool IsReferenceCode(std::uint8_t code) {
  return code == tcName || code == tcCellRef || code == tcAreaRef || code == tcCellRef3D ||
         code == tcAreaRef3D;
}

} // namespace

std::u16string TcxSSFunctionHandler::NumberText(double value) const {
  return FloatToGeneralText(value, FCache.Owner().FormatSettings().DecimalSeparator);
}

bool TcxSSFunctionHandler::TextToNumber(std::u16string_view text, double& value) const {
  if (!text.empty() && (text.back() == u'E' || text.back() == u'e')) return false;
  return TryGeneralTextToFloat(text, FCache.Owner().FormatSettings().DecimalSeparator, value);
}

void TcxSSFunctionHandler::SetError(TcxSSErrorCode code) {
  FErrorCode = code;
  FResultType = rtValue;
}

bool TcxSSFunctionHandler::CheckCondition(bool condition, TcxSSErrorCode code) {
  if (!condition) SetError(code);
  return condition;
}

void TcxSSFunctionHandler::SetFloatResult(double value) {
  AppendNumberToken(PushValue(), value);
  FFuncHasResult = true;
  FResultType = rtValue;
}

void TcxSSFunctionHandler::SetStringResult(std::u16string_view value) {
  AppendStringToken(PushValue(), value);
  FFuncHasResult = true;
  FResultType = rtString;
}

void TcxSSFunctionHandler::SetBooleanResult(bool value) {
  AppendBooleanToken(PushValue(), value);
  FFuncHasResult = true;
  FResultType = rtValue;
}

std::vector<std::uint8_t>& TcxSSFunctionHandler::PushValue() {
  if (FValueCount == FValues.size()) FValues.emplace_back();
  std::vector<std::uint8_t>& tokens = FValues[FValueCount++].Tokens;
  tokens.clear();
  return tokens;
}

const TcxStackItem* TcxSSFunctionHandler::PopItem() {
  if (FValueCount == 0) {
    SetError(ecValue);
    return nullptr;
  }
  const TcxStackItem& item = FValues[--FValueCount];
  if (item.Empty()) {
    SetError(ecValue);
    return nullptr;
  }
  return &item;
}

bool TcxSSFunctionHandler::ResolveCell(const TcxStackItem& item, TCellTarget& target) {
  const std::uint8_t* p = item.Tokens.data();
  std::int64_t col = 0, row = 0;
  switch (p[0]) {
    case tcCellRef:
      target.Page = FPage;
      row = ReadTokenI32(p + 3) + (p[1] ? 0 : static_cast<std::int64_t>(FRow));
      col = ReadTokenI32(p + 7) + (p[2] ? 0 : static_cast<std::int64_t>(FCol));
      break;
    case tcCellRef3D:
      target.Page = ReadTokenU16(p + 1);
      row = ReadTokenI32(p + 5);
      col = ReadTokenI32(p + 9);
      break;
    case tcName: {
      TRangeTarget range;
      if (!ResolveRange(item, range)) return false;
      if (range.Area.Left != range.Area.Right || range.Area.Top != range.Area.Bottom) {
        SetError(ecValue);
        return false;
      }
      target.Page = range.Page;
      col = range.Area.Left;
      row = range.Area.Top;
      break;
    }
    default:
      SetError(ecValue);
      return false;
  }
  if (row < 0 || col < 0 || row > INT32_MAX || col > INT32_MAX) {
    SetError(ecRefErr);
    return false;
  }
  target.Col = static_cast<std::int32_t>(col);
  target.Row = static_cast<std::int32_t>(row);
  return true;
}

bool TcxSSFunctionHandler::ResolveRange(const TcxStackItem& item, TRangeTarget& target) {
  const std::uint8_t* p = item.Tokens.data();
  std::int64_t top = 0, bottom = 0, left = 0, right = 0;
  switch (p[0]) {
    case tcName: {
      std::uint16_t index = ReadTokenU16(p + 1);
      const TcxSSNamesDef& names = FCache.DefinedNames();
      if (index >= names.size() || names[index].IsDeleted) {
        SetError(ecRefErr);
        return false;
      }
      const Tcx3DArea& def = names[index].Definition;
      target.Page = def.Page;
      top = def.Area.Top, bottom = def.Area.Bottom, left = def.Area.Left, right = def.Area.Right;
      if (def.Page >= FCache.Owner().PageCount()) {
        SetError(ecRefErr);
        return false;
      }
      break;
    }
    case tcCellRef:
    case tcCellRef3D: {
      TCellTarget cell;
      if (!ResolveCell(item, cell)) return false;
      target.Page = cell.Page;
      top = bottom = cell.Row;
      left = right = cell.Col;
      break;
    }
    case tcAreaRef:
      target.Page = FPage;
      top = ReadTokenI32(p + 5) + (p[1] ? 0 : static_cast<std::int64_t>(FRow));
      bottom = ReadTokenI32(p + 9) + (p[2] ? 0 : static_cast<std::int64_t>(FRow));
      left = ReadTokenI32(p + 13) + (p[3] ? 0 : static_cast<std::int64_t>(FCol));
      right = ReadTokenI32(p + 17) + (p[4] ? 0 : static_cast<std::int64_t>(FCol));
      break;
    case tcAreaRef3D:
      target.Page = ReadTokenU16(p + 1);
      top = ReadTokenI32(p + 7);
      bottom = ReadTokenI32(p + 11);
      left = ReadTokenI32(p + 15);
      right = ReadTokenI32(p + 19);
      break;
    default:
      SetError(ecValue);
      return false;
  }
  if (top < 0 || left < 0 || bottom < 0 || right < 0 || top > INT32_MAX || bottom > INT32_MAX ||
      left > INT32_MAX || right > INT32_MAX) {
    SetError(ecRefErr);
    return false;
  }
  target.Area = TRange{static_cast<std::int32_t>(std::min(left, right)),
                       static_cast<std::int32_t>(std::min(top, bottom)),
                       static_cast<std::int32_t>(std::max(left, right)),
                       static_cast<std::int32_t>(std::max(top, bottom))};
  return true;
}

double TcxSSFunctionHandler::GetFloatParameter() {
  const TcxStackItem* item = PopItem();
  if (!item) return 0;
  const std::uint8_t* p = item->Tokens.data();
  double value = 0;
  switch (p[0]) {
    case tcNumber: return ReadTokenDouble(p + 1);
    case tcBoolean: return p[1] ? 1 : 0;
    case tcString:
    case tcLongString:
      if (TextToNumber(ReadStringToken(p), value)) return value;
      SetError(ecValue);
      return 0;
    case tcCellRef:
    case tcCellRef3D:
    case tcName: {
      TCellTarget cell;
      if (!ResolveCell(*item, cell)) return 0;
      if (!FCache.ReadCellNumber(*this, cell.Page, cell.Row, cell.Col, value)) {
        if (FErrorCode == ecNone) SetError(ecName);
        return 0;
      }
      return value;
    }
    default:
      SetError(ecValue);
      return 0;
  }
}

std::u16string TcxSSFunctionHandler::GetStringParameter() {
  std::uint8_t type = 0;
  return GetStringParameter(type);
}

std::u16string TcxSSFunctionHandler::GetStringParameter(std::uint8_t& type) {
  type = 0;
  const TcxStackItem* item = PopItem();
  if (!item) return {};
  const std::uint8_t* p = item->Tokens.data();
  type = p[0];
  switch (p[0]) {
    case tcString:
    case tcLongString: return ReadStringToken(p);
    case tcBoolean: return ResString(p[1] ? TResString::sTrue : TResString::sFalse);
    case tcNumber: return NumberText(ReadTokenDouble(p + 1));
    case tcCellRef:
    case tcCellRef3D:
    case tcName: {
      TCellTarget cell;
      if (!ResolveCell(*item, cell)) return {};
      std::u16string text;
      FCache.ReadCellText(*this, cell.Page, cell.Row, cell.Col, text);
      return text;
    }
    default:
      SetError(ecValue);
      return {};
  }
}

bool TcxSSFunctionHandler::GetBooleanParameter() {
  const TcxStackItem* item = PopItem();
  if (!item) return false;
  const std::uint8_t* p = item->Tokens.data();
  switch (p[0]) {
    case tcString:
    case tcLongString:
      return SameTextIgnoreCase(ReadStringToken(p), ResString(TResString::sTrue));
    case tcBoolean: return p[1] != 0;
    case tcNumber: return ReadTokenDouble(p + 1) != 0;
    case tcCellRef:
    case tcCellRef3D:
    case tcName: {
      TCellTarget cell;
      if (!ResolveCell(*item, cell)) return false;
      return FCache.ReadCellBoolean(*this, cell.Page, cell.Row, cell.Col);
    }
    default:
      SetError(ecValue);
      return false;
  }
}

void TcxSSFunctionHandler::DuplicateParams() {
  std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(FParamsCount, 0)),
                                            FValueCount);
  std::size_t first = FValueCount - count;
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<std::uint8_t>& copy = PushValue();  // may move the entries: index after
    copy = FValues[first + i].Tokens;
  }
}

std::uint8_t TcxSSFunctionHandler::TopItemType() const {
  if (FValueCount == 0) return 0;
  const TcxStackItem& top = FValues[FValueCount - 1];
  return top.Empty() ? 0 : top.Tokens[0];
}

bool TcxSSFunctionHandler::PopRange(std::int32_t& page, TRange& area) {
  const TcxStackItem* item = PopItem();
  if (!item) return false;
  if (!IsReferenceCode(item->Tokens[0])) {
    SetError(ecValue);
    return false;
  }
  TRangeTarget target;
  if (!ResolveRange(*item, target)) return false;
  if (target.Page < 0 || target.Page >= FCache.Owner().PageCount()) {
    SetError(ecRefErr);
    return false;
  }
  page = target.Page;
  area = target.Area;
  return true;
}

void TcxSSFunctionHandler::EnumParamValues(const TcxEnumParamProc& proc, TcxValueType valueType) {
  FFloatValue = 0;
  FStringValue.clear();
  FIsValueAssigned = false;
  FCallBackIndex = 0;
  auto deliver = [&](double value, const std::u16string& text) {
    proc(*this, value, text);
    ++FCallBackIndex;
  };
  for (int i = 0; i < FParamsCount; ++i) {
    const TcxStackItem* item = PopItem();
    if (!item) return;
    const std::uint8_t* p = item->Tokens.data();
    if (IsReferenceCode(p[0])) {
      EnumRangeValues(*item, proc, valueType);
      continue;
    }
    switch (p[0]) {
      case tcString:
      case tcLongString: {
        std::u16string text = ReadStringToken(p);
        double value = 0;
        if (valueType == vtString) {
          deliver(0, text);
        } else if (TextToNumber(text, value)) {
          deliver(value, text);
        } else {
          SetError(ecValue);
        }
        break;
      }
      case tcBoolean:
        deliver(p[1] ? 1 : 0, ResString(p[1] ? TResString::sTrue : TResString::sFalse));
        break;
      case tcNumber: {
        double value = ReadTokenDouble(p + 1);
        deliver(value, valueType == vtString ? NumberText(value) : std::u16string());
        break;
      }
      default:
        Report(ResString(TResString::sUnknownToken));
        break;
    }
  }
}

void TcxSSFunctionHandler::EnumRangeValues(const TcxStackItem& item, const TcxEnumParamProc& proc,
                                           TcxValueType valueType) {
  TRangeTarget range;
  if (!ResolveRange(item, range)) return;
  for (std::int64_t row = range.Area.Top; row <= range.Area.Bottom; ++row) {
    for (std::int64_t col = range.Area.Left; col <= range.Area.Right; ++col) {
      auto r = static_cast<int>(row), c = static_cast<int>(col);
      if (valueType == vtString) {
        std::u16string text;
        FCache.ReadCellText(*this, range.Page, r, c, text);
        proc(*this, 0, text);
        ++FCallBackIndex;
      } else {
        double value = 0;
        if (!FCache.ReadCellNumber(*this, range.Page, r, c, value)) continue;
        proc(*this, value, std::u16string());
        ++FCallBackIndex;
      }
      if (FErrorCode == ecRefErr) return;  // the page does not exist
    }
  }
}

void TcxSSFunctionHandler::ApplyOperator(std::uint8_t code) {
  switch (code) {
    case tcAdd: case tcSub: case tcMul: case tcDiv: case tcPower: {
      double right = GetFloatParameter();
      double left = GetFloatParameter();
      if (Error()) {
        SetFloatResult(left);
        return;
      }
      double result = 0;
      switch (code) {
        case tcAdd: result = left + right; break;
        case tcSub: result = left - right; break;
        case tcMul: result = left * right; break;
        case tcDiv:
          if (right == 0) {
            SetError(ecDivZero);
            SetStringResult(ErrorCodeToStr(ecDivZero));
            return;
          }
          result = left / right;
          break;
        default: result = std::pow(left, right); break;
      }
      // Overflow or an undefined power ends in #NUM! rather than a value that
      // has no text form.
      if (!std::isfinite(result)) SetError(ecNUM);
      SetFloatResult(result);
      return;
    }
    case tcUnaryPlus: SetFloatResult(GetFloatParameter()); return;
    case tcUnaryMinus: SetFloatResult(-GetFloatParameter()); return;
    case tcPercent: SetFloatResult(GetFloatParameter() / 100); return;
    case tcConcat: {
      std::u16string right = GetStringParameter();
      std::u16string left = GetStringParameter();
      SetStringResult(left + right);
      return;
    }
    case tcLess: case tcLessEqual: case tcEqual: case tcGreaterEqual: case tcGreater:
    case tcNotEqual: {
      std::u16string right = GetStringParameter();
      std::u16string left = GetStringParameter();
      double leftValue = 0, rightValue = 0;
      int order = 0;
      const std::u16string& yes = ResString(TResString::sTrue);
      const std::u16string& no = ResString(TResString::sFalse);
      auto isBoolean = [&](const std::u16string& t) { return t == yes || t == no; };
      if (TextToNumber(right, rightValue) && (left.empty() || TextToNumber(left, leftValue))) {
        order = leftValue < rightValue ? -1 : (leftValue > rightValue ? 1 : 0);
      } else if (isBoolean(left) && isBoolean(right)) {
        order = (left == yes ? 1 : 0) - (right == yes ? 1 : 0);
      } else {
        order = CompareTextIgnoreCase(left, right);
      }
      bool result = false;
      switch (code) {
        case tcLess: result = order < 0; break;
        case tcLessEqual: result = order <= 0; break;
        case tcEqual: result = order == 0; break;
        case tcGreaterEqual: result = order >= 0; break;
        case tcGreater: result = order > 0; break;
        default: result = order != 0; break;
      }
      SetBooleanResult(result);
      return;
    }
    default:
      Report(ResString(TResString::sUnknownToken));
      return;
  }
}

void TcxSSFunctionHandler::CallFunction(const std::uint8_t* token) {
  FParamsCount = token[1];
  FIsValueAssigned = false;
  TcxFuncDefinition def;
  if (!FuncDefByToken(ReadTokenU16(token + 2), def) || !def.Definition) {
    // Unknown, or known but not evaluated by this engine: the arguments are
    // dropped and the call is a #NAME! error of this formula alone.
    SetError(ecName);
    for (int i = 0; i < FParamsCount && FValueCount > 0; ++i) --FValueCount;
    SetStringResult(ErrorCodeToStr(ecName));
    FResultType = rtValue;
    return;
  }
  FFuncHasResult = false;
  def.Definition(*this);
  if (!FFuncHasResult) throw ECalculationError(ResString(TResString::sFunctionNeedResult));
}

void TcxSSFunctionHandler::StoreResult(TcxSSFuncRec& formula) {
  // The result keeps its buffer: a recalculation stores the next one there.
  formula.CalcResult.Tokens.clear();
  if (FErrorCode == ecNone && FResultType == rtValue && FValueCount > 0) {
    // A number result is the value of its general decimal text; rounding it
    // directly gives that value without writing and reading the text.
    const std::vector<std::uint8_t>& top = FValues[FValueCount - 1].Tokens;
    double rounded = 0;
    if (top.size() >= kNumberSize && top[0] == tcNumber &&
        TryRoundToGeneralDigits(ReadTokenDouble(top.data() + 1), rounded)) {
      AppendNumberToken(formula.CalcResult.Tokens, rounded);
      FValueCount = 0;
      return;
    }
  }
  std::u16string text;
  if (FErrorCode == ecNone) text = GetStringParameter();
  if (FErrorCode != ecNone) {
    formula.States = fsError;
    formula.CalcResult.Tokens.push_back(FErrorCode);
  } else {
    double value = 0;
    if (FResultType == rtString) {
      AppendStringToken(formula.CalcResult.Tokens, text);
    } else if (text.empty() || TextToNumber(text, value)) {
      AppendNumberToken(formula.CalcResult.Tokens, value);
    } else if (text == ResString(TResString::sTrue) || text == ResString(TResString::sFalse)) {
      AppendBooleanToken(formula.CalcResult.Tokens, text == ResString(TResString::sTrue));
    } else {
      AppendStringToken(formula.CalcResult.Tokens, text);
    }
  }
  FValueCount = 0;
}

void TcxSSFunctionHandler::EvaluateExpression(TcxSSFuncRec& formula) {
  FResultType = rtValue;
  PrepareContext(formula);
  formula.CalcResult.Tokens.clear();
  const std::vector<std::uint8_t>& tokens = formula.FuncTree.Tokens;
  try {
    std::size_t pos = 0;
    while (pos < tokens.size()) {
      const std::uint8_t* p = tokens.data() + pos;
      std::size_t size = TokenSize(p, tokens.size() - pos);
      if (size == 0) {
        SetError(ecValue);
        break;
      }
      std::uint8_t code = p[0];
      if (code >= tcAdd && code <= tcPercent) {
        ApplyOperator(code);
      } else if (code == tcFunction) {
        CallFunction(p);
      } else if (code != tcParentheses) {
        PushValue().assign(p, p + size);
      }
      pos += size;
    }
  } catch (...) {
    StoreResult(formula);
    throw;
  }
  StoreResult(formula);
}

} // namespace tabulora
