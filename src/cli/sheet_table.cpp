/*
 * Turns sheet cells into CSV or TSV text for cat and convert. WriteSheetTable walks the chosen
 * rectangle row by row, takes each cell in the requested form from CellText (displayed text,
 * stored text, formula text or plain value) and quotes it through AppendCsvField. ChosenPage and
 * RangeOption turn the --sheet and --range options into a page index and a rectangle, failing with
 * EUsageError.
 */
#include "cli/sheet_table.h"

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
#include <ostream>
#include <variant>

namespace tabulora::cli {

namespace {

// The value of a cell unformatted: numbers in the general decimal form,
// formula results, TRUE/FALSE, error texts.
std::u16string ValueText(const TcxSSCellValue& value, char16_t decimal) {
  // Integers get the same general number form as doubles, with the book's decimal separator.
  if (const auto* integer = std::get_if<std::int32_t>(&value))
    return FloatToGeneralText(*integer, decimal);
  if (const auto* number = std::get_if<double>(&value)) return FloatToGeneralText(*number, decimal);
  if (const auto* boolean = std::get_if<bool>(&value))
    return ResString(*boolean ? TResString::sTrue : TResString::sFalse);
  if (const auto* error = std::get_if<TcxSSCellError>(&value))
    return ErrorCodeToStr(static_cast<TcxSSErrorCode>(error->Code));
  // Any other alternative must be text; std::get throws bad_variant_access when the variant holds
  // something else.
  return std::get<std::u16string>(value);
}

std::u16string CellText(TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row,
                        TCatContent content) {
  TcxSSDataStorage& storage = sheet.DataStorage();
  switch (content) {
    case TCatContent::ccDisplay: {
      // The display text also yields a font color through this out argument; the value is not
      // used.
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

} // namespace

std::int32_t ChosenPage(const TcxSpreadSheetBook& book, const std::string& choice) {
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(choice.data(), choice.data() + choice.size(), number);
  // A choice that parses fully as an int32 is an index even when a sheet bears that caption: "2"
  // means the third sheet. A number too large for int32 fails from_chars and is looked up as a
  // caption instead.
  if (!choice.empty() && error == std::errc() && end == choice.data() + choice.size()) {
    if (number < 0 || number >= book.PageCount())
      throw EUsageError("no sheet with index " + choice + " (the book has " +
                        std::to_string(book.PageCount()) + ")");
    return number;
  }
  const std::u16string caption = ToUtf16(choice);
  // Captions compare exactly, case included, and the first match wins.
  for (std::int32_t i = 0; i < book.PageCount(); ++i)
    if (book.Pages(i).Caption() == caption) return i;
  throw EUsageError("no sheet named '" + choice + "'");
}

std::optional<TRect> RangeOption(const std::optional<std::string>& range) {
  if (!range) return std::nullopt;
  try {
    return ParseCellRange(*range);
  } catch (const EAddressError& e) {
    throw EUsageError(std::string("--range: ") + e.what());
  }
}

void WriteSheetTable(std::ostream& stream, TcxSSBookSheet& sheet, const std::optional<TRect>& range,
                     TCatContent content, char separator) {
  TRect area;
  if (range) {
    area = *range;
  } else {
    if (sheet.ContentColCount() == 0) return;
    // The used range starts at A1: 3 content columns and 2 rows give A1:C2.
    area = {0, 0, sheet.ContentColCount() - 1, sheet.ContentRowCount() - 1};
  }
  // One record text reused for every row: as CsvRecord writes it.
  std::string record;
  for (std::int32_t row = area.Top; row <= area.Bottom; ++row) {
    record.clear();
    for (std::int32_t col = area.Left; col <= area.Right; ++col) {
      // A separator goes before every field but the first.
      if (col > area.Left) record += separator;
      AppendCsvField(record, ToUtf8(CellText(sheet, col, row, content)), separator);
    }
    record += "\r\n";
    stream << record;
  }
  stream.flush();
}

} // namespace tabulora::cli
