// Script commands on the clipboard: copy, cut and paste of ranges of the
// active sheet through the sheet's own operations, and the clipboard's text.
// The clipboard is the process's own (in memory), so it lives as long as the
// script runs.

#include "cli/script_command.h"

#include "cli/cli_text.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "platform/platform_services.h"

namespace tabulora::cli {

namespace {

void CopyRange(TScriptContext& context, TScriptArguments& words, bool isCut) {
  const TRect range = words.Range();
  words.End();
  context.Book.ActiveSheet().Copy(range, isCut);
}

void PasteAt(TScriptContext& context, TScriptArguments& words) {
  const TPoint place = words.Ref();
  words.End();
  context.Book.ActiveSheet().Paste(place);
}

// The text replaces whatever the clipboard held, so the paste takes it as text.
void PasteText(TScriptContext& context, TScriptArguments& words) {
  const TPoint place = words.Ref();
  std::u16string badEscape;
  const std::optional<std::u16string> text = UnescapeText(words.Text(), badEscape);
  if (!text)
    throw EScriptError("unknown escape '" + ToUtf8(badEscape) + "' (known: \\t, \\r, \\n, \\\\)");
  Clipboard().SetUnicodeText(*text, TClipboardWrite::cwReplace);
  context.Book.ActiveSheet().Paste(place);
}

void PrintClipboard(TScriptContext&, TScriptArguments& words) {
  words.End();
  WriteAnswer(ToUtf8(EscapeText(Clipboard().UnicodeText())));
}

} // namespace

void RegisterClipboardCommands(TScriptCommandTable& table) {
  table.Add({"copy", "RANGE", "copy the range to the clipboard (own format and text)",
             [](TScriptContext& c, TScriptArguments& w) { CopyRange(c, w, false); }});
  table.Add({"cut", "RANGE", "copy the range to the clipboard, then clear its contents",
             [](TScriptContext& c, TScriptArguments& w) { CopyRange(c, w, true); }});
  table.Add({"paste", "REF", "paste the clipboard with its top-left cell at REF", PasteAt});
  table.Add({"pastetext", "REF TEXT",
             "put TEXT on the clipboard as text (escapes \\t \\r \\n \\\\) and paste it at REF",
             PasteText});
  table.Add({"clipboard", "", "print the clipboard's text with the escapes \\t \\r \\n \\\\",
             PrintClipboard});
}

} // namespace tabulora::cli
