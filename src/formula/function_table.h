#pragma once
// The built-in worksheet functions. One constant table holds every BIFF8
// built-in function by its index, so that any formula of a file can be turned
// into text, parsed and written back; the functions the engine can evaluate
// carry a body (Definition). The parser finds a function by name, the
// evaluator, the text builder and the file codec by its token (the BIFF8
// built-in function index).

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulora {

class TcxSSFunctionHandler;

// The body of an evaluated function: works on the handler's value stack.
using TcxSSFunction = void (*)(TcxSSFunctionHandler& handler);

enum TcxSSFuncParams : std::uint8_t { fpVariable, fpFixed, fpNone };

// Operand classes of the BIFF8 token of an argument or a result: a reference
// (R), a single value (V) or an array (A).
enum class TBiffOperandClass : char { Reference = 'R', Value = 'V', Array = 'A' };

struct TcxFuncDefinition {
  std::uint16_t Token = 0;  // the BIFF8 built-in function index
  std::u16string Name;      // upper-case name
  TcxSSFunction Definition = nullptr;  // null: the engine cannot evaluate it
  TcxSSFuncParams Params = fpVariable;
  // The argument count a fixed-argument BIFF8 function token implies.
  std::uint8_t ParamsCount = 0;
  std::uint8_t MinArgs = 0;
  std::uint8_t MaxArgs = 0;
  TBiffOperandClass ReturnClass = TBiffOperandClass::Value;
  // Class of each argument; the last letter applies to all further arguments.
  // Empty for functions without arguments.
  std::string_view ArgClasses;
  // One of the functions the engine evaluates (the body may still be missing
  // while the library is incomplete).
  bool Evaluated = false;

  // BIFF8 writes a function with a fixed argument count as tFunc, every other
  // one as tFuncVar with the count in the token.
  bool FixedArgs() const { return MinArgs == MaxArgs; }
  TBiffOperandClass ArgClass(int argIndex) const;
};

// Copies the entry with that token. False when the token is unknown.
bool FuncDefByToken(std::uint16_t token, TcxFuncDefinition& def);
// The same by name, compared case-insensitively.
bool FuncDefByName(std::u16string_view name, TcxFuncDefinition& def);

// Number of entries in the table, and the entry at a position (table order),
// for code that walks the whole table.
int FuncDefCount();
TcxFuncDefinition FuncDefAt(int index);

// Installs the body of an evaluated function (the function library does this
// once at start-up). False when the token is not one of the evaluated ones.
bool SetFuncDefinitionBody(std::uint16_t token, TcxSSFunction body);

// Replaces the display name of a function (translation). The names TRUE and
// FALSE always follow the boolean texts of the resource table.
void SetFuncDefinitionName(std::uint16_t token, std::u16string name);
// Restores every name to its default.
void ResetFuncDefinitionNames();

} // namespace tabulora
