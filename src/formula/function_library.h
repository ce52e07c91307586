#pragma once
// The bodies of the built-in worksheet functions, by token. The function
// table installs them when it is first used, so every formulas cache finds
// them without a registration step of its own.

#include <cstdint>
#include <vector>

#include "formula/function_table.h"

namespace tabulora {

struct TFunctionBody {
  std::uint16_t Token = 0;
  TcxSSFunction Body = nullptr;
};

// Every function body of the library (each token once).
const std::vector<TFunctionBody>& FunctionLibrary();

// The bodies of one category each; FunctionLibrary() gathers them.
void AddAggregateFunctions(std::vector<TFunctionBody>& bodies);
void AddLogicalFunctions(std::vector<TFunctionBody>& bodies);
void AddMathFunctions(std::vector<TFunctionBody>& bodies);
void AddDateFunctions(std::vector<TFunctionBody>& bodies);
void AddTextFunctions(std::vector<TFunctionBody>& bodies);
void AddLookupFunctions(std::vector<TFunctionBody>& bodies);
void AddStatisticalFunctions(std::vector<TFunctionBody>& bodies);
void AddFinancialFunctions(std::vector<TFunctionBody>& bodies);
void AddMoreTextFunctions(std::vector<TFunctionBody>& bodies);

} // namespace tabulora
