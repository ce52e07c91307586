/*
 * Implements the robustness test support. A watchdog thread aborts a step that overruns its
 * deadline. LoadHostile loads bytes into a real book and reads back every stored cell. Further
 * helpers check a load's outcome, gather sample workbooks (from the corpus and two written here),
 * make seeded damaged copies, and run a step in a forked child under an address-space limit. Only
 * the watchdog has state of its own: the test thread (Start/Stop) and the watch thread share it
 * under one mutex.
 */
#include "support/hostile_input.h"

#include "support/test_support.h"

#include "model/book.h"
#include "model/cell_object.h"
#include "styles/cell_style.h"
#include "platform/exceptions.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "platform/releasable_buffer.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tabulora::testing {

// FThread is the last member the header declares, so the mutex, condition variable and flags are
// already built when Watch starts on the new thread.
THangGuard::THangGuard(std::chrono::seconds limit) : FLimit(limit), FThread([this] { Watch(); }) {}

THangGuard::~THangGuard() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // FEnding is set under the lock and then every waiter is notified, so Watch leaves its loop
    // whether it was waiting with or without a deadline; join then waits for it to do so.
    FEnding = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void THangGuard::Start(std::string step) {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStep = std::move(step);
    FDeadline = std::chrono::steady_clock::now() + FLimit;
    FWatching = true;
  }
  // Wakes the watcher from its untimed wait, or from a wait on the previous step's deadline, so
  // that it picks up the new deadline.
  FChanged.notify_all();
}

void THangGuard::Stop() {
  std::lock_guard<std::mutex> lock(FMutex);
  // No notify is needed: a watcher waiting on the old deadline wakes at that time, sees FWatching
  // false and goes back to an untimed wait.
  FWatching = false;
}

void THangGuard::Watch() {
  std::unique_lock<std::mutex> lock(FMutex);
  while (!FEnding) {
    if (!FWatching) {
      FChanged.wait(lock);
      continue;
    }
    const auto deadline = FDeadline;
    // It aborts only when the wait timed out, a step is still being watched, and the deadline is
    // the same one it waited for. If Start ran meanwhile, the deadline differs and the new step
    // gets its own full limit. Spurious wakeups just go round the loop.
    if (FChanged.wait_until(lock, deadline) == std::cv_status::timeout && FWatching && !FEnding &&
        FDeadline == deadline) {
      std::fprintf(stderr, "\nHANG: '%s' did not end within %lld s\n", FStep.c_str(),
                   static_cast<long long>(FLimit.count()));
      std::fflush(stderr);
      std::abort();
    }
  }
}

THostileLoad LoadHostile(const std::vector<std::uint8_t>& bytes) {
  THostileLoad result;
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scoped(reporter);
  TcxSpreadSheetBook book;
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  try {
    // Only EdxException is turned into an error message; any other exception goes to the caller.
    book.LoadFromStream(stream);
    result.Loaded = true;
  } catch (const EdxException& e) {
    result.Error = e.Message();
  }
  for (const TReportedMessage& message : reporter.Messages())
    if (message.Kind == TMessageKind::mkWarning) result.Warnings.push_back(message.Text);

  // The book is read even after a failed load, so that the state a failed load leaves behind is
  // counted and tested too.
  result.Pages = book.PageCount();
  for (std::int32_t page = 0; page < book.PageCount(); ++page) {
    TcxSSBookSheet& sheet = book.Pages(page);
    result.UsedColumns = std::max(result.UsedColumns, sheet.ContentColCount());
    result.UsedRows = std::max(result.UsedRows, sheet.ContentRowCount());
    TcxSSDataStorage& storage = sheet.DataStorage();
    result.MergedAreas += storage.MergedCells().Count();
    // Only positions that hold a cell are counted. Each stored cell is read through all four
    // accessors, but only the display text of the first sheet is kept.
    for (std::int32_t col = 0; col < storage.MaxColumn(); ++col)
      for (std::int32_t row = 0; row < storage.GetColCellsCount(col); ++row) {
        if (!storage.HasCell(col, row)) continue;
        ++result.StoredCells;
        std::uint16_t color = 0;
        const std::u16string display = storage.GetCellDisplayText(col, row, color);
        storage.GetCellValueDisplayText(col, row);
        storage.GetCellEditText(col, row);
        storage.GetCellValue(col, row);
        if (page == 0) result.Texts.push_back(display);
      }
  }
  return result;
}

bool IsRefusal(const std::u16string& message) {
  const std::u16string prefix = ResString(TResString::sInvalidStreamFormat) + u": ";
  // The bare prefix with nothing after it does not count as a refusal.
  return message.starts_with(prefix) && message.size() > prefix.size();
}

bool IsClearLoadError(const std::u16string& message) {
  return IsRefusal(message) || message == ResString(TResString::sStreamHasUnknownFunction);
}

void ExpectCleanLoadEnd(const THostileLoad& load) {
  EXPECT_TRUE(load.Loaded || IsClearLoadError(load.Error)) << Utf16ToUtf8(load.Error);
  EXPECT_GE(load.Pages, 1);
  EXPECT_LE(load.UsedColumns, 256);
  EXPECT_LE(load.UsedRows, 65536);
  if (!load.Loaded && IsRefusal(load.Error)) {
    // A refusal must leave a book of exactly one sheet with no stored cells.
    EXPECT_EQ(load.Pages, 1);
    EXPECT_EQ(load.StoredCells, 0);
  }
}

