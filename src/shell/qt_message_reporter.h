#pragma once
// The engine's messages as message boxes over the active window.

#include "platform/message_reporter.h"

namespace tabulora {

class TQtMessageReporter : public IMessageReporter {
public:
  void Report(TMessageKind kind, const std::u16string& text) override;
};

} // namespace tabulora
