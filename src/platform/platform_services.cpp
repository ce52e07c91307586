/*
 * Keeps one function-local static set of services, built on first use, whose pointers start at its
 * own headless defaults. Each accessor dereferences the current pointer, and each setter swaps one
 * pointer, returning the previous one so the caller can restore it.
 */
#include "platform/platform_services.h"

namespace tabulora {

namespace {

struct TServices {
  TApproximateTextMeasurer DefaultMeasurer;
  TCollectingMessageReporter DefaultReporter;
  TMemoryClipboard DefaultClipboard;
  ITextMeasurer* Measurer = &DefaultMeasurer;
  IMessageReporter* Reporter = &DefaultReporter;
  IClipboard* Clipboard = &DefaultClipboard;
};

TServices& Services() {
  static TServices services;
  return services;
}

} // namespace

ITextMeasurer& TextMeasurer() { return *Services().Measurer; }
IMessageReporter& MessageReporter() { return *Services().Reporter; }
IClipboard& Clipboard() { return *Services().Clipboard; }

ITextMeasurer* SetTextMeasurer(ITextMeasurer* measurer) {
  TServices& services = Services();
  ITextMeasurer* previous = services.Measurer;
  // A null argument reinstalls the default instead of storing null, so the accessors always have
  // an object to return.
  services.Measurer = measurer ? measurer : &services.DefaultMeasurer;
  return previous;
}

IMessageReporter* SetMessageReporter(IMessageReporter* reporter) {
  TServices& services = Services();
  IMessageReporter* previous = services.Reporter;
  services.Reporter = reporter ? reporter : &services.DefaultReporter;
  return previous;
}

IClipboard* SetClipboard(IClipboard* clipboard) {
  TServices& services = Services();
  IClipboard* previous = services.Clipboard;
  services.Clipboard = clipboard ? clipboard : &services.DefaultClipboard;
  return previous;
}

void ReportMessage(TMessageKind kind, const std::u16string& text) {
  MessageReporter().Report(kind, text);
}

} // namespace tabulora
