#pragma once
// Fixtures shared by the benchmark programs.

#include "formula/formula_book.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "model/data_storage.h"
#include "platform/format_settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tabulora::bench {

// Marks the benchmark skipped when the workbook it needs could not be written
// (see PythonWrittenWorkbook); true then.
inline bool SkippedWithoutWorkbook(benchmark::State& state, const std::string& workbook) {
  if (!workbook.empty()) return false;
  state.SkipWithError("/usr/bin/python3 with xlwt could not write the workbook");
  return true;
}

// The counters of a benchmark over a number of cells: the count and the time
// each one took.
inline void SetCellCounters(benchmark::State& state, double cells) {
  state.counters["cells"] = cells;
  state.counters["time_per_cell"] = benchmark::Counter(
      cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A one-sheet formula book without cells, for parsing and token work alone.
class TEmptyFormulaBook : public IcxFormulaBook {
public:
  int PageCount() const override { return 1; }
  std::u16string PageCaption(int) const override { return u"Sheet1"; }
  const TcxSSCellRec* GetCellRecPtr(int, int, int) const override { return nullptr; }
  void SetCellRec(int, int, int, const TcxSSCellRec&) override {}
  const TFormatSettings& FormatSettings() const override { return FSettings; }
  bool ShowFormulas() const override { return false; }
  std::u16string FormatCellNumber(int, int, int, double, std::uint16_t&) const override {
    return {};
  }

private:
  TFormatSettings FSettings;
};

// The bytes of the workbook a python3-xlwt script writes (called with the
// output path and the kind), written once per run into a folder of the
// system's temporary folder; empty when /usr/bin/python3 or xlwt is missing.
inline const std::string& PythonWrittenWorkbook(const char* script, const std::string& folderName,
                                                const std::string& kind) {
  static std::map<std::string, std::string> files;
  const std::string key = folderName + "/" + kind;
  auto it = files.find(key);
  if (it != files.end()) return it->second;
  const auto folder = std::filesystem::temp_directory_path() / folderName;
  std::filesystem::create_directories(folder);
  const auto scriptFile = folder / "write.py";
  std::ofstream(scriptFile) << script;
  const auto file = folder / (kind + ".xls");
  const std::string command = "/usr/bin/python3 '" + scriptFile.string() + "' '" + file.string() +
                              "' " + kind + " >/dev/null 2>&1";
  std::string bytes;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files.emplace(key, std::move(bytes)).first->second;
}

// Stores the texts as plain cells, row by row over ACols columns, into a
// storage with rows enough for them.
inline void FillStorage(TcxSSDataStorage& AStorage, const std::vector<std::u16string>& ATexts,
                        int ACols) {
  TcxSSCellRec rec;
  AStorage.GetCellRec(-1, -1, rec);
  for (std::size_t i = 0; i < ATexts.size(); ++i) {
    rec.Text = ATexts[i];
    AStorage.SetCellRec(static_cast<int>(i % static_cast<std::size_t>(ACols)),
                        static_cast<int>(i / static_cast<std::size_t>(ACols)), rec);
  }
}

// A large sheet: 65,000 rows by 10 columns.
inline constexpr int kLargeSheetRows = 65000;
inline constexpr int kLargeSheetColumns = 10;
inline constexpr int kLargeSheetFormulas = 10000;

// The large sheet: column A random numbers (or words), columns B to I short
// texts and numbers, and in column J of every sixth or seventh row a formula
// reading cells further down; nothing in the history.
inline std::unique_ptr<TcxSpreadSheetBook> MakeLargeSheetBook(bool textKeys) {
  auto utf16 = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };
  auto book = std::make_unique<TcxSpreadSheetBook>();
  TcxSSBookSheet& sheet = book->Pages(0);
  TcxSSDataStorage& storage = sheet.DataStorage();
  book->BeginUpdate();
  book->History().BeginUpdate();
  std::mt19937 random(42);
  TcxSSCellRec rec;
  storage.GetCellRec(-1, -1, rec);
  for (int r = 0; r < kLargeSheetRows; ++r) {
    const unsigned key = random() % 1000000;
    rec.Text = textKeys ? utf16("item" + std::to_string(key)) : utf16(std::to_string(key));
    storage.SetCellRec(0, r, rec);
    for (int c = 1; c < kLargeSheetColumns - 1; ++c) {
      rec.Text = c % 2 ? utf16("t" + std::to_string(r * c)) : utf16(std::to_string(r + c));
      storage.SetCellRec(c, r, rec);
    }
  }
  const int step = kLargeSheetRows / kLargeSheetFormulas;
  for (int i = 0; i < kLargeSheetFormulas; ++i) {
    const int row = i * step;
    const std::string below = std::to_string(row + 2);
    const std::string further = std::to_string(std::min(row + 50, kLargeSheetRows));
    sheet.GetCellObject(kLargeSheetColumns - 1, row)
        ->SetText(utf16("=A" + below + "+SUM(C" + below + ":C" + further + ")"));
  }
  book->History().EndUpdate();
  book->EndUpdate();
  book->History().Clear();
  return book;
}

// The calling thread's CPU time in milliseconds.
inline double ThreadMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

} // namespace tabulora::bench
