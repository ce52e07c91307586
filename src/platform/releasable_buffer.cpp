#include "platform/releasable_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#if defined(TABULORA_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace tabulora {

namespace {

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t RoundUpToPage(std::size_t ASize) {
  return (ASize + PageSize() - 1) / PageSize() * PageSize();
}

// The address sanitizer does not watch mapped memory by itself: it is told
// which bytes must not be read, the slack behind the block and the released
// pages, so that a read there is reported instead of seeing zeros.
void MarkUnreadable([[maybe_unused]] const void* AData, [[maybe_unused]] std::size_t ASize) {
#if defined(TABULORA_ADDRESS_SANITIZER)
  ASAN_POISON_MEMORY_REGION(AData, ASize);
#endif
}

void MarkReadable([[maybe_unused]] const void* AData, [[maybe_unused]] std::size_t ASize) {
#if defined(TABULORA_ADDRESS_SANITIZER)
  ASAN_UNPOISON_MEMORY_REGION(AData, ASize);
#endif
}

} // namespace

TReleasableBuffer::TReleasableBuffer(std::size_t ASize) {
  if (ASize == 0) return;
  if (ASize < kMinMappedSize) {
    FData = static_cast<std::uint8_t*>(std::calloc(ASize, 1));
    if (!FData) throw std::bad_alloc();
    FSize = ASize;
    return;
  }
  // An anonymous private mapping starts as zeros. Its pages are supplied at
  // once: the block is about to be filled, and one call costs less than a
  // fault per page.
  void* data =
      mmap(nullptr, ASize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (data == MAP_FAILED) throw std::bad_alloc();
  FData = static_cast<std::uint8_t*>(data);
  FSize = ASize;
  FMapped = true;
  MarkUnreadable(FData + FSize, RoundUpToPage(FSize) - FSize);
}

TReleasableBuffer::~TReleasableBuffer() { Free(); }

TReleasableBuffer::TReleasableBuffer(TReleasableBuffer&& AOther) noexcept
    : FData(std::exchange(AOther.FData, nullptr)),
      FSize(std::exchange(AOther.FSize, 0)),
      FReleased(std::exchange(AOther.FReleased, 0)),
      FMapped(std::exchange(AOther.FMapped, false)) {}

TReleasableBuffer& TReleasableBuffer::operator=(TReleasableBuffer&& AOther) noexcept {
  if (this != &AOther) {
    Free();
    FData = std::exchange(AOther.FData, nullptr);
    FSize = std::exchange(AOther.FSize, 0);
    FReleased = std::exchange(AOther.FReleased, 0);
    FMapped = std::exchange(AOther.FMapped, false);
  }
  return *this;
}

void TReleasableBuffer::Free() noexcept {
  if (FMapped) {
    MarkReadable(FData, RoundUpToPage(FSize));
    munmap(FData, FSize);
  } else {
    std::free(FData);
  }
  FData = nullptr;
  FSize = 0;
  FReleased = 0;
  FMapped = false;
}

void TReleasableBuffer::ReleaseBefore(std::size_t AOffset) {
  if (!FMapped) return;
  const std::size_t end = std::min(AOffset, FSize) / PageSize() * PageSize();
  if (end <= FReleased) return;
  // MADV_DONTNEED on a private anonymous mapping drops the pages; a later
  // access maps fresh zero pages. Should the system refuse, the pages simply
  // stay and count as not released.
  if (madvise(FData + FReleased, end - FReleased, MADV_DONTNEED) != 0) return;
  MarkUnreadable(FData + FReleased, end - FReleased);
  FReleased = end;
}

} // namespace tabulora
