#pragma once
// What an independent reader (xlrd, through /usr/bin/python3) sees in a
// workbook, and the comparison of a recorded book with it.

#include "recording_book.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tabulora::testing {

struct TOracleCell {
  int Sheet = 0, Row = 0, Col = 0;
  std::string Type;   // text, number, date, bool, error, blank
  std::string Value;  // as written by the dump script
  bool Formula = false;
};

struct TOracle {
  int DateMode = 0;
  std::vector<std::u16string> SheetNames;
  std::vector<int> SheetVisibility;  // 0 visible, 1 hidden, 2 very hidden
  std::vector<TOracleCell> Cells;
  std::vector<std::pair<int, TRect>> Merged;  // sheet, inclusive rectangle
  std::vector<std::pair<int, std::pair<TcxSSHeaderKind, int>>> Hidden;  // sheet, header, index
};

// Whether /usr/bin/python3 with xlrd (and xlwt when asked) is there.
bool PythonPeerAvailable(bool needXlwt = false);
// Runs /usr/bin/python3 on a script text with arguments; the exit code.
int RunPython(const std::string& script, const std::vector<std::string>& args);

// The oracle of an .xls file (read by xlrd) or of a corpus oracle file;
// nothing when the peer could not read it.
std::optional<TOracle> LoadOracle(const std::filesystem::path& source);

struct TComparison {
  // type -> (matched, compared); cell types and "sheet", "merged", "hidden"
  std::map<std::string, std::pair<int, int>> ByType;
  int Skipped = 0;                                    // blanks
  std::vector<std::string> Mismatches;
  bool AllMatched() const { return Mismatches.empty(); }
};

// Compares value cells (numbers within 1e-12 relative, texts exactly,
// booleans, errors; dates of a 1904 file are expected shifted onto 1900),
// sheet visibility, merged areas and hidden columns (up to 255) and rows;
// cells the oracle marks as formulas must have received formula text.
TComparison CompareWithOracle(const TOracle& oracle, const TRecordingBook& book);

} // namespace tabulora::testing
