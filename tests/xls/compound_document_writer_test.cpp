/*
 * Tests the container prefix that TcxWorkBookWriter writes in front of a workbook stream. It
 * decodes the header and directory with the project's own decoders and reads the FAT, DIFAT and
 * mini FAT as raw little-endian words. CheckPrefix works out the expected layout from the stream
 * size alone and runs for sizes on both sides of each layout change. The later tests pin concrete
 * sector numbers and the directory entries. They also check that sizes and streams that cannot be
 * written are refused, and that the prefix writer agrees with the two whole-container entry
 * points.
 */
#include "compound_file_builder.h"

#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "xls/compound_document_format.h"
#include "xls/compound_document_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace tabulora {
namespace {

using testing::PatternBytes;

// Special FAT values: a free entry, the end of a chain, a sector holding FAT entries, and a sector
// holding DIFAT entries.
constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;

// Captures only what CreateOLEStream writes for a stream of ASize bytes, which is the prefix; the
// stream itself and its padding are not part of the result.
std::vector<uint8_t> Prefix(int64_t ASize) {
  std::ostringstream out;
  TcxWorkBookWriter().CreateOLEStream(ASize, &out);
  const std::string s = out.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A read past the end records a failure and returns 0 rather than reading out of bounds, so a
// short prefix shows up as test failures and not as a crash.
uint32_t At(const std::vector<uint8_t>& ABytes, uint64_t AOffset) {
  if (AOffset + 4 > ABytes.size()) {
    ADD_FAILURE() << "offset " << AOffset << " outside the prefix of " << ABytes.size() << " bytes";
    return 0;
  }
  return ReadUInt32LE(ABytes.data() + AOffset);
}
// The 512-byte header comes before sector 0, so sector s starts at (s + 1) * 512; for example, the
// directory in sector 1 starts at byte 1024.
uint64_t SectorOffset(uint32_t ASector) { return (uint64_t{ASector} + 1) * 512; }

TcxOLEFileHeader HeaderOf(const std::vector<uint8_t>& APrefix) {
  return TcxOLEFileHeader::Decode(std::span<const uint8_t, 512>(APrefix.data(), 512));
}
// Directory entries are 128 bytes each, read from sector 1, so entry 1 (the workbook) starts at
// 1024 + 128 = 1152.
TcxOLEDirEntry EntryOf(const std::vector<uint8_t>& APrefix, int AIndex) {
  return TcxOLEDirEntry::Decode(
      std::span<const uint8_t, 128>(APrefix.data() + SectorOffset(1) + 128 * AIndex, 128));
}

// Checks a prefix against the rules of the container it must describe, without
// assuming how the writer computed it: every sector of the prefix is marked in
// the FAT by its role, the DIFAT lists every FAT sector beyond the header's 109
// in order, and the stream's chain runs through consecutive sectors right
// behind the prefix (or through mini sectors 0 … m − 1 for a small stream).
void CheckPrefix(int64_t ASize) {
  SCOPED_TRACE(ASize);
  const std::vector<uint8_t> prefix = Prefix(ASize);
  ASSERT_EQ(prefix.size(), TcxWorkBookWriter::PrefixSize(ASize));
  const TcxOLEFileHeader h = HeaderOf(prefix);
  EXPECT_TRUE(h.HasSignature());
  EXPECT_EQ(h.OLEVersion, 0x0003003Eu);
  EXPECT_EQ(h.ByteOrder, 0xFFFE);
  EXPECT_EQ(h.SectorShift, 9);
  EXPECT_EQ(h.MiniSectorShift, 6);
  EXPECT_EQ(h.MiniSectorCutOff, 4096u);
  EXPECT_EQ(h.SectDIRStart, 1u);
  // The stream's length in whole 512-byte sectors, rounded up: 4095 bytes give 8 sectors and 4097
  // bytes give 9.
  const uint32_t n = static_cast<uint32_t>((ASize + 511) / 512);
  const TcxOLEDirEntry root = EntryOf(prefix, 0);
  const TcxOLEDirEntry workbook = EntryOf(prefix, 1);
  EXPECT_EQ(workbook.NameText(), u"Workbook");
  EXPECT_EQ(workbook.SizeLow, static_cast<uint32_t>(ASize));

  // Streams under 4096 bytes live in the mini stream. The prefix is the header plus the FAT in
  // sector 0, the directory in sector 1 and the mini FAT in sector 2; the stream bytes that follow
  // the prefix are the mini stream itself, in sectors 3 … n + 2.
  if (ASize < 4096) {
    ASSERT_EQ(prefix.size(), 2048u);
    EXPECT_EQ(h.CountSectFAT, 1u);
    EXPECT_EQ(h.SectFAT[0], 0u);
    EXPECT_EQ(h.SectMiniFATStart, 2u);
    EXPECT_EQ(h.CountSectMiniFAT, 1u);
    EXPECT_EQ(At(prefix, SectorOffset(0)), kFatSect);
    EXPECT_EQ(At(prefix, SectorOffset(0) + 4), kEnd);
    EXPECT_EQ(At(prefix, SectorOffset(0) + 8), kEnd);
    // For 4095 bytes, n = 8, so entries 3 to 9 each point to the next sector, entry 10 ends the
    // mini stream's chain, and entries 11 to 127 are free.
    for (uint32_t s = 3; s < 128; ++s)
      EXPECT_EQ(At(prefix, SectorOffset(0) + 4 * s), s < n + 2 ? s + 1 : s == n + 2 ? kEnd : kFree) << s;
    // The number of 64-byte mini sectors, rounded up: 4095 bytes give 64, so the mini FAT chain
    // runs 0 → 1 → … → 63 and then ends.
    const uint32_t m = static_cast<uint32_t>((ASize + 63) / 64);
    for (uint32_t i = 0; i < 128; ++i)
      EXPECT_EQ(At(prefix, SectorOffset(2) + 4 * i), i + 1 < m ? i + 1 : i + 1 == m ? kEnd : kFree) << i;
    EXPECT_EQ(root.StartSector, 3u);
    // The root's size covers the mini stream in whole sectors (n * 512), not the workbook's byte
    // count.
    EXPECT_EQ(root.SizeLow, n * 512);
    EXPECT_EQ(workbook.StartSector, 0u);
    return;
  }

  // For regular streams, the prefix is the header plus every FAT sector, every DIFAT sector and
  // one directory sector; nothing from the stream is included.
  const uint32_t fatCount = h.CountSectFAT, difCount = h.CountSectDIF;
  ASSERT_EQ(prefix.size(), (uint64_t{fatCount} + difCount + 2) * 512);
  EXPECT_EQ(h.SectMiniFATStart, kEnd);
  EXPECT_EQ(h.CountSectMiniFAT, 0u);
  EXPECT_EQ(root.StartSector, kEnd);
  EXPECT_EQ(root.SizeLow, 0u);

  std::vector<uint32_t> fatSectors;
  // The header holds the first 109 FAT sector numbers in order; any slot beyond fatCount must be
  // free.
  for (uint32_t k = 0; k < 109; ++k) {
    if (k < fatCount) fatSectors.push_back(h.SectFAT[k]);
    else EXPECT_EQ(h.SectFAT[k], kFree);
  }
  std::vector<uint32_t> difSectors;
  uint32_t dif = difCount ? h.SectDIFStart : kEnd;
  EXPECT_EQ(h.SectDIFStart, difCount ? 111u : kEnd);
  // Follows the DIFAT chain. Each sector lists 127 further FAT sector numbers and links to the
  // next sector in its last slot. The test expects the DIFAT sectors at 111, 239, and so on, and
  // every slot after the last FAT sector to be free.
  for (uint32_t j = 0; j < difCount; ++j) {
    EXPECT_EQ(dif, 111 + 128 * j);
    difSectors.push_back(dif);
    for (uint32_t e = 0; e < 127; ++e) {
      const uint32_t value = At(prefix, SectorOffset(dif) + 4 * e);
      if (fatSectors.size() < fatCount) fatSectors.push_back(value);
      else EXPECT_EQ(value, kFree);
    }
    dif = At(prefix, SectorOffset(dif) + 4 * 127);
  }
  EXPECT_EQ(dif, difCount ? kFree : kEnd);  // the last DIFAT sector's link is FREESECT
  ASSERT_EQ(fatSectors.size(), fatCount);

  // The entry for a sector sits in FAT sector number sector / 128, at slot sector % 128; sector
  // 300, for example, is in the third FAT sector at slot 44. A sector beyond the FAT fails and
  // reads as free.
  auto fatEntry = [&](uint64_t sector) {
    if (sector / 128 >= fatSectors.size()) {
      ADD_FAILURE() << "sector " << sector << " has no FAT entry";
      return kFree;
    }
    return At(prefix, SectorOffset(fatSectors[sector / 128]) + 4 * (sector % 128));
  };
  // The set starts with the directory sector 1 and then gets every FAT and DIFAT sector added. Its
  // size must be start and its largest member start − 1. Together, these mean the prefix fills
  // sectors 0 … start − 1 exactly, with no sector listed twice.
  std::set<uint32_t> prefixSectors{1};
  for (uint32_t s : fatSectors) EXPECT_EQ(fatEntry(s), kFatSect) << s;
  for (uint32_t s : difSectors) EXPECT_EQ(fatEntry(s), kDifSect) << s;
  prefixSectors.insert(fatSectors.begin(), fatSectors.end());
  prefixSectors.insert(difSectors.begin(), difSectors.end());
  const uint32_t start = fatCount + difCount + 1;
  EXPECT_EQ(prefixSectors.size(), start);  // sectors 0 … start − 1, each once
  EXPECT_EQ(*prefixSectors.rbegin(), start - 1);
  // The directory is one sector, so its chain ends at once.
  EXPECT_EQ(fatEntry(1), kEnd);
  EXPECT_EQ(workbook.StartSector, start);
  // The stream's chain must run through consecutive sectors from start and end after n links.
  // ASSERT stops at the first broken link so that one fault does not flood the output.
  for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(fatEntry(start + i), i + 1 < n ? start + i + 1 : kEnd) << i;
  // Every FAT entry past the stream, up to the capacity of the FAT sectors, must be free.
  for (uint64_t s = start + n; s < uint64_t{fatCount} * 128; ++s) ASSERT_EQ(fatEntry(s), kFree) << s;
}

TEST(CompoundDocumentWriter, PrefixDescribesTheStream) {
  // Around the mini-stream cut-off, the first DIFAT sector (110 FAT sectors),
  // the second DIFAT sector (237), a FAT that 127 entries per sector would
  // leave one entry short (three DIFAT sectors), and the largest stream.
  for (int64_t size : {int64_t{1}, int64_t{64}, int64_t{65}, int64_t{4095}, int64_t{4096}, int64_t{4097},
                       int64_t{100000}, int64_t{13840} * 512, int64_t{13841} * 512, int64_t{29970} * 512,
                       int64_t{50797} * 512, TcxWorkBookWriter::cMaxDataSize})
    CheckPrefix(size);
}

TEST(CompoundDocumentWriter, SmallAndRegularLayouts) {
  // 4095 bytes: 64 mini sectors in one mini FAT sector, a mini stream of 8 sectors.
  std::vector<uint8_t> p = Prefix(4095);
  EXPECT_EQ(At(p, SectorOffset(2) + 4 * 62), 63u);
  EXPECT_EQ(At(p, SectorOffset(2) + 4 * 63), kEnd);
  EXPECT_EQ(At(p, SectorOffset(2) + 4 * 64), kFree);
  // The root's size is the mini stream in whole sectors: 8 × 512 = 4096, not 4095.
  EXPECT_EQ(EntryOf(p, 0).SizeLow, 4096u);

  // 4096 bytes: regular sectors, one FAT sector, the stream from sector 2.
  p = Prefix(4096);
  // 1536 bytes is three 512-byte blocks: the header, FAT sector 0 and directory sector 1, with no
  // mini FAT.
  EXPECT_EQ(p.size(), 1536u);
  EXPECT_EQ(HeaderOf(p).CountSectFAT, 1u);
  EXPECT_EQ(EntryOf(p, 1).StartSector, 2u);
  // The 8-sector stream occupies sectors 2 to 9, so the chain ends at entry 9.
  EXPECT_EQ(At(p, SectorOffset(0) + 4 * 9), kEnd);

  // 110 FAT sectors: FAT sector 109 is sector 110, the DIFAT sector 111, the stream starts at 112.
  p = Prefix(int64_t{13841} * 512);
  const TcxOLEFileHeader h = HeaderOf(p);
  EXPECT_EQ(h.CountSectFAT, 110u);
  EXPECT_EQ(h.CountSectDIF, 1u);
  EXPECT_EQ(h.SectFAT[108], 109u);
  // The first word of the DIFAT sector names the 110th FAT sector, sector 110.
  EXPECT_EQ(At(p, SectorOffset(111)), 110u);
  EXPECT_EQ(EntryOf(p, 1).StartSector, 112u);

  // 50797 sectors: (50797 + 3) / 127 = 400 FAT sectors hold 51200 entries, but
  // 400 FAT, 3 DIFAT, 1 directory and 50797 stream sectors need 51201.
  EXPECT_EQ(HeaderOf(Prefix(int64_t{50797} * 512)).CountSectFAT, 401u);
}

TEST(CompoundDocumentWriter, DirectoryEntries) {
  const std::vector<uint8_t> p = Prefix(100);
  const TcxOLEDirEntry root = EntryOf(p, 0);
  EXPECT_EQ(root.NameText(), u"Root Entry");
  EXPECT_EQ(root.NameLength, 22);
  EXPECT_EQ(root.ObjectType, 5);
  EXPECT_EQ(root.Color, 0);
  EXPECT_EQ(root.LeftSibling, kFree);
  EXPECT_EQ(root.RightSibling, kFree);
  EXPECT_EQ(root.Child, 1u);
  const TcxOLEDirEntry workbook = EntryOf(p, 1);
  EXPECT_EQ(workbook.NameLength, 18);
  EXPECT_EQ(workbook.ObjectType, 2);
  EXPECT_EQ(workbook.Color, 1);
  EXPECT_EQ(workbook.LeftSibling, kFree);
  EXPECT_EQ(workbook.RightSibling, kFree);
  EXPECT_EQ(workbook.Child, kFree);
  // Only the first two of the sector's four entries are used; the other 256 bytes must all be
  // zero.
  for (size_t i = SectorOffset(1) + 256; i < SectorOffset(2); ++i) ASSERT_EQ(p[i], 0) << i;
}

TEST(CompoundDocumentWriter, RefusesWhatCannotBeStored) {
  // Every refused size is expected to produce this same resource message.
  const std::u16string message = ResString(TResString::sErrorStoreWorkbookStream);
  std::ostringstream out;
  for (int64_t size : {int64_t{0}, int64_t{-1}, TcxWorkBookWriter::cMaxDataSize + 1}) {
    SCOPED_TRACE(size);
    try {
      TcxWorkBookWriter().CreateOLEStream(size, &out);
      ADD_FAILURE() << "no exception";
    } catch (const EcxExcelDataWriter& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
  // The refusals must happen before anything is written to the stream.
  EXPECT_TRUE(out.str().empty());
  EXPECT_THROW(TcxWorkBookWriter().CreateOLEStream(100, nullptr), EcxExcelDataWriter);
  EXPECT_THROW(BuildWorkbookContainer({}), EcxExcelDataWriter);

  // Opening a file in a directory that does not exist leaves the stream failed, and the writer
  // must report that failure rather than lose the data silently.
  std::ofstream unwritable("/nonexistent-folder/book.xls", std::ios::binary);
  EXPECT_THROW(TcxWorkBookWriter().CreateOLEStream(100, &unwritable), EcxExcelDataWriter);
  std::ostringstream broken;
  // The stream is put into a bad state before anything is written to it.
  broken.setstate(std::ios::badbit);
  EXPECT_THROW(WriteWorkbookContainer(PatternBytes(10, 1), broken), EcxExcelDataWriter);
}

// The two whole-container entries agree with prefix + stream + zero padding,
// and the memory form appends behind what the block already holds.
TEST(CompoundDocumentWriter, WholeContainer) {
  for (size_t size : {size_t{1}, size_t{512}, size_t{4095}, size_t{4096}, size_t{5000}}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> stream = PatternBytes(size, 9);
    std::vector<uint8_t> expected = Prefix(static_cast<int64_t>(size));
    expected.insert(expected.end(), stream.begin(), stream.end());
    expected.resize(expected.size() + TcxWorkBookWriter::PaddingSize(static_cast<int64_t>(size)), 0);
    EXPECT_EQ(expected.size() % 512, 0u);
    EXPECT_EQ(expected.size(), TcxWorkBookWriter::PrefixSize(static_cast<int64_t>(size)) + (size + 511) / 512 * 512);
    EXPECT_EQ(BuildWorkbookContainer(stream), expected);
    std::ostringstream out;
    WriteWorkbookContainer(stream, out);
    EXPECT_EQ(out.str(), std::string(expected.begin(), expected.end()));

    // The three bytes stand for content already in the block, which the writer must keep in front
    // of the prefix.
    std::vector<uint8_t> block{1, 2, 3};
    TcxWorkBookWriter().CreateOLEStream(static_cast<int64_t>(size), block);
    // Capacity is expected to cover the whole container, while the size grows only by the prefix.
    EXPECT_GE(block.capacity(), expected.size() + 3);
    // The comparison stops where the block ends, so only the prefix part of expected is checked.
    EXPECT_TRUE(std::equal(block.begin() + 3, block.end(), expected.begin()));
    EXPECT_EQ(block.size(), 3 + TcxWorkBookWriter::PrefixSize(static_cast<int64_t>(size)));
  }
}

} // namespace
} // namespace tabulora