namespace {

std::vector<std::uint8_t> WrittenBook(int rows) {
  TcxSpreadSheetBook book;
  // Everything is set inside one BeginUpdate/EndUpdate pair before the book is saved.
  book.BeginUpdate();
  const char16_t* kinds[] = {u"text", u"TRUE", u"#N/A!", u"1/2/2013", u"$5", u"15%", u"=A1*2+SUM(A1:B3)",
                             u"=IF(A2=\"text\",A1,1/0)", u"=Second!A1&\"x\""};
  for (int row = 0; row < rows; ++row) {
    // std::to_string writes six decimals, so row 3 gives "3.750000".
    book.GetCellObject(0, row)->SetText(Utf8ToUtf16(std::to_string(row * 1.25)));
    book.GetCellObject(1, row)->SetText(kinds[row % std::size(kinds)]);
    book.GetCellObject(2, row)->SetText(u"row " + Utf8ToUtf16(std::to_string(row)));
  }
  book.GetCellObject(3, 0)->Style().Font().SetStyle(FontStyleBit(fsBold));
  book.GetCellObject(3, 1)->Style().SetFormat(10);
  book.ActiveSheet().SetMergedState({4, 2, 5, 4}, true);
  book.ActiveSheet().Cols().SetElementSize(1, 120);
  book.AddSheetPage(u"Second").GetCellObject(0, 0)->SetText(u"=Sheet1!A1");
  book.DefineName(u"Rate", 0, TRect{0, 0, 0, 3});
  book.EndUpdate();
  std::ostringstream out;
  book.SaveToStream(out);
  const std::string bytes = out.str();
  return {bytes.begin(), bytes.end()};
}

} // namespace

std::vector<TSampleWorkbook> SampleWorkbooks() {
  std::vector<TSampleWorkbook> samples;
  if (const auto corpus = CorpusDirectory()) {
    // Every workbook of both catalogues, the negative ones too.
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(*corpus)) {
      if (item.is_regular_file() && item.path().extension() == ".xls") files.push_back(item.path());
    }
    // Sorted so the samples come in the same order on every run; each name is the path relative to
    // the corpus.
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
      samples.push_back({std::filesystem::relative(file, *corpus).string(), ReadFileBytes(file)});
  }
  samples.push_back({"written: small book", WrittenBook(20)});
  samples.push_back({"written: larger book", WrittenBook(1500)});
  return samples;
}

void ForEachDamagedCopy(const std::vector<std::uint8_t>& file, std::uint32_t seed,
                        const std::function<void(const std::string& name,
                                                 const std::vector<std::uint8_t>& bytes)>& visit) {
  std::mt19937 random(seed);
  // The cuts at multiples of 512 stop short of the whole file, so a file of 512 bytes or fewer
  // gets none.
  for (std::size_t size = 512; size < file.size(); size += 512)
    visit("cut at " + std::to_string(size), {file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)});
  if (file.size() < 2) return;
  for (int i = 0; i < 50; ++i) {
    // Random cut sizes run from 1 to size − 1, so a copy is never empty and never whole.
    const std::size_t size = std::uniform_int_distribution<std::size_t>(1, file.size() - 1)(random);
    visit("cut at " + std::to_string(size), {file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)});
  }
  std::uniform_int_distribution<std::size_t> position(0, file.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255), changes(1, 8);
  for (int i = 0; i < 200; ++i) {
    std::vector<std::uint8_t> copy = file;
    std::string name = "bytes changed at";
    // The same position can be drawn twice and a new byte can equal the old one, so a copy may
    // differ in fewer bytes than were drawn.
    for (int n = changes(random); n > 0; --n) {
      const std::size_t at = position(random);
      copy[at] = static_cast<std::uint8_t>(byte(random));
      name += " " + std::to_string(at);
    }
    visit(name, copy);
  }
}

#if !defined(TABULORA_ADDRESS_SANITIZER)
namespace {

constexpr int kOutOfMemoryExit = 42;

// _exit skips atexit handlers and the flushing of inherited buffers in the child. The distinct
// status lets the parent tell a failed allocation apart from other ends.
[[noreturn]] void ExitOutOfMemory() { _exit(kOutOfMemoryExit); }

// The address space the process uses now, from /proc/self/statm (pages).
std::uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  // If statm cannot be read, pages stays 0 and the limit becomes limitBytes alone.
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

} // namespace
#endif

std::string RunWithAddressSpaceGrowthLimit(std::uint64_t limitBytes, const std::function<void()>& step) {
#if defined(TABULORA_ADDRESS_SANITIZER)
  (void)limitBytes;
  (void)step;
  return {};
#else
  // Output buffered before the fork is flushed so that the child does not write it a second time.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // A step that hangs ends here rather than holding the test run.
    alarm(120);
    std::set_new_handler(ExitOutOfMemory);
    const rlim_t limit = AddressSpaceInUse() + limitBytes;
    const rlimit bound{limit, limit};
    // A failed setrlimit ends the child with status 3 before the step runs, and the parent reports
    // it as "exit 3".
    if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(3);
    step();
    _exit(0);
  }
  if (child < 0) return "fork failed";
  int status = 0;
  // Retries until waitpid succeeds, for instance after a signal interrupts it.
  while (waitpid(child, &status, 0) < 0) {}
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return "ok";
    if (WEXITSTATUS(status) == kOutOfMemoryExit) return "out of memory";
    return "exit " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "ended oddly";
#endif
}

} // namespace tabulora::testing
