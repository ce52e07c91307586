#pragma once
// The pieces every script command is made of: the context it works on (the
// book and the collected engine messages), the cursor over the words of its
// line, its entry in the command table, and the error that fails it.

#include "platform/geometry.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulora {
class TcxSpreadSheetBook;
}

namespace tabulora::cli {

class TCliMessageReporter;

// A command that cannot do what its line asks; the runner prints the message
// with the line number.
class EScriptError : public std::exception {
public:
  explicit EScriptError(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

struct TScriptContext {
  TcxSpreadSheetBook& Book;
  TCliMessageReporter& Reporter;
};

// The words of one command line after the command name. Words are separated
// by blanks; a TEXT argument is the rest of the line after the single blank
// that follows the previous word, taken verbatim.
class TScriptArguments {
public:
  explicit TScriptArguments(std::string_view rest) : FRest(rest) {}

  bool AtEnd() const;
  // The next word; fails naming `what` when there is none.
  std::string_view Word(std::string_view what);
  std::optional<std::string_view> OptionalWord();
  // The rest of the line, verbatim (may be empty).
  std::u16string Text();
  // Fails when words are left over.
  void End();

  TPoint Ref();
  TRect Range();
  std::int32_t Integer(std::string_view what, std::int64_t minimum, std::int64_t maximum);
  bool OnOff();
  // The word, which must be one of the choices; returns its position.
  std::size_t Choice(std::string_view what, std::initializer_list<std::string_view> choices);

private:
  std::string_view FRest;
};

using TScriptHandler = std::function<void(TScriptContext&, TScriptArguments&)>;

struct TScriptCommand {
  std::string Name;
  std::string Syntax;   // the arguments, for the help text
  std::string Summary;  // one line of help
  TScriptHandler Handler;
};

class TScriptCommandTable {
public:
  void Add(TScriptCommand command);
  const TScriptCommand* Find(std::string_view name) const;
  const std::vector<TScriptCommand>& Commands() const { return FCommands; }

private:
  std::vector<TScriptCommand> FCommands;
  std::map<std::string, std::size_t, std::less<>> FIndex;
};

// Every script command, in help order.
const TScriptCommandTable& ScriptCommands();

// The command groups (one source file each).
void RegisterSheetCommands(TScriptCommandTable& table);
void RegisterCellCommands(TScriptCommandTable& table);
void RegisterStyleCommands(TScriptCommandTable& table);
void RegisterStructureCommands(TScriptCommandTable& table);
void RegisterClipboardCommands(TScriptCommandTable& table);
void RegisterBookCommands(TScriptCommandTable& table);

// UTF-8 text of an engine text, and the reverse.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

} // namespace tabulora::cli
