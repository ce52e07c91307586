/*
 * Builds a compound file in memory from a list of streams and storages, computing its own layout
 * rather than calling the project's writer. Small streams get consecutive mini sectors, and
 * regular chains are placed from sector 0 in a fixed order, optionally linked from their highest
 * sector down. The FAT size is found by search, and the FAT and DIFAT sectors are placed after all
 * the data. The header, FAT, DIFAT, stream data, mini stream, mini FAT and a directory whose
 * siblings form balanced trees are then written into one zeroed byte buffer.
 */
#include "compound_file_builder.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace tabulora::testing {

namespace {

// Special FAT values: a free entry, the end of a chain, a FAT sector and a DIFAT sector.
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFat = 0xFFFFFFFD;
constexpr uint32_t kDif = 0xFFFFFFFC;
// Non-empty streams below this size go into the mini stream; the same value is written into the
// header as the cut-off.
constexpr uint32_t kCutOff = 4096;

// Both Put helpers write little-endian values and do no bounds checking; callers size the buffer
// first.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Counts the units of the given size needed to hold the bytes, rounding up: 5000 bytes need 10
// sectors of 512 bytes.
uint32_t Units(size_t bytes, uint32_t unit) { return static_cast<uint32_t>((bytes + unit - 1) / unit); }

} // namespace

