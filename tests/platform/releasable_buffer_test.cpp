#include "platform/releasable_buffer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace tabulora {
namespace {

const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

// A sanitizer build marks released pages unreadable; the test looks at them
// all the same.
void AllowReading([[maybe_unused]] const void* AData, [[maybe_unused]] std::size_t ASize) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(AData, ASize);
#endif
}

// Per page of the block: whether it is resident in memory now.
std::vector<bool> ResidentPages(const TReleasableBuffer& ABuffer) {
  const std::size_t pages = (ABuffer.Size() + kPage - 1) / kPage;
  std::vector<unsigned char> state(pages);
  EXPECT_EQ(mincore(const_cast<std::uint8_t*>(ABuffer.Data()), ABuffer.Size(), state.data()), 0)
      << std::strerror(errno);
  std::vector<bool> resident(pages);
  for (std::size_t i = 0; i < pages; ++i) resident[i] = (state[i] & 1) != 0;
  return resident;
}

TEST(ReleasableBuffer, StartsZeroAndResidentOnlyWhereWritten) {
  TReleasableBuffer buffer(8 * kPage + 100);
  ASSERT_NE(buffer.Data(), nullptr);
  EXPECT_EQ(buffer.Size(), 8 * kPage + 100);
  EXPECT_EQ(buffer.ReleasedSize(), 0u);
  buffer.Data()[3 * kPage + 7] = 0x5A;
  const std::vector<bool> resident = ResidentPages(buffer);
  for (std::size_t i = 0; i < resident.size(); ++i) EXPECT_EQ(resident[i], i == 3) << "page " << i;
  for (std::size_t i = 0; i < buffer.Size(); ++i)
    if (buffer.Data()[i] != (i == 3 * kPage + 7 ? 0x5A : 0)) FAIL() << "byte " << i;
}

TEST(ReleasableBuffer, ReleasingDropsOnlyTheWholePagesBelowTheOffset) {
  const std::size_t pages = 64;
  TReleasableBuffer buffer(pages * kPage + 10);
  std::memset(buffer.Data(), 0xAB, buffer.Size());
  ASSERT_EQ(ResidentPages(buffer), std::vector<bool>(pages + 1, true));

  // Page 10 holds the offset: it and everything behind it is kept.
  buffer.ReleaseBefore(10 * kPage + 100);
  EXPECT_EQ(buffer.ReleasedSize(), 10 * kPage);
  std::vector<bool> expected(pages + 1, true);
  for (std::size_t i = 0; i < 10; ++i) expected[i] = false;
  EXPECT_EQ(ResidentPages(buffer), expected);
  for (std::size_t i = 10 * kPage; i < buffer.Size(); ++i)
    if (buffer.Data()[i] != 0xAB) FAIL() << "kept byte " << i << " changed";

  // A smaller offset releases nothing more; an offset beyond the end keeps
  // the partial last page.
  buffer.ReleaseBefore(3 * kPage);
  EXPECT_EQ(buffer.ReleasedSize(), 10 * kPage);
  buffer.ReleaseBefore(buffer.Size() + 5000);
  EXPECT_EQ(buffer.ReleasedSize(), pages * kPage);
  expected.assign(pages + 1, false);
  expected[pages] = true;
  EXPECT_EQ(ResidentPages(buffer), expected);
  EXPECT_EQ(buffer.Data()[pages * kPage + 9], 0xAB);

  // Released pages read as zeros.
  AllowReading(buffer.Data(), pages * kPage);
  for (std::size_t i = 0; i < pages * kPage; ++i)
    if (buffer.Data()[i] != 0) FAIL() << "released byte " << i << " is not zero";
}

// In a sanitizer build a read of a released page or behind the block is an
// error, so that the tests of its users catch a reader that looks back.
TEST(ReleasableBuffer, SanitizerReportsReadsOfReleasedPagesAndBehindTheEnd) {
#if defined(__SANITIZE_ADDRESS__)
  TReleasableBuffer buffer(4 * kPage + 10);
  buffer.ReleaseBefore(2 * kPage);
  const volatile std::uint8_t* data = buffer.Data();
  EXPECT_EQ(data[2 * kPage], 0);
  EXPECT_EQ(data[4 * kPage + 9], 0);
  EXPECT_DEATH((void)data[2 * kPage - 1], "use-after-poison");
  EXPECT_DEATH((void)data[4 * kPage + 10], "use-after-poison");
#else
  GTEST_SKIP() << "not an address-sanitizer build";
#endif
}

TEST(ReleasableBuffer, EmptyBlockAndRefusedBlock) {
  TReleasableBuffer empty(0);
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_TRUE(empty.Bytes().empty());
  empty.ReleaseBefore(100);
  EXPECT_EQ(empty.ReleasedSize(), 0u);
  // More than any address space holds.
  EXPECT_THROW(TReleasableBuffer(std::size_t{1} << 62), std::bad_alloc);
}

TEST(ReleasableBuffer, MovesHandOverTheBlockAndDestructionUnmapsIt) {
  TReleasableBuffer first(4 * kPage);
  first.Data()[kPage] = 7;
  first.ReleaseBefore(kPage);
  std::uint8_t* const block = first.Data();

  TReleasableBuffer second(std::move(first));
  EXPECT_EQ(first.Data(), nullptr);
  EXPECT_EQ(first.Size(), 0u);
  EXPECT_EQ(first.ReleasedSize(), 0u);
  EXPECT_EQ(second.Data(), block);
  EXPECT_EQ(second.Size(), 4 * kPage);
  EXPECT_EQ(second.ReleasedSize(), kPage);
  EXPECT_EQ(second.Bytes()[kPage], 7);

  // Assigning over a block unmaps the block that was there.
  TReleasableBuffer third(2 * kPage);
  std::uint8_t* const replaced = third.Data();
  third = std::move(second);
  EXPECT_EQ(third.Data(), block);
  EXPECT_EQ(second.Data(), nullptr);
  unsigned char state[2];
  EXPECT_EQ(mincore(replaced, 2 * kPage, state), -1);
  EXPECT_EQ(errno, ENOMEM);

  { TReleasableBuffer gone(std::move(third)); }
  EXPECT_EQ(third.Data(), nullptr);
  unsigned char blockState[4];
  EXPECT_EQ(mincore(block, 4 * kPage, blockState), -1);
  EXPECT_EQ(errno, ENOMEM);
}

} // namespace
} // namespace tabulora
