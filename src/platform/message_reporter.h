#pragma once
// Messages of the engine to the user (the formula engine's report step, the
// load and save messages, warnings). The GUI shows a dialog, the CLI prints to
// standard error, tests collect them and assert on them. The core never shows
// anything itself.

#include <string>
#include <vector>

namespace tabulora {

enum class TMessageKind { mkInformation, mkWarning, mkError };

struct TReportedMessage {
  TMessageKind Kind;
  std::u16string Text;
};

class IMessageReporter {
public:
  virtual ~IMessageReporter() = default;
  virtual void Report(TMessageKind kind, const std::u16string& text) = 0;
};

// Keeps every message in order; the default reporter of the core.
class TCollectingMessageReporter : public IMessageReporter {
public:
  void Report(TMessageKind kind, const std::u16string& text) override;

  const std::vector<TReportedMessage>& Messages() const { return FMessages; }
  // Returns the collected messages and forgets them.
  std::vector<TReportedMessage> Take();
  void Clear() { FMessages.clear(); }

private:
  std::vector<TReportedMessage> FMessages;
};

} // namespace tabulora
