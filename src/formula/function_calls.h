#pragma once
// What the formulas of a book call that the engine cannot evaluate.

#include <string>
#include <vector>

namespace tabulora {

class TcxSSFormulasCache;

// The names of the functions the formulas call that the engine cannot
// evaluate: those called by name because the function table does not hold
// them (add-in, user-defined and newer functions) and those of the table
// without a body (TTEST, ERROR.TYPE ...). They evaluate to #NAME! and are
// kept and saved as written. Each name once (ASCII case ignored, the first
// spelling kept), sorted.
std::vector<std::u16string> UnevaluatedFunctionCalls(const TcxSSFormulasCache& cache);

} // namespace tabulora
