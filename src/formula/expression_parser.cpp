#include "formula/expression_parser.h"

#include <limits>

#include "formula/formulas_cache.h"
#include "formula/function_handler.h"
#include "formula/function_table.h"

namespace tabulora {

namespace {

// Deeper nesting of parentheses and function calls is refused rather than
// risking the native stack.
constexpr int kMaxNesting = 256;

bool IsOperandCode(std::uint8_t code) {
  switch (code) {
    case tcString: case tcLongString: case tcBoolean: case tcNumber: case tcError: case tcArray:
    case tcFunctionName: case tcNameX:
      return true;
    default:
      return IsReferenceToken(code);
  }
}

} // namespace

int Priority(std::uint8_t code) {
  switch (code) {
    case tcAdd: case tcSub: return 3;
    case tcMul: case tcDiv: return 4;
    case tcPower: return 5;
    case tcUnaryPlus: case tcUnaryMinus: return 6;
    // The reference operators bind tightest of all, as in Excel.
    case tcIntersect: case tcRange: return 7;
    case tcParentheses: return 0;
    case tcFunction: return 1;
    default: break;
  }
  if (code >= tcConcat && code <= tcRange) return 2;
  return -1;
}

bool IsCompleteExpression(const TcxStackItem& tokens) {
  const std::vector<std::uint8_t>& bytes = tokens.Tokens;
  // One flag per operand on the stack: whether it is a bare function name,
  // which only a call of function 255 may take, as its first argument.
  std::vector<bool> isName;
  auto popsName = [&isName](std::size_t count, std::size_t allowedFirst) {
    for (std::size_t i = isName.size() - count + allowedFirst; i < isName.size(); ++i)
      if (isName[i]) return true;
    return false;
  };
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t size = TokenSize(bytes.data() + pos, bytes.size() - pos);
    if (size == 0) return false;
    std::uint8_t code = bytes[pos];
    if (code >= tcAdd && code <= tcRange) {
      if (isName.size() < 2 || popsName(2, 0)) return false;
      isName.pop_back();
    } else if (code >= tcUnaryPlus && code <= tcParentheses) {
      if (isName.empty() || isName.back()) return false;
    } else if (code == tcFunction) {
      std::size_t count = bytes[pos + 1];
      std::uint16_t token = ReadTokenU16(&bytes[pos + 2]);
      TcxFuncDefinition def;
      if (isName.size() < count || !FuncDefByToken(token, def)) return false;
      if (popsName(count, token == kNamedFunctionToken ? 1 : 0)) return false;
      isName.resize(isName.size() - count);
      isName.push_back(false);
    } else if (IsOperandCode(code)) {
      TcxArrayConstant array;
      if (code == tcArray && !ReadArrayToken(bytes.data() + pos, size, array)) return false;
      if (code == tcError && BiffToErrorCode(bytes[pos + 1]) == ecNone) return false;
      isName.push_back(code == tcFunctionName);
    } else {
      return false;
    }
    pos += size;
  }
  return isName.size() == 1 && !isName.back();
}

bool TcxSpreadSheetExpressionParser::CompareStackPriority(const std::vector<TOperator>& stack,
                                                          int priority) {
  int top = stack.empty() ? -std::numeric_limits<int>::max() : stack.back().Priority;
  // Unary operators are right-associative among themselves.
  return priority == 6 ? top > priority : top >= priority;
}

TcxStackItem TcxSpreadSheetExpressionParser::DoParse(std::u16string_view& expression,
                                                     std::uint8_t& paramsCount) {
  TcxStackItem result;
  Parse(expression, paramsCount, result.Tokens, 0, false);
  if (result.Tokens.size() > kMaxTokenBytes) {
    FHandler.SetErrorCode(ecValue);
    result.Clear();
  }
  return result;
}

