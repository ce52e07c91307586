/*
 * Prints facts about a book for the info command, as text or as JSON, and prints its sheets as CSV
 * or TSV for cat. SheetFacts and NameFacts gather per-sheet and per-name facts into plain structs.
 * Both info printers format those structs, so the text and JSON outputs carry the same values.
 * PrintSheets takes the range from RangeOption and the separator from the Tsv flag, and leaves the
 * table writing to WriteSheetTable.
 */
#include "cli/workbook_commands.h"

#include "cli/cell_address.h"
#include "cli/cli_text.h"
#include "cli/command_line.h"
#include "cli/script_command.h"
#include "cli/sheet_table.h"
#include "formula/formula_types.h"
#include "model/book.h"
#include "platform/unicode_text.h"

#include <iostream>

namespace tabulora::cli {

namespace {

struct TSheetFacts {
  std::u16string Caption;
  bool Visible = true;
  std::optional<TRect> Used;  // none for an empty sheet
  std::int64_t Cells = 0;
  std::int64_t Formulas = 0;
  std::int32_t MergedAreas = 0;
};

struct TNameFacts {
  std::u16string Name;
  std::optional<std::u16string> Scope;  // the sheet the name belongs to; none for the book's
  std::optional<std::u16string> Sheet;  // the sheet of its area; none for a name of the book
  // Its area ("A1:B2"), "#REF!" for one whose area is lost, or the formula
  // of a name of an expression or a constant.
  std::string Range;
};

TSheetFacts SheetFacts(const TcxSpreadSheetBook& book, std::int32_t page) {
  const TcxSSBookSheet& sheet = book.Pages(page);
  const TcxSSDataStorage& storage = sheet.DataStorage();
  TSheetFacts facts;
  facts.Caption = sheet.Caption();
  facts.Visible = book.PageVisible(page);
  // The used range always starts at A1 and follows the content counts. Three content columns and
  // five rows give the rectangle 0,0 to 2,4.
  if (sheet.ContentColCount() > 0)
    facts.Used = TRect{0, 0, sheet.ContentColCount() - 1, sheet.ContentRowCount() - 1};
  TcxSSCellRec rec;
  // A cell is counted only when it exists and is not empty. Of those, the cells whose data type is
  // dtFunction are counted as formulas.
  for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
    for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row) {
      if (!storage.HasCell(col, row) || storage.IsEmptyCell(col, row)) continue;
      ++facts.Cells;
      // The one record is reused for every cell.
      storage.GetCellRec(col, row, rec);
      if (rec.DataType == dtFunction) ++facts.Formulas;
    }
  facts.MergedAreas = storage.MergedCells().Count();
  return facts;
}

std::vector<TNameFacts> NameFacts(const TcxSpreadSheetBook& book) {
  std::vector<TNameFacts> names;
  for (const TcxSSDefinedNameInfo& name : book.DefinedNames()) {
    // Deleted names are left out of both the list and its count.
    if (name.IsDeleted) continue;
    TNameFacts facts{name.Name, std::nullopt, std::nullopt, {}};
    // A scope index outside the book's pages leaves Scope empty, so the name prints as if it
    // belonged to the book.
    if (name.Scope >= 0 && name.Scope < book.PageCount()) facts.Scope = book.Pages(name.Scope).Caption();
    // A name with a formula keeps no Sheet, and the formula is printed in place of an area.
    if (!name.Formula.empty()) {
      facts.Range = ToUtf8(name.Formula);
    } else {
      if (name.Page >= 0 && name.Page < book.PageCount()) facts.Sheet = book.Pages(name.Page).Caption();
      // A negative Left marks an area that has been lost.
      facts.Range = name.Area.Left < 0 ? std::string("#REF!") : CellRangeText(name.Area);
    }
    names.push_back(std::move(facts));
  }
  return names;
}

} // namespace

