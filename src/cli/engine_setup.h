#pragma once
// Everything tabulora-cli sets up before it touches a book: the formula
// engine for every new book, the locale, and the message reporter that prints
// the engine's messages on standard error and keeps them for the `messages`
// script command.

#include "platform/format_settings.h"
#include "platform/message_reporter.h"

#include <string>
#include <vector>

namespace tabulora {
class TcxCustomSpreadSheetBook;
}

namespace tabulora::cli {

// Installs the formula engine maker for every book created from now on.
void InstallFormulaEngine();

// Gives the book the locale's conventions and makes text comparisons follow it.
void ApplyLocale(TcxCustomSpreadSheetBook& book, const TFormatSettings& settings);

class TCliMessageReporter : public IMessageReporter {
public:
  void Report(TMessageKind kind, const std::u16string& text) override;
  // The messages reported since the last call, forgotten afterwards.
  std::vector<std::u16string> Take();

private:
  std::vector<std::u16string> FPending;
};

} // namespace tabulora::cli
