// Script commands on the structure of the active sheet: inserting, deleting
// and clearing cells, merging, visibility, sizes of columns and rows, sorting.

#include "cli/script_command.h"

#include "cli/cell_address.h"
#include "cli/cli_text.h"
#include "model/book.h"
#include "model/book_sheet.h"

#include <vector>

namespace tabulora::cli {

namespace {

// Header sizes are kept as 16-bit signed pixel counts.
constexpr std::int64_t kMaxPixels = 32767;

// Returns whatever parse returns. An EAddressError from parsing a column name or row number
// becomes an EScriptError with the same message, so header words fail the way other argument
// errors do.
template <class TParse>
auto HeaderIndex(TScriptArguments& words, std::string_view what, TParse parse) {
  const std::string_view word = words.Word(what);
  try {
    return parse(word);
  } catch (const EAddressError& e) {
    throw EScriptError(e.what());
  }
}

// The window's Column Width and Row Height commands: one element's size in pixels.
void SetSize(TScriptContext& context, TScriptArguments& words, TcxSSHeaderType kind) {
  // kind picks the parser: htCol reads letters through ParseColumnName, and any other kind reads a
  // row number through ParseRowNumber.
  const std::int32_t index = kind == htCol ? HeaderIndex(words, "column", ParseColumnName)
                                           : HeaderIndex(words, "row", ParseRowNumber);
  // The range 0..kMaxPixels keeps the size within the 16-bit header storage.
  const std::int32_t pixels = words.Integer("size in pixels", 0, kMaxPixels);
  words.End();
  context.Book.ActiveSheet().DataStorage().GetHeader(kind).SetElementSize(index, pixels);
}

void PrintSize(TScriptContext& context, TScriptArguments& words) {
  // Choice returns the word's position in the list, so "col" (1) selects the column header and
  // "row" (0) the row header.
  const bool isColumn = words.Choice("header", {"row", "col"}) == 1;
  const std::int32_t index = isColumn ? HeaderIndex(words, "column", ParseColumnName)
                                      : HeaderIndex(words, "row", ParseRowNumber);
  words.End();
  const TcxSSHeader& header = context.Book.ActiveSheet().DataStorage().GetHeader(isColumn ? htCol : htRow);
  WriteAnswer(std::to_string(header.GetElementSize(index)));
}

// The window's Insert and Delete commands: the first word picks the shift mode.
void ModifyCells(TScriptContext& context, TScriptArguments& words, bool isInsert) {
  // kModes is indexed by the position of the first word, so both word lists must keep this order.
  // cellsright and cellsleft map to msShiftCol, cellsdown and cellsup to msShiftRow, rows to
  // msAllRow and cols to msAllCol; for example, "delete cellsup A1:B2" gives position 1,
  // msShiftRow.
  static constexpr TcxSSCellsModify kModes[] = {msShiftCol, msShiftRow, msAllRow, msAllCol};
  const std::size_t mode = isInsert ? words.Choice("what", {"cellsright", "cellsdown", "rows", "cols"})
                                    : words.Choice("what", {"cellsleft", "cellsup", "rows", "cols"});
  const TRect range = words.Range();
  words.End();
  TcxSSBookSheet& sheet = context.Book.ActiveSheet();
  if (isInsert)
    sheet.InsertCells(range, kModes[mode]);
  else
    sheet.DeleteCells(range, kModes[mode]);
}

void ClearRange(TScriptContext& context, TScriptArguments& words) {
  const TRect range = words.Range();
  // With no trailing word only contents are cleared. A trailing word is matched against the
  // one-word list {"all"}, and a match at position 0 sets withFormats.
  const bool withFormats = !words.AtEnd() && words.Choice("what", {"all"}) == 0;
  words.End();
  context.Book.ActiveSheet().ClearCells(range, withFormats);
}

void MergeRange(TScriptContext& context, TScriptArguments& words, bool isMerge) {
  const TRect range = words.Range();
  words.End();
  context.Book.ActiveSheet().SetMergedState(range, isMerge);
}

// The window's Sort Ascending and Sort Descending, with one direction per
// key column from the range's first column on.
void SortRange(TScriptContext& context, TScriptArguments& words) {
  const TRect range = words.Range();
  std::vector<TcxSortType> directions;
  // The do-while reads at least one direction after the range. The n-th direction belongs to the
  // n-th column counted from the range's left edge, so "sort A1:C9 asc desc" sorts by A ascending,
  // then by B descending.
  do
    directions.push_back(words.Choice("direction", {"asc", "desc"}) == 0 ? stAscending : stDescending);
  while (!words.AtEnd());
  context.Book.ActiveSheet().Sort(range, directions);
}

void SetVisibility(TScriptContext& context, TScriptArguments& words, bool show) {
  // The row flag goes to the row argument and its negation to the column argument, so each call
  // sets exactly one of the two.
  const bool rows = words.Choice("header", {"rows", "cols"}) == 0;
  const TRect range = words.Range();
  words.End();
  context.Book.ActiveSheet().SetVisibleState(range, !rows, rows, show);
}

} // namespace

void RegisterStructureCommands(TScriptCommandTable& table) {
  // Each pair of commands shares one function and differs only in the value its lambda passes:
  // true or false for insert/delete, merge/split and hide/unhide, and the header kind for
  // width/height.
  table.Add({"insert", "cellsright|cellsdown|rows|cols RANGE",
             "insert cells (shifting right or down), entire rows or columns",
             [](TScriptContext& c, TScriptArguments& w) { ModifyCells(c, w, true); }});
  table.Add({"delete", "cellsleft|cellsup|rows|cols RANGE",
             "delete cells (shifting left or up), entire rows or columns",
             [](TScriptContext& c, TScriptArguments& w) { ModifyCells(c, w, false); }});
  table.Add({"clear", "RANGE [all]", "clear contents (with all: contents and formats)", ClearRange});
  table.Add({"clearsheet", "", "clear the whole active sheet",
             [](TScriptContext& c, TScriptArguments& w) {
               // End runs before ClearAll, so the arguments are checked before the sheet changes,
               // as in the other commands.
               w.End();
               c.Book.ActiveSheet().ClearAll();
             }});
  table.Add({"merge", "RANGE", "merge the range",
             [](TScriptContext& c, TScriptArguments& w) { MergeRange(c, w, true); }});
  table.Add({"split", "RANGE", "split the merged areas the range meets",
             [](TScriptContext& c, TScriptArguments& w) { MergeRange(c, w, false); }});
  table.Add({"hide", "rows|cols RANGE", "hide the range's rows or columns",
             [](TScriptContext& c, TScriptArguments& w) { SetVisibility(c, w, false); }});
  table.Add({"unhide", "rows|cols RANGE", "show the range's rows or columns",
             [](TScriptContext& c, TScriptArguments& w) { SetVisibility(c, w, true); }});
  table.Add({"width", "COLUMN PIXELS", "set a column's width (COLUMN as letters)",
             [](TScriptContext& c, TScriptArguments& w) { SetSize(c, w, htCol); }});
  table.Add({"height", "ROW PIXELS", "set a row's height (ROW as a 1-based number)",
             [](TScriptContext& c, TScriptArguments& w) { SetSize(c, w, htRow); }});
  table.Add({"size", "col COLUMN|row ROW", "print a column's width or a row's height in pixels",
             PrintSize});
  table.Add({"sort", "RANGE asc|desc [asc|desc...]",
             "sort the range's rows by its columns, one direction per key column", SortRange});
}

} // namespace tabulora::cli
