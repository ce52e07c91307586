/*
 * Collects unique texts into blocks as Add is called: each new text goes into the last block as a
 * 3-byte header and its UTF-16 characters, and a long text spills into CONTINUE blocks. FLookup
 * maps each text to its index, and FStringsInfo records where each header lies. Saving writes the
 * blocks as records, then an EXTSST record computed from FStringsInfo and the SST record's
 * position.
 */
#include "xls/sst_string_table.h"

#include <algorithm>
#include <stdexcept>

namespace tabulora {

namespace {

constexpr std::uint16_t kRecSST = 0x00FC;
constexpr std::uint16_t kRecContinue = 0x003C;
constexpr std::uint16_t kRecExtSST = 0x00FF;
// Option flag marking characters stored as 16-bit units; it is also the single byte that opens
// each CONTINUE block carrying the rest of a split text.
constexpr std::uint8_t kUtf16Strings = 1;

// Block layout: a block never exceeds 8192 data bytes. A new block starts once
// the current one holds more than 8188 bytes, so a string header (3 bytes)
// always fits; characters are split only between whole UTF-16 units.
constexpr std::size_t kBlockStartLimit = 8188;
constexpr std::size_t kFitLimit = 8189;
// A CONTINUE block carries at most 4090 characters after its flag byte.
constexpr std::size_t kContinueCharBytes = 8180;

}  // namespace

TSSTStringTable::TSSTBlock& TSSTStringTable::NewBlock(std::uint16_t recType) {
  TSSTBlock& block = FSST.emplace_back();
  block.RecType = recType;
  block.Data.reserve(8192);
  return block;
}

std::optional<std::uint32_t> TSSTStringTable::Find(std::u16string_view AText) const {
  const auto found = FLookup.find(std::u16string(AText));
  if (found == FLookup.end()) return std::nullopt;
  return found->second;
}

std::uint32_t TSSTStringTable::Add(std::u16string_view AText) {
  if (AText.size() > MaxStringLength)
    throw std::length_error("shared string longer than 65535 characters");
  if (FSST.empty()) {
    TSSTBlock& first = NewBlock(kRecSST);
    // These eight bytes hold the total count (offset 0) and the unique count (offset 4), and each
    // later Add rewrites them.
    first.Data.assign(8, 0);
  }
  // Every call counts, duplicates included.
  ++FTotalCount;
  SetU32At(FSST.front().Data, 0, FTotalCount);
  auto [found, inserted] =
      FLookup.try_emplace(std::u16string(AText), static_cast<std::uint32_t>(FStringsInfo.size()));
  // The index offered is the next slot in FStringsInfo; a text already in the table keeps its
  // first index and adds no bytes.
  if (!inserted) return found->second;

  // After this step dataSize is at most 8188, so kFitLimit - dataSize cannot wrap.
  if (FSST.back().Data.size() > kBlockStartLimit) NewBlock(kRecContinue);
  TSSTBlock* block = &FSST.back();
  const std::size_t dataSize = block->Data.size();
  FStringsInfo.push_back({static_cast<std::uint32_t>(FSST.size() - 1),
                          static_cast<std::uint32_t>(dataSize)});
  PutU16(block->Data, static_cast<std::uint16_t>(AText.size()));
  PutU8(block->Data, kUtf16Strings);

  const std::size_t byteLength = AText.size() * 2;
  std::size_t firstBytes = byteLength;
  // The text is split when it would bring the block to 8192 bytes or more, and firstBytes stays
  // even. Example: the first string has dataSize 8 and 5000 characters; 8180 bytes (4090
  // characters) stay, and 910 characters go to a CONTINUE block.
  if (byteLength >= kFitLimit - dataSize)
    firstBytes = kBlockStartLimit - dataSize + (dataSize % 2);
  PutChars(block->Data, AText.substr(0, firstBytes / 2));
  std::size_t written = firstBytes / 2;
  while (written < AText.size()) {
    block = &NewBlock(kRecContinue);
    PutU8(block->Data, kUtf16Strings);
    const std::size_t count = std::min(AText.size() - written, kContinueCharBytes / 2);
    PutChars(block->Data, AText.substr(written, count));
    written += count;
  }
  SetU32At(FSST.front().Data, 4, UniqueStringCount());
  return found->second;
}

void TSSTStringTable::Clear() {
  FSST.clear();
  FStringsInfo.clear();
  FLookup.clear();
  FTotalCount = 0;
}

// Strings per bucket c and bucket count n: the smallest multiple of 8 for c
// that lets at most 127 buckets cover every unique string.
std::uint16_t TSSTStringTable::ExtSSTStringsPerBucket(std::uint32_t& bucketCount) const {
  // Example: 20 unique strings end the first loop at c 16, n 2. The second loop removes any bucket
  // whose first index c*(n-1) lies beyond the unique count.
  const std::int64_t unique = UniqueStringCount();
  std::int64_t c = 8;
  std::int64_t n = 1;
  while (unique - c * n > 0) {
    c += 8;
    if (n < 127 && unique - c * n > 0) ++n;
  }
  while (n > 1 && unique < c * (n - 1)) --n;
  bucketCount = static_cast<std::uint32_t>(n);
  return static_cast<std::uint16_t>(c);
}

TxlsBytes TSSTStringTable::ExtSSTData(std::uint64_t sstPosition) const {
  std::uint32_t bucketCount = 0;
  const std::uint16_t perBucket = ExtSSTStringsPerBucket(bucketCount);
  // Stream position of the start of each block's record.
  std::vector<std::uint64_t> blockPositions(FSST.size());
  // Each record is its data plus a 4-byte header.
  std::uint64_t position = sstPosition;
  for (std::size_t i = 0; i < FSST.size(); ++i) {
    blockPositions[i] = position;
    position += FSST[i].Data.size() + 4;
  }
  TxlsBytes data;
  data.reserve(2 + 8 * bucketCount);
  PutU16(data, perBucket);
  for (std::uint32_t i = 0; i < bucketCount; ++i) {
    // Each entry holds the stream position of the header of string c*i: the block's record start,
    // plus 4, plus the string's offset. The second word is written as zero.
    const TSSSTStringInfo& info = FStringsInfo[std::size_t{perBucket} * i];
    PutU32(data, static_cast<std::uint32_t>(blockPositions[info.Block] + 4 + info.Offset));
    PutU32(data, 0);
  }
  return data;
}

std::uint64_t TSSTStringTable::PackedSize() const {
  if (FSST.empty()) return 0;
  std::uint64_t size = 0;
  for (const TSSTBlock& block : FSST) size += block.Data.size() + 4;
  std::uint32_t bucketCount = 0;
  ExtSSTStringsPerBucket(bucketCount);
  // The EXTSST record: a 4-byte header, a 2-byte strings-per-bucket count and 8 bytes per bucket.
  return size + 2 + 8 * bucketCount + 4;
}

void TSSTStringTable::SaveToBytes(TxlsBytes& AOut, std::int64_t APosition) const {
  if (FSST.empty()) return;
  for (const TSSTBlock& block : FSST) PutRecord(AOut, block.RecType, block.Data);
  PutRecord(AOut, kRecExtSST, ExtSSTData(static_cast<std::uint64_t>(APosition)));
}

void TSSTStringTable::SaveToStream(std::ostream& AStream, std::int64_t APosition) const {
  // Any negative value, not only -1, takes the current position.
  if (APosition < 0) APosition = static_cast<std::int64_t>(AStream.tellp());
  TxlsBytes bytes;
  bytes.reserve(PackedSize());
  SaveToBytes(bytes, APosition);
  AStream.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
}

} // namespace tabulora
