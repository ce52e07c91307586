#include "compound_file_builder.h"

#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "xls/compound_document_format.h"
#include "xls/compound_document_reader.h"
#include "xls/compound_document_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace tabulora {
namespace {

using testing::BuildCompoundFile;
using testing::PatternBytes;
using testing::TCompoundEntry;
using testing::TCompoundLayout;

std::string StatusName(TcxContainerStatus AStatus) {
  switch (AStatus) {
    case TcxContainerStatus::csLoaded: return "loaded";
    case TcxContainerStatus::csNotCompoundFile: return "not a compound file";
    case TcxContainerStatus::csNoWorkbookStream: return "no Workbook stream";
    case TcxContainerStatus::csDamaged: return "damaged";
  }
  return "?";
}

// The loaded stream equals AExpected and is followed by at least ten zero
// sectors of its unit.
void ExpectStream(const TcxWorkBookReader& AReader, const std::vector<uint8_t>& AExpected) {
  ASSERT_EQ(StatusName(AReader.Status()), "loaded");
  ASSERT_NE(AReader.Memory(), nullptr);
  ASSERT_EQ(AReader.Size(), AExpected.size());
  EXPECT_TRUE(std::equal(AExpected.begin(), AExpected.end(), AReader.Memory()));
  EXPECT_EQ(AReader.IsSmallFile(), AExpected.size() < 4096);
  const size_t unit = AReader.IsSmallFile() ? 64 : AReader.SectorSize();
  const uint8_t* tail = AReader.Memory() + AExpected.size();
  EXPECT_TRUE(std::all_of(tail, tail + 10 * unit, [](uint8_t b) { return b == 0; }));
}

void ExpectRefused(const std::vector<uint8_t>& ABytes, TcxContainerStatus AStatus) {
  const TcxWorkBookReader reader(ABytes);
  EXPECT_EQ(StatusName(reader.Status()), StatusName(AStatus));
  EXPECT_EQ(reader.Memory(), nullptr);
  try {
    ReadWorkbookStream(ABytes);
    ADD_FAILURE() << "no exception";
  } catch (const ESpreadSheetError& error) {
    EXPECT_EQ(error.Message(), ResString(TResString::sInvalidStreamFormat));
  }
}

TEST(CompoundDocumentReader, RoundTripOfWrittenContainers) {
  for (size_t size : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{511}, size_t{512}, size_t{4095},
                      size_t{4096}, size_t{4097}, size_t{200000}}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> stream = PatternBytes(size, static_cast<uint32_t>(size));
    const std::vector<uint8_t> file = BuildWorkbookContainer(stream);
    ExpectStream(TcxWorkBookReader(file), stream);
    EXPECT_EQ(ReadWorkbookStream(file), stream);
  }
}