// The output is deterministic: each byte takes bits 16 to 23 of a linear congruential state seeded
// from ASeed, so the same seed always gives the same bytes and different seeds give different
// patterns.
std::vector<uint8_t> PatternBytes(size_t ASize, uint32_t ASeed) {
  std::vector<uint8_t> bytes(ASize);
  uint32_t x = ASeed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

TCompoundFile BuildCompoundFile(const std::vector<TCompoundEntry>& AEntries, const TCompoundLayout& ALayout) {
  const uint32_t ss = 1u << ALayout.SectorShift;
  // The number of 4-byte entries per FAT, DIFAT or mini FAT sector: 128 for 512-byte sectors and
  // 1024 for 4096-byte sectors.
  const uint32_t epf = ss / 4;
  // One more than the list, for the root entry at index 0.
  const size_t entryCount = AEntries.size() + 1;

  // Mini sectors for the small streams, regular sector counts for the rest.
  std::vector<std::vector<uint32_t>> miniChains(AEntries.size());
  uint32_t miniCount = 0;
  for (size_t i = 0; i < AEntries.size(); ++i) {
    const auto& e = AEntries[i];
    // Storages, empty streams and streams of 4096 bytes or more get no mini chain; empty streams
    // get no sectors at all.
    if (e.IsStorage || e.Data.empty() || e.Data.size() >= kCutOff) continue;
    // A single counter runs across all streams, so their mini sectors follow one another: a
    // 100-byte stream followed by a 200-byte stream gets mini sectors 0–1 and 2–5.
    for (uint32_t m = 0; m < Units(e.Data.size(), 64); ++m) miniChains[i].push_back(miniCount++);
    if (ALayout.ReverseChains) std::reverse(miniChains[i].begin(), miniChains[i].end());
  }

  // Regular chains in placement order: big streams, mini stream, mini FAT, directory.
  std::vector<uint32_t> chainLengths;
  for (const auto& e : AEntries)
    if (!e.IsStorage && e.Data.size() >= kCutOff) chainLengths.push_back(Units(e.Data.size(), ss));
  const uint32_t miniStreamSectors = Units(size_t{miniCount} * 64, ss);
  const uint32_t miniFATSectors = Units(size_t{miniCount} * 4, ss);
  const uint32_t dirSectors = Units(entryCount * 128, ss);
  chainLengths.push_back(miniStreamSectors);
  chainLengths.push_back(miniFATSectors);
  chainLengths.push_back(dirSectors);
  uint32_t dataSectors = 0;
  for (uint32_t n : chainLengths) dataSectors += n;

  // Finds the smallest FAT that has an entry for every data, FAT and DIFAT sector. For example,
  // one 5000-byte stream with 512-byte sectors needs 10 + 0 + 0 + 1 = 11 data sectors, and one FAT
  // sector of 128 entries covers those 11 plus itself.
  uint32_t fatCount = 1;
  uint32_t difCount = 0;
  for (;;) {
    // The header covers 109 FAT sectors, and each DIFAT sector covers epf − 1 more, because its
    // last slot holds the link to the next DIFAT sector.
    difCount = fatCount > 109 ? Units(fatCount - 109, epf - 1) : 0;
    if (uint64_t{fatCount} * epf >= uint64_t{dataSectors} + fatCount + difCount) break;
    ++fatCount;
  }
  const uint32_t totalSectors = dataSectors + fatCount + difCount;

  // The FAT is sized to every entry the FAT sectors hold; entries that nothing claims stay free.
  std::vector<uint32_t> fat(uint64_t{fatCount} * epf, kFree);
  std::vector<std::vector<uint32_t>> chains;
  uint32_t next = 0;
  // Chains take consecutive sectors from 0 in push order. A reversed chain links downward: sectors
  // [0, 1, 2] become [2, 1, 0], so fat[2] = 1, fat[1] = 0, fat[0] ends the chain, and the chain
  // starts at 2.
  for (uint32_t n : chainLengths) {
    std::vector<uint32_t> chain;
    for (uint32_t k = 0; k < n; ++k) chain.push_back(next++);
    if (ALayout.ReverseChains) std::reverse(chain.begin(), chain.end());
    for (size_t k = 0; k < chain.size(); ++k) fat[chain[k]] = k + 1 < chain.size() ? chain[k + 1] : kEnd;
    chains.push_back(chain);
  }
  std::vector<uint32_t> fatSectors, difSectors;
  // FAT sectors, then DIFAT sectors, take the numbers after every data chain, which puts them at
  // the end of the file.
  for (uint32_t k = 0; k < fatCount; ++k) fatSectors.push_back(next++);
  for (uint32_t k = 0; k < difCount; ++k) difSectors.push_back(next++);
  for (uint32_t s : fatSectors) fat[s] = kFat;
  for (uint32_t s : difSectors) fat[s] = kDif;

  TCompoundFile file;
  file.SectorSize = ss;
  file.FATSectorCount = fatCount;
  file.DIFSectorCount = difCount;
  // One extra sector-sized block holds the header, so with 4096-byte sectors the 512 header bytes
  // are followed by zero padding up to 4096.
  file.Bytes.assign((uint64_t{totalSectors} + 1) * ss, 0);
  auto& b = file.Bytes;
  auto sectorOffset = [&](uint32_t s) { return (uint64_t{s} + 1) * ss; };
  auto writeChain = [&](const std::vector<uint32_t>& chain, const std::vector<uint8_t>& data) {
    for (size_t k = 0; k < chain.size(); ++k) {
      const size_t from = k * ss;
      // The count is the bytes left, capped at one sector, and drops to zero once the data is used
      // up, so sectors past the data stay zero.
      const size_t count = std::min<size_t>(ss, data.size() - std::min(from, data.size()));
      std::copy_n(data.begin() + from, count, b.begin() + sectorOffset(chain[k]));
    }
  };

  // Header.
  const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy_n(signature, 8, b.begin());
  Put16(b, 24, 0x3E);
  // The major version follows the sector size: 4 for 4096-byte sectors and 3 otherwise.
  Put16(b, 26, ALayout.SectorShift == 12 ? 4 : 3);
  Put16(b, 28, 0xFFFE);
  Put16(b, 30, ALayout.SectorShift);
  Put16(b, 32, 6);
  // The directory sector count is written only for 4096-byte sectors; with 512-byte sectors the
  // field stays zero from the zeroed buffer.
  if (ALayout.SectorShift == 12) Put32(b, 40, dirSectors);
  Put32(b, 44, fatCount);
  // These indexes rely on the push order at 307–309: mini stream, mini FAT, then directory last.
  const size_t chainDir = chains.size() - 1, chainMiniFAT = chains.size() - 2, chainMini = chains.size() - 3;
  Put32(b, 48, chains[chainDir][0]);
  Put32(b, 56, kCutOff);
  // Without small streams there is no mini FAT, so its start is written as the end value.
  Put32(b, 60, miniFATSectors ? chains[chainMiniFAT][0] : kEnd);
  Put32(b, 64, miniFATSectors);
  Put32(b, 68, difCount ? difSectors[0] : kEnd);
  Put32(b, 72, difCount);
  // The first 109 FAT sector numbers go into the header; any unused slot is free.
  for (uint32_t k = 0; k < 109; ++k) Put32(b, 76 + 4 * k, k < fatCount ? fatSectors[k] : kFree);

  // FAT and DIFAT.
  for (uint32_t k = 0; k < fatCount; ++k)
    for (uint32_t e = 0; e < epf; ++e) Put32(b, sectorOffset(fatSectors[k]) + 4 * e, fat[uint64_t{k} * epf + e]);
  // DIFAT sector j lists FAT sector indexes from 109 + j (epf − 1); with 512-byte sectors, j = 1
  // covers indexes 236 to 362. Its last slot links to the next DIFAT sector, or holds the end
  // value in the last one.
  for (uint32_t j = 0; j < difCount; ++j) {
    const uint64_t at = sectorOffset(difSectors[j]);
    for (uint32_t e = 0; e + 1 < epf; ++e) {
      const uint64_t k = 109 + uint64_t{j} * (epf - 1) + e;
      Put32(b, at + 4 * e, k < fatCount ? fatSectors[k] : kFree);
    }
    Put32(b, at + 4 * (epf - 1), j + 1 < difCount ? difSectors[j + 1] : kEnd);
  }

  // Stream data, mini stream and mini FAT.
  std::vector<uint8_t> miniStream(size_t{miniCount} * 64, 0);
  // Filling with 0xFF makes every mini FAT entry that no chain uses read as free.
  std::vector<uint8_t> miniFAT(size_t{miniFATSectors} * ss, 0xFF);
  size_t bigChain = 0;
  std::vector<uint32_t> starts(AEntries.size(), kEnd);
  // bigChain advances in the same list order in which big chains were pushed at 302, so each big
  // stream lands in its own chain.
  for (size_t i = 0; i < AEntries.size(); ++i) {
    const auto& e = AEntries[i];
    if (e.IsStorage || e.Data.empty()) continue;
    if (e.Data.size() >= kCutOff) {
      writeChain(chains[bigChain], e.Data);
      starts[i] = chains[bigChain++][0];
      continue;
    }
    const auto& chain = miniChains[i];
    for (size_t k = 0; k < chain.size(); ++k) {
      // The last mini sector of a stream takes only the bytes that remain, and the rest of it
      // stays zero.
      const size_t count = std::min<size_t>(64, e.Data.size() - k * 64);
      std::copy_n(e.Data.begin() + k * 64, count, miniStream.begin() + size_t{chain[k]} * 64);
      Put32(miniFAT, size_t{chain[k]} * 4, k + 1 < chain.size() ? chain[k + 1] : kEnd);
    }
    starts[i] = chain[0];
  }
  // The mini stream and mini FAT are written only after every small stream has been copied into
  // them.
  writeChain(chains[chainMini], miniStream);
  writeChain(chains[chainMiniFAT], miniFAT);

  // Directory: the root, then the entries in list order. Each storage's
  // children form a balanced binary tree through the sibling links.
  std::vector<uint8_t> dir(size_t{dirSectors} * ss, 0);
  std::vector<uint32_t> left(entryCount, kFree), right(entryCount, kFree), child(entryCount, kFree);
  // Makes the middle id the subtree's root and builds the left and right halves recursively: ids
  // [1, 2, 3] give 2 with left 1 and right 3, and an empty range gives the free value.
  std::function<uint32_t(const std::vector<uint32_t>&, size_t, size_t)> tree =
      [&](const std::vector<uint32_t>& ids, size_t lo, size_t hi) -> uint32_t {
    if (lo >= hi) return kFree;
    const size_t mid = (lo + hi) / 2;
    left[ids[mid]] = tree(ids, lo, mid);
    right[ids[mid]] = tree(ids, mid + 1, hi);
    return ids[mid];
  };
  // Parent 0 is the root and parent i + 1 is list entry i, so adding 1 to Parent maps −1 to the
  // root. Children are collected in list order, not sorted by name.
  for (size_t parent = 0; parent < entryCount; ++parent) {
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < AEntries.size(); ++i)
      if (static_cast<size_t>(AEntries[i].Parent + 1) == parent) ids.push_back(static_cast<uint32_t>(i + 1));
    child[parent] = tree(ids, 0, ids.size());
  }
  auto writeEntry = [&](size_t index, const std::u16string& name, uint8_t type, uint32_t start, uint64_t size) {
    // The name field is 64 bytes, so 31 UTF-16 characters leave room for the terminator.
    if (name.size() > 31) throw std::invalid_argument("name too long");
    const size_t at = index * 128;
    for (size_t c = 0; c < name.size(); ++c) Put16(dir, at + 2 * c, name[c]);
    // The length is in bytes and includes the terminator: "Root Entry" has 10 characters, so its
    // length is 22.
    Put16(dir, at + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
    dir[at + 66] = type;
    // Byte 67 is set to 1 in every entry, the root included.
    dir[at + 67] = 1;
    Put32(dir, at + 68, left[index]);
    Put32(dir, at + 72, right[index]);
    Put32(dir, at + 76, child[index]);
    Put32(dir, at + 116, start);
    // The 64-bit size is split into low and high 32-bit words.
    Put32(dir, at + 120, static_cast<uint32_t>(size));
    Put32(dir, at + 124, static_cast<uint32_t>(size >> 32));
  };
  // The root points to the mini stream and records its size as miniCount * 64 bytes, not rounded
  // up to whole sectors.
  writeEntry(0, u"Root Entry", 5, miniStreamSectors ? chains[chainMini][0] : kEnd, miniStream.size());
  for (size_t i = 0; i < AEntries.size(); ++i) {
    const auto& e = AEntries[i];
    // Storages get start 0 and size 0, and their contents are reached only through the child
    // links.
    writeEntry(i + 1, e.Name, e.IsStorage ? 1 : 2, e.IsStorage ? 0 : starts[i], e.IsStorage ? 0 : e.Data.size());
  }
  // The directory is written last because its links are only known once the trees above are built.
  writeChain(chains[chainDir], dir);
  return file;
}

} // namespace tabulora::testing
