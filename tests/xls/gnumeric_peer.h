#pragma once
// What Gnumeric (ssconvert) reads in a workbook: every cell of every sheet
// with the kind of its value and its content, formulas as their text.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace tabulora::testing {

struct TGnumericCell {
  // Gnumeric's value type: "40" number, "60" string, "20" boolean, "50"
  // error; empty for a formula, whose Content is its text ("=A1*2").
  std::string ValueType;
  std::string Content;
};

// Whether ssconvert is installed.
bool GnumericAvailable();

// The cells ssconvert reads in a file, by (sheet name, row, column), 0-based;
// nothing when it could not read the file.
std::optional<std::map<std::tuple<std::string, int, int>, TGnumericCell>> GnumericCells(
    const std::filesystem::path& file);

} // namespace tabulora::testing