// The loaded block changes hands without a copy, zero tail included, and the
// reader keeps no view of it.
TEST(CompoundDocumentReader, TakeStreamHandsOverTheLoadedBlock) {
  for (size_t size : {size_t{100}, size_t{70000}}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> stream = PatternBytes(size, 11);
    TcxWorkBookReader reader(BuildWorkbookContainer(stream));
    ExpectStream(reader, stream);
    const uint8_t* const loaded = reader.Memory();
    const size_t unit = reader.IsSmallFile() ? 64 : reader.SectorSize();

    const TReleasableBuffer taken = reader.TakeStream();
    EXPECT_EQ(taken.Data(), loaded);
    ASSERT_GE(taken.Size(), size + 10 * unit);
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), taken.Data()));
    EXPECT_TRUE(std::all_of(taken.Data() + size, taken.Data() + taken.Size(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(reader.Memory(), nullptr);
    EXPECT_TRUE(reader.Data().empty());
    EXPECT_EQ(reader.Size(), size);
    EXPECT_EQ(StatusName(reader.Status()), "loaded");
  }
}

// Beyond 109 FAT sectors the FAT is listed in DIFAT sectors; the second size
// needs three DIFAT sectors and a FAT one sector larger than 127 entries per
// FAT sector suggest.
TEST(CompoundDocumentReader, RoundTripOfLargeStreamsThroughTheDIFAT) {
  for (size_t size : {size_t{13900} * 512 + 17, size_t{50797} * 512}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> stream = PatternBytes(size, 7);
    const std::vector<uint8_t> file = BuildWorkbookContainer(stream);
    const auto header = TcxOLEFileHeader::Decode(std::span<const uint8_t, 512>(file.data(), 512));
    EXPECT_GE(header.CountSectDIF, 1u);
    ExpectStream(TcxWorkBookReader(file), stream);
  }
}

TEST(CompoundDocumentReader, ContainerEmbeddedBehindOtherData) {
  const std::vector<uint8_t> stream = PatternBytes(5000, 3);
  const std::vector<uint8_t> container = BuildWorkbookContainer(stream);
  std::string bytes(1000, 'x');
  bytes.append(container.begin(), container.end());
  std::istringstream in(bytes);
  in.seekg(1000);
  ExpectStream(TcxWorkBookReader(in), stream);

  std::istringstream small(std::string(1000, 'x') + std::string(1000, '\0'));
  small.seekg(1000);
  EXPECT_EQ(TcxWorkBookReader(small).Status(), TcxContainerStatus::csNotCompoundFile);
}

struct TLayoutCase {
  const char* Name;
  std::vector<TCompoundEntry> Entries;
  TCompoundLayout Layout;
  size_t WorkbookEntry;  // index in Entries of the stream that must be read
};

std::vector<TCompoundEntry> OtherStreams(size_t ACount, size_t ASize) {
  std::vector<TCompoundEntry> entries;
  for (size_t i = 0; i < ACount; ++i)
    entries.push_back({u"\x05Stream" + std::u16string(1, static_cast<char16_t>(u'A' + i)),
                       PatternBytes(ASize + 37 * i, static_cast<uint32_t>(100 + i))});
  return entries;
}

std::vector<TCompoundEntry> With(std::vector<TCompoundEntry> AEntries, TCompoundEntry AEntry) {
  AEntries.push_back(std::move(AEntry));
  return AEntries;
}

// Layouts other programs produce: the Workbook entry far down the directory,
// chains that run backwards, a mini stream shared with other small streams,
// 4096-byte sectors, the FAT at the end of the file, embedded storages.
TEST(CompoundDocumentReader, FindsAndFollowsTheWorkbookInOtherLayouts) {
  const TCompoundLayout reverse{9, true};
  const TCompoundLayout v4{12, false};
  const TCompoundLayout v4Reverse{12, true};
  const std::vector<TLayoutCase> cases = {
      {"regular stream, seventh entry", With(OtherStreams(6, 700), {u"Workbook", PatternBytes(9000, 1)}), {}, 6},
      {"regular stream, reversed chains", With(OtherStreams(6, 5000), {u"Workbook", PatternBytes(9000, 2)}), reverse, 6},
      {"small stream behind other small streams", With(OtherStreams(6, 900), {u"Workbook", PatternBytes(3000, 3)}), {}, 6},
      {"small stream, reversed mini chains", With(OtherStreams(6, 900), {u"Workbook", PatternBytes(4095, 4)}), reverse, 6},
      {"first entry of many", [] {
         std::vector<TCompoundEntry> e{{u"Workbook", PatternBytes(1500, 5)}};
         for (auto& other : OtherStreams(9, 600)) e.push_back(other);
         return e;
       }(), reverse, 0},
      {"version 4, regular stream", With(OtherStreams(3, 300), {u"Workbook", PatternBytes(20000, 6)}), v4, 3},
      {"version 4, small stream", With(OtherStreams(3, 300), {u"Workbook", PatternBytes(2000, 7)}), v4Reverse, 3},
      {"version 4, exactly the cut-off", With(OtherStreams(2, 5000), {u"Workbook", PatternBytes(4096, 8)}), v4Reverse, 2},
      {"a BIFF5 Book stream beside the Workbook", {{u"Book", PatternBytes(2000, 9)}, {u"Workbook", PatternBytes(2500, 10)}}, {}, 1},
      {"an embedded object's Workbook is not the book's",
       {{u"MBD0001", {}, true}, {u"Workbook", PatternBytes(800, 11), false, 0}, {u"Workbook", PatternBytes(900, 12)}},
       reverse, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto file = BuildCompoundFile(c.Entries, c.Layout);
    const TcxWorkBookReader reader(file.Bytes);
    ExpectStream(reader, c.Entries[c.WorkbookEntry].Data);
    EXPECT_EQ(reader.SectorSize(), file.SectorSize);
  }
}

// Another program's file large enough to list FAT sectors in a DIFAT chain
// ended by ENDOFCHAIN (the project's writer ends it with FREESECT).
TEST(CompoundDocumentReader, FollowsAnotherProgramsDIFATChain) {
  const std::vector<uint8_t> stream = PatternBytes(7300000, 13);
  const auto file = BuildCompoundFile({{u"\x05SummaryInformation", PatternBytes(4000, 1)}, {u"Workbook", stream}},
                                      {9, true});
  ASSERT_GE(file.DIFSectorCount, 1u);
  ExpectStream(TcxWorkBookReader(file.Bytes), stream);
}

TEST(CompoundDocumentReader, EmptyWorkbookStreamLoadsButIsRefusedAsABook) {
  const auto file = BuildCompoundFile({{u"Workbook", {}}});
  const TcxWorkBookReader reader(file.Bytes);
  ASSERT_NE(reader.Memory(), nullptr);
  EXPECT_EQ(reader.Size(), 0u);
  EXPECT_THROW(ReadWorkbookStream(file.Bytes), ESpreadSheetError);
}

// Only the exact, case-sensitive name "Workbook" is the BIFF8 stream; "Book"
// is the BIFF5 name and capitalised variants are other streams.
TEST(CompoundDocumentReader, OtherStreamNamesAreRefused) {
  for (const std::u16string name : {u"WORKBOOK", u"workbook", u"BOOK", u"Book", u"Workbook1", u"Workboo"}) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    ExpectRefused(BuildCompoundFile({{name, PatternBytes(1200, 1)}, {u"Other", PatternBytes(5000, 2)}}).Bytes,
                  TcxContainerStatus::csNoWorkbookStream);
  }
}

// Offsets of the structures in a container the project writes for a small
// stream: FAT in sector 0, directory in 1, mini FAT in 2, mini stream from 3.
constexpr size_t kFAT = 512, kDirectory = 1024, kMiniFAT = 1536;
constexpr size_t kWorkbookEntry = kDirectory + 128;

void SetUInt32(std::vector<uint8_t>& ABytes, size_t AOffset, uint32_t AValue) {
  WriteUInt32LE(ABytes.data() + AOffset, AValue);
}

struct TDamageCase {
  const char* Name;
  size_t StreamSize;
  std::function<void(std::vector<uint8_t>&)> Damage;
  TcxContainerStatus Expected;
};

TEST(CompoundDocumentReader, DamagedContainersEndInTheError) {
  const std::vector<TDamageCase> cases = {
      {"empty file", 100, [](auto& b) { b.clear(); }, TcxContainerStatus::csNotCompoundFile},
      {"half a signature", 100, [](auto& b) { b.resize(5); }, TcxContainerStatus::csNotCompoundFile},
      {"wrong signature", 100, [](auto& b) { b[7] = 0; }, TcxContainerStatus::csNotCompoundFile},
      {"header only", 100, [](auto& b) { b.resize(512); }, TcxContainerStatus::csDamaged},
      {"last sector missing", 9000, [](auto& b) { b.resize(b.size() - 512); }, TcxContainerStatus::csDamaged},
      {"directory beyond the file", 100, [](auto& b) { SetUInt32(b, 48, 5000); }, TcxContainerStatus::csDamaged},
      {"root entry of another type", 100, [](auto& b) { b[kDirectory + 66] = 2; }, TcxContainerStatus::csDamaged},
      {"Workbook entry is a storage", 100, [](auto& b) { b[kWorkbookEntry + 66] = 1; },
       TcxContainerStatus::csNoWorkbookStream},
      {"sibling links in a cycle", 100,
       [](auto& b) {
         SetUInt32(b, kDirectory + 76, 2);        // root child: the empty third entry
         b[kDirectory + 256 + 66] = 2;            // make it a stream
         SetUInt32(b, kDirectory + 256 + 68, 2);  // left: itself
         SetUInt32(b, kDirectory + 256 + 72, 0);  // right: the root
       },
       TcxContainerStatus::csNoWorkbookStream},
      {"size beyond the file", 9000, [](auto& b) { SetUInt32(b, kWorkbookEntry + 120, 0xFFFFFFF0); },
       TcxContainerStatus::csDamaged},
      {"small size beyond the mini stream", 100, [](auto& b) { SetUInt32(b, kWorkbookEntry + 120, 4000); },
       TcxContainerStatus::csDamaged},
      {"stream chain loops back", 9000, [](auto& b) { SetUInt32(b, kFAT + 4 * 10, 2); },
       TcxContainerStatus::csDamaged},
      {"stream chain ends early", 9000, [](auto& b) { SetUInt32(b, kFAT + 4 * 10, 0xFFFFFFFE); },
       TcxContainerStatus::csDamaged},
      {"stream chain leaves the file", 9000, [](auto& b) { SetUInt32(b, kFAT + 4 * 10, 70000); },
       TcxContainerStatus::csDamaged},
      {"stream starts on a special value", 9000, [](auto& b) { SetUInt32(b, kWorkbookEntry + 116, 0xFFFFFFFD); },
       TcxContainerStatus::csDamaged},
      {"mini chain loops back", 1000, [](auto& b) { SetUInt32(b, kMiniFAT + 4 * 10, 3); },
       TcxContainerStatus::csDamaged},
      {"mini chain beyond the first mini FAT sector", 1000, [](auto& b) { SetUInt32(b, kMiniFAT + 4 * 10, 500); },
       TcxContainerStatus::csDamaged},
      {"mini FAT missing", 1000, [](auto& b) { SetUInt32(b, 60, 0xFFFFFFFE); }, TcxContainerStatus::csDamaged},
      {"mini stream chain missing", 1000, [](auto& b) { SetUInt32(b, kDirectory + 116, 0xFFFFFFFE); },
       TcxContainerStatus::csDamaged},
      {"no FAT", 9000, [](auto& b) { SetUInt32(b, 76, 0xFFFFFFFF); }, TcxContainerStatus::csDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> bytes = BuildWorkbookContainer(PatternBytes(c.StreamSize, 1));
    c.Damage(bytes);
    ExpectRefused(bytes, c.Expected);
  }
}

// Damage the reader tolerates: the directory is read once even when its
// chain loops, a file cut inside its last sector reads the missing bytes as
// zeros, and a version 3 size ignores its high half.
TEST(CompoundDocumentReader, ToleratedDamage) {
  const std::vector<uint8_t> stream = PatternBytes(9000, 4);
  std::vector<uint8_t> bytes = BuildWorkbookContainer(stream);
  SetUInt32(bytes, kFAT + 4, 1);  // directory sector links to itself
  SetUInt32(bytes, kWorkbookEntry + 124, 0x12345678);
  ExpectStream(TcxWorkBookReader(bytes), stream);

  bytes.resize(bytes.size() - 328);  // the padding (216 bytes) and the stream's last 112 bytes are gone
  std::vector<uint8_t> expected = stream;
  std::fill(expected.end() - 112, expected.end(), uint8_t{0});
  ExpectStream(TcxWorkBookReader(bytes), expected);
}

TEST(CompoundDocumentReader, LargeSizeInAVersion4EntryIsRefused) {
  auto file = BuildCompoundFile({{u"Workbook", PatternBytes(5000, 1)}}, {12, false});
  ExpectStream(TcxWorkBookReader(file.Bytes), PatternBytes(5000, 1));
  // The directory is the file's last data chain; find the Workbook entry by its name.
  const std::u16string name = u"Workbook";
  const auto it = std::search(file.Bytes.begin(), file.Bytes.end(), reinterpret_cast<const uint8_t*>(name.data()),
                              reinterpret_cast<const uint8_t*>(name.data() + name.size()));
  ASSERT_NE(it, file.Bytes.end());
  SetUInt32(file.Bytes, static_cast<size_t>(it - file.Bytes.begin()) + 124, 1);
  ExpectRefused(file.Bytes, TcxContainerStatus::csDamaged);
}

// A DIFAT chain that names itself as its successor is read once; the file is
// padded so that its sectors need more FAT sectors than the chain lists.
TEST(CompoundDocumentReader, DIFATChainIsReadOnce) {
  const std::vector<uint8_t> stream = PatternBytes(13900 * 512, 2);
  std::vector<uint8_t> bytes = BuildWorkbookContainer(stream);
  const size_t difat = (111 + 1) * 512;
  ASSERT_EQ(ReadUInt32LE(bytes.data() + 68), 111u);
  SetUInt32(bytes, difat + 4 * 127, 111);
  bytes.resize(bytes.size() + 200 * 128 * 512, 0);
  ExpectStream(TcxWorkBookReader(bytes), stream);

  SetUInt32(bytes, difat, 0xFFFFFFFF);  // FAT sector 109, which the stream's last sectors need, is gone
  ExpectRefused(bytes, TcxContainerStatus::csDamaged);
}

} // namespace
} // namespace tabulora
