// Loading a crafted file takes less than 200 MB of memory: each one is
// loaded in a child process whose address space may grow by at most that
// much, so that an allocation beyond it fails (a test of the bound, not a
// measure of speed). Not under the address sanitizer, which reserves
// terabytes of address space for itself.

#include "hostile_workbooks.h"

#include "support/hostile_input.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tabulora {
namespace {

using namespace testing;

constexpr std::uint64_t kLimit = std::uint64_t{200} << 20;

TEST(MemoryLimit, TheLimitIsEnforced) {
  const std::string answer = RunWithAddressSpaceGrowthLimit(kLimit, [] {
    std::vector<std::uint8_t> block(std::size_t{300} << 20, 1);
    if (block[12345] != 1) _exit(5);
  });
  if (answer.empty()) GTEST_SKIP() << "an address-space limit cannot be tested under the address sanitizer";
  EXPECT_EQ(answer, "out of memory");
}

TEST(MemoryLimit, LoadingAnyCraftedFileStaysBelow200MB) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (const auto& c : HostileContainers()) files.emplace_back(c.Name, c.Bytes);
  for (const auto& w : HostileWorkbooks()) files.emplace_back(w.Name, w.Bytes);
  const auto regressions = std::filesystem::path(TABULORA_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
  for (const auto& item : std::filesystem::directory_iterator(regressions))
    files.emplace_back(item.path().filename().string(), ReadFileBytes(item.path()));
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string answer = RunWithAddressSpaceGrowthLimit(kLimit, [&bytes = bytes] { LoadHostile(bytes); });
    if (answer.empty()) GTEST_SKIP() << "an address-space limit cannot be tested under the address sanitizer";
    EXPECT_EQ(answer, "ok");
  }
}

} // namespace
} // namespace tabulora
