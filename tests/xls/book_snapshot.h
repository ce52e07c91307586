#pragma once
// A book's content as sorted lines of text, for comparing a book with itself
// after a save and a load: pages, cells (kind, text, style attributes),
// merged areas, column and row sizes and states, defined names with their
// sheet, options and formula.

#include "model/book.h"

#include <string>
#include <vector>

namespace tabulora::testing {

// Column widths and row heights, the default ones among them, only with
// withSizes (hidden states always).
std::vector<std::string> BookSnapshot(const TcxCustomSpreadSheetBook& book, bool withSizes = true);

// The first lines (at most maxLines) in one list and not in the other, "-"
// for the first and "+" for the second; empty when both are equal.
std::vector<std::string> SnapshotDifferences(const std::vector<std::string>& before,
                                             const std::vector<std::string>& after,
                                             std::size_t maxLines = 5);

} // namespace tabulora::testing
