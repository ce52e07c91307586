#include "platform/releasable_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#if defined(TABULORA_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace tabulora {
namespace {

const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
// Whole pages of a block just large enough to be mapped.
const std::size_t kMappedPages = TReleasableBuffer::kMinMappedSize / kPage + 4;

// A sanitizer build marks released pages unreadable; the test looks at them
// all the same.
void AllowReading([[maybe_unused]] const void* AData, [[maybe_unused]] std::size_t ASize) {
#if defined(TABULORA_ADDRESS_SANITIZER)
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

bool AllBytesAre(const std::uint8_t* AData, std::size_t ASize, std::uint8_t AValue) {
  return std::all_of(AData, AData + ASize, [AValue](std::uint8_t b) { return b == AValue; });
}

TEST(ReleasableBuffer, StartsZeroOnTheHeapAndMapped) {
  for (std::size_t size : {std::size_t{1}, std::size_t{5000}, TReleasableBuffer::kMinMappedSize - 1,
                           TReleasableBuffer::kMinMappedSize, kMappedPages * kPage + 100}) {
    SCOPED_TRACE(size);
    TReleasableBuffer buffer(size);
    ASSERT_NE(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), size);
    EXPECT_EQ(buffer.Bytes().size(), size);
    EXPECT_TRUE(AllBytesAre(buffer.Data(), size, 0));
    std::memset(buffer.Data(), 0x3C, size);
    EXPECT_TRUE(AllBytesAre(buffer.Data(), size, 0x3C));
  }
}

TEST(ReleasableBuffer, ReleasingDropsOnlyTheWholePagesBelowTheOffset) {
  const std::size_t pages = kMappedPages;
  TReleasableBuffer buffer(pages * kPage + 10);
  std::memset(buffer.Data(), 0xAB, buffer.Size());
  ASSERT_EQ(ResidentPages(buffer), std::vector<bool>(pages + 1, true));

  // Page 10 holds the offset: it and everything behind it is kept.
  buffer.ReleaseBefore(10 * kPage + 100);
  EXPECT_EQ(buffer.ReleasedSize(), 10 * kPage);
  std::vector<bool> expected(pages + 1, true);
  for (std::size_t i = 0; i < 10; ++i) expected[i] = false;
  EXPECT_EQ(ResidentPages(buffer), expected);
  EXPECT_TRUE(AllBytesAre(buffer.Data() + 10 * kPage, buffer.Size() - 10 * kPage, 0xAB));

  // A smaller offset releases nothing more; an offset beyond the end keeps
  // the partial last page.
  buffer.ReleaseBefore(3 * kPage);
  EXPECT_EQ(buffer.ReleasedSize(), 10 * kPage);
  buffer.ReleaseBefore(buffer.Size() + 5000);
  EXPECT_EQ(buffer.ReleasedSize(), pages * kPage);
  expected.assign(pages + 1, false);
  expected[pages] = true;
  EXPECT_EQ(ResidentPages(buffer), expected);
  EXPECT_TRUE(AllBytesAre(buffer.Data() + pages * kPage, 10, 0xAB));

  // Released pages read as zeros.
  AllowReading(buffer.Data(), pages * kPage);
  EXPECT_TRUE(AllBytesAre(buffer.Data(), pages * kPage, 0));
}

TEST(ReleasableBuffer, HeapBlocksReleaseNothing) {
  TReleasableBuffer buffer(TReleasableBuffer::kMinMappedSize - 1);
  std::memset(buffer.Data(), 0x11, buffer.Size());
  buffer.ReleaseBefore(buffer.Size());
  EXPECT_EQ(buffer.ReleasedSize(), 0u);
  EXPECT_TRUE(AllBytesAre(buffer.Data(), buffer.Size(), 0x11));
}

// In a sanitizer build a read of a released page or behind the block is an
// error, so that the tests of its users catch a reader that looks back.
TEST(ReleasableBuffer, SanitizerReportsReadsOfReleasedPagesAndBehindTheEnd) {
#if defined(TABULORA_ADDRESS_SANITIZER)
  TReleasableBuffer buffer(kMappedPages * kPage + 10);
  buffer.ReleaseBefore(2 * kPage);
  const volatile std::uint8_t* data = buffer.Data();
  EXPECT_EQ(data[2 * kPage], 0);
  EXPECT_EQ(data[kMappedPages * kPage + 9], 0);
  EXPECT_DEATH((void)data[2 * kPage - 1], "use-after-poison");
  EXPECT_DEATH((void)data[kMappedPages * kPage + 10], "use-after-poison");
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
  const std::size_t size = kMappedPages * kPage;
  TReleasableBuffer first(size);
  first.Data()[kPage] = 7;
  first.ReleaseBefore(kPage);
  std::uint8_t* const block = first.Data();

  TReleasableBuffer second(std::move(first));
  EXPECT_EQ(first.Data(), nullptr);
  EXPECT_EQ(first.Size(), 0u);
  EXPECT_EQ(first.ReleasedSize(), 0u);
  EXPECT_EQ(second.Data(), block);
  EXPECT_EQ(second.Size(), size);
  EXPECT_EQ(second.ReleasedSize(), kPage);
  EXPECT_EQ(second.Bytes()[kPage], 7);

  // Assigning over a block unmaps the block that was there.
  TReleasableBuffer third(size);
  std::uint8_t* const replaced = third.Data();
  third = std::move(second);
  EXPECT_EQ(third.Data(), block);
  EXPECT_EQ(second.Data(), nullptr);
  std::vector<unsigned char> state(kMappedPages);
  EXPECT_EQ(mincore(replaced, size, state.data()), -1);
  EXPECT_EQ(errno, ENOMEM);

  // A heap block moves the same way.
  TReleasableBuffer small(100);
  small.Data()[99] = 5;
  TReleasableBuffer heapTaken(std::move(small));
  EXPECT_EQ(small.Data(), nullptr);
  EXPECT_EQ(heapTaken.Bytes()[99], 5);

  { TReleasableBuffer gone(std::move(third)); }
  EXPECT_EQ(third.Data(), nullptr);
  EXPECT_EQ(mincore(block, size, state.data()), -1);
  EXPECT_EQ(errno, ENOMEM);
}

} // namespace
} // namespace tabulora
