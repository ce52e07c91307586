/*
 * Reads a text table file into memory, derives a sheet caption from the file's name, and fills the
 * first sheet of a book from the decoded text. ImportTextTable parses records with TCsvReader and
 * enters each non-empty field into its cell, either as plain text or through the typed-text rules.
 * A number followed by "%" gets its percent format first. One TFinally closes the book and history
 * updates and applies row heights, also when an error is raised partway. TReadProgress turns the
 * reader's position in the decoded text into whole-percent progress events.
 */
#include "cli/text_table_import.h"

#include "cli/cell_address.h"
#include "cli/command_line.h"
#include "cli/csv_reader.h"
#include "cli/replacing_file.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/scope_exit.h"
#include "platform/unicode_text.h"
#include "styles/cell_style.h"
#include "styles/text_conversion.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tabulora::cli {

namespace {

// The longest caption SheetCaptionForFile keeps, counted in UTF-16 units.
constexpr std::size_t kMaxCaptionLength = 31;
constexpr TxlsDataFormat kWholePercentFormat = 9;     // 0%
constexpr TxlsDataFormat kDecimalPercentFormat = 10;  // 0.00%

// The format that makes the typing rules store a percentage: a number
// followed by "%" (blanks around allowed) gets 0% or, with decimals, 0.00%.
std::optional<TxlsDataFormat> PercentFormatFor(std::u16string_view text,
                                               const TFormatSettings& settings) {
  const std::u16string_view trimmed = TrimText(text);
  // A lone "%" has nothing before it, so it gets no format.
  if (trimmed.size() < 2 || trimmed.back() != u'%') return std::nullopt;
  const std::u16string_view number = trimmed.substr(0, trimmed.size() - 1);
  if (!IsNumberText(number, settings)) return std::nullopt;
  // With "." as the separator, "40%" gives 0% and "12.5%" gives 0.00%.
  return number.find(settings.DecimalSeparator) == std::u16string_view::npos ? kWholePercentFormat
                                                                            : kDecimalPercentFormat;
}

// Whole-percent steps of the bytes read, to the book's progress event.
class TReadProgress {
public:
  TReadProgress(TcxSpreadSheetBook& book, std::size_t total) : FBook(book), FTotal(total) {}
  void Reached(std::size_t position) {
    // When no handler is set, nothing is reported. An empty text is also skipped, which avoids a
    // division by zero.
    if (!FBook.OnProgress || FTotal == 0) return;
    // Example: position 512 of 2048 gives 25.
    const auto percent = static_cast<std::int32_t>(position * 100 / FTotal);
    // FShown starts at -1, so the first call reports even 0%. After that, only changes of the
    // whole percent reach the handler.
    if (percent == FShown) return;
    FShown = percent;
    FBook.OnProgress(FBook, percent);
  }

private:
  TcxSpreadSheetBook& FBook;
  std::size_t FTotal;
  std::int32_t FShown = -1;
};

} // namespace

std::string ReadTextTableFile(const std::string& fileName) {
  std::error_code error;
  // The error_code overload keeps a missing file from throwing here; the ifstream below then fails
  // to open it and reports errno.
  if (std::filesystem::is_directory(fileName, error))
    throw EFileError(fileName, std::strerror(EISDIR));
  std::ifstream file(fileName, std::ios::binary);
  if (!file) throw EFileError(fileName, std::strerror(errno));
  std::ostringstream bytes;
  bytes << file.rdbuf();
  // Only bad() counts as a failure: an empty file copies no bytes, but it still gives an empty
  // string.
  if (file.bad()) throw EFileError(fileName, "reading failed");
  return std::move(bytes).str();
}

std::u16string SheetCaptionForFile(std::string_view fileName) {
  // stem() drops the directories and only the last extension, so "data/q.backup.csv" gives
  // "q.backup".
  std::u16string caption = Utf8ToUtf16(std::filesystem::path(fileName).stem().string());
  for (char16_t& c : caption)
    if (c < 0x20 || c == 0x7F || std::u16string_view(u":\\/?*[]").find(c) != std::u16string_view::npos)
      c = u'_';
  if (caption.size() > kMaxCaptionLength) {
    std::size_t length = kMaxCaptionLength;
    // Never cut between the two halves of a surrogate pair.
    if (caption[length - 1] >= 0xD800 && caption[length - 1] <= 0xDBFF) --length;
    caption.resize(length);
  }
  // This runs after the cut, so an apostrophe that the cut leaves at the end is replaced too.
  if (!caption.empty() && caption.front() == u'\'') caption.front() = u'_';
  if (!caption.empty() && caption.back() == u'\'') caption.back() = u'_';
  return caption.empty() ? u"Sheet1" : caption;
}

TLeftOutCounts ImportTextTable(TcxSpreadSheetBook& book, std::string bytes,
                               const std::u16string& caption, const TTextTableImport& options) {
  const std::string text = DecodeTextTable(std::move(bytes), options.Encoding);
  TcxSSBookSheet& sheet = book.Pages(0);
  const TFormatSettings& settings = book.FormatSettings();

  // The whole table is one update: nothing is recorded for undo, formulas
  // are calculated once at the end, and rows get their heights in one pass
  // instead of a pass over the row after every cell.
  const bool autoHeight = book.RowsAutoHeight();
  book.History().BeginUpdate();
  book.BeginUpdate();
  // Automatic row heights stay off while cells are filled. The finally block restores the setting
  // and then sizes all rows in one pass.
  book.SetRowsAutoHeight(false);
  // Order of unwinding: the heights come first, then the book update ends, then the history
  // update.
  TFinally endUpdate([&] {
    book.SetRowsAutoHeight(autoHeight);
    sheet.ApplyAutoHeights();
    book.EndUpdate();
    book.History().EndUpdate();
  });

  sheet.SetCaption(caption);
  TLeftOutCounts leftOut;
  TCsvReader reader(text, options.Separator);
  TReadProgress progress(book, text.size());
  std::vector<std::string> fields;
  // Every record advances the row, including blank lines, so the sheet keeps the file's row
  // positions.
  for (std::int64_t row = 0; reader.ReadRecord(fields); ++row) {
    progress.Reached(reader.Position());
    for (std::size_t col = 0; col < fields.size(); ++col) {
      // Empty fields are skipped before the limits are checked, so rows beyond the sheet that hold
      // only empty fields are not counted as left out.
      if (fields[col].empty()) continue;
      // A row past the sheet is counted once, at its first non-empty field.
      if (row >= kSheetRowCount) {
        ++leftOut.Rows;
        break;
      }
      // Every non-empty field beyond the last column is counted separately.
      if (col >= static_cast<std::size_t>(kSheetColumnCount)) {
        ++leftOut.Fields;
        continue;
      }
      const std::u16string field = Utf8ToUtf16(fields[col]);
      const auto cell =
          sheet.GetCellObject(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row));
      if (options.Entry == TFieldEntry::fePlainText) {
        cell->SetPlainText(field);
        continue;
      }
      // The format goes on before the text, so the typed-text entry finds the percent format and
      // stores the value as a percentage.
      if (const auto format = PercentFormatFor(field, settings)) cell->Style().SetFormat(*format);
      cell->SetText(field);
    }
  }
  return leftOut;
}

} // namespace tabulora::cli
