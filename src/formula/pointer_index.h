#pragma once
// A hash map keyed by object address, with open addressing and linear
// probing in one flat array. Evaluation asks whether a cell's formula record
// is still a live one for every formula cell it reads; a node-based map costs
// several cache misses per question, this one usually none when the records
// are asked for in about the order they were created.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tabulora {

template <typename TKey, typename TValue>
class TcxPointerIndex {
public:
  bool Contains(const TKey* key) const { return Find(key) != nullptr; }

  // The value stored for the key, or null when the key is absent (always for null).
  const TValue* Find(const TKey* key) const {
    if (!key || FCount == 0) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & Mask()) {
      const TSlot& slot = FSlots[i];
      if (slot.Key == key) return &slot.Value;
      if (!slot.Key) return nullptr;
    }
  }

  TValue* Find(const TKey* key) {
    return const_cast<TValue*>(static_cast<const TcxPointerIndex&>(*this).Find(key));
  }

  // Adds a key that is not null and not present yet.
  void Insert(const TKey* key, TValue value) {
    if ((FCount + 1) * 2 > FSlots.size()) Grow();
    std::size_t i = Home(key);
    while (FSlots[i].Key) i = (i + 1) & Mask();
    FSlots[i] = TSlot{key, value};
    ++FCount;
  }

  // Removes the key; false when it was absent. The entries after it in its
  // probe run move back, so no tombstones accumulate.
  bool Erase(const TKey* key) {
    if (!key || FCount == 0) return false;
    std::size_t i = Home(key);
    while (FSlots[i].Key != key) {
      if (!FSlots[i].Key) return false;
      i = (i + 1) & Mask();
    }
    for (std::size_t j = (i + 1) & Mask(); FSlots[j].Key; j = (j + 1) & Mask()) {
      std::size_t home = Home(FSlots[j].Key);
      // An entry may fill the hole only when its home slot does not lie
      // cyclically between the hole and its own slot.
      bool staysPut = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (staysPut) continue;
      FSlots[i] = FSlots[j];
      i = j;
    }
    FSlots[i] = TSlot{};
    --FCount;
    return true;
  }

  void Clear() {
    FSlots.clear();
    FCount = 0;
    FShift = 64;
  }

  std::size_t Size() const { return FCount; }

private:
  struct TSlot {
    const TKey* Key = nullptr;
    TValue Value{};
  };

  std::size_t Mask() const { return FSlots.size() - 1; }
  // Addresses (in units of 16 bytes) keep their order within a window of as
  // many units as the table has slots: objects allocated one after another,
  // which are usually looked up one after another, share the table's cache
  // lines. Each window starts at a pseudo-random slot (Fibonacci hashing of
  // the window number), so that windows do not pile up on the same slots.
  std::size_t Home(const TKey* key) const {
    auto unit = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) >> 4;
    std::uint64_t window = unit >> (64 - FShift);
    std::uint64_t start = (window * 0x9E3779B97F4A7C15ull) >> FShift;
    return static_cast<std::size_t>((unit + start) & Mask());
  }

  void Grow() {
    std::vector<TSlot> old = std::move(FSlots);
    std::size_t capacity = old.empty() ? 16 : old.size() * 2;
    FSlots.assign(capacity, TSlot{});
    FShift = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --FShift;
    for (const TSlot& slot : old) {
      if (!slot.Key) continue;
      std::size_t i = Home(slot.Key);
      while (FSlots[i].Key) i = (i + 1) & Mask();
      FSlots[i] = slot;
    }
  }

  std::vector<TSlot> FSlots;
  std::size_t FCount = 0;
  unsigned FShift = 64;
};

} // namespace tabulora
