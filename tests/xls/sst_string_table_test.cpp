#include "xls/sst_string_table.h"

#include "biff_writer_test_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabulora {
namespace {

using testing::DecodeSST;
using testing::SplitRecords;
using testing::TRecord;

constexpr std::size_t kSSTPosition = 1000;  // where the table sits in its stream

// The table written at kSSTPosition behind filler, split into records.
std::vector<TRecord> TableRecords(const TSSTStringTable& table) {
  TxlsBytes bytes;
  // A filler record so that positions are not relative to 0.
  PutRecord(bytes, 0x7777, TxlsBytes(kSSTPosition - 4, 0));
  table.SaveToBytes(bytes, kSSTPosition);
  EXPECT_EQ(bytes.size() - kSSTPosition, table.PackedSize());
  std::vector<TRecord> records = SplitRecords(bytes);
  records.erase(records.begin());
  return records;
}

// Every string decodes back whole, no record exceeds the BIFF8 limit, and
// EXTSST points at the header of every c-th string.
void ExpectTableHolds(const TSSTStringTable& table, const std::vector<std::u16string>& unique) {
  const std::vector<TRecord> records = TableRecords(table);
  ASSERT_FALSE(records.empty());
  for (const TRecord& record : records) EXPECT_LE(record.Data.size(), 8224u);
  const testing::TDecodedSST sst = DecodeSST(records);
  EXPECT_EQ(sst.Unique, unique.size());
  EXPECT_EQ(sst.Total, table.TotalStringCount());
  ASSERT_EQ(sst.Strings.size(), unique.size());
  for (std::size_t i = 0; i < unique.size(); ++i)
    EXPECT_EQ(sst.Strings[i] == unique[i], true) << "string " << i;

  const TRecord& extSST = records.back();
  ASSERT_EQ(extSST.Id, 0x00FF);
  const std::uint16_t perBucket = extSST.U16(0);
  const std::size_t buckets = (extSST.Data.size() - 2) / 8;
  EXPECT_EQ(extSST.Data.size(), 2 + 8 * buckets);
  EXPECT_EQ(perBucket % 8, 0);
  EXPECT_GE(buckets, 1u);
  EXPECT_LE(buckets, 127u);
  // The buckets cover every string, and none is empty.
  EXPECT_GE(std::size_t{perBucket} * buckets, unique.size());
  EXPECT_LT(std::size_t{perBucket} * (buckets - 1), unique.size());
  for (std::size_t i = 0; i < buckets; ++i) {
    EXPECT_EQ(extSST.U32(2 + 8 * i), sst.HeaderPositions[perBucket * i])
        << "bucket " << i;
    EXPECT_EQ(extSST.U32(6 + 8 * i), 0u);
  }
}

std::u16string Repeat(char16_t ch, std::size_t count) { return std::u16string(count, ch); }

struct TSplitCase {
  const char* Name;
  std::vector<std::u16string> Strings;
};

// Strings placed so that they end exactly at, just before and just after the
// block boundary, start at odd and even block offsets, span several blocks,
// and hold Latin-1 as well as characters beyond 8 bits.
std::vector<TSplitCase> SplitCases() {
  // The first block starts with 8 bytes of counts; a string takes 3 + 2n bytes.
  // 8 + 3 + 2 * 4089 = 8189: one byte short of the first limit.
  return {
      {"fits below the limit", {Repeat(u'a', 4089), u"next"}},
      {"one character over", {Repeat(u'a', 4090), u"next"}},
      {"header at an odd offset", {u"ab", Repeat(u'b', 4100), u"tail"}},
      {"header at an even offset", {u"abc", Repeat(u'\u00E9', 4100), u"tail"}},
      {"header fills the block", {Repeat(u'c', 4088), Repeat(u'd', 10), u"x"}},
      {"several blocks", {Repeat(u'\u4E2D', 20000), Repeat(u'e', 9000), u"end"}},
      {"empty string at a boundary", {Repeat(u'f', 4089), u"", u"g"}},
      {"many short strings", [] {
         std::vector<std::u16string> strings;
         for (int i = 0; i < 3000; ++i)
           strings.push_back(u"s" + std::u16string(1, static_cast<char16_t>(0x100 + i)) + u"\u00FC");
         return strings;
       }()},
  };
}

TEST(SSTStringTable, StringsCrossingBlockBoundariesDecodeWhole) {
  for (const TSplitCase& split : SplitCases()) {
    SCOPED_TRACE(split.Name);
    TSSTStringTable table;
    for (std::size_t i = 0; i < split.Strings.size(); ++i)
      EXPECT_EQ(table.Add(split.Strings[i]), i);
    ExpectTableHolds(table, split.Strings);
  }
}

TEST(SSTStringTable, ContinueRecordsFollowTheSSTRecord) {
  TSSTStringTable table;
  table.Add(Repeat(u'z', 30000));
  const std::vector<TRecord> records = TableRecords(table);
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records.front().Id, 0x00FC);
  for (std::size_t i = 1; i + 1 < records.size(); ++i) {
    EXPECT_EQ(records[i].Id, 0x003C);
    EXPECT_EQ(records[i].Data.at(0), 1) << "continuation without its option byte";
  }
  // 60000 character bytes: 8181 in the SST record, the rest in CONTINUE
  // records of at most 8180 character bytes.
  std::size_t characterBytes = records.front().Data.size() - 11;
  for (std::size_t i = 1; i + 1 < records.size(); ++i) characterBytes += records[i].Data.size() - 1;
  EXPECT_EQ(characterBytes, 60000u);
  EXPECT_EQ(records.size() - 2, (60000 - (records.front().Data.size() - 11) + 8179) / 8180);
}

