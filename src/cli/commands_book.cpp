// Script commands on the whole book: history, defined names, selection,
// calculation, AutoSum, protection, locale and display switches, files,
// messages and echo.

#include "cli/script_command.h"

#include "cli/cell_address.h"
#include "cli/cli_text.h"
#include "cli/engine_setup.h"
#include "editing/auto_sum.h"
#include "model/book.h"
#include "model/cell_object.h"

#include <limits>


namespace tabulora::cli {

namespace {

// The upper bound for counts read from a script: the largest int32, so a count fits the
// std::int32_t it is stored in.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

void Undo(TScriptContext& context, TScriptArguments& words, bool isRedo) {
  // A missing count means one step; zero or a negative count is refused by the lower bound of 1.
  const std::int32_t count = words.AtEnd() ? 1 : words.Integer("count", 1, kMaxCount);
  words.End();
  if (isRedo)
    context.Book.History().Redo(count);
  else
    context.Book.History().Undo(count);
}

// define [local] NAME RANGE|=FORMULA: a name of the workbook, or of the
// active sheet, for a range of the active sheet or for a formula (the rest
// of the line).
void DefineName(TScriptContext& context, TScriptArguments& words) {
  TcxSpreadSheetBook& book = context.Book;
  std::string_view name = words.Word("name");
  TcxSSDefinedNameInfo definition;
  // Looks ahead on a copy of the arguments: 'local' counts as the scope keyword only when two more
  // words follow, so "define local A1" defines a name called local for A1.
  TScriptArguments after = words;
  const std::optional<std::string_view> second = after.OptionalWord();
  if (name == "local" && second && !after.AtEnd()) {
    definition.Scope = book.ActivePage();
    name = words.Word("name");
  }
  definition.Name = ToUtf16(name);
  // The rest is read from a copy so a range operand is not consumed as text; the copy is committed
  // back to words only when the text starts with '='.
  TScriptArguments rest = words;
  const std::u16string text = rest.Text();
  if (!text.empty() && text.front() == u'=') {
    definition.Formula = text;
    words = rest;
  } else {
    // A range definition always refers to the active page, whatever its scope.
    definition.Page = book.ActivePage();
    definition.Area = words.Range();
  }
  words.End();
  // A negative result means the book refused the definition.
  if (book.DefineName(definition) < 0)
    throw EScriptError("the name '" + std::string(name) + "' is invalid or already defined");
}

void UndefineName(TScriptContext& context, TScriptArguments& words) {
  const std::string_view name = words.Word("name");
  words.End();
  if (!context.Book.DeleteName(ToUtf16(name)))
    throw EScriptError("no defined name '" + std::string(name) + "'");
}

void Select(TScriptContext& context, TScriptArguments& words) {
  const TRect range = words.Range();
  words.End();
  context.Book.SetSelectionRect(range);
}

void PrintSelection(TScriptContext& context, TScriptArguments& words) {
  words.End();
  const TPoint active = context.Book.ActiveCell();
  // Selection B2:C3 with active cell B2 prints "B2:C3 B2".
  WriteAnswer(CellRangeText(context.Book.SelectionRect()) + " " + CellRefText(active));
}

// The window's AutoSum: =FUNCTION(selection) in the cell below the
// selection's right-most column.
void AutoSum(TScriptContext& context, TScriptArguments& words) {
  // The choice index is cast straight to TcxAutoSumFunction, so these words must stay in that
  // enum's order.
  const std::size_t choice = words.Choice("function", {"sum", "average", "count", "max", "min"});
  words.End();
  const TRect selection = context.Book.SelectionRect();
  // Checked before the edit, so a selection that ends on the sheet's last row is refused with a
  // script error.
  if (AutoSumTarget(selection).Y >= kSheetRowCount)
    throw EScriptError("no row below the selection " + CellRangeText(selection));
  tabulora::AutoSum(context.Book, static_cast<TcxAutoSumFunction>(choice));
}

void Protect(TScriptContext& context, TScriptArguments& words) {
  // Index 1 is book and 0 is sheet.
  const bool isBook = words.Choice("target", {"sheet", "book"}) == 1;
  const bool on = words.OnOff();
  words.End();
  if (isBook)
    context.Book.SetProtected(on);
  else
    context.Book.ActiveSheet().SetProtected(on);
}

void SetLocale(TScriptContext& context, TScriptArguments& words) {
  const std::string_view name = words.Word("locale name");
  words.End();
  const auto settings = TFormatSettings::ForLocale(name);
  if (!settings)
    throw EScriptError("unknown locale '" + std::string(name) + "' (known: " +
                       std::string(TFormatSettings::KnownLocaleNames()) + ")");
  ApplyLocale(context.Book, *settings);
}

void PrintMessages(TScriptContext& context, TScriptArguments& words) {
  words.End();
  std::u16string line;
  // Take empties the reporter, so each message is printed once; with no messages an empty line is
  // printed.
  for (const std::u16string& message : context.Reporter.Take()) {
    if (!line.empty()) line += u" / ";
    line += message;
  }
  WriteAnswer(AnswerText(line));
}

} // namespace

void RegisterBookCommands(TScriptCommandTable& table) {
  // The syntax and summary strings are shown as given in HelpText.
  table.Add({"undo", "[N]", "undo N steps (default 1)",
             [](TScriptContext& c, TScriptArguments& w) { Undo(c, w, false); }});
  table.Add({"redo", "[N]", "redo N steps (default 1)",
             [](TScriptContext& c, TScriptArguments& w) { Undo(c, w, true); }});
  table.Add({"define", "[local] NAME RANGE|=FORMULA",
             "define a name of the book (of the active sheet with local) for a range of the "
             "active sheet or for a formula",
             DefineName});
  table.Add({"undefine", "NAME", "delete a defined name", UndefineName});
  table.Add({"select", "RANGE", "select a range (its top-left cell becomes the active cell)", Select});
  table.Add({"selection", "", "print the selection (A1:C3 or B2), a blank and the active cell",
             PrintSelection});
  table.Add({"recalc", "", "recalculate every formula",
             [](TScriptContext& c, TScriptArguments& w) {
               w.End();
               c.Book.Recalc();
             }});
  table.Add({"autosum", "sum|average|count|max|min",
             "put =FUNCTION(selection) below the selection's right-most column", AutoSum});
  table.Add({"protect", "sheet|book on|off", "protect or unprotect the active sheet or the book",
             Protect});
  table.Add({"locale", "NAME", "switch the locale (" + std::string(TFormatSettings::KnownLocaleNames()) + ")",
             SetLocale});
  table.Add({"r1c1", "on|off", "R1C1 references in formula texts and names",
             [](TScriptContext& c, TScriptArguments& w) {
               const bool on = w.OnOff();
               w.End();
               c.Book.SetR1C1ReferenceStyle(on);
             }});
  table.Add({"showformulas", "on|off", "formula cells show their formulas",
             [](TScriptContext& c, TScriptArguments& w) {
               const bool on = w.OnOff();
               w.End();
               c.Book.SetShowFormulas(on);
             }});
  // load and save take the rest of the line as the file name, so names containing blanks need no
  // quoting.
  table.Add({"load", "FILE", "load a workbook into the book (FILE is the rest of the line)",
             [](TScriptContext& c, TScriptArguments& w) { LoadWorkbook(c.Book, ToUtf8(w.Text())); }});
  table.Add({"save", "FILE", "save the book as an .xls file (FILE is the rest of the line)",
             [](TScriptContext& c, TScriptArguments& w) { c.Book.SaveToFile(ToUtf8(w.Text())); }});
  table.Add({"messages", "", "print the engine's messages joined by ' / ' and forget them",
             PrintMessages});
  table.Add({"echo", "TEXT", "print TEXT",
             [](TScriptContext&, TScriptArguments& w) { WriteAnswer(ToUtf8(w.Text())); }});
}

} // namespace tabulora::cli
