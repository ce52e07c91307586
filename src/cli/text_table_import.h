#pragma once
// convert from CSV or TSV: a text table read into the one sheet of a new
// book, every field entered as if typed into its cell.

#include "cli/file_formats.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulora {
class TcxSpreadSheetBook;
}

namespace tabulora::cli {

enum class TFieldEntry;

struct TTextTableImport {
  char Separator = ',';
  TTextEncoding Encoding = TTextEncoding::teUtf8;
  TFieldEntry Entry;
};

// What did not fit on an .xls sheet and was left out: non-empty fields right
// of the last column (in rows that fit), and rows below the last row that
// hold a non-empty field.
struct TLeftOutCounts {
  std::int64_t Fields = 0;
  std::int64_t Rows = 0;
};

// The bytes of a file; EFileError when it cannot be read.
std::string ReadTextTableFile(const std::string& fileName);

// Fills the first sheet of a new book with the table the bytes hold and gives
// the sheet the caption. Each non-empty field becomes its cell through the
// typed-text entry in the book's locale (numbers, dates, currency amounts,
// booleans and formulas as typed; a number followed by "%" is first given a
// percent format, so that it is stored as a percentage), or stays the text it
// is with fePlainText. Progress goes to the book's OnProgress.
// ETextTableError when the text is malformed (not UTF-8, a quoted field never
// closed).
TLeftOutCounts ImportTextTable(TcxSpreadSheetBook& book, std::string bytes,
                               const std::u16string& caption, const TTextTableImport& options);

// The caption of the sheet for a file: its base name without the extension,
// with the characters a caption may not hold (: \ / ? * [ ], control
// characters, and an apostrophe at either end) replaced by "_", cut to 31
// characters; "Sheet1" when nothing is left.
std::u16string SheetCaptionForFile(std::string_view fileName);

} // namespace tabulora::cli
