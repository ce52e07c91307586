// Third-party workbooks through convert and info --json: every sheet's export
// reads back with Python's csv module to the same cell texts as cat prints,
// every first sheet goes through CSV and back keeping each value and kind a
// text table can carry, and the JSON states the same facts as info.

#include "cli/cli_process.h"
#include "cli/engine_setup.h"
#include "formula/formula_types.h"
#include "formula/general_number.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "platform/unicode_text.h"
#include "styles/number_format.h"
#include "styles/text_conversion.h"
#include "xls/biff_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

namespace {

namespace fs = std::filesystem;
using namespace tabulora;
using tabulora::testing::ReadWholeFile;
using tabulora::testing::RunCliWithInput;
using tabulora::testing::TTempDirectory;

std::vector<fs::path> CorpusWorkbooks() {
  std::vector<fs::path> files;
  if (const auto corpus = tabulora::testing::CorpusDirectory())
    for (const auto& entry : tabulora::testing::CorpusCatalogue(*corpus))
      if (entry.Category == "biff8") files.push_back(entry.File);
  return files;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs a Python program with arguments and returns its standard output.
std::string RunPython(const TTempDirectory& folder, const std::string& program,
                      const std::vector<std::string>& arguments) {
  const fs::path script = folder.Path() / "check.py";
  std::ofstream(script) << program;
  std::string command = "PYTHONIOENCODING=utf-8 /usr/bin/python3 " + Quoted(script);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  const auto result = tabulora::testing::RunCommand(command);
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  return result.Out;
}

// Each pair of files (an export, then cat's output) parsed by the csv module:
// the same rows, and every row of an export as wide as the others (the
// module reads the empty line of an empty row in one column as no field).
constexpr const char* kCompareTables = R"(
import csv, sys
def rows(path):
    with open(path, newline='', encoding='utf-8') as f:
        return list(csv.reader(f))
bad = []
for exported, printed in zip(sys.argv[1::2], sys.argv[2::2]):
    table = rows(exported)
    if table != rows(printed):
        bad.append('differs: ' + exported)
    if len(set(max(len(row), 1) for row in table)) > 1:
        bad.append('ragged: ' + exported)
print('\n'.join(bad) if bad else 'same')
)";

TEST(CliConvertCorpus, ExportsReadBackAsTheTextsCatPrints) {
  const std::vector<fs::path> workbooks = CorpusWorkbooks();
  if (workbooks.empty()) GTEST_SKIP() << "sample workbooks not found (../shared/corpus)";
  int sheets = 0, volatileSheets = 0;
  for (const fs::path& workbook : workbooks) {
    SCOPED_TRACE(workbook.string());
    TTempDirectory folder;
    const auto info = RunCliWithInput("info " + Quoted(workbook));
    if (info.ExitCode != 0) continue;  // refused cleanly, as the info test checks
    const int count = std::stoi(info.Out.substr(info.Out.find("sheets: ") + 8));
    std::vector<std::string> pairs;
    for (int sheet = 0; sheet < count; ++sheet) {
      const fs::path exported = folder.Path() / ("sheet" + std::to_string(sheet) + ".csv");
      const fs::path printed = folder.Path() / ("cat" + std::to_string(sheet) + ".txt");
      const std::string choice = " --sheet " + std::to_string(sheet);
      const std::string before = RunCliWithInput("cat " + Quoted(workbook) + choice).Out;
      const auto convert = RunCliWithInput("convert " + Quoted(workbook) + " " + Quoted(exported) + choice);
      ASSERT_EQ(convert.ExitCode, 0) << convert.Err;
      // A sheet showing NOW() or RAND() shows other texts in every run.
      if (RunCliWithInput("cat " + Quoted(workbook) + choice).Out != before) {
        ++volatileSheets;
        continue;
      }
      std::ofstream(printed, std::ios::binary) << before;
      pairs.push_back(exported.string());
      pairs.push_back(printed.string());
      ++sheets;
    }
    EXPECT_EQ(RunPython(folder, kCompareTables, pairs), "same\n");
    // --sheet all writes as many files, beside the others.
    const fs::path all = folder.Path() / "all" / "book.csv";
    fs::create_directory(all.parent_path());
    ASSERT_EQ(RunCliWithInput("convert " + Quoted(workbook) + " " + Quoted(all) + " --sheet all").ExitCode, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(all.parent_path()), fs::directory_iterator()), count);
  }
  EXPECT_GT(sheets, 40);
  EXPECT_LT(volatileSheets, 5);
}

// The kind and text of a cell's value: numbers in the general decimal form;
// an error value, which loads as its text, apart from a string from the file.
std::pair<std::string, std::u16string> ValueOf(const TcxSSDataStorage& storage, std::int32_t col,
                                               std::int32_t row) {
  const TcxSSCellValue value = storage.GetCellValue(col, row);
  if (const auto* integer = std::get_if<std::int32_t>(&value))
    return {"number", FloatToGeneralText(*integer, u'.')};
  if (const auto* number = std::get_if<double>(&value)) return {"number", FloatToGeneralText(*number, u'.')};
  if (const auto* flag = std::get_if<bool>(&value)) return {"boolean", *flag ? u"TRUE" : u"FALSE"};
  if (const auto* error = std::get_if<TcxSSCellError>(&value))
    return {"error", ErrorCodeToStr(static_cast<TcxSSErrorCode>(error->Code))};
  const auto& text = std::get<std::u16string>(value);
  if (text.empty()) return {"empty", text};
  TcxSSCellRec rec;
  storage.GetCellRec(col, row, rec);
  const bool errorValue = rec.DataType == dtText && !rec.LiteralText && TextToExcelError(text);
  return {errorValue ? "error" : "string", text};
}

