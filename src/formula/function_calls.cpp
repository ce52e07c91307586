#include "formula/function_calls.h"

#include "formula/formula_types.h"
#include "formula/formulas_cache.h"
#include "formula/function_table.h"
#include "platform/unicode_text.h"

#include <algorithm>
#include <map>

namespace tabulora {

std::vector<std::u16string> UnevaluatedFunctionCalls(const TcxSSFormulasCache& cache) {
  std::map<std::u16string, std::u16string> byUpperName;
  for (const auto& record : cache.FuncList()) {
    if (!record) continue;
    const std::vector<std::uint8_t>& tokens = record->FuncTree.Tokens;
    std::size_t offset = 0;
    while (offset < tokens.size()) {
      const std::size_t size = TokenSize(tokens.data() + offset, tokens.size() - offset);
      if (size == 0) break;  // a damaged stream: nothing more to name
      if (tokens[offset] == tcFunctionName) {
        std::u16string name = ReadFunctionNameToken(tokens.data() + offset);
        byUpperName.try_emplace(AsciiUpperCase(name), std::move(name));
      } else if (tokens[offset] == tcFunction) {
        TcxFuncDefinition def;
        const std::uint16_t index = ReadTokenU16(tokens.data() + offset + 2);
        if (index != kNamedFunctionToken && FuncDefByToken(index, def) && !def.Definition)
          byUpperName.try_emplace(def.Name, def.Name);
      }
      offset += size;
    }
  }
  std::vector<std::u16string> names;
  names.reserve(byUpperName.size());
  for (auto& [upper, name] : byUpperName) names.push_back(std::move(name));
  return names;
}

} // namespace tabulora
