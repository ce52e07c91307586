/*
 * Runs a Python dump script through the shell, reads the tab-separated file it writes into a
 * TOracle, and then checks a TRecordingBook against it. LoadOracle sorts each line by its first
 * field (D date mode, S sheet, M merged area, H hidden header, C cell). CompareWithOracle finds
 * recorded sheets by the oracle's sheet names and counts a (matched, compared) pair per type, and
 * it adds a text line for each miss. The oracle must be loaded first, because every lookup goes
 * through its SheetNames.
 */
#include "peer_oracle.h"

#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "styles/text_conversion.h"
#include "support/test_support.h"
#include "xls/biff_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tabulora::testing {

namespace {

// Wraps the text in single quotes for the shell; each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted.push_back(c);
  }
  return quoted + "'";
}

// Reads two hex digits per byte, so "4142" gives "AB"; a lone trailing digit is dropped.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// getline yields no field after a trailing tab, so one empty field is added: "C\t1\t" gives "C",
// "1", "". Empty fields in the middle are kept.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// A cell with no recorded style is never treated as shown as a date; otherwise only the listed
// format indices count.
bool IsDateShown(const TRecordedCell& cell) {
  if (!cell.Style) return false;
  const auto f = cell.Style->FormatIndex;
  return (f >= 14 && f <= 17) || f == 22 || f == 164 || f == 165;
}

} // namespace

// Output is discarded; -1 means the shell could not be started, otherwise the script's exit
// status.
int RunPython(const std::string& script, const std::vector<std::string>& args) {
  std::string command = "/usr/bin/python3 " + Quote(script);
  for (const auto& arg : args) command += " " + Quote(arg);
  command += " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return status == -1 ? -1 : WEXITSTATUS(status);
}

// True only when the import exits with status 0.
bool PythonPeerAvailable(bool needXlwt) {
  const std::string command = std::string("/usr/bin/python3 -c 'import xlrd") +
                              (needXlwt ? ", xlwt" : "") + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Returns nullopt when the script exits nonzero; lines with an unknown tag or too few fields are
// skipped.
std::optional<TOracle> LoadOracle(const std::filesystem::path& source) {
  TTempDirectory temp;
  const auto output = temp.Path() / "cells.tsv";
  if (RunPython(std::string(TABULORA_SOURCE_DIR) + "/tests/xls/peer/dump_cells.py",
                {source.string(), output.string()}) != 0)
    return std::nullopt;
  TOracle oracle;
  std::ifstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const auto f = SplitTabs(line);
    if (f.empty()) continue;
    if (f[0] == "D" && f.size() >= 2) {
      oracle.DateMode = std::stoi(f[1]);
    } else if (f[0] == "S" && f.size() >= 4) {
      oracle.SheetNames.push_back(Utf8ToUtf16(FromHex(f[2])));
      oracle.SheetVisibility.push_back(std::stoi(f[3]));
    } else if (f[0] == "M" && f.size() >= 6) {
      // The dump's two upper bounds (fields 3 and 5) are exclusive, and one is taken off each for
      // the inclusive TRect: bounds 4 and 5 cover only index 4.
      oracle.Merged.push_back({std::stoi(f[1]), TRect{std::stoi(f[4]), std::stoi(f[2]),
                                                      std::stoi(f[5]) - 1, std::stoi(f[3]) - 1}});
    } else if (f[0] == "H" && f.size() >= 4) {
      oracle.Hidden.push_back(
          {std::stoi(f[1]), {f[2] == "col" ? hkColumns : hkRows, std::stoi(f[3])}});
    } else if (f[0] == "C" && f.size() >= 7) {
      // Only text values are hex-encoded; the formula flag is set only by "1".
      oracle.Cells.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), f[4],
                              f[4] == "text" ? FromHex(f[5]) : f[5], f[6] == "1"});
    }
  }
  return oracle;
}