// A string a text table cannot carry as a string: typed back, it becomes a
// number, date, currency amount, percentage, boolean, error or formula.
bool TypingChangesTheKind(std::u16string_view text, const TFormatSettings& settings) {
  TDateTime date = 0;
  std::int64_t amount = 0;
  const std::u16string_view trimmed = TrimText(text);
  return ClassifyTypedText(text, kGeneralFormat, settings, date, amount) != ttkText ||
         IsNumberText(text, settings) || IsBooleanText(text) || IsFormulaText(text) ||
         TextToExcelError(text).has_value() ||
         (trimmed.ends_with(u'%') && IsNumberText(trimmed.substr(0, trimmed.size() - 1), settings));
}

TEST(CliConvertCorpus, FirstSheetThroughCsvKeepsItsValues) {
  const std::vector<fs::path> workbooks = CorpusWorkbooks();
  if (workbooks.empty()) GTEST_SKIP() << "sample workbooks not found (../shared/corpus)";
  TCollectingMessageReporter reporter;
  TScopedMessageReporter reporterScope(reporter);
  constexpr std::array<const char*, 4> kKinds = {"number", "string", "boolean", "error"};
  std::int64_t compared = 0, kinds[kKinds.size()] = {};
  for (const fs::path& workbook : workbooks) {
    SCOPED_TRACE(workbook.string());
    TTempDirectory folder;
    const fs::path csv = folder.Path() / "first.csv";
    const fs::path back = folder.Path() / "back.xls";
    if (RunCliWithInput("info " + Quoted(workbook)).ExitCode != 0) continue;  // does not load
    TcxSpreadSheetBook original, again, copy;
    cli::LoadWorkbook(original, workbook.string());
    const auto exported =
        RunCliWithInput("convert " + Quoted(workbook) + " " + Quoted(csv) + " --sheet 0 --values");
    ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
    cli::LoadWorkbook(again, workbook.string());
    const auto imported = RunCliWithInput("convert " + Quoted(csv) + " " + Quoted(back));
    ASSERT_EQ(imported.ExitCode, 0) << imported.Err;
    cli::LoadWorkbook(copy, back.string());
    const TcxSSBookSheet& from = original.Pages(0);
    const TcxSSBookSheet& to = copy.Pages(0);
    const std::int32_t cols = std::max(from.ContentColCount(), to.ContentColCount());
    const std::int32_t rows = std::max(from.ContentRowCount(), to.ContentRowCount());
    for (std::int32_t row = 0; row < rows; ++row)
      for (std::int32_t col = 0; col < cols; ++col) {
        const auto expected = ValueOf(from.DataStorage(), col, row);
        // Loaded once before and once after the export: a cell of NOW() or
        // RAND() differs between the two and is not compared.
        if (ValueOf(again.Pages(0).DataStorage(), col, row) != expected) continue;
        if (expected.first == "string" && TypingChangesTheKind(expected.second, original.FormatSettings()))
          continue;
        const auto actual = ValueOf(to.DataStorage(), col, row);
        EXPECT_EQ(actual, expected) << "column " << col << " row " << row << ": "
                                    << Utf16ToUtf8(expected.second);
        ++compared;
        for (std::size_t kind = 0; kind < kKinds.size(); ++kind)
          if (expected.first == kKinds[kind]) ++kinds[kind];
      }
  }
  // Every kind is met on the way.
  EXPECT_GT(compared, 1000);
  for (const std::int64_t count : kinds) EXPECT_GT(count, 0);
}

// The JSON written back in info's own layout, by Python's json module.
constexpr const char* kJsonAsInfo = R"(
import json, sys
info = json.load(open(sys.argv[1], encoding='utf-8'))
def escaped(text):
    return text.replace('\r', '\\r').replace('\n', '\\n').replace('\t', '\\t')
lines = ['sheets: %d' % len(info['sheets'])]
for s in info['sheets']:
    lines.append('  %d: %s%s, used %s, %d cells, %d formulas, %d merged areas' % (
        s['index'], s['caption'], '' if s['visible'] else ' (hidden)', s['used'] or 'empty',
        s['cells'], s['formulas'], s['merged_areas']))
lines.append('names: %d' % len(info['names']))
for n in info['names']:
    lines.append('  %s%s: %s%s' % (n['name'], '' if n['scope'] is None else ' (' + n['scope'] + ')',
                                   '' if n['sheet'] is None else n['sheet'] + '!', n['range']))
lines.append('warnings: %d' % len(info['warnings']))
lines += ['  ' + escaped(w) for w in info['warnings']]
sys.stdout.write('\n'.join(lines) + '\n')
)";

TEST(CliConvertCorpus, InfoJsonStatesTheSameFactsAsInfo) {
  const std::vector<fs::path> workbooks = CorpusWorkbooks();
  if (workbooks.empty()) GTEST_SKIP() << "sample workbooks not found (../shared/corpus)";
  int named = 0, hidden = 0;
  for (const fs::path& workbook : workbooks) {
    SCOPED_TRACE(workbook.string());
    const auto info = RunCliWithInput("info " + Quoted(workbook));
    if (info.ExitCode != 0) continue;
    const auto json = RunCliWithInput("info " + Quoted(workbook) + " --json");
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    TTempDirectory folder;
    std::ofstream(folder.Path() / "info.json", std::ios::binary) << json.Out;
    EXPECT_EQ(RunPython(folder, kJsonAsInfo, {(folder.Path() / "info.json").string()}), info.Out);
    named += info.Out.find("names: 0\n") == std::string::npos;
    hidden += info.Out.find(" (hidden),") != std::string::npos;
  }
  EXPECT_GT(named, 0);
  EXPECT_GT(hidden, 0);
}

} // namespace
