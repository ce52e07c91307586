#pragma once
// What the formulas of a book call that the engine cannot evaluate.

#include <string>
#include <vector>

namespace tabulora {

class TcxSSFormulasCache;

// The names of the functions the formulas call by name because the function
// table does not hold them (add-in, user-defined and newer functions). They
// evaluate to #NAME! and are kept and saved as written. Each name once
// (ASCII case ignored, the first spelling kept), sorted.
std::vector<std::u16string> NamedFunctionCalls(const TcxSSFormulasCache& cache);

} // namespace tabulora
