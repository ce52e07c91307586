// Script commands on the pages of the book: activate, add, rename, delete,
// hide, show, exchange and list them.

#include "cli/script_command.h"

#include "cli/cli_text.h"
#include "model/book.h"
#include "platform/resource_strings.h"

#include <charconv>

namespace tabulora::cli {

namespace {

// Reads the next word as a page index bounded to 0..PageCount()-1, so every caller gets the index
// of an existing page, whether it is hidden or not.
std::int32_t PageIndex(TScriptContext& context, TScriptArguments& words) {
  return words.Integer("sheet index", 0, context.Book.PageCount() - 1);
}

// `sheet N|CAPTION`: a number is a page index, anything else a caption.
void ActivateSheet(TScriptContext& context, TScriptArguments& words) {
  TcxSpreadSheetBook& book = context.Book;
  const std::u16string target = words.Text();
  std::int32_t page = -1;
  const std::string text = ToUtf8(target);
  std::int32_t number = 0;
  // The word counts as a number only when from_chars consumes all of it. With three pages, "2"
  // activates page 2 and "-1" is refused as an index, while "2a" stops early and is looked up as a
  // caption, so a sheet whose caption is all digits can only be reached by its index.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
    if (number < 0 || number >= book.PageCount())
      throw EScriptError("no sheet with index " + text + " (the book has " +
                         std::to_string(book.PageCount()) + ")");
    page = number;
  } else {
    // The first page whose caption matches exactly wins; the loop stops as soon as page is set.
    for (std::int32_t i = 0; i < book.PageCount() && page < 0; ++i)
      if (book.Pages(i).Caption() == target) page = i;
    if (page < 0) throw EScriptError("no sheet named '" + text + "'");
  }
  // Both branches end here, so a hidden sheet can be activated neither by index nor by caption.
  if (!book.PageVisible(page)) throw EScriptError("sheet " + text + " is hidden");
  book.SetActivePage(page);
}

// The window's Insert Sheet appends a page with the default name; a caption
// given here then goes through the caption setter and its duplicate check.
void AddSheet(TScriptContext& context, TScriptArguments& words) {
  TcxSpreadSheetBook& book = context.Book;
  const std::u16string caption = words.Text();
  book.SetPageCount(book.PageCount() + 1);
  if (caption.empty()) return;
  const std::int32_t added = book.PageCount() - 1;
  // If the caption setter throws, the page just appended is deleted before the exception goes on,
  // so a failed addsheet leaves the page count as it was.
  try {
    book.Pages(added).SetCaption(caption);
  } catch (...) {
    book.DeleteSheet(added);
    throw;
  }
}

void RenameSheet(TScriptContext& context, TScriptArguments& words) {
  context.Book.ActiveSheet().SetCaption(words.Text());
}

void DeleteSheet(TScriptContext& context, TScriptArguments& words) {
  TcxSpreadSheetBook& book = context.Book;
  // With no argument the active page is the one deleted. The last-sheet check comes after the
  // arguments are read.
  const std::int32_t page = words.AtEnd() ? book.ActivePage() : PageIndex(context, words);
  words.End();
  if (book.PageCount() == 1) throw EScriptError(ToUtf8(ResString(TResString::sCannotDeleteLastSheet)));
  book.DeleteSheet(page);
}

void SetSheetVisible(TScriptContext& context, TScriptArguments& words, bool visible) {
  TcxSpreadSheetBook& book = context.Book;
  const std::int32_t page = PageIndex(context, words);
  words.End();
  if (!visible) {
    // A book whose every sheet is hidden cannot be shown or saved sensibly.
    std::int32_t visibleCount = 0;
    // Hiding is refused only when exactly one visible page is left and it is the target; hiding a
    // page that is already hidden still passes.
    for (std::int32_t i = 0; i < book.PageCount(); ++i) visibleCount += book.PageVisible(i) ? 1 : 0;
    if (visibleCount == 1 && book.PageVisible(page))
      throw EScriptError("cannot hide the last visible sheet");
  }
  book.BeginUpdate();
  book.SetPageVisible(page, visible);
  book.EndUpdate();
}

void ExchangeSheets(TScriptContext& context, TScriptArguments& words) {
  // Both indexes are range-checked before ExchangeSheets; equal indexes are passed on as they are.
  const std::int32_t first = PageIndex(context, words);
  const std::int32_t second = PageIndex(context, words);
  words.End();
  context.Book.ExchangeSheets(first, second);
}

void ListSheets(TScriptContext& context, TScriptArguments& words) {
  words.End();
  const TcxSpreadSheetBook& book = context.Book;
  std::string line;
  // Example: a visible "Sheet1" and a hidden "Data" print Sheet1|Data*. A caption that itself
  // holds | or * is written unchanged.
  for (std::int32_t i = 0; i < book.PageCount(); ++i) {
    if (i > 0) line += '|';
    line += ToUtf8(book.Pages(i).Caption());
    if (!book.PageVisible(i)) line += '*';
  }
  WriteAnswer(line);
}

} // namespace

void RegisterSheetCommands(TScriptCommandTable& table) {
  table.Add({"sheet", "N|CAPTION", "activate a sheet (N: 0-based page index)", ActivateSheet});
  table.Add({"addsheet", "[CAPTION]", "append a sheet (default name SheetN when no caption)",
             AddSheet});
  table.Add({"rename", "TEXT", "rename the active sheet", RenameSheet});
  table.Add({"delsheet", "[N]", "delete sheet N (default: the active sheet)", DeleteSheet});
  table.Add({"hidesheet", "N", "hide sheet N",
             [](TScriptContext& c, TScriptArguments& w) { SetSheetVisible(c, w, false); }});
  table.Add({"showsheet", "N", "show sheet N",
             [](TScriptContext& c, TScriptArguments& w) { SetSheetVisible(c, w, true); }});
  table.Add({"exchange", "N M", "exchange the places of sheets N and M", ExchangeSheets});
  table.Add({"sheets", "", "print the captions in page order, hidden ones marked *, joined by |",
             ListSheets});
}

} // namespace tabulora::cli
