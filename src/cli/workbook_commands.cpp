#include "cli/workbook_commands.h"

#include "cli/cell_address.h"
#include "cli/cli_text.h"
#include "cli/command_line.h"
#include "cli/script_command.h"
#include "formula/formula_types.h"
#include "formula/general_number.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/resource_strings.h"

#include <charconv>
#include <iostream>
#include <variant>

namespace tabulora::cli {

namespace {

struct TSheetCounts {
  std::int64_t Cells = 0;
  std::int64_t Formulas = 0;
};

TSheetCounts CountCells(const TcxSSDataStorage& storage) {
  TSheetCounts counts;
  TcxSSCellRec rec;
  for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
    for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row) {
      if (!storage.HasCell(col, row) || storage.IsEmptyCell(col, row)) continue;
      ++counts.Cells;
      storage.GetCellRec(col, row, rec);
      if (rec.DataType == dtFunction) ++counts.Formulas;
    }
  return counts;
}

std::string UsedRangeText(const TcxSSBookSheet& sheet) {
  if (sheet.ContentColCount() == 0) return "empty";
  return CellRangeText({0, 0, sheet.ContentColCount() - 1, sheet.ContentRowCount() - 1});
}

// The value of a cell unformatted: numbers in the general decimal form,
// formula results, TRUE/FALSE, error texts.
std::u16string ValueText(const TcxSSCellValue& value, char16_t decimal) {
  if (const auto* integer = std::get_if<std::int32_t>(&value))
    return FloatToGeneralText(*integer, decimal);
  if (const auto* number = std::get_if<double>(&value)) return FloatToGeneralText(*number, decimal);
  if (const auto* boolean = std::get_if<bool>(&value))
    return ResString(*boolean ? TResString::sTrue : TResString::sFalse);
  if (const auto* error = std::get_if<TcxSSCellError>(&value))
    return ErrorCodeToStr(static_cast<TcxSSErrorCode>(error->Code));
  return std::get<std::u16string>(value);
}

std::u16string CellText(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row,
                        TCatContent content) {
  TcxSSDataStorage& storage = sheet.DataStorage();
  switch (content) {
    case TCatContent::ccDisplay: {
      std::uint16_t color = kAutomaticColor;
      return storage.GetCellDisplayText(col, row, color);
    }
    case TCatContent::ccRaw: {
      TcxSSCellRec rec;
      storage.GetCellRec(col, row, rec);
      return rec.Text;
    }
    case TCatContent::ccFormulas: return sheet.GetCellObject(col, row)->Text();
    case TCatContent::ccValues:
      return ValueText(storage.GetCellValue(col, row),
                       sheet.Book().FormatSettings().DecimalSeparator);
  }
  return {};
}

void PrintSheet(TcxSSBookSheet& sheet, const std::optional<TRect>& range, TCatContent content,
                char separator) {
  TRect area;
  if (range) {
    area = *range;
  } else {
    if (sheet.ContentColCount() == 0) return;
    area = {0, 0, sheet.ContentColCount() - 1, sheet.ContentRowCount() - 1};
  }
  // One record text reused for every row: as CsvRecord writes it.
  std::string record;
  for (std::int32_t row = area.Top; row <= area.Bottom; ++row) {
    record.clear();
    for (std::int32_t col = area.Left; col <= area.Right; ++col) {
      if (col > area.Left) record += separator;
      AppendCsvField(record, ToUtf8(CellText(sheet, col, row, content)), separator);
    }
    record += "\r\n";
    std::cout << record;
  }
  std::cout.flush();
}

// --sheet NAME|INDEX: an index when it is a number, else a caption.
std::int32_t ChosenPage(const TcxSpreadSheetBook& book, const std::string& choice) {
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(choice.data(), choice.data() + choice.size(), number);
  if (!choice.empty() && error == std::errc() && end == choice.data() + choice.size()) {
    if (number < 0 || number >= book.PageCount())
      throw EUsageError("no sheet with index " + choice + " (the book has " +
                        std::to_string(book.PageCount()) + ")");
    return number;
  }
  const std::u16string caption = ToUtf16(choice);
  for (std::int32_t i = 0; i < book.PageCount(); ++i)
    if (book.Pages(i).Caption() == caption) return i;
  throw EUsageError("no sheet named '" + choice + "'");
}

} // namespace

void PrintWorkbookInfo(const TcxSpreadSheetBook& book, const std::vector<std::u16string>& warnings) {
  std::cout << "sheets: " << book.PageCount() << '\n';
  for (std::int32_t i = 0; i < book.PageCount(); ++i) {
    const TcxSSBookSheet& sheet = book.Pages(i);
    const TSheetCounts counts = CountCells(sheet.DataStorage());
    std::cout << "  " << i << ": " << ToUtf8(sheet.Caption())
              << (book.PageVisible(i) ? "" : " (hidden)") << ", used " << UsedRangeText(sheet)
              << ", " << counts.Cells << " cells, " << counts.Formulas << " formulas, "
              << sheet.DataStorage().MergedCells().Count() << " merged areas\n";
  }
  std::vector<TcxSSDefinedNameInfo> names = book.DefinedNames();
  std::erase_if(names, [](const TcxSSDefinedNameInfo& name) { return name.IsDeleted; });
  std::cout << "names: " << names.size() << '\n';
  for (const TcxSSDefinedNameInfo& name : names) {
    std::cout << "  " << ToUtf8(name.Name);
    if (name.Scope >= 0 && name.Scope < book.PageCount())
      std::cout << " (" << ToUtf8(book.Pages(name.Scope).Caption()) << ")";
    std::cout << ": ";
    if (!name.Formula.empty()) {
      std::cout << ToUtf8(name.Formula) << '\n';
      continue;
    }
    const std::string sheet = name.Page >= 0 && name.Page < book.PageCount()
                                  ? ToUtf8(book.Pages(name.Page).Caption()) + "!"
                                  : std::string();
    std::cout << sheet << (name.Area.Left < 0 ? std::string("#REF!") : CellRangeText(name.Area))
              << '\n';
  }
  std::cout << "warnings: " << warnings.size() << '\n';
  for (const std::u16string& warning : warnings) std::cout << "  " << AnswerText(warning) << '\n';
  std::cout.flush();
}

void PrintSheets(TcxSpreadSheetBook& book, const TCliInvocation& invocation) {
  std::optional<TRect> range;
  if (invocation.Range) {
    try {
      range = ParseCellRange(*invocation.Range);
    } catch (const EAddressError& e) {
      throw EUsageError(std::string("--range: ") + e.what());
    }
  }
  const char separator = invocation.Tsv ? '\t' : ',';
  if (invocation.Sheet && *invocation.Sheet == "all") {
    for (std::int32_t i = 0; i < book.PageCount(); ++i) {
      std::cout << CsvRecord({"# sheet: " + ToUtf8(book.Pages(i).Caption())}, separator);
      PrintSheet(book.Pages(i), range, invocation.Content, separator);
    }
    return;
  }
  const std::int32_t page = invocation.Sheet ? ChosenPage(book, *invocation.Sheet) : book.ActivePage();
  PrintSheet(book.Pages(page), range, invocation.Content, separator);
}

} // namespace tabulora::cli
