/*
 * Parses the tool's argument list into a TCliInvocation and builds the help text. ParseCommandLine
 * walks the arguments once. --help and --version stop parsing at once. Options are recognised
 * anywhere and recorded both in the invocation and, by name, in TGivenOptions. The first
 * non-option word is the command and later ones are operands. After the walk the command is looked
 * up in a shape table that fixes its operand count and the option groups it accepts. For convert,
 * the file formats are then resolved and checked against the options given, and every problem is
 * thrown as EUsageError.
 */
#include "cli/command_line.h"

#include "cli/script_command.h"


namespace tabulora::cli {

namespace {

// The help is split around the list of known locales, which HelpText inserts between kHelpHead and
// kHelpOptions, so kHelpHead ends inside the parenthesis of the --locale line.
constexpr std::string_view kHelpHead =
    "Usage: tabulora-cli [OPTIONS] COMMAND [ARGS...]\n"
    "\n"
    "The Tabulora workbook engine for scripts: inspect, print, convert and edit\n"
    "Excel 97-2003 (.xls) workbooks.\n"
    "\n"
    "Commands:\n"
    "  info FILE [--json]   sheets (visibility, used range, cells, formulas, merged\n"
    "                       areas), defined names and warnings of a workbook;\n"
    "                       --json: the same facts as one JSON object\n"
    "  cat FILE [--sheet NAME|INDEX|all] [--range A1:D10]\n"
    "           [--values | --raw | --formulas] [--tsv]\n"
    "                       a sheet as CSV (RFC 4180, UTF-8) of the display texts;\n"
    "                       --values: values unformatted, --raw: stored texts,\n"
    "                       --formulas: edit texts; --tsv: tab-separated\n"
    "  convert IN OUT [--from FORMAT] [--to FORMAT] [--separator CHAR]\n"
    "                       convert between .xls, .csv (RFC 4180, UTF-8) and .tsv\n"
    "                       or .txt (tab-separated); each file's format comes from\n"
    "                       its extension or from --from/--to (xls, csv, tsv, txt);\n"
    "                       --separator: the field separator of CSV (default ',';\n"
    "                       'tab' for a tab)\n"
    "    to CSV/TSV: [--sheet NAME|INDEX|all] [--range A1:D10]\n"
    "                [--values | --raw | --formulas] [--bom]\n"
    "                       the texts of the active sheet as cat prints them;\n"
    "                       --sheet all: one file per sheet, the caption inserted\n"
    "                       before OUT's extension (out.Sheet1.csv); --bom: start\n"
    "                       with a UTF-8 byte order mark\n"
    "    from CSV/TSV: [--text] [--encoding utf-8|cp1252]\n"
    "                       a new book with one sheet named after IN; every field\n"
    "                       is typed as if entered (numbers, dates, currency,\n"
    "                       percentages, booleans, formulas, in the --locale);\n"
    "                       --text: every field stays text; --encoding cp1252:\n"
    "                       read Windows-1252 instead of UTF-8\n"
    "  run [FILE] [--script SCRIPT] [--keep-going]\n"
    "                       run an edit script (standard input without --script)\n"
    "                       against FILE or a new book\n"
    "\n"
    "Options:\n"
    "  --locale NAME        locale of numbers and dates (default en-US; known: ";

constexpr std::string_view kHelpOptions =
    "  --progress           progress bar on standard error while loading, reading a\n"
    "                       text table and saving (default: on when standard error\n"
    "                       is a terminal)\n"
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
  // When the value is a separate argument, i is advanced past it so the caller's loop resumes
  // after it. "--sheet Data" moves i to Data's index and returns "Data"; "--sheet=Data" leaves i
  // alone and returns "Data"; "--sheet=" returns an empty value; "--sheetX" returns nothing
  // because the character after the name must be '='.
  const std::string& argument = arguments[i];
  if (argument == name) {
    // A value-taking option given as the last argument is an error rather than an empty value.
    if (i + 1 >= arguments.size()) throw EUsageError("option " + std::string(name) + " needs a value");
    return arguments[++i];
  }
  if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
      argument[name.size()] == '=')
    return argument.substr(name.size() + 1);
  return std::nullopt;
}

void SetContent(TCliInvocation& invocation, TCatContent content, bool& contentSet) {
  // A second content option is rejected, even when it repeats the first one.
  if (contentSet) throw EUsageError("--values, --raw and --formulas exclude each other");
  invocation.Content = content;
  contentSet = true;
}

TFileFormat FormatValue(const std::string& option, const std::string& value) {
  if (const auto format = FileFormatByName(value)) return *format;
  throw EUsageError("unknown format '" + value + "' for " + option + " (known: " +
                    std::string(KnownFormatNames()) + ")");
}

