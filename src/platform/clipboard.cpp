/*
 * Keeps clipboard contents in memory for the headless default and maps the engine's clipboard
 * calls onto whatever service Clipboard() returns. TMemoryClipboard stores one byte block per
 * format name plus an optional Unicode text, and a replacing write empties both. TcxSSClipboard
 * writes its own format with cwReplace and the text and literal-texts format with cwAdd.
 * SetDataAsVellFormat must therefore come first, or it wipes what the other setters added.
 */
#include "platform/clipboard.h"

#include "platform/platform_services.h"

namespace tabulora {

void TMemoryClipboard::SetFormatData(std::u16string_view AFormat, const TClipboardBytes& AData,
                                     TClipboardWrite AWrite) {
  // A replacing write drops the text as well as every other format.
  if (AWrite == TClipboardWrite::cwReplace) Clear();
  FFormats[std::u16string(AFormat)] = AData;
}

TClipboardBytes TMemoryClipboard::FormatData(std::u16string_view AFormat) {
  const auto found = FFormats.find(AFormat);
  // A format never written reads back as an empty block.
  return found == FFormats.end() ? TClipboardBytes{} : found->second;
}

void TMemoryClipboard::SetUnicodeText(std::u16string_view AText, TClipboardWrite AWrite) {
  if (AWrite == TClipboardWrite::cwReplace) Clear();
  FText = std::u16string(AText);
}

std::u16string TMemoryClipboard::UnicodeText() { return FText.value_or(std::u16string()); }

void TMemoryClipboard::Clear() {
  FFormats.clear();
  FText.reset();
}

TClipboardBytes TcxSSClipboard::DataAsVellFormat() const { return Clipboard().FormatData(FormatName); }

void TcxSSClipboard::SetDataAsVellFormat(const TClipboardBytes& AValue) const {
  // Empty data leaves the previous contents untouched, since nothing is cleared.
  if (AValue.empty()) return;
  TClipboardBytes block;
  block.reserve(AValue.size() + 1);
  block.assign(AValue.begin(), AValue.end());
  // The reader gets one byte more than was given, e.g. 3 bytes in gives 4 bytes out.
  block.push_back(0);
  Clipboard().SetFormatData(FormatName, block, TClipboardWrite::cwReplace);
}

std::u16string TcxSSClipboard::DataAsUnicode() const {
  std::u16string text = Clipboard().UnicodeText();
  // "a\tb" comes back as "a\tb\r\n"; an empty text stays empty.
  if (!text.empty() && text.back() != u'\n' && text.back() != u'\r') text += u"\r\n";
  return text;
}

void TcxSSClipboard::SetDataAsUnicode(std::u16string_view AValue) const {
  if (AValue.empty()) return;
  Clipboard().SetUnicodeText(AValue, TClipboardWrite::cwAdd);
}

TClipboardBytes TcxSSClipboard::DataAsLiteralTexts() const {
  return Clipboard().FormatData(LiteralTextsFormatName);
}

void TcxSSClipboard::SetDataAsLiteralTexts(const TClipboardBytes& AValue) const {
  Clipboard().SetFormatData(LiteralTextsFormatName, AValue, TClipboardWrite::cwAdd);
}

} // namespace tabulora
