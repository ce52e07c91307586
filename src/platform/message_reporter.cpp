/*
 * Collects reported messages in arrival order; Take hands them over and leaves the list empty.
 */
#include "platform/message_reporter.h"

#include <utility>

namespace tabulora {

void TCollectingMessageReporter::Report(TMessageKind kind, const std::u16string& text) {
  FMessages.push_back({kind, text});
}

std::vector<TReportedMessage> TCollectingMessageReporter::Take() {
  return std::exchange(FMessages, {});
}

} // namespace tabulora
