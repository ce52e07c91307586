#pragma once
// Builds compound documents laid out the way other programs write them, with
// code independent of the project's own writer: any number of streams and
// storages, 512- or 4096-byte sectors, chains placed in reverse order, FAT
// sectors at the end of the file, a DIFAT when the FAT needs one. Tests use it
// to show that the reader follows the structures instead of assuming a layout.

#include <cstdint>
#include <string>
#include <vector>

namespace tabulora::testing {

struct TCompoundEntry {
  std::u16string Name;
  std::vector<uint8_t> Data;  // streams only
  bool IsStorage = false;
  int Parent = -1;  // index of the storage entry in the list, −1 for the root
};

struct TCompoundLayout {
  uint16_t SectorShift = 9;   // 9 (version 3) or 12 (version 4)
  bool ReverseChains = false; // every chain runs from its highest sector down
};

// The entries become directory entries 1, 2, … in list order (0 is the root).
struct TCompoundFile {
  std::vector<uint8_t> Bytes;
  uint32_t SectorSize = 0;
  uint32_t FATSectorCount = 0;
  uint32_t DIFSectorCount = 0;
};

TCompoundFile BuildCompoundFile(const std::vector<TCompoundEntry>& AEntries, const TCompoundLayout& ALayout = {});

// Convenience: bytes as a vector of a given size with a recognisable pattern.
std::vector<uint8_t> PatternBytes(size_t ASize, uint32_t ASeed);

} // namespace tabulora::testing
