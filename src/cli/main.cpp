// tabulora-cli: the Tabulora engine for scripts and batch work.

#include "cli/command_line.h"
#include "cli/engine_setup.h"
#include "cli/exit_codes.h"
#include "cli/progress_display.h"
#include "cli/script_command.h"
#include "cli/script_runner.h"
#include "model/book.h"
#include "platform/platform_services.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <memory>

namespace tabulora::cli {

namespace {

constexpr std::string_view kLoadSaveMissing =
    "the book's load and save entry points are not available in this build";

int RunCommand(const TCliInvocation& invocation) {
  switch (invocation.Command) {
    case TCliCommand::ccHelp:
      std::cout << HelpText();
      return kExitSuccess;
    case TCliCommand::ccVersion:
      std::cout << "tabulora-cli " << TABULORA_VERSION << '\n';
      return kExitSuccess;
    case TCliCommand::ccInfo:
    case TCliCommand::ccCat:
    case TCliCommand::ccConvert:
      std::cerr << "tabulora-cli: cannot read '" << invocation.Files.front()
                << "': " << kLoadSaveMissing << '\n';
      return kExitFileError;
    case TCliCommand::ccRun: break;
  }

  if (!invocation.Files.empty()) {
    std::cerr << "tabulora-cli: cannot read '" << invocation.Files.front()
              << "': " << kLoadSaveMissing << '\n';
    return kExitFileError;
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
  InstallFormulaEngine();
  TcxSpreadSheetBook book;
  ApplyLocale(book, invocation.Locale);
  std::unique_ptr<TProgressDisplay> progress;
  if (invocation.Progress.value_or(isatty(STDERR_FILENO) != 0))
    progress = std::make_unique<TProgressDisplay>(book);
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