// One printable ASCII character other than the double quote, which quotes
// fields, or a tab ("tab" or a tab itself).
char SeparatorValue(const std::string& value) {
  if (value == "tab" || value == "\t") return '\t';
  // Blanks, control characters, DEL, bytes outside ASCII and the double quote are refused: ';' is
  // accepted, ' ' and '"' are not.
  if (value.size() == 1 && value[0] > ' ' && value[0] < 0x7F && value[0] != '"') return value[0];
  throw EUsageError("--separator takes one ASCII character other than a double quote, or 'tab' (got '" +
                    value + "')");
}

// The options given beyond the global ones, by what they belong to; for
// the checks that a command takes them.
struct TGivenOptions {
  // Each list holds the option names as typed, without any =VALUE, so an error message can quote
  // the first one given.
  std::vector<std::string> Table;    // --sheet --range --values --raw --formulas
  std::vector<std::string> Tsv;      // --tsv
  std::vector<std::string> Script;   // --script --keep-going
  std::vector<std::string> Json;     // --json
  std::vector<std::string> Formats;  // --from --to
  std::vector<std::string> Writing;  // --bom
  std::vector<std::string> Reading;  // --text --encoding
  // --separator has a list of its own because convert checks it against either side being CSV,
  // unlike the writing and reading groups.
  std::vector<std::string> Separator;
};

TFileFormat FileFormatOf(const std::string& file, const std::optional<TFileFormat>& named) {
  // An explicit --from or --to wins over the file's extension.
  if (named) return *named;
  if (const auto format = FileFormatOfPath(file)) return *format;
  throw EUsageError("convert: unknown file type of '" + file + "' (known: " +
                    std::string(KnownExtensions()) + "; or name the format with --from and --to)");
}

// Which options convert takes follows from what it reads and writes.
void CheckConvertOptions(const TCliInvocation& invocation, const TGivenOptions& given) {
  if (!given.Tsv.empty())
    throw EUsageError("convert does not take --tsv (write a .tsv file or give --to tsv)");
  // Table options and --bom need a text-table target, while --text and --encoding need a
  // text-table source.
  const bool writesTable = IsTextTable(invocation.Target);
  const bool readsTable = IsTextTable(invocation.Source);
  for (const auto* options : {&given.Table, &given.Writing})
    if (!options->empty() && !writesTable)
      throw EUsageError("convert: " + options->front() + " applies only when writing CSV or TSV");
  if (!given.Reading.empty() && !readsTable)
    throw EUsageError("convert: " + given.Reading.front() + " applies only when reading CSV or TSV");
  // --separator is allowed when either side is CSV; with tsv or txt on both sides it is refused.
  if (!given.Separator.empty() && invocation.Source != TFileFormat::ffCsv &&
      invocation.Target != TFileFormat::ffCsv)
    throw EUsageError("convert: --separator applies only to CSV (tab-separated files keep the tab)");
}

} // namespace

