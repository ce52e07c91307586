#pragma once
// The file formats `convert` reads and writes: .xls workbooks and text tables
// (CSV with commas, TSV with tabs), chosen by a file's extension or named by
// --from and --to, and the encodings a text table may be read in.

#include <optional>
#include <string_view>

namespace tabulora::cli {

enum class TFileFormat { ffXls, ffCsv, ffTsv };

enum class TTextEncoding { teUtf8, teWindows1252 };

// "xls", "csv", "tsv" or "txt" (tab-separated), compared case-insensitively.
std::optional<TFileFormat> FileFormatByName(std::string_view name);
// The format of a file name's extension (".XLS" as ".xls"); empty when the
// extension is none of the known ones.
std::optional<TFileFormat> FileFormatOfPath(std::string_view path);
// For messages: ".xls, .csv, .tsv, .txt" and "xls, csv, tsv, txt".
std::string_view KnownExtensions();
std::string_view KnownFormatNames();

bool IsTextTable(TFileFormat format);
// The field separator a text table has unless --separator gives another.
char DefaultSeparator(TFileFormat format);

// "utf-8" (also "utf8") or "cp1252" (also "windows-1252"), case-insensitively.
std::optional<TTextEncoding> TextEncodingByName(std::string_view name);
std::string_view KnownEncodingNames();

} // namespace tabulora::cli
