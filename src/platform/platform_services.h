#pragma once
// The process-wide services that stand in for the platform: text measurement,
// message reporting and the clipboard. Everything runs on one thread, so these
// are plain replaceable singletons. The defaults are headless (approximate
// measurement, collecting reporter, clipboard in memory); the GUI, the CLI and
// tests install their own.

#include "platform/clipboard.h"
#include "platform/message_reporter.h"
#include "platform/text_measurer.h"

namespace tabulora {

ITextMeasurer& TextMeasurer();
IMessageReporter& MessageReporter();
IClipboard& Clipboard();

// Installs a service and returns the previous one. The caller keeps ownership
// and must restore the previous service before the installed one dies
// (the TScoped... classes below do this).
ITextMeasurer* SetTextMeasurer(ITextMeasurer* measurer);
IMessageReporter* SetMessageReporter(IMessageReporter* reporter);
IClipboard* SetClipboard(IClipboard* clipboard);

// Reports a message through the installed reporter.
void ReportMessage(TMessageKind kind, const std::u16string& text);

class TScopedMessageReporter {
public:
  explicit TScopedMessageReporter(IMessageReporter& reporter)
      : FPrevious(SetMessageReporter(&reporter)) {}
  ~TScopedMessageReporter() { SetMessageReporter(FPrevious); }
  TScopedMessageReporter(const TScopedMessageReporter&) = delete;
  TScopedMessageReporter& operator=(const TScopedMessageReporter&) = delete;

private:
  IMessageReporter* FPrevious;
};

class TScopedTextMeasurer {
public:
  explicit TScopedTextMeasurer(ITextMeasurer& measurer) : FPrevious(SetTextMeasurer(&measurer)) {}
  ~TScopedTextMeasurer() { SetTextMeasurer(FPrevious); }
  TScopedTextMeasurer(const TScopedTextMeasurer&) = delete;
  TScopedTextMeasurer& operator=(const TScopedTextMeasurer&) = delete;

private:
  ITextMeasurer* FPrevious;
};

class TScopedClipboard {
public:
  explicit TScopedClipboard(IClipboard& clipboard) : FPrevious(SetClipboard(&clipboard)) {}
  ~TScopedClipboard() { SetClipboard(FPrevious); }
  TScopedClipboard(const TScopedClipboard&) = delete;
  TScopedClipboard& operator=(const TScopedClipboard&) = delete;

private:
  IClipboard* FPrevious;
};

} // namespace tabulora
