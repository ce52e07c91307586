#pragma once
// Reading text tables: the bytes of a CSV or TSV file turned into UTF-8 text
// (a byte order mark skipped, malformed UTF-8 refused with its line, or
// Windows-1252 read on request), and that text split into records of fields
// as RFC 4180 describes them.

#include "cli/file_formats.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tabulora::cli {

// A text table that cannot be read; the message names the line.
class ETextTableError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The file's bytes as UTF-8 text. UTF-8 input loses a leading byte order mark
// and is refused (naming the line) when it is not well-formed; Windows-1252
// input is converted character by character.
std::string DecodeTextTable(std::string bytes, TTextEncoding encoding);

// The 1-based line of a byte offset; CR LF, LF and a lone CR each end a line.
std::int64_t LineOfOffset(std::string_view text, std::size_t offset);

// Splits the text into records: fields are separated by the separator and
// records end with CR LF, LF or a lone CR. A field that starts with a double
// quote runs to the closing quote and may hold separators, line breaks and
// doubled quotes (one quote each); text between a closing quote and the
// next separator is kept as it stands, as is a quote inside a field that did
// not start with one. An empty line is a record of one empty field; a line
// break at the very end starts no further record.
class TCsvReader {
public:
  TCsvReader(std::string_view text, char separator) : FText(text), FSeparator(separator) {}

  // The next record's fields; false when the text is used up. A quoted field
  // still open at the end of the text is an ETextTableError naming the line
  // where it opened.
  bool ReadRecord(std::vector<std::string>& fields);
  // The bytes read so far.
  std::size_t Position() const { return FPosition; }

private:
  void ReadField(std::string& field);
  void ReadQuotedPart(std::string& field);
  // Steps over a line break at the position, counting it.
  void SkipLineBreak();

  std::string_view FText;
  char FSeparator;
  std::size_t FPosition = 0;
  std::int64_t FLine = 1;
};

} // namespace tabulora::cli
