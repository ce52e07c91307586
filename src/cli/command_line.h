#pragma once
// The command line of tabulora-cli: global options anywhere, then one command
// with its own arguments and options. Problems are usage errors (exit 1).

#include "platform/format_settings.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace tabulora::cli {

class EUsageError : public std::exception {
public:
  explicit EUsageError(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

enum class TCliCommand { ccHelp, ccVersion, ccInfo, ccCat, ccConvert, ccRun };
enum class TCatContent { ccDisplay, ccValues, ccRaw, ccFormulas };

struct TCliInvocation {
  TCliCommand Command = TCliCommand::ccHelp;
  TFormatSettings Locale;
  std::optional<bool> Progress;  // unset: on when standard error is a terminal
  std::vector<std::string> Files;  // the command's file operands
  // cat
  std::optional<std::string> Sheet;  // NAME, INDEX or "all"
  std::optional<std::string> Range;
  TCatContent Content = TCatContent::ccDisplay;
  bool Tsv = false;
  // run
  std::optional<std::string> Script;
  bool KeepGoing = false;
};

TCliInvocation ParseCommandLine(const std::vector<std::string>& arguments);

// The full help: commands, options and every script command.
std::string HelpText();

} // namespace tabulora::cli