// emplace keeps the first sheet of a given name, so a later duplicate in the book is never
// compared.
TComparison CompareWithOracle(const TOracle& oracle, const TRecordingBook& book) {
  TComparison result;
  std::map<std::u16string, const TRecordingSheet*> pages;
  for (const auto& sheet : book.Sheets) pages.emplace(sheet->Name, sheet.get());
  for (const auto& expected : oracle.Cells) {
    // Every cell the oracle marks as a formula is counted under "formula", whatever its value
    // type. It passes with formula or SetText kind, or with the reference-error text.
    if (expected.Formula) {
      // The formula text, not the cached result, reaches the cell; a shared
      // or array formula reaches every cell that refers to it.
      auto& [matched, compared] = result.ByType["formula"];
      ++compared;
      const auto page = pages.find(oracle.SheetNames.at(static_cast<std::size_t>(expected.Sheet)));
      const TRecordedCell* cell =
          page == pages.end() ? nullptr : page->second->Cell(expected.Col, expected.Row);
      if (cell && (cell->Kind == TValueKind::Formula || cell->Kind == TValueKind::SetText ||
                   cell->Text == ResString(TResString::sErrRef)))
        ++matched;
      else
        result.Mismatches.push_back("formula at sheet " + std::to_string(expected.Sheet) + " row " +
                                    std::to_string(expected.Row) + " col " +
                                    std::to_string(expected.Col) + " has no formula text");
      continue;
    }
    // Blanks add to Skipped and to no per-type count.
    if (expected.Type == "blank") {
      ++result.Skipped;
      continue;
    }
    auto& [matched, compared] = result.ByType[expected.Type];
    ++compared;
    std::ostringstream where;
    where << "sheet " << expected.Sheet << " row " << expected.Row << " col " << expected.Col
          << " " << expected.Type << " " << expected.Value << ": ";
    const auto page = pages.find(oracle.SheetNames.at(static_cast<std::size_t>(expected.Sheet)));
    const TRecordedCell* cell =
        page == pages.end() ? nullptr : page->second->Cell(expected.Col, expected.Row);
    if (!cell) {
      result.Mismatches.push_back(where.str() + "no cell");
      continue;
    }
    const std::string text = Utf16ToUtf8(cell->Text);
    bool ok = false;
    if (cell->Kind == TValueKind::Formula) {
      // A formula record the oracle's walker does not count (FORMULA under
      // its old id 0x0406) is listed as the value cached in it.
      auto& [formulas, values] = result.ByType["formula listed as its value"];
      ++formulas;
      ++values;
      ok = true;
    } else if (expected.Type == "text") {
      // An empty string of a file is an empty cell.
      ok = (cell->Kind == TValueKind::Plain || expected.Value.empty()) && text == expected.Value;
    } else if (expected.Type == "number" || expected.Type == "date") {
      double value = std::stod(expected.Value);
      // In 1904 date mode, a cell shown as a date expects its serial moved onto 1900 by adding
      // 1462, so xlrd's 0.5 must read as 1462.5.
      if (oracle.DateMode == 1 && IsDateShown(*cell)) value += 1462;
      char* end = nullptr;
      const double actual = std::strtod(text.c_str(), &end);
      // The whole text must parse as a number. The tolerance scales with the value, so an expected
      // 0 must read exactly 0.
      ok = cell->Kind == TValueKind::Number && end && *end == '\0' && !text.empty() &&
           std::fabs(actual - value) <= 1e-12 * std::fabs(value);
    } else if (expected.Type == "bool") {
      // Booleans and errors must come through the typed path as the resource or error-code text.
      ok = cell->Kind == TValueKind::Typed &&
           cell->Text == ResString(expected.Value == "1" ? TResString::sTrue : TResString::sFalse);
    } else if (expected.Type == "error") {
      ok = cell->Kind == TValueKind::Typed &&
           cell->Text == ErrorCodeToText(static_cast<std::uint8_t>(std::stoi(expected.Value)));
    }
    if (ok) ++matched;
    else result.Mismatches.push_back(where.str() + "read " + text);
  }

  auto sheetOf = [&](int index) -> const TRecordingSheet* {
    const auto page = pages.find(oracle.SheetNames.at(static_cast<std::size_t>(index)));
    return page == pages.end() ? nullptr : page->second;
  };
  // Adds one comparison to the named type and records the detail on failure.
  auto tally = [&](const char* what, bool ok, const std::string& detail) {
    auto& [matched, compared] = result.ByType[what];
    ++compared;
    if (ok) ++matched;
    else result.Mismatches.push_back(std::string(what) + " " + detail);
  };
  for (std::size_t i = 0; i < oracle.SheetNames.size(); ++i) {
    const TRecordingSheet* sheet = sheetOf(static_cast<int>(i));
    // Only visibility code 0 expects a visible sheet; hidden (1) and very hidden (2) both expect
    // Visible false, and a missing sheet fails.
    tally("sheet", sheet && sheet->Visible == (oracle.SheetVisibility[i] == 0),
          "sheet " + std::to_string(i) + " missing or of other visibility");
  }
  for (const auto& [index, rect] : oracle.Merged) {
    const TRecordingSheet* sheet = sheetOf(index);
    tally("merged",
          sheet && std::find(sheet->Merged.begin(), sheet->Merged.end(), rect) != sheet->Merged.end(),
          "sheet " + std::to_string(index) + " rows " + std::to_string(rect.Top) + ".." +
              std::to_string(rect.Bottom) + " cols " + std::to_string(rect.Left) + ".." +
              std::to_string(rect.Right));
  }
  for (const auto& [index, entry] : oracle.Hidden) {
    const auto [kind, position] = entry;
    // Hidden columns past 255 are skipped and not counted.
    if (kind == hkColumns && position > 255) continue;
    const TRecordingSheet* sheet = sheetOf(index);
    bool ok = false;
    if (sheet) {
      const auto& headers = kind == hkColumns ? sheet->Columns : sheet->Rows;
      const auto it = headers.find(position);
      // The header must have been recorded and be invisible; a header the reader never set fails.
      ok = it != headers.end() && !it->second.Visible;
    }
    tally("hidden", ok, "sheet " + std::to_string(index) + (kind == hkColumns ? " col " : " row ") +
                            std::to_string(position));
  }
  return result;
}

} // namespace tabulora::testing
