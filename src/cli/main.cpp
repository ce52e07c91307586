// tabulora-cli: the Tabulora engine for scripts and batch work.

#include "cli/command_line.h"
#include "cli/engine_setup.h"
#include "cli/exit_codes.h"
#include "cli/progress_display.h"
#include "cli/script_command.h"
#include "cli/script_runner.h"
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

// Runs a file step; an engine failure is reported with the file's name.
template <class TStep>
bool FileStep(const char* verb, const std::string& fileName, TStep step) {
  try {
    step();
    return true;
  } catch (const EdxException& e) {
    std::cerr << "tabulora-cli: cannot " << verb << " '" << fileName << "': " << ToUtf8(e.Message())
              << '\n';
  } catch (const std::exception& e) {
    std::cerr << "tabulora-cli: cannot " << verb << " '" << fileName << "': " << e.what() << '\n';
  }
  return false;
}

int RunCommand(const TCliInvocation& invocation) {
  switch (invocation.Command) {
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
    scriptFile.open(*invocation.Script, std::ios::binary);
    if (!scriptFile) {
      std::cerr << "tabulora-cli: cannot read the script '" << *invocation.Script << "'\n";
      return kExitFileError;
    }
  }

  TCliMessageReporter reporter;
  TScopedMessageReporter reporterScope(reporter);
  TcxSpreadSheetBook book;
  ApplyLocale(book, invocation.Locale);
  std::unique_ptr<TProgressDisplay> progress;
  if (invocation.Progress.value_or(isatty(STDERR_FILENO) != 0))
    progress = std::make_unique<TProgressDisplay>(book);

  if (!invocation.Files.empty() &&
      !FileStep("read", invocation.Files.front(),
                [&] { LoadWorkbook(book, invocation.Files.front()); }))
    return kExitFileError;

  switch (invocation.Command) {
    case TCliCommand::ccInfo:
      PrintWorkbookInfo(book, reporter.Take());
      return kExitSuccess;
    case TCliCommand::ccCat:
      PrintSheets(book, invocation);
      return kExitSuccess;
    case TCliCommand::ccConvert:
      return FileStep("write", invocation.Files[1], [&] { book.SaveToFile(invocation.Files[1]); })
                 ? kExitSuccess
                 : kExitFileError;
    default: break;
  }
  TScriptContext context{book, reporter};
  return RunScript(invocation.Script ? scriptFile : std::cin, context,
                   invocation.KeepGoing ? TScriptFailure::sfKeepGoing : TScriptFailure::sfStop);
}

} // namespace

} // namespace tabulora::cli

int main(int argc, char** argv) {
  using namespace tabulora::cli;
  try {
    const TCliInvocation invocation =
        ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    return RunCommand(invocation);
  } catch (const EUsageError& e) {
    std::cerr << "tabulora-cli: " << e.what() << "\nTry 'tabulora-cli --help'.\n";
    return kExitUsage;
  }
}