void PrintWorkbookInfo(const TcxSpreadSheetBook& book, const std::vector<std::u16string>& warnings) {
  std::cout << "sheets: " << book.PageCount() << '\n';
  for (std::int32_t i = 0; i < book.PageCount(); ++i) {
    const TSheetFacts sheet = SheetFacts(book, i);
    std::cout << "  " << i << ": " << ToUtf8(sheet.Caption) << (sheet.Visible ? "" : " (hidden)")
              << ", used " << (sheet.Used ? CellRangeText(*sheet.Used) : "empty") << ", "
              << sheet.Cells << " cells, " << sheet.Formulas << " formulas, " << sheet.MergedAreas
              << " merged areas\n";
  }
  const std::vector<TNameFacts> names = NameFacts(book);
  std::cout << "names: " << names.size() << '\n';
  for (const TNameFacts& name : names)
    std::cout << "  " << ToUtf8(name.Name) << (name.Scope ? " (" + ToUtf8(*name.Scope) + ")" : "")
              << ": " << (name.Sheet ? ToUtf8(*name.Sheet) + "!" : "") << name.Range << '\n';
  std::cout << "warnings: " << warnings.size() << '\n';
  for (const std::u16string& warning : warnings) std::cout << "  " << AnswerText(warning) << '\n';
  std::cout.flush();
}

void PrintWorkbookInfoJson(const TcxSpreadSheetBook& book,
                           const std::vector<std::u16string>& warnings) {
  // The JSON is built by hand, and every string goes through JsonString. For that reason the UTF-8
  // range is converted back to UTF-16 below.
  std::string json = "{\"sheets\":[";
  for (std::int32_t i = 0; i < book.PageCount(); ++i) {
    const TSheetFacts sheet = SheetFacts(book, i);
    if (i > 0) json += ',';
    json += "{\"index\":" + std::to_string(i) + ",\"caption\":" + JsonString(sheet.Caption) +
            ",\"visible\":" + (sheet.Visible ? "true" : "false") + ",\"used\":" +
            (sheet.Used ? "\"" + CellRangeText(*sheet.Used) + "\"" : "null") +
            ",\"cells\":" + std::to_string(sheet.Cells) +
            ",\"formulas\":" + std::to_string(sheet.Formulas) +
            ",\"merged_areas\":" + std::to_string(sheet.MergedAreas) + "}";
  }
  json += "],\"names\":[";
  // The names come from a range loop with no index, so this flag places the commas.
  bool first = true;
  for (const TNameFacts& name : NameFacts(book)) {
    if (!first) json += ',';
    first = false;
    json += "{\"name\":" + JsonString(name.Name) +
            ",\"scope\":" + (name.Scope ? JsonString(*name.Scope) : "null") +
            ",\"sheet\":" + (name.Sheet ? JsonString(*name.Sheet) : "null") +
            ",\"range\":" + JsonString(Utf8ToUtf16(name.Range)) + "}";
  }
  json += "],\"warnings\":[";
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    if (i > 0) json += ',';
    json += JsonString(warnings[i]);
  }
  json += "]}\n";
  std::cout << json;
  std::cout.flush();
}

void PrintSheets(TcxSpreadSheetBook& book, const TCliInvocation& invocation) {
  const std::optional<TRect> range = RangeOption(invocation.Range);
  const char separator = invocation.Tsv ? '\t' : ',';
  // Only the exact, case-sensitive word "all" selects every sheet. Each sheet's table follows a
  // one-field record "# sheet: caption", written with the same separator and quoting as the rows.
  if (invocation.Sheet && *invocation.Sheet == "all") {
    for (std::int32_t i = 0; i < book.PageCount(); ++i) {
      std::cout << CsvRecord({"# sheet: " + ToUtf8(book.Pages(i).Caption())}, separator);
      WriteSheetTable(std::cout, book.Pages(i), range, invocation.Content, separator);
    }
    return;
  }
  // Without --sheet, the active page is printed. A name that the book does not have is rejected by
  // ChosenPage.
  const std::int32_t page = invocation.Sheet ? ChosenPage(book, *invocation.Sheet) : book.ActivePage();
  WriteSheetTable(std::cout, book.Pages(page), range, invocation.Content, separator);
}

} // namespace tabulora::cli