TCliInvocation ParseCommandLine(const std::vector<std::string>& arguments) {
  TCliInvocation invocation;
  std::optional<std::string> command;
  // Lets SetContent refuse a second one of --values, --raw and --formulas.
  bool contentSet = false;
  // Kept aside until the command is known, since they become Source and Target only for convert.
  std::optional<TFileFormat> from, to;
  TGivenOptions given;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The option name without any =VALUE part, used only for messages; for an option given as
    // separate words this is the whole argument.
    const std::string name = argument.substr(0, argument.find('='));
    // Help and version return at once, so arguments after them, even invalid ones, are never
    // checked.
    if (argument == "--help" || argument == "-h") {
      invocation.Command = TCliCommand::ccHelp;
      return invocation;
    }
    if (argument == "--version") {
      invocation.Command = TCliCommand::ccVersion;
      return invocation;
    }
    // OptionValue returns nothing for a non-matching argument without touching i, so only the
    // branch that matches consumes a value.
    if (const auto locale = OptionValue(arguments, i, "--locale")) {
      const auto settings = TFormatSettings::ForLocale(*locale);
      if (!settings)
        throw EUsageError("unknown locale '" + *locale + "' (known: " +
                          std::string(TFormatSettings::KnownLocaleNames()) + ")");
      // A later --locale replaces an earlier one; the other single-value options behave the same
      // way.
      invocation.Locale = *settings;
    } else if (argument == "--progress") {
      invocation.Progress = true;
    } else if (argument == "--no-progress") {
      invocation.Progress = false;
    } else if (const auto sheet = OptionValue(arguments, i, "--sheet")) {
      invocation.Sheet = *sheet;
      given.Table.push_back(name);
    } else if (const auto range = OptionValue(arguments, i, "--range")) {
      invocation.Range = *range;
      given.Table.push_back(name);
    } else if (argument == "--values") {
      SetContent(invocation, TCatContent::ccValues, contentSet);
      given.Table.push_back(name);
    } else if (argument == "--raw") {
      SetContent(invocation, TCatContent::ccRaw, contentSet);
      given.Table.push_back(name);
    } else if (argument == "--formulas") {
      SetContent(invocation, TCatContent::ccFormulas, contentSet);
      given.Table.push_back(name);
    } else if (argument == "--tsv") {
      invocation.Tsv = true;
      given.Tsv.push_back(name);
    } else if (const auto script = OptionValue(arguments, i, "--script")) {
      invocation.Script = *script;
      given.Script.push_back(name);
    } else if (argument == "--keep-going") {
      invocation.KeepGoing = true;
      given.Script.push_back(name);
    } else if (argument == "--json") {
      invocation.Json = true;
      given.Json.push_back(name);
    } else if (const auto format = OptionValue(arguments, i, "--from")) {
      from = FormatValue(name, *format);
      given.Formats.push_back(name);
    } else if (const auto format = OptionValue(arguments, i, "--to")) {
      to = FormatValue(name, *format);
      given.Formats.push_back(name);
    } else if (const auto separator = OptionValue(arguments, i, "--separator")) {
      invocation.Separator = SeparatorValue(*separator);
      given.Separator.push_back(name);
    } else if (argument == "--bom") {
      invocation.Bom = true;
      given.Writing.push_back(name);
    } else if (argument == "--text") {
      invocation.Entry = TFieldEntry::fePlainText;
      given.Reading.push_back(name);
    } else if (const auto encoding = OptionValue(arguments, i, "--encoding")) {
      const auto known = TextEncodingByName(*encoding);
      if (!known)
        throw EUsageError("unknown encoding '" + *encoding + "' (known: " +
                          std::string(KnownEncodingNames()) + ")");
      invocation.Encoding = *known;
      given.Reading.push_back(name);
    } else if (argument.size() > 1 && argument[0] == '-') {
      throw EUsageError("unknown command or option '" + argument + "'");
    } else if (!command) {
      command = argument;
    } else {
      operands.push_back(argument);
    }
  }
  if (!command) throw EUsageError("no command given");

  // For each command, the operand range it accepts and whether it takes the cat or run option
  // groups.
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
  // The command word must match exactly, including case.
  for (const TCommandShape& candidate : kShapes)
    if (candidate.Name == *command) shape = &candidate;
  if (!shape) throw EUsageError("unknown command or option '" + *command + "'");
  invocation.Command = shape->Command;
  // convert needs exactly two operands and run accepts none or one; the first surplus operand is
  // named in the error.
  if (operands.size() < shape->MinFiles) throw EUsageError(*command + ": missing file name");
  if (operands.size() > shape->MaxFiles)
    throw EUsageError(*command + ": unexpected argument '" + operands[shape->MaxFiles] + "'");
  invocation.Files = std::move(operands);

  const bool isConvert = invocation.Command == TCliCommand::ccConvert;
  // convert is exempt here because CheckConvertOptions judges table options by the target format
  // and refuses --tsv itself.
  const bool catOptions = !given.Table.empty() || !given.Tsv.empty();
  if (catOptions && !shape->CatOptions && !isConvert)
    throw EUsageError(*command + " takes none of --sheet, --range, --values, --raw, --formulas, --tsv");
  if (!given.Script.empty() && !shape->RunOptions)
    throw EUsageError(*command + " takes neither --script nor --keep-going");
  if (!given.Json.empty() && invocation.Command != TCliCommand::ccInfo)
    throw EUsageError(*command + " does not take --json");
  // Format, separator, writing and reading options belong to convert alone.
  for (const auto* options : {&given.Formats, &given.Separator, &given.Writing, &given.Reading})
    if (!options->empty() && !isConvert)
      throw EUsageError(*command + " does not take " + options->front() + " (only convert does)");
  // The operand count has been checked by this point, so Files[0] and Files[1] exist.
  if (isConvert) {
    invocation.Source = FileFormatOf(invocation.Files[0], from);
    invocation.Target = FileFormatOf(invocation.Files[1], to);
    CheckConvertOptions(invocation, given);
  }
  return invocation;
}

std::string HelpText() {
  std::string text(kHelpHead);
  text += std::string(TFormatSettings::KnownLocaleNames()) + ")\n";
  text += kHelpOptions;
  // Script commands are listed from the registered table, each with its name and syntax on one
  // line (the name alone when the syntax is empty) and its summary indented below.
  for (const TScriptCommand& command : ScriptCommands().Commands()) {
    std::string head = "  " + command.Name + (command.Syntax.empty() ? "" : " " + command.Syntax);
    text += head + "\n      " + command.Summary;
    text += "\n";
  }
  return text;
}

} // namespace tabulora::cli
