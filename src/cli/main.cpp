// tabulora-cli: the Tabulora engine for scripts and batch work.

#include "cli/cell_address.h"
#include "cli/command_line.h"
#include "cli/engine_setup.h"
#include "cli/exit_codes.h"
#include "cli/progress_display.h"
#include "cli/replacing_file.h"
#include "cli/script_command.h"
#include "cli/script_runner.h"
#include "cli/text_table_export.h"
#include "cli/text_table_import.h"
#include "cli/workbook_commands.h"
#include "model/book.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <memory>

namespace tabulora::cli {

namespace {

// Runs a file step; a failure is reported with the file's name. Usage errors
// (a sheet the book does not have, say) pass on to the caller.
template <class TStep>
bool FileStep(const char* verb, const std::string& fileName, TStep step) {
  // The message names the path an EFileError carries when there is one, because a step may fail on
  // a file other than fileName: an export writes one file per sheet.
  auto report = [&](const std::string& file, const std::string& message) {
    std::cerr << "tabulora-cli: cannot " << verb << " '" << file << "': " << message << '\n';
  };
  try {
    step();
    return true;
  } catch (const EUsageError&) {
    throw;
  } catch (const EFileError& e) {
    report(e.Path(), e.what());
  } catch (const EdxException& e) {
    // Engine exceptions carry UTF-16 text, converted here for the terminal.
    report(fileName, ToUtf8(e.Message()));
  } catch (const std::exception& e) {
    report(fileName, e.what());
  }
  return false;
}

// Dropped fields and rows are each warned about only when their count is above zero; the read
// itself still counts as a success.
void WarnLeftOut(const std::string& fileName, const TLeftOutCounts& leftOut) {
  if (leftOut.Fields > 0)
    std::cerr << "tabulora-cli: warning: '" << fileName << "': " << leftOut.Fields
              << " fields beyond column IV left out (a sheet holds " << kSheetColumnCount
              << " columns)\n";
  if (leftOut.Rows > 0)
    std::cerr << "tabulora-cli: warning: '" << fileName << "': " << leftOut.Rows
              << " rows beyond row " << kSheetRowCount << " left out (a sheet holds "
              << kSheetRowCount << " rows)\n";
}

// The command's input: a workbook file, or for convert a text table.
bool ReadInput(TcxSpreadSheetBook& book, const TCliInvocation& invocation) {
  const std::string& fileName = invocation.Files.front();
  // Only convert reads text tables; info, cat and scripts load their input as a workbook whatever
  // its extension.
  if (invocation.Command == TCliCommand::ccConvert && IsTextTable(invocation.Source)) {
    const TTextTableImport options{invocation.SeparatorOf(invocation.Source), invocation.Encoding,
                                   invocation.Entry};
    TLeftOutCounts leftOut;
    if (!FileStep("read", fileName, [&] {
          leftOut = ImportTextTable(book, ReadTextTableFile(fileName), SheetCaptionForFile(fileName),
                                    options);
        }))
      return false;
    WarnLeftOut(fileName, leftOut);
    return true;
  }
  return FileStep("read", fileName, [&] { LoadWorkbook(book, fileName); });
}

bool WriteOutput(TcxSpreadSheetBook& book, const TCliInvocation& invocation) {
  // Files[1] is the second file on the command line, the output of convert.
  const std::string& fileName = invocation.Files[1];
  if (IsTextTable(invocation.Target))
    return FileStep("write", fileName, [&] { ExportTextTables(book, invocation); });
  return FileStep("write", fileName, [&] { book.SaveToFile(fileName); });
}

int RunCommand(const TCliInvocation& invocation) {
  switch (invocation.Command) {
    // Help and version return before any script, book or file is touched.
    case TCliCommand::ccHelp:
      std::cout << HelpText();
      return kExitSuccess;
    case TCliCommand::ccVersion:
      std::cout << "tabulora-cli " << TABULORA_VERSION << '\n';
      return kExitSuccess;
    default: break;
  }

  std::ifstream scriptFile;
  if (invocation.Script) {
    // Opened before the book is built and the input read, so a missing script fails with exit code
    // 2 without loading anything. Binary mode keeps CR characters, which RunScript strips itself.
    scriptFile.open(*invocation.Script, std::ios::binary);
    if (!scriptFile) {
      std::cerr << "tabulora-cli: cannot read the script '" << *invocation.Script << "'\n";
      return kExitFileError;
    }
  }

  // Declared first so it is destroyed last, after the scope object and the book. It collects the
  // engine's messages from loading on, for info and for the script.
  TCliMessageReporter reporter;
  TScopedMessageReporter reporterScope(reporter);
  TcxSpreadSheetBook book;
  ApplyLocale(book, invocation.Locale);
  // Declared after the book so it is destroyed first and clears OnProgress while the book still
  // exists.
  std::unique_ptr<TProgressDisplay> progress;
  // An explicit --progress setting wins; without one, the bar is shown only when standard error is
  // a terminal.
  if (invocation.Progress.value_or(isatty(STDERR_FILENO) != 0))
    progress = std::make_unique<TProgressDisplay>(book);

  // With no files (a script working on a new, empty book) nothing is read.
  if (!invocation.Files.empty() && !ReadInput(book, invocation)) return kExitFileError;

  switch (invocation.Command) {
    case TCliCommand::ccInfo:
      // Take hands over the messages gathered while loading, such as the unknown-function warning
      // from LoadWorkbook.
      if (invocation.Json)
        PrintWorkbookInfoJson(book, reporter.Take());
      else
        PrintWorkbookInfo(book, reporter.Take());
      return kExitSuccess;
    case TCliCommand::ccCat:
      PrintSheets(book, invocation);
      return kExitSuccess;
    case TCliCommand::ccConvert:
      return WriteOutput(book, invocation) ? kExitSuccess : kExitFileError;
    default: break;
  }
  // Every remaining command runs a script, from the --script file or else from standard input.
  TScriptContext context{book, reporter};
  return RunScript(invocation.Script ? scriptFile : std::cin, context,
                   invocation.KeepGoing ? TScriptFailure::sfKeepGoing : TScriptFailure::sfStop);
}

} // namespace

} // namespace tabulora::cli

int main(int argc, char** argv) {
  using namespace tabulora::cli;
  try {
    // argv[0], the program's name, is left out of the arguments.
    const TCliInvocation invocation =
        ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    return RunCommand(invocation);
  } catch (const EUsageError& e) {
    // Only usage errors are caught here; file and script failures are reported inside RunCommand
    // with their own exit codes.
    std::cerr << "tabulora-cli: " << e.what() << "\nTry 'tabulora-cli --help'.\n";
    return kExitUsage;
  }
}
