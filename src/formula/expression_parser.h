#pragma once
// The shunting-yard parser: turns formula text into the postfix token stream,
// with the handler's lexer cutting the text into items.

#include <cstdint>
#include <string_view>
#include <vector>

#include "formula/formula_types.h"

namespace tabulora {

class TcxSSFunctionHandler;

// The binding strength of a token code: -1 for operands and percent.
int Priority(std::uint8_t code);

// Whether a token stream is one well-formed expression: every operator and
// function finds its operands and exactly one value remains.
bool IsCompleteExpression(const TcxStackItem& tokens);

class TcxSpreadSheetExpressionParser {
public:
  explicit TcxSpreadSheetExpressionParser(TcxSSFunctionHandler& handler) : FHandler(handler) {}

  // Parses (and consumes) the expression; paramsCount receives the number of
  // top-level arguments (1 plus the list separators met at this level).
  TcxStackItem DoParse(std::u16string_view& expression, std::uint8_t& paramsCount);

  TcxSSFunctionHandler& Handler() const { return FHandler; }

private:
  struct TOperator {
    std::uint8_t Code;
    int Priority;
  };

  void Parse(std::u16string_view& expression, std::uint8_t& paramsCount,
             std::vector<std::uint8_t>& output, int depth, bool unionList);
  static bool CompareStackPriority(const std::vector<TOperator>& stack, int priority);

  TcxSSFunctionHandler& FHandler;
};

} // namespace tabulora
