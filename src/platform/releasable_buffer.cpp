#include "platform/releasable_buffer.h"

#include <algorithm>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace tabulora {

namespace {

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

} // namespace

TReleasableBuffer::TReleasableBuffer(std::size_t ASize) {
  if (ASize == 0) return;
  // An anonymous private mapping starts as zeros and is backed by memory only
  // where it is written.
  void* data = mmap(nullptr, ASize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) throw std::bad_alloc();
  FData = static_cast<std::uint8_t*>(data);
  FSize = ASize;
}

TReleasableBuffer::~TReleasableBuffer() { Unmap(); }

TReleasableBuffer::TReleasableBuffer(TReleasableBuffer&& AOther) noexcept
    : FData(std::exchange(AOther.FData, nullptr)),
      FSize(std::exchange(AOther.FSize, 0)),
      FReleased(std::exchange(AOther.FReleased, 0)) {}

TReleasableBuffer& TReleasableBuffer::operator=(TReleasableBuffer&& AOther) noexcept {
  if (this != &AOther) {
    Unmap();
    FData = std::exchange(AOther.FData, nullptr);
    FSize = std::exchange(AOther.FSize, 0);
    FReleased = std::exchange(AOther.FReleased, 0);
  }
  return *this;
}

void TReleasableBuffer::Unmap() noexcept {
  if (FData) munmap(FData, FSize);
  FData = nullptr;
  FSize = 0;
  FReleased = 0;
}

void TReleasableBuffer::ReleaseBefore(std::size_t AOffset) {
  const std::size_t end = std::min(AOffset, FSize) / PageSize() * PageSize();
  if (end <= FReleased) return;
  // MADV_DONTNEED on a private anonymous mapping drops the pages; a later
  // access maps fresh zero pages. Should the system refuse, the pages simply
  // stay and count as not released.
  if (madvise(FData + FReleased, end - FReleased, MADV_DONTNEED) == 0) FReleased = end;
}

} // namespace tabulora
