#pragma once
// The command line of tabulora-cli: global options anywhere, then one command
// with its own arguments and options. Problems are usage errors (exit 1).

#include "cli/file_formats.h"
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
// How an imported field enters its cell: typed, or kept as the text it is.
enum class TFieldEntry { feTyped, fePlainText };

struct TCliInvocation {
  TCliCommand Command = TCliCommand::ccHelp;
  TFormatSettings Locale;
  std::optional<bool> Progress;  // unset: on when standard error is a terminal
  std::vector<std::string> Files;  // the command's file operands
  // info
  bool Json = false;
  // cat, and convert when it writes a text table
  std::optional<std::string> Sheet;  // NAME, INDEX or "all"
  std::optional<std::string> Range;
  TCatContent Content = TCatContent::ccDisplay;
  bool Tsv = false;  // cat only
  // convert: the formats of Files[0] and Files[1], from --from and --to or
  // the extensions
  TFileFormat Source = TFileFormat::ffXls;
  TFileFormat Target = TFileFormat::ffXls;
  std::optional<char> Separator;  // of the CSV side(s); unset: a comma
  bool Bom = false;
  TFieldEntry Entry = TFieldEntry::feTyped;
  TTextEncoding Encoding = TTextEncoding::teUtf8;
  // run
  std::optional<std::string> Script;
  bool KeepGoing = false;

  // The field separator of a text table of that format in this invocation.
  char SeparatorOf(TFileFormat format) const {
    return format == TFileFormat::ffCsv ? Separator.value_or(',') : DefaultSeparator(format);
  }
};

TCliInvocation ParseCommandLine(const std::vector<std::string>& arguments);

// The full help: commands, options and every script command.
std::string HelpText();

} // namespace tabulora::cli
