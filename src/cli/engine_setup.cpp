#include "cli/engine_setup.h"

#include "model/book.h"
#include "platform/exceptions.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <iostream>

namespace tabulora::cli {

void LoadWorkbook(TcxCustomSpreadSheetBook& book, const std::string& fileName) {
  try {
    book.LoadFromFile(fileName);
  } catch (const ESpreadSheetError& e) {
    if (e.Message() != ResString(TResString::sStreamHasUnknownFunction)) throw;
    ReportMessage(TMessageKind::mkWarning, e.Message());
  }
}

void ApplyLocale(TcxCustomSpreadSheetBook& book, const TFormatSettings& settings) {
  SetCollationLocale(settings.LocaleName);
  book.SetFormatSettings(settings);
}

void TCliMessageReporter::Report(TMessageKind kind, const std::u16string& text) {
  // Not "error:", which marks a failed script command: the engine's messages
  // accompany commands that still succeed (a formula kept as text, say).
  const char* prefix = kind == TMessageKind::mkInformation ? "engine message: " : "engine warning: ";
  std::cerr << prefix << Utf16ToUtf8(text) << std::endl;
  FPending.push_back(text);
}

std::vector<std::u16string> TCliMessageReporter::Take() {
  std::vector<std::u16string> messages;
  messages.swap(FPending);
  return messages;
}

} // namespace tabulora::cli
