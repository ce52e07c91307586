/*
 * Reads a workbook back through Gnumeric's ssconvert as an independent reader. A Python script
 * dumps each cell as a tab-separated line (sheet, row, column, value type, escaped content) into a
 * temporary directory, and GnumericCells parses those lines into a map keyed by sheet, row and
 * column. When the script exits with a nonzero status, the result is empty.
 */
#include "gnumeric_peer.h"

#include "peer_oracle.h"
#include "support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace tabulora::testing {

namespace {

// The dump writes tabs, line breaks and backslashes as \t, \n and \\.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it is; an escape other
    // than t or n keeps its second character, so "\\\\" becomes one backslash.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char next = text[++i];
    out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next);
  }
  return out;
}

} // namespace

bool GnumericAvailable() { return std::system("ssconvert --version >/dev/null 2>&1") == 0; }

std::optional<std::map<std::tuple<std::string, int, int>, TGnumericCell>> GnumericCells(
    const std::filesystem::path& file) {
  TTempDirectory temp;
  const auto output = temp.Path() / "cells.tsv";
  // The script's exit status decides the result; 0 is taken as success and any other value as an
  // unread file.
  if (RunPython(std::string(TABULORA_SOURCE_DIR) + "/tests/xls/peer/dump_gnumeric_cells.py",
                {file.string(), output.string()}) != 0)
    return std::nullopt;
  std::map<std::tuple<std::string, int, int>, TGnumericCell> cells;
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    // std::getline drops an empty trailing field, so a cell with empty content arrives as four
    // fields and gets an empty fifth; lines of any other field count are skipped, and a later line
    // for the same cell overwrites the earlier one.
    if (fields.size() == 4) fields.emplace_back();
    if (fields.size() != 5) continue;
    cells[{fields[0], std::stoi(fields[1]), std::stoi(fields[2])}] = {fields[3], Unescaped(fields[4])};
  }
  return cells;
}

} // namespace tabulora::testing
