#pragma once
// Crafted files for the robustness tests: containers whose chains,
// directories and headers are damaged on purpose, and workbooks whose
// records, indexes, ranges and formulas are. Each is a small byte array made
// from a valid file by a few targeted changes, so that the change, not the
// rest of the file, decides what the reader meets. The same lists feed the
// tests of what loading them gives and the test of the memory it takes.

#include "xls/compound_document_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tabulora::testing {

// A valid BIFF8 Workbook stream with one sheet of values, texts and a
// formula: under 4096 bytes (small: it lives in mini sectors) or over.
std::vector<std::uint8_t> ValidWorkbookStream(bool small);

struct THostileContainer {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
  TcxContainerStatus Expected;  // what the container reader must make of it
};
std::vector<THostileContainer> HostileContainers();

struct THostileWorkbook {
  std::string Name;
  std::vector<std::uint8_t> Bytes;  // a whole .xls file
  // Loading it takes a good part of a second by design (a bound reached in
  // full): a test of that bound, no seed for fuzzing.
  bool AtABound = false;
};
// Workbooks whose records are crafted: lengths, counts, indexes and ranges
// out of bounds, strings that switch width, whole-sheet and overlapping
// merged areas, format codes full of sections, formulas truncated, unknown,
// miscounted, nested 10,000 deep, names that refer to themselves, and an
// area over the whole sheet summed in 1,000 cells.
std::vector<THostileWorkbook> HostileWorkbooks();

} // namespace tabulora::testing
