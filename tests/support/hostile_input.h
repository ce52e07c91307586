#pragma once
// What the robustness tests share: a guard that ends the test run when one
// step hangs, a load of untrusted bytes into a real book that reads back
// everything it holds, and a run of a step in a child process under an
// address-space limit.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tabulora::testing {

// Aborts the process, naming the step, when a step takes longer than the
// limit. It is a guard against hangs (a loop that does not end, work that
// grows without bound), not a measure of speed: the limit is generous.
class THangGuard {
public:
  explicit THangGuard(std::chrono::seconds limit = std::chrono::seconds(30));
  ~THangGuard();
  THangGuard(const THangGuard&) = delete;
  THangGuard& operator=(const THangGuard&) = delete;

  // Starts watching a step; the previous one, if any, has ended.
  void Start(std::string step);
  void Stop();

private:
  void Watch();

  const std::chrono::seconds FLimit;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::string FStep;
  std::chrono::steady_clock::time_point FDeadline;
  bool FWatching = false;
  bool FEnding = false;
  std::thread FThread;
};

// The result of loading untrusted bytes as an .xls file.
struct THostileLoad {
  bool Loaded = false;               // no exception
  std::u16string Error;              // the message of the exception otherwise
  std::vector<std::u16string> Warnings;  // reported while loading
  std::int32_t Pages = 0;
  std::int64_t StoredCells = 0;      // cell records of every sheet
  std::int32_t MergedAreas = 0;      // of every sheet
  // The largest used range of any sheet (columns and rows counted, 0 when empty).
  std::int32_t UsedColumns = 0, UsedRows = 0;
  std::vector<std::u16string> Texts; // display texts of the first sheet's stored cells, row by row
};

// Loads the bytes into a fresh book through LoadFromStream, with the
// engine's messages collected, then reads every stored cell of every sheet
// as the grid, the formula bar and `cat` show it.
THostileLoad LoadHostile(const std::vector<std::uint8_t>& bytes);

// A refused file: "Invalid stream format: " and what was wrong where.
bool IsRefusal(const std::u16string& message);

// Whether an error message of a load is one a user can act on: a refusal
// or "Stream has unknown function's".
bool IsClearLoadError(const std::u16string& message);

// What every load of untrusted bytes must give, whatever the bytes: a book,
// or a clear refusal that leaves one empty sheet; and sheets within
// A1:IV65536, so that showing or printing one is bounded. (GoogleTest
// expectations.)
void ExpectCleanLoadEnd(const THostileLoad& load);

// Workbooks to damage: every sample workbook beside the repository
// (../shared/corpus, the negative ones too) when they are there, and two books the project's
// writer saves (values of every kind, formulas, styles, sizes, merged
// areas, two sheets; the larger one about 60 KB), which are always there.
struct TSampleWorkbook {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
};
std::vector<TSampleWorkbook> SampleWorkbooks();

// The copies of a file a disk or a mail could make of it, seeded so that a
// file always gets the same ones: cut at every 512-byte boundary, cut at 50
// random offsets, and 200 copies with 1 to 8 random bytes changed.
void ForEachDamagedCopy(const std::vector<std::uint8_t>& file, std::uint32_t seed,
                        const std::function<void(const std::string& name,
                                                 const std::vector<std::uint8_t>& bytes)>& visit);

// Runs step in a child process whose address space may grow by at most
// limitBytes beyond what it uses when the step starts. The child's answer:
// "ok", "out of memory" (an allocation failed), or how it ended otherwise
// ("signal 11", "exit 3"). Empty when the limit cannot be tested here (under
// the address sanitizer, which reserves terabytes of address space).
std::string RunWithAddressSpaceGrowthLimit(std::uint64_t limitBytes, const std::function<void()>& step);

} // namespace tabulora::testing