TEST(SSTStringTable, EqualTextsAreStoredOnce) {
  TSSTStringTable table;
  const std::u16string first = Repeat(u'q', 300);
  const std::u16string second = Repeat(u'q', 299) + u"r";
  EXPECT_EQ(table.Add(first), 0u);
  EXPECT_EQ(table.Add(second), 1u);
  EXPECT_EQ(table.Add(std::u16string(first)), 0u);
  EXPECT_EQ(table.Add(second), 1u);
  EXPECT_EQ(table.Add(u""), 2u);
  EXPECT_EQ(table.UniqueStringCount(), 3u);
  EXPECT_EQ(table.TotalStringCount(), 5u);
  ExpectTableHolds(table, {first, second, u""});
}

TEST(SSTStringTable, ExtSSTBucketsCoverEveryUniqueCount) {
  for (std::size_t count : {1u, 7u, 8u, 9u, 16u, 17u, 24u, 100u, 1016u, 1017u, 5000u, 40000u}) {
    SCOPED_TRACE(count);
    TSSTStringTable table;
    std::vector<std::u16string> strings;
    for (std::size_t i = 0; i < count; ++i) {
      strings.push_back(u"n" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                        std::u16string(1, static_cast<char16_t>(0x3000 + i)));
      table.Add(strings.back());
    }
    ExpectTableHolds(table, strings);
  }
}

TEST(SSTStringTable, EmptyTableWritesNothingAndClearForgets) {
  TSSTStringTable table;
  EXPECT_EQ(table.PackedSize(), 0u);
  TxlsBytes bytes;
  table.SaveToBytes(bytes, 0);
  EXPECT_TRUE(bytes.empty());

  table.Add(u"one");
  table.Add(u"two");
  table.Clear();
  EXPECT_EQ(table.PackedSize(), 0u);
  EXPECT_EQ(table.Add(u"two"), 0u);
  EXPECT_EQ(table.TotalStringCount(), 1u);
  ExpectTableHolds(table, {u"two"});
}

TEST(SSTStringTable, SaveToStreamTakesTheCurrentPositionWhenNoneIsGiven) {
  TSSTStringTable table;
  for (int i = 0; i < 20; ++i) table.Add(Repeat(static_cast<char16_t>(u'a' + i), 3));
  std::ostringstream out;
  out << std::string(kSSTPosition, '\0');
  table.SaveToStream(out, -1);
  const std::string text = out.str();
  TxlsBytes expected;
  PutRecord(expected, 0x7777, TxlsBytes(kSSTPosition - 4, 0));
  table.SaveToBytes(expected, kSSTPosition);
  EXPECT_EQ(std::vector<std::uint8_t>(text.begin() + kSSTPosition, text.end()),
            std::vector<std::uint8_t>(expected.begin() + kSSTPosition, expected.end()));
}

TEST(SSTStringTable, RefusesTextsBeyondTheCharacterCount) {
  TSSTStringTable table;
  EXPECT_THROW(table.Add(Repeat(u'x', TSSTStringTable::MaxStringLength + 1)), std::length_error);
  EXPECT_EQ(table.Add(Repeat(u'x', TSSTStringTable::MaxStringLength)), 0u);
  EXPECT_EQ(table.UniqueStringCount(), 1u);
}

}  // namespace
}  // namespace tabulora
