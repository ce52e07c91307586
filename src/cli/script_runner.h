#pragma once
// Runs an edit script: one command per line, blank lines and lines starting
// with "#" skipped. A failing command prints "error: line N: MESSAGE" on
// standard error; the script stops there unless it keeps going.

#include <iosfwd>

namespace tabulora::cli {

struct TScriptContext;

enum class TScriptFailure { sfStop, sfKeepGoing };

// 0 when every command succeeded, 3 when one failed.
int RunScript(std::istream& script, TScriptContext& context, TScriptFailure onFailure);

} // namespace tabulora::cli
