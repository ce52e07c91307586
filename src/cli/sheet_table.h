#pragma once
// A sheet as a text table: the cells of its used range (or of a chosen
// range) as CSV or TSV records, the texts cat prints and convert exports.

#include "platform/geometry.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace tabulora {
class TcxSpreadSheetBook;
class TcxSSBookSheet;
}

namespace tabulora::cli {

enum class TCatContent;

// --sheet NAME|INDEX: an index when it is a number, else a caption; an
// EUsageError when the book has no such sheet.
std::int32_t ChosenPage(const TcxSpreadSheetBook& book, const std::string& choice);

// --range A1:D10 as a rectangle; an EUsageError when it is malformed.
std::optional<TRect> RangeOption(const std::optional<std::string>& range);

// Writes the range (the used range when none is given; nothing for an empty
// sheet) as one record per row, ended by CR LF, each field quoted as RFC 4180
// asks.
void WriteSheetTable(std::ostream& stream, TcxSSBookSheet& sheet, const std::optional<TRect>& range,
                     TCatContent content, char separator);

} // namespace tabulora::cli
