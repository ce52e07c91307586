/*
 * Turns a text table's bytes into UTF-8 and splits that text into records of fields.
 * DecodeTextTable either converts Windows-1252 byte by byte, or strips a UTF-8 byte order mark and
 * refuses malformed input with the line of the first bad byte. TCsvReader then walks the decoded
 * text with one position shared by its methods: ReadRecord calls ReadField once per field,
 * ReadField reads an optional quoted part and then the plain rest, and SkipLineBreak ends the
 * record. The line counter advances both in SkipLineBreak and inside quoted parts, so each error
 * names the line where the trouble lies.
 */
#include "cli/csv_reader.h"

#include "cli/cli_text.h"

#include <algorithm>

namespace tabulora::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The characters of Windows-1252 at 0x80..0x9F; the five bytes the code page
// leaves undefined stand for the C1 control characters of the same value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one code point as UTF-8 in one to three bytes. Every input here is a byte or a char16_t
// table entry, so all are below 0x10000; for example, 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string text;
  // The reservation leaves room for some bytes to grow to two or three.
  text.reserve(bytes.size() + bytes.size() / 8);
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    // Only bytes 0x80..0x9F go through the table; every other byte keeps its own value as the code
    // point.
    AppendUtf8(text, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
  }
  return text;
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The line breaks in a piece of text: CR LF, LF and a lone CR count one each
// (a CR at the very end counts, as nothing of the piece follows it).
std::int64_t LineBreaksIn(std::string_view part) {
  std::int64_t count = 0;
  for (std::size_t i = 0; i < part.size(); ++i) {
    // Example: "a\r\nb\rc" counts 2, because the CR before the LF is skipped and the lone CR
    // counts once.
    if (part[i] == '\n' || (part[i] == '\r' && (i + 1 >= part.size() || part[i + 1] != '\n')))
      ++count;
  }
  return count;
}

} // namespace

std::string DecodeTextTable(std::string bytes, TTextEncoding encoding) {
  if (encoding == TTextEncoding::teWindows1252) return Windows1252ToUtf8(bytes);
  // The byte order mark is removed before validation, so the offsets and lines below refer to the
  // text without it.
  if (bytes.starts_with(kByteOrderMark)) bytes.erase(0, kByteOrderMark.size());
  const std::size_t invalid = InvalidUtf8Offset(bytes);
  if (invalid != std::string::npos)
    throw ETextTableError("line " + std::to_string(LineOfOffset(bytes, invalid)) +
                          ": not valid UTF-8 (for Windows-1252 text give --encoding cp1252)");
  return bytes;
}

std::int64_t LineOfOffset(std::string_view text, std::size_t offset) {
  return 1 + LineBreaksIn(text.substr(0, offset));
}

bool TCsvReader::ReadRecord(std::vector<std::string>& fields) {
  fields.clear();
  // A record starts at any position before the end, so an empty line gives one empty field, and a
  // final line break leaves the position at the end, so no further record follows.
  if (FPosition >= FText.size()) return false;
  for (;;) {
    // emplace_back adds an empty field, and ReadField fills it in place.
    ReadField(fields.emplace_back());
    if (FPosition < FText.size() && FText[FPosition] == FSeparator) {
      ++FPosition;
      continue;
    }
    SkipLineBreak();
    return true;
  }
}

void TCsvReader::ReadField(std::string& field) {
  // The quoted part and the plain part are appended to the same field, so `"a,b"c,` reads as the
  // single field a,bc.
  if (FPosition < FText.size() && FText[FPosition] == '"') ReadQuotedPart(field);
  // The plain part: up to the separator or the end of the line.
  const auto end = std::find_if(FText.begin() + static_cast<std::ptrdiff_t>(FPosition), FText.end(),
                                [this](char c) { return c == FSeparator || IsLineBreak(c); });
  const auto stop = static_cast<std::size_t>(end - FText.begin());
  field.append(FText.substr(FPosition, stop - FPosition));
  FPosition = stop;
}

void TCsvReader::ReadQuotedPart(std::string& field) {
  // openedOn is taken before FLine advances over the line breaks inside the quotes, so the error
  // for a quote left open names the line where it opened.
  const std::int64_t openedOn = FLine;
  ++FPosition;
  for (;;) {
    const std::size_t quote = FText.find('"', FPosition);
    if (quote == std::string_view::npos)
      throw ETextTableError("line " + std::to_string(openedOn) +
                            ": a quoted field is not closed before the end of the file");
    const std::string_view part = FText.substr(FPosition, quote - FPosition);
    FLine += LineBreaksIn(part);
    field.append(part);
    FPosition = quote + 1;
    // A doubled quote adds one quote and stays in quoted mode; any other character after the quote
    // ends the quoted part.
    if (FPosition < FText.size() && FText[FPosition] == '"') {
      field += '"';
      ++FPosition;
      continue;
    }
    return;
  }
}

void TCsvReader::SkipLineBreak() {
  if (FPosition >= FText.size()) return;
  // CR LF is stepped over as one break, and a lone CR or LF as one. FLine goes up once per break,
  // and not at all at the end of the text.
  if (FText[FPosition] == '\r') ++FPosition;
  if (FPosition < FText.size() && FText[FPosition] == '\n') ++FPosition;
  ++FLine;
}

} // namespace tabulora::cli
