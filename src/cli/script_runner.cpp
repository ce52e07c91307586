/*
 * Reads a script line by line, skips blank and comment lines, and runs each other line against the
 * command table with the shared context. RunLine validates the line and dispatches it, throwing on
 * failure; RunScript turns any exception into an error line with the line number, sets exit code
 * 3, and either stops or goes on.
 */
#include "cli/script_runner.h"

#include "cli/cli_text.h"
#include "cli/exit_codes.h"
#include "cli/script_command.h"
#include "platform/exceptions.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace tabulora::cli {

namespace {

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string HexCode(char16_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Runs one line; throws EScriptError (or an engine exception) when it fails.
void RunLine(std::string_view line, TScriptContext& context) {
  // Checked before the control-character scan, which converts the line to UTF-16.
  if (!IsValidUtf8(line)) throw EScriptError("the line is not valid UTF-8");
  if (const auto control = FindControlCharacter(ToUtf16(line)))
    throw EScriptError("control character " + HexCode(*control) +
                       " in the line (write \\t, \\r, \\n in pastetext)");
  TScriptArguments words(line);
  const std::string_view name = words.Word("command");
  const TScriptCommand* command = ScriptCommands().Find(name);
  if (!command)
    throw EScriptError("unknown command '" + std::string(name) + "' (see tabulora-cli --help)");
  command->Handler(context, words);
}

} // namespace

int RunScript(std::istream& script, TScriptContext& context, TScriptFailure onFailure) {
  int result = kExitSuccess;
  std::string line;
  for (long number = 1; std::getline(script, line); ++number) {
    // Scripts written on other systems end their lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A comment needs "#" in the first column; an indented "#" line goes to the parser and fails
    // as an unknown command.
    if (IsBlankLine(line) || line.front() == '#') continue;
    std::string message;
    bool failed = true;
    try {
      RunLine(line, context);
      failed = false;
    } catch (const EdxException& e) {
      message = ToUtf8(e.Message());
    } catch (const std::exception& e) {
      message = e.what();
    }
    // Flushed so that a command's standard output appears before any error message on standard
    // error.
    std::cout.flush();
    if (!failed) continue;
    // An exception with empty text still yields a message.
    if (message.empty()) message = "the command failed";
    std::cerr << "error: line " << number << ": " << message << std::endl;
    result = kExitScriptFailed;
    if (onFailure == TScriptFailure::sfStop) break;
  }
  return result;
}

} // namespace tabulora::cli
