/*
 * Turns engine texts (UTF-16) into the UTF-8 forms the command-line tool writes: one-line answers
 * with line breaks escaped, CSV or TSV fields and records, backslash-escaped script texts and JSON
 * string literals; it also checks UTF-8 input. AnswerText escapes in UTF-16 and JsonString escapes
 * in UTF-8, and both leave the conversion to Utf16ToUtf8. The CSV helpers share AppendCsvField, so
 * a whole record grows in one string. The functions keep no state and may be called in any order.
 */
#include "cli/cli_text.h"

#include "platform/unicode_text.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace tabulora::cli {

void WriteAnswer(std::string_view line) {
  std::cout << line << '\n';
  std::cout.flush();
}

std::string AnswerText(std::u16string_view text) {
  std::u16string line;
  line.reserve(text.size());
  // Backslashes are not escaped, so a literal backslash-n in the text and a real line feed give
  // the same answer line.
  for (char16_t c : text) {
    switch (c) {
      case u'\r': line += u"\\r"; break;
      case u'\n': line += u"\\n"; break;
      case u'\t': line += u"\\t"; break;
      default: line += c;
    }
  }
  return Utf16ToUtf8(line);
}

void AppendCsvField(std::string& record, std::string_view field, char separator) {
  // Only these four characters force quoting; leading or trailing blanks do not. With ',' the
  // field a"b becomes "a""b", while ab stays ab.
  const bool quoted = std::any_of(field.begin(), field.end(), [separator](char c) {
    return c == separator || c == '"' || c == '\r' || c == '\n';
  });
  if (!quoted) {
    record += field;
    return;
  }
  record += '"';
  for (char c : field) {
    if (c == '"') record += '"';
    record += c;
  }
  record += '"';
}

std::string CsvField(std::string_view field, char separator) {
  std::string result;
  AppendCsvField(result, field, separator);
  return result;
}

std::string CsvRecord(const std::vector<std::string>& fields, char separator) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // No separator goes before the first field, so an empty vector gives just CR LF.
    if (i > 0) record += separator;
    AppendCsvField(record, fields[i], separator);
  }
  record += "\r\n";
  return record;
}

std::optional<std::u16string> UnescapeText(std::u16string_view text, std::u16string& ABadEscape) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\') {
      result += text[i];
      continue;
    }
    // A backslash at the very end reads as a NUL next character, falls to the default case and is
    // reported alone as the bad escape.
    const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
    switch (next) {
      case u't': result += u'\t'; break;
      case u'r': result += u'\r'; break;
      case u'n': result += u'\n'; break;
      case u'\\': result += u'\\'; break;
      default:
        // The bad sequence is the backslash plus the character after it, e.g. \x gives ABadEscape
        // = "\x". ABadEscape is written only on failure.
        ABadEscape = std::u16string(text.substr(i, i + 1 < text.size() ? 2 : 1));
        return std::nullopt;
    }
    // Skips the escape letter consumed by the switch.
    ++i;
  }
  return result;
}

std::u16string EscapeText(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'\t': result += u"\\t"; break;
      case u'\r': result += u"\\r"; break;
      case u'\n': result += u"\\n"; break;
      case u'\\': result += u"\\\\"; break;
      default: result += c;
    }
  }
  return result;
}

std::optional<char16_t> FindControlCharacter(std::u16string_view text) {
  for (char16_t c : text)
    if (c < 0x20 || c == 0x7F) return c;
  return std::nullopt;
}

bool IsValidUtf8(std::string_view bytes) { return InvalidUtf8Offset(bytes) == std::string_view::npos; }

std::size_t InvalidUtf8Offset(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    int length = 0;
    std::uint32_t value = 0;
    if (c < 0x80) { ++i; continue; }
    // The lead byte fixes the length and its payload bits: 110xxxxx starts two bytes, 1110xxxx
    // three and 11110xxx four. A stray continuation byte (10xxxxxx) or F8..FF in lead position is
    // reported at its own offset.
    if ((c & 0xE0) == 0xC0) { length = 2; value = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { length = 3; value = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { length = 4; value = c & 0x07; }
    else return i;
    // A sequence cut off by the end of the input is reported at its lead byte.
    if (i + length > bytes.size()) return i;
    for (int k = 1; k < length; ++k) {
      const auto part = static_cast<unsigned char>(bytes[i + k]);
      if ((part & 0xC0) != 0x80) return i;
      value = (value << 6) | (part & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMinimum holds the smallest code point each length may encode. C0 80 decodes to 0, which is
    // below 0x80, and is rejected; E2 82 AC decodes to 0x20AC, which is at least 0x800, and passes
    // with i moving on by 3.
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      return i;
    i += length;
  }
  return std::string_view::npos;
}

std::string JsonString(std::u16string_view text) {
  const std::string utf8 = Utf16ToUtf8(text);
  std::string result;
  result.reserve(utf8.size() + 2);
  result += '"';
  // Escaping works on UTF-8 bytes; every byte of a multibyte character is 0x80 or above and passes
  // through unchanged.
  for (const char c : utf8) {
    switch (c) {
      case '"': result += "\\\""; break;
      case '\\': result += "\\\\"; break;
      case '\n': result += "\\n"; break;
      case '\r': result += "\\r"; break;
      case '\t': result += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          result += "\\u00";
          result += kHex[(c >> 4) & 0x0F];
          result += kHex[c & 0x0F];
        } else {
          result += c;
        }
    }
  }
  result += '"';
  return result;
}

} // namespace tabulora::cli
