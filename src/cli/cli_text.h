#pragma once
// Text conventions of tabulora-cli: UTF-8 on the terminal, one flushed line
// per answer, CSV fields quoted as RFC 4180 asks, the backslash escapes of
// script texts (\t \r \n \\) and JSON strings.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulora::cli {

// Writes the line and a line feed to standard output and flushes it, so that
// a program reading the answers sees each one at once.
void WriteAnswer(std::string_view line);

// An engine text as one UTF-8 answer line: carriage returns, line feeds and
// tabs inside it are written as the escapes \r, \n and \t.
std::string AnswerText(std::u16string_view text);

// A field for a CSV (comma) or TSV (tab) record: quoted when it holds the
// separator, a double quote, a carriage return or a line feed; quotes inside
// are doubled.
std::string CsvField(std::string_view field, char separator);
// CsvField appended to a record.
void AppendCsvField(std::string& record, std::string_view field, char separator);
// The fields joined by the separator, ended by CR LF as RFC 4180 writes records.
std::string CsvRecord(const std::vector<std::string>& fields, char separator);

// "\t", "\r", "\n" and "\\" in the text become the characters they stand for;
// empty when the text holds another backslash sequence (the bad sequence is
// put into ABadEscape).
std::optional<std::u16string> UnescapeText(std::u16string_view text, std::u16string& ABadEscape);
// The reverse: tab, carriage return, line feed and backslash written as escapes.
std::u16string EscapeText(std::u16string_view text);

// The first character below U+0020 (or DEL) in the text, if any.
std::optional<char16_t> FindControlCharacter(std::u16string_view text);

// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);
// The offset of the first byte that does not start a well-formed UTF-8
// sequence; npos when all bytes are well-formed.
std::size_t InvalidUtf8Offset(std::string_view bytes);

// A JSON string literal of the text: quoted, with quotes, backslashes and
// control characters escaped; other characters as UTF-8.
std::string JsonString(std::u16string_view text);

} // namespace tabulora::cli
