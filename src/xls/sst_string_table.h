#pragma once
// The shared string table of a BIFF8 workbook: unique strings collected while
// cells are written, laid out in blocks that become the SST record and its
// CONTINUE records, and written together with the EXTSST index that lets a
// reader jump to every n-th string.

#include "xls/biff_writer_bytes.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabulora {

class TSSTStringTable {
public:
  // Longest text the table takes: the character count is a 16-bit field.
  static constexpr std::size_t MaxStringLength = 0xFFFF;

  // The index of the text in the table, adding it when it is new. Texts
  // longer than MaxStringLength are the caller's error (std::length_error).
  std::uint32_t Add(std::u16string_view AText);
  // The index of a text already in the table; nothing for any other text.
  std::optional<std::uint32_t> Find(std::u16string_view AText) const;
  void Clear();

  // Bytes SaveToStream writes: the SST and CONTINUE records and EXTSST, or 0
  // when no string was added.
  std::uint64_t PackedSize() const;
  std::uint32_t TotalStringCount() const { return FTotalCount; }
  std::uint32_t UniqueStringCount() const { return static_cast<std::uint32_t>(FStringsInfo.size()); }

  // Writes the records. APosition is the offset of the SST record in the
  // Workbook stream (EXTSST holds absolute stream positions); -1 takes the
  // destination's current position.
  void SaveToStream(std::ostream& AStream, std::int64_t APosition) const;
  // The same bytes appended to a buffer.
  void SaveToBytes(TxlsBytes& AOut, std::int64_t APosition) const;

private:
  struct TSSTBlock {
    std::uint16_t RecType = 0;
    TxlsBytes Data;
  };
  // Where a string's header lies: block number and offset in the block's data.
  struct TSSSTStringInfo {
    std::uint32_t Block = 0;
    std::uint32_t Offset = 0;
  };

  TSSTBlock& NewBlock(std::uint16_t recType);
  TxlsBytes ExtSSTData(std::uint64_t sstPosition) const;
  std::uint16_t ExtSSTStringsPerBucket(std::uint32_t& bucketCount) const;

  std::vector<TSSTBlock> FSST;
  std::vector<TSSSTStringInfo> FStringsInfo;
  // Full-text index; a short hash over the text's last bytes would make
  // lookups quadratic for texts that share their endings.
  std::unordered_map<std::u16string, std::uint32_t> FLookup;
  std::uint32_t FTotalCount = 0;
};

} // namespace tabulora
