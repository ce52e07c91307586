#include "support/hostile_input.h"

#include "model/book.h"
#include "platform/exceptions.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "platform/releasable_buffer.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tabulora::testing {

THangGuard::THangGuard(std::chrono::seconds limit) : FLimit(limit), FThread([this] { Watch(); }) {}

THangGuard::~THangGuard() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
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
  FChanged.notify_all();
}

void THangGuard::Stop() {
  std::lock_guard<std::mutex> lock(FMutex);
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
    book.LoadFromStream(stream);
    result.Loaded = true;
  } catch (const EdxException& e) {
    result.Error = e.Message();
  }
  for (const TReportedMessage& message : reporter.Messages())
    if (message.Kind == TMessageKind::mkWarning) result.Warnings.push_back(message.Text);

  result.Pages = book.PageCount();
  for (std::int32_t page = 0; page < book.PageCount(); ++page) {
    TcxSSBookSheet& sheet = book.Pages(page);
    result.UsedColumns = std::max(result.UsedColumns, sheet.ContentColCount());
    result.UsedRows = std::max(result.UsedRows, sheet.ContentRowCount());
    TcxSSDataStorage& storage = sheet.DataStorage();
    result.MergedAreas += storage.MergedCells().Count();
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

bool IsClearLoadError(const std::u16string& message) {
  return message == ResString(TResString::sInvalidStreamFormat) ||
         message == ResString(TResString::sStreamHasUnknownFunction);
}

namespace {

constexpr int kOutOfMemoryExit = 42;

[[noreturn]] void ExitOutOfMemory() { _exit(kOutOfMemoryExit); }

// The address space the process uses now, from /proc/self/statm (pages).
std::uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

std::string RunWithAddressSpaceGrowthLimit(std::uint64_t limitBytes, const std::function<void()>& step) {
#if defined(TABULORA_ADDRESS_SANITIZER)
  (void)limitBytes;
  (void)step;
  return {};
#else
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // A step that hangs ends here rather than holding the test run.
    alarm(120);
    std::set_new_handler(ExitOutOfMemory);
    const rlim_t limit = AddressSpaceInUse() + limitBytes;
    const rlimit bound{limit, limit};
    if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(3);
    step();
    _exit(0);
  }
  if (child < 0) return "fork failed";
  int status = 0;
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