void TcxSpreadSheetExpressionParser::Parse(std::u16string_view& expression,
                                           std::uint8_t& paramsCount,
                                           std::vector<std::uint8_t>& output, int depth,
                                           bool unionList) {
  paramsCount = 1;
  if (depth > kMaxNesting) {
    FHandler.SetErrorCode(ecValue);
    return;
  }
  std::vector<TOperator> operators;
  std::uint8_t previous = 0;
  int lastPriority = std::numeric_limits<int>::max();
  bool spaceAfterOperand = false;
  // Operands that may stand for a reference: the operands of an intersection.
  auto mayBeReference = [](std::uint8_t code) {
    return IsReferenceToken(code) || code == tcNameX || code == tcParentheses ||
           code == tcFunction;
  };
  auto flush = [&]() {
    while (!operators.empty()) {
      output.push_back(operators.back().Code);
      operators.pop_back();
    }
  };

  while (!expression.empty() && FHandler.ErrorCode() == ecNone &&
         !FHandler.Cache().HandlerError()) {
    std::u16string_view subExpression;
    std::uint8_t code = FHandler.GetNextItem(expression, subExpression);
    if (code == 0) {
      if (FHandler.ErrorCode() == ecNone) FHandler.SetErrorCode(ecName);
      break;
    }
    if (code == tcIntersect) {
      // A space between two references is the intersection operator; any
      // other space only separates items.
      spaceAfterOperand = mayBeReference(previous);
      continue;
    }
    const bool startsOperand =
        (Priority(code) == -1 && code != tcPercent) || code == tcParentheses || code == tcFunction;
    const bool afterOperand =
        Priority(previous) == -1 || previous == tcParentheses || previous == tcFunction;
    if (startsOperand && afterOperand && previous != 0 &&
        !(spaceAfterOperand && mayBeReference(code))) {
      // Two operands without an operator between them.
      FHandler.SetErrorCode(ecName);
      break;
    }
    // The range operator joins references only.
    if ((code == tcRange && !mayBeReference(previous)) ||
        (previous == tcRange && !mayBeReference(code))) {
      FHandler.SetErrorCode(ecName);
      break;
    }
    if (spaceAfterOperand && mayBeReference(code)) {
      while (CompareStackPriority(operators, Priority(tcIntersect))) {
        output.push_back(operators.back().Code);
        operators.pop_back();
      }
      operators.push_back({tcIntersect, Priority(tcIntersect)});
      lastPriority = Priority(tcIntersect);
    }
    spaceAfterOperand = false;
    if (code == tcListSeparator) {
      flush();
      if (paramsCount == std::numeric_limits<std::uint8_t>::max()) {
        FHandler.SetErrorCode(ecValue);
        break;
      }
      // Inside plain parentheses the list is a union, joined left to right
      // as the file format writes it: a b union c union.
      if (unionList && paramsCount >= 2) output.push_back(tcListSeparator);
      ++paramsCount;
      previous = code;
      continue;
    }
    if ((code == tcAdd || code == tcSub) && (lastPriority >= 2 || previous == tcListSeparator)) {
      // A unary plus changes nothing and is dropped; it leaves the state as
      // it was so that a following sign is read as unary too.
      if (code == tcAdd) continue;
      code = tcUnaryMinus;
    }
    int priority = Priority(code);
    lastPriority = priority;
    if (priority == -1) {
      if (code == tcPercent) {
        output.push_back(code);
      } else {
        const std::vector<std::uint8_t>& item = FHandler.ItemTokens();
        output.insert(output.end(), item.begin(), item.end());
      }
    } else if (code == tcParentheses || code == tcFunction) {
      std::vector<std::uint8_t> function;
      std::uint8_t named = 0;
      if (code == tcFunction) {
        // A call by name puts its name operand before the arguments.
        const std::vector<std::uint8_t>& item = FHandler.ItemTokens();
        named = item.size() > kFunctionSize ? 1 : 0;
        auto callStart = item.end() - static_cast<std::ptrdiff_t>(kFunctionSize);
        output.insert(output.end(), item.begin(), callStart);
        function.assign(callStart, item.end());
      }
      std::uint8_t count = 0;
      if (!subExpression.empty())
        Parse(subExpression, count, output, depth + 1, code == tcParentheses);
      if (code == tcParentheses) {
        output.push_back(tcParentheses);
      } else {
        if (count + named > std::numeric_limits<std::uint8_t>::max()) {
          FHandler.SetErrorCode(ecValue);
          break;
        }
        function[1] = static_cast<std::uint8_t>(count + named);
        output.insert(output.end(), function.begin(), function.end());
      }
    } else {
      while (CompareStackPriority(operators, priority)) {
        output.push_back(operators.back().Code);
        operators.pop_back();
      }
      operators.push_back({code, priority});
    }
    previous = code;
  }
  flush();
  if (unionList && paramsCount >= 2) output.push_back(tcListSeparator);
}

} // namespace tabulora
