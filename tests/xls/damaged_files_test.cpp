// Workbooks damaged as a disk or a mail would damage them: every sample
// workbook cut at every 512-byte boundary and at random offsets, and with
// random bytes changed. Each copy loads or is refused with a clear message,
// within a hang guard of a few seconds; what loads reads back cell by cell
// and stays within A1:IV65536, so that showing or printing it is bounded.

#include "support/hostile_input.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tabulora {
namespace {

using namespace testing;

TEST(DamagedFiles, EveryDamagedCopyLoadsOrIsRefusedCleanly) {
  THangGuard guard(std::chrono::seconds(10));
  std::uint32_t seed = 1;
  int loaded = 0, refused = 0;
  for (const TSampleWorkbook& sample : SampleWorkbooks()) {
    SCOPED_TRACE(sample.Name);
    ForEachDamagedCopy(sample.Bytes, seed++, [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
      SCOPED_TRACE(name);
      guard.Start(sample.Name + ", " + name);
      const THostileLoad load = LoadHostile(bytes);
      guard.Stop();
      ExpectCleanLoadEnd(load);
      ++(load.Loaded ? loaded : refused);
    });
  }
  std::cout << loaded << " damaged copies loaded, " << refused << " refused\n";
  // The reader gets over damage where it can: both ends are met.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

} // namespace
} // namespace tabulora
