#include "cli/command_line.h"

#include "cli/script_command.h"

namespace tabulora::cli {

namespace {

constexpr std::string_view kHelpHead =
    "Usage: tabulora-cli [OPTIONS] COMMAND [ARGS...]\n"
    "\n"
    "The Tabulora workbook engine for scripts: inspect, print, convert and edit\n"
    "Excel 97-2003 (.xls) workbooks.\n"
    "\n"
    "Commands:\n"
    "  info FILE            sheets (visibility, used range, cells, formulas, merged\n"
    "                       areas), defined names and warnings of a workbook\n"
    "  cat FILE [--sheet NAME|INDEX|all] [--range A1:D10]\n"
    "           [--values | --raw | --formulas] [--tsv]\n"
    "                       a sheet as CSV (RFC 4180, UTF-8) of the display texts;\n"
    "                       --values: values unformatted, --raw: stored texts,\n"
    "                       --formulas: edit texts; --tsv: tab-separated\n"
    "  convert IN.xls OUT.xls   load a workbook and save it again\n"
    "  run [FILE] [--script SCRIPT] [--keep-going]\n"
    "                       run an edit script (standard input without --script)\n"
    "                       against FILE or a new book\n"
    "\n"
    "Options:\n"
    "  --locale NAME        locale of numbers and dates (default en-US; known: ";

constexpr std::string_view kHelpOptions =
    "  --progress           progress bar on standard error while loading and saving\n"
    "                       (default: on when standard error is a terminal)\n"
    "  --no-progress        no progress bar\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 usage error, 2 a file could not be read or written,\n"
    "3 a script command failed.\n"
    "\n"
    "Script commands (one per line; blank lines and lines starting with # are\n"
    "skipped; REF is a cell such as B7, RANGE is REF or REF:REF, TEXT is the rest of\n"
    "the line after the single blank that follows the previous word):\n";

// The value of an option given as "--name VALUE" or "--name=VALUE".
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                                       std::string_view name) {
  const std::string& argument = arguments[i];
  if (argument == name) {
    if (i + 1 >= arguments.size()) throw EUsageError("option " + std::string(name) + " needs a value");
    return arguments[++i];
  }
  if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
      argument[name.size()] == '=')
    return argument.substr(name.size() + 1);
  return std::nullopt;
}

void SetContent(TCliInvocation& invocation, TCatContent content, bool& contentSet) {
  if (contentSet) throw EUsageError("--values, --raw and --formulas exclude each other");
  invocation.Content = content;
  contentSet = true;
}

} // namespace

TCliInvocation ParseCommandLine(const std::vector<std::string>& arguments) {
  TCliInvocation invocation;
  std::optional<std::string> command;
  bool contentSet = false;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      invocation.Command = TCliCommand::ccHelp;
      return invocation;
    }
    if (argument == "--version") {
      invocation.Command = TCliCommand::ccVersion;
      return invocation;
    }
    if (const auto locale = OptionValue(arguments, i, "--locale")) {
      const auto settings = TFormatSettings::ForLocale(*locale);
      if (!settings)
        throw EUsageError("unknown locale '" + *locale + "' (known: " +
                          std::string(TFormatSettings::KnownLocaleNames()) + ")");
      invocation.Locale = *settings;
    } else if (argument == "--progress") {
      invocation.Progress = true;
    } else if (argument == "--no-progress") {
      invocation.Progress = false;
    } else if (const auto sheet = OptionValue(arguments, i, "--sheet")) {
      invocation.Sheet = *sheet;
    } else if (const auto range = OptionValue(arguments, i, "--range")) {
      invocation.Range = *range;
    } else if (argument == "--values") {
      SetContent(invocation, TCatContent::ccValues, contentSet);
    } else if (argument == "--raw") {
      SetContent(invocation, TCatContent::ccRaw, contentSet);
    } else if (argument == "--formulas") {
      SetContent(invocation, TCatContent::ccFormulas, contentSet);
    } else if (argument == "--tsv") {
      invocation.Tsv = true;
    } else if (const auto script = OptionValue(arguments, i, "--script")) {
      invocation.Script = *script;
    } else if (argument == "--keep-going") {
      invocation.KeepGoing = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      throw EUsageError("unknown command or option '" + argument + "'");
    } else if (!command) {
      command = argument;
    } else {
      operands.push_back(argument);
    }
  }
  if (!command) throw EUsageError("no command given");

  struct TCommandShape {
    std::string_view Name;
    TCliCommand Command;
    std::size_t MinFiles, MaxFiles;
    bool CatOptions, RunOptions;
  };
  static constexpr TCommandShape kShapes[] = {
      {"info", TCliCommand::ccInfo, 1, 1, false, false},
      {"cat", TCliCommand::ccCat, 1, 1, true, false},
      {"convert", TCliCommand::ccConvert, 2, 2, false, false},
      {"run", TCliCommand::ccRun, 0, 1, false, true},
  };
  const TCommandShape* shape = nullptr;
  for (const TCommandShape& candidate : kShapes)
    if (candidate.Name == *command) shape = &candidate;
  if (!shape) throw EUsageError("unknown command or option '" + *command + "'");
  invocation.Command = shape->Command;
  if (operands.size() < shape->MinFiles) throw EUsageError(*command + ": missing file name");
  if (operands.size() > shape->MaxFiles)
    throw EUsageError(*command + ": unexpected argument '" + operands[shape->MaxFiles] + "'");
  const bool catOptions = invocation.Sheet || invocation.Range || contentSet || invocation.Tsv;
  if (catOptions && !shape->CatOptions)
    throw EUsageError(*command + " takes none of --sheet, --range, --values, --raw, --formulas, --tsv");
  if ((invocation.Script || invocation.KeepGoing) && !shape->RunOptions)
    throw EUsageError(*command + " takes neither --script nor --keep-going");
  invocation.Files = std::move(operands);
  return invocation;
}

std::string HelpText() {
  std::string text(kHelpHead);
  text += std::string(TFormatSettings::KnownLocaleNames()) + ")\n";
  text += kHelpOptions;
  for (const TScriptCommand& command : ScriptCommands().Commands()) {
    std::string head = "  " + command.Name + (command.Syntax.empty() ? "" : " " + command.Syntax);
    text += head + "\n      " + command.Summary;
    text += "\n";
  }
  return text;
}

} // namespace tabulora::cli
