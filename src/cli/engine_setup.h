#pragma once
// What tabulora-cli sets up around a book: the locale, and the message
// reporter that prints the engine's messages on standard error and keeps them
// for the `messages` script command and the warnings of `info`.

#include "platform/format_settings.h"
#include "platform/message_reporter.h"

#include <string>
#include <vector>

namespace tabulora {
class TcxCustomSpreadSheetBook;
}

namespace tabulora::cli {

// Loads a workbook file into the book. Functions the engine does not know
// are no failure (the data is there): their message goes to the reporter.
void LoadWorkbook(TcxCustomSpreadSheetBook& book, const std::string& fileName);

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
