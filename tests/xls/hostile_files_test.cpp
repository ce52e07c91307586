// Crafted containers and records through the whole load of a book: each
// loads, or is refused with a message the user can act on, within a
// generous time; what loads reads back cell by cell and stays within
// A1:IV65536; damage the load gets over is left out and said.

#include "hostile_workbooks.h"

#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "support/hostile_input.h"
#include "xls/compound_document_format.h"
#include "xls/compound_document_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace tabulora {
namespace {

using namespace testing;

std::string StatusName(TcxContainerStatus status) {
  switch (status) {
    case TcxContainerStatus::csLoaded: return "loaded";
    case TcxContainerStatus::csNotCompoundFile: return "not a compound file";
    case TcxContainerStatus::csNoWorkbookStream: return "no Workbook stream";
    case TcxContainerStatus::csDamaged: return "damaged";
  }
  return "?";
}

bool HasWarning(const THostileLoad& load, const std::u16string& text) {
  return std::find(load.Warnings.begin(), load.Warnings.end(), text) != load.Warnings.end();
}

std::u16string Count(int n) { return Utf8ToUtf16(std::to_string(n)); }

TEST(HostileFiles, CraftedContainersEndInTheirStatus) {
  THangGuard guard;
  const std::vector<std::uint8_t> validStreams[] = {ValidWorkbookStream(true), ValidWorkbookStream(false)};
  for (const THostileContainer& c : HostileContainers()) {
    SCOPED_TRACE(c.Name);
    guard.Start(c.Name);
    const TcxWorkBookReader reader(c.Bytes);
    EXPECT_EQ(StatusName(reader.Status()), StatusName(c.Expected));
    std::istringstream stream(std::string(c.Bytes.begin(), c.Bytes.end()));
    EXPECT_EQ(StatusName(TcxWorkBookReader(stream).Status()), StatusName(reader.Status()));

    const THostileLoad load = LoadHostile(c.Bytes);
    ExpectCleanLoadEnd(load);
    if (c.Expected != TcxContainerStatus::csLoaded) {
      EXPECT_TRUE(IsRefusal(load.Error)) << Utf16ToUtf8(load.Error);
    } else {
      EXPECT_LE(reader.Size(), c.Bytes.size());
      // Damage the reader stepped over left the stream whole: the book is the file's.
      const auto data = reader.Data();
      const bool whole = std::any_of(std::begin(validStreams), std::end(validStreams),
                                     [&](const auto& v) { return std::ranges::equal(v, data); });
      if (whole) {
        EXPECT_TRUE(load.Loaded) << Utf16ToUtf8(load.Error);
        EXPECT_GE(load.StoredCells, 22);
      }
    }
    guard.Stop();
  }
}

// A DIFAT lives only in files of more than 109 FAT sectors (7 MB of 512-byte
// sectors); the file is padded so that the reader needs more FAT sectors
// than the DIFAT lists and follows its chain to the end.
TEST(HostileFiles, DamagedDIFATChainsEnd) {
  THangGuard guard;
  std::vector<std::uint8_t> stream(13900 * 512);
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const std::vector<std::uint8_t> valid = BuildWorkbookContainer(stream);
  ASSERT_EQ(ReadUInt32LE(valid.data() + 68), 111u);
  const std::size_t difat = (111 + 1) * 512;
  const std::size_t padding = 200 * 128 * 512;
  const std::size_t spareSector = (valid.size() + padding / 2) / 512;  // in the padding
  struct TCase {
    const char* Name;
    std::function<void(std::vector<std::uint8_t>&)> Damage;
    TcxContainerStatus Expected;
  };
  const std::vector<TCase> cases = {
      {"two-cycle through a sector of the padding",
       [&](auto& b) {
         WriteUInt32LE(b.data() + difat + 4 * 127, spareSector);
         WriteUInt32LE(b.data() + (spareSector + 1) * 512 + 4 * 127, 111);
       },
       TcxContainerStatus::csLoaded},
      {"start past the end of the file", [](auto& b) { WriteUInt32LE(b.data() + 68, 0x0FFFFFFF); },
       TcxContainerStatus::csDamaged},
      {"start at sector -1, the header's place", [](auto& b) { WriteUInt32LE(b.data() + 68, FREESECT); },
       TcxContainerStatus::csDamaged},
      {"DIFAT names itself as a FAT sector", [&](auto& b) { WriteUInt32LE(b.data() + difat, 111); },
       TcxContainerStatus::csDamaged},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    guard.Start(c.Name);
    std::vector<std::uint8_t> bytes = valid;
    bytes.resize(bytes.size() + padding, 0);
    c.Damage(bytes);
    const TcxWorkBookReader reader(bytes);
    ASSERT_EQ(StatusName(reader.Status()), StatusName(c.Expected));
    if (c.Expected == TcxContainerStatus::csLoaded) {
      EXPECT_TRUE(std::ranges::equal(reader.Data(), stream));
    }
    guard.Stop();
  }
}

const THostileWorkbook& Find(const std::vector<THostileWorkbook>& all, std::string_view name) {
  const auto it = std::find_if(all.begin(), all.end(), [&](const auto& w) { return w.Name == name; });
  if (it == all.end()) throw std::logic_error("no crafted workbook " + std::string(name));
  return *it;
}

TEST(HostileFiles, CraftedRecordsLoadOrAreRefusedCleanly) {
  THangGuard guard;
  for (const THostileWorkbook& w : HostileWorkbooks()) {
    SCOPED_TRACE(w.Name);
    guard.Start(w.Name);
    ExpectCleanLoadEnd(LoadHostile(w.Bytes));
    guard.Stop();
  }
}

TEST(HostileFiles, CellsBeyondColumnIVAreLeftOutAndCounted) {
  const THostileLoad load = LoadHostile(Find(HostileWorkbooks(), "cells beyond column IV").Bytes);
  ASSERT_TRUE(load.Loaded) << Utf16ToUtf8(load.Error);
  // A1 and the six values of the MULRK up to IV5 stay; nineteen cells go.
  EXPECT_EQ(load.StoredCells, 7);
  EXPECT_EQ(load.UsedColumns, 256);
  EXPECT_EQ(load.UsedRows, 5);
  EXPECT_TRUE(HasWarning(load, FormatResString(TResString::sCellsOutsideSheetLeftOut, {Count(19)})));
}

TEST(HostileFiles, MergedAreasThatOverlapOrCoverTooMuchAreLeftOut) {
  struct TCase {
    const char* Name;
    int Kept, LeftOut;
  };
  // The merged cells of a book end at 2^18: four whole columns.
  const TCase cases[] = {
      {"a merged area covering the whole sheet", 0, 1},
      {"every column merged whole", 4, 252},
      {"ten thousand overlapping merged areas", 1, 9999},
      {"a hundred thousand disjoint merged areas", 100000, 0},
      {"first greater than last in DIMENSIONS, ROW, COLINFO, SHRFMLA and MERGEDCELLS", 0, 0},
  };
  const std::vector<THostileWorkbook> all = HostileWorkbooks();
  THangGuard guard;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    guard.Start(c.Name);
    const THostileLoad load = LoadHostile(Find(all, c.Name).Bytes);
    ASSERT_TRUE(load.Loaded) << Utf16ToUtf8(load.Error);
    EXPECT_EQ(load.MergedAreas, c.Kept);
    const std::u16string warning = FormatResString(TResString::sMergedAreasLeftOut, {Count(c.LeftOut)});
    EXPECT_EQ(HasWarning(load, warning), c.LeftOut > 0);
    guard.Stop();
  }
}

TEST(HostileFiles, StringSwitchingWidthAcrossContinueReadsWhole) {
  const THostileLoad load =
      LoadHostile(Find(HostileWorkbooks(), "SST string switching from 8-bit to UTF-16 across CONTINUE").Bytes);
  ASSERT_TRUE(load.Loaded) << Utf16ToUtf8(load.Error);
  ASSERT_EQ(load.Texts.size(), 1u);
  EXPECT_EQ(load.Texts[0], u"narrowWIDE");
}

TEST(HostileFiles, SumsOverTheWholeSheetFinish) {
  THangGuard guard;
  guard.Start("load");
  const THostileLoad load = LoadHostile(Find(HostileWorkbooks(), "an area over the whole sheet summed in 1,000 cells").Bytes);
  guard.Stop();
  ASSERT_TRUE(load.Loaded) << Utf16ToUtf8(load.Error);
  ASSERT_EQ(load.Texts.size(), 2000u);
  // Column A comes first: each sums 1 to 10 on the other sheet.
  EXPECT_EQ(std::count(load.Texts.begin(), load.Texts.begin() + 1000, u"55"), 1000);
}

} // namespace
} // namespace tabulora
