#pragma once
// A zero-filled block of memory whose leading pages can be handed back to the
// system while the rest is still in use. A reader that walks a large block
// once, front to back, need not keep resident what it has passed.

#include <cstddef>
#include <cstdint>
#include <span>

// Set in an address-sanitizer build; gcc and clang tell it differently.
#if defined(__SANITIZE_ADDRESS__)
#define TABULORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TABULORA_ADDRESS_SANITIZER 1
#endif
#endif

namespace tabulora {

class TReleasableBuffer {
public:
  // Smaller blocks come from the heap, where nothing is released: handing
  // back less than this is not worth a mapping and its system calls.
  static constexpr std::size_t kMinMappedSize = std::size_t{1} << 20;

  TReleasableBuffer() = default;
  // ASize zero bytes. Raises std::bad_alloc when the system refuses the block.
  explicit TReleasableBuffer(std::size_t ASize);
  ~TReleasableBuffer();
  TReleasableBuffer(TReleasableBuffer&& AOther) noexcept;
  TReleasableBuffer& operator=(TReleasableBuffer&& AOther) noexcept;
  TReleasableBuffer(const TReleasableBuffer&) = delete;
  TReleasableBuffer& operator=(const TReleasableBuffer&) = delete;

  // Null for an empty block.
  std::uint8_t* Data() { return FData; }
  const std::uint8_t* Data() const { return FData; }
  std::size_t Size() const { return FSize; }
  std::span<const std::uint8_t> Bytes() const { return {FData, FSize}; }

  // Hands the whole pages that lie below AOffset back to the system (in a
  // block of kMinMappedSize or more). Those pages read as zeros afterwards:
  // only a caller that never looks back may release. (An address-sanitizer
  // build reports a read of them, as it does a read behind Size().) Pages
  // released before are not touched again; a partial page at AOffset (or at
  // the end of the block) stays.
  void ReleaseBefore(std::size_t AOffset);
  // Bytes at the start handed back so far, a whole number of pages.
  std::size_t ReleasedSize() const { return FReleased; }

private:
  void Free() noexcept;

  std::uint8_t* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FReleased = 0;
  bool FMapped = false;  // a mapping of its own, not heap memory
};

} // namespace tabulora
