/*
 * Maps format and encoding names to their enum values by a linear scan of two constant tables,
 * comparing ASCII letters without regard to case. FileFormatOfPath cuts a path down to the
 * extension of its last component and passes it to FileFormatByName, so names and extensions share
 * one table. The listing strings for messages are fixed texts, not built from the tables.
 */
#include "cli/file_formats.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tabulora::cli {

namespace {

struct TFormatName {
  std::string_view Name;
  TFileFormat Format;
};
// Both "tsv" and "txt" map to ffTsv, so a .txt file is read and written with tabs.
constexpr TFormatName kFormatNames[] = {
    {"xls", TFileFormat::ffXls},
    {"csv", TFileFormat::ffCsv},
    {"tsv", TFileFormat::ffTsv},
    {"txt", TFileFormat::ffTsv},
};

struct TEncodingName {
  std::string_view Name;
  TTextEncoding Encoding;
};
constexpr TEncodingName kEncodingNames[] = {
    {"utf-8", TTextEncoding::teUtf8},
    {"utf8", TTextEncoding::teUtf8},
    {"cp1252", TTextEncoding::teWindows1252},
    {"windows-1252", TTextEncoding::teWindows1252},
};

// The four-iterator std::equal also requires equal lengths, so "utf" does not match "utf-8". Each
// char goes through unsigned char before tolower, because a negative char value is undefined for
// it.
bool SameAsciiTextIgnoreCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

} // namespace

std::optional<TFileFormat> FileFormatByName(std::string_view name) {
  for (const TFormatName& entry : kFormatNames)
    if (SameAsciiTextIgnoreCase(entry.Name, name)) return entry.Format;
  return std::nullopt;
}

std::optional<TFileFormat> FileFormatOfPath(std::string_view path) {
  // Only '/' separates folders, and the dot is searched in the last component alone, so a dotted
  // folder such as "data.v2/table" gives no extension.
  const std::size_t slash = path.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  // A name that only starts with a dot (".csv") has no extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return FileFormatByName(base.substr(dot + 1));
}

std::string_view KnownExtensions() { return ".xls, .csv, .tsv, .txt"; }

std::string_view KnownFormatNames() { return "xls, csv, tsv, txt"; }

bool IsTextTable(TFileFormat format) { return format != TFileFormat::ffXls; }

char DefaultSeparator(TFileFormat format) { return format == TFileFormat::ffCsv ? ',' : '\t'; }

std::optional<TTextEncoding> TextEncodingByName(std::string_view name) {
  for (const TEncodingName& entry : kEncodingNames)
    if (SameAsciiTextIgnoreCase(entry.Name, name)) return entry.Encoding;
  return std::nullopt;
}

std::string_view KnownEncodingNames() { return "utf-8, cp1252"; }

} // namespace tabulora::cli
