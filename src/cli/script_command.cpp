/*
 * Provides the argument cursor that script commands read their line with, and the command table
 * they register into. TScriptArguments holds one string_view into the line and each reader
 * advances it, so arguments are read in line order and the line must outlive the cursor; every
 * parse failure becomes EScriptError. ScriptCommands builds the table once, on first use, from the
 * six register functions, and the runner looks command names up in it.
 */
#include "cli/script_command.h"

#include "cli/cell_address.h"
#include "platform/unicode_text.h"

#include <charconv>

namespace tabulora::cli {

namespace {

// Only spaces count as blanks; a tab stays part of a word.
std::string_view SkipBlanks(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string Joined(std::initializer_list<std::string_view> words, std::string_view separator) {
  std::string text;
  for (std::string_view word : words) {
    if (!text.empty()) text += separator;
    text += word;
  }
  return text;
}

} // namespace

std::string ToUtf8(std::u16string_view text) { return Utf16ToUtf8(text); }
std::u16string ToUtf16(std::string_view text) { return Utf8ToUtf16(text); }

bool TScriptArguments::AtEnd() const { return SkipBlanks(FRest).empty(); }

// Leading spaces are skipped, so words may be separated by several: for "  A1 hello world" the
// word is "A1" and the rest becomes "hello world".
std::optional<std::string_view> TScriptArguments::OptionalWord() {
  FRest = SkipBlanks(FRest);
  if (FRest.empty()) return std::nullopt;
  const std::size_t end = FRest.find(' ');
  const std::string_view word = FRest.substr(0, end);
  // The one blank after the word belongs to the word; a TEXT starts after it.
  FRest = end == std::string_view::npos ? std::string_view() : FRest.substr(end + 1);
  return word;
}

std::string_view TScriptArguments::Word(std::string_view what) {
  const auto word = OptionalWord();
  if (!word) throw EScriptError("missing " + std::string(what));
  return *word;
}

// No blanks are skipped here: for the line "x  hi", after reading "x" the rest is " hi", and the
// text keeps that leading space.
std::u16string TScriptArguments::Text() {
  std::u16string text = ToUtf16(FRest);
  FRest = {};
  return text;
}

void TScriptArguments::End() {
  if (!AtEnd()) throw EScriptError("unexpected '" + std::string(SkipBlanks(FRest)) + "' at the end");
}

TPoint TScriptArguments::Ref() {
  const std::string_view word = Word("cell address");
  try {
    return ParseCellRef(word);
  } catch (const EAddressError& e) {
    throw EScriptError(e.what());
  }
}

TRect TScriptArguments::Range() {
  const std::string_view word = Word("range");
  try {
    return ParseCellRange(word);
  } catch (const EAddressError& e) {
    throw EScriptError(e.what());
  }
}

std::int32_t TScriptArguments::Integer(std::string_view what, std::int64_t minimum,
                                       std::int64_t maximum) {
  const std::string_view word = Word(what);
  std::int64_t value = 0;
  // Parsed as 64-bit so that a value beyond int32 reaches the range check instead of overflowing.
  // from_chars takes no '+' or leading spaces, and the end check rejects trailing text such as
  // "12x".
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size())
    throw EScriptError("malformed " + std::string(what) + " '" + std::string(word) +
                       "' (expected a whole number)");
  if (value < minimum || value > maximum)
    throw EScriptError(std::string(what) + " " + std::string(word) + " is out of range (" +
                       std::to_string(minimum) + " to " + std::to_string(maximum) + ")");
  // The cast is exact only when the caller's range lies within int32.
  return static_cast<std::int32_t>(value);
}

// "off" is position 0 and "on" position 1; the match is case-sensitive, as in Choice.
bool TScriptArguments::OnOff() { return Choice("on or off", {"off", "on"}) == 1; }

std::size_t TScriptArguments::Choice(std::string_view what,
                                     std::initializer_list<std::string_view> choices) {
  const std::string_view word = Word(what);
  std::size_t index = 0;
  for (std::string_view choice : choices) {
    if (word == choice) return index;
    ++index;
  }
  throw EScriptError("unknown " + std::string(what) + " '" + std::string(word) + "' (expected " +
                     Joined(choices, ", ") + ")");
}

void TScriptCommandTable::Add(TScriptCommand command) {
  // A second command with the same name overwrites the index entry, so Find returns the later one
  // while both stay in Commands.
  FIndex[command.Name] = FCommands.size();
  FCommands.push_back(std::move(command));
}

const TScriptCommand* TScriptCommandTable::Find(std::string_view name) const {
  const auto found = FIndex.find(name);
  return found == FIndex.end() ? nullptr : &FCommands[found->second];
}

const TScriptCommandTable& ScriptCommands() {
  // A function-local static, built on the first call; the registration order here is the order of
  // Commands and of the help.
  static const TScriptCommandTable table = [] {
    TScriptCommandTable commands;
    RegisterSheetCommands(commands);
    RegisterCellCommands(commands);
    RegisterStyleCommands(commands);
    RegisterStructureCommands(commands);
    RegisterClipboardCommands(commands);
    RegisterBookCommands(commands);
    return commands;
  }();
  return table;
}

} // namespace tabulora::cli
