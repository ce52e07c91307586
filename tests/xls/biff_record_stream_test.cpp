/*
 * Checks the BIFF record reader. TBiffRecordStream walks the records, folds CONTINUE records into
 * the record before them, and flags a stream that ends inside a record as damaged.
 * TBiffRecordCursor reads numbers and strings from one joined record. Its reads cross CONTINUE
 * boundaries, and reading past the record yields zeros and sets Short without touching the next
 * record.
 */
#include "recording_book.h"
#include "xls/biff_record_stream.h"

#include <gtest/gtest.h>

namespace tabulora {
namespace {

using testing::Bytes;
using testing::PutU16;
using testing::TBiffBuilder;

// Gives the cursor tests their first record. If the read fails, the EXPECT reports it but a
// default record is still returned.
TBiffRecord FirstRecord(const std::vector<std::uint8_t>& data) {
  TBiffRecordStream stream(data);
  TBiffRecord record;
  EXPECT_TRUE(stream.Next(record));
  return record;
}

TEST(BiffRecordStream, JoinsContinueRecordsAndResumesBehindThem) {
  TBiffBuilder b;
  b.Record(0x00FC, {1, 2, 3}).Record(kBiffContinue, {4, 5}).Record(kBiffContinue, {})
      .Record(0x000A, {});
  TBiffRecordStream stream(b.Data);
  TBiffRecord record;
  ASSERT_TRUE(stream.Next(record));
  EXPECT_EQ(record.Id, 0x00FC);
  EXPECT_EQ(record.Length, 3);
  // The extended size counts each CONTINUE header as well: 3 body bytes, 4 + 2 for the first
  // CONTINUE and 4 + 0 for the empty one, 13 in all.
  EXPECT_EQ(record.ExtendedSize(), 3u + 4 + 2 + 4 + 0);
  ASSERT_TRUE(stream.Next(record));
  EXPECT_EQ(record.Id, 0x000A);
  EXPECT_FALSE(stream.Next(record));
  EXPECT_FALSE(stream.Damaged());
}

TEST(BiffRecordStream, RecordRunningPastTheEndIsDamage) {
  // The first record claims 16 bytes but has 2. In the second, a complete empty record is followed
  // by a CONTINUE header (id 0x003C) claiming 9 bytes with 1 present. Even the first Next fails,
  // because that CONTINUE belongs to it.
  for (const auto& data : {std::vector<std::uint8_t>{0x09, 0x08, 0x10, 0x00, 1, 2},
                           std::vector<std::uint8_t>{0x0A, 0, 0, 0, 0x3C, 0, 9, 0, 1}}) {
    TBiffRecordStream stream(data);
    TBiffRecord record;
    EXPECT_FALSE(stream.Next(record));
    EXPECT_TRUE(stream.Damaged());
  }
}

TEST(BiffRecordCursor, NumbersCrossContinueBoundaries) {
  TBiffBuilder b;
  b.Record(0x0001, {0x78, 0x56}).Record(kBiffContinue, {0x34, 0x12, 0xCD, 0xAB});
  TBiffRecordCursor c(b.Data, FirstRecord(b.Data));
  EXPECT_EQ(c.ReadU32(), 0x12345678u);
  EXPECT_EQ(c.ReadU16(), 0xABCD);
  EXPECT_FALSE(c.Short());
}

TEST(BiffRecordCursor, OverreadReadsZerosAndNothingOutside) {
  // The bytes behind the record belong to the next record: they must not leak.
  TBiffBuilder b;
  b.Record(0x0001, {0x11, 0x22, 0x33}).Record(0x0002, {0x44, 0x55, 0x66, 0x77});
  TBiffRecordCursor c(b.Data, FirstRecord(b.Data));
  EXPECT_EQ(c.ReadU16(), 0x2211);
  EXPECT_FALSE(c.Short());
  EXPECT_EQ(c.ReadU16(), 0x0033);  // one byte left: the missing one reads as zero
  EXPECT_TRUE(c.Short());
  EXPECT_EQ(c.ReadU32(), 0u);
  EXPECT_EQ(c.ReadDouble(), 0.0);
  EXPECT_TRUE(c.Short());
}

TEST(BiffRecordCursor, StringsAcrossContinueRecords) {
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> First, Continued;
    std::u16string Expected;
  };
  // Count 5, option byte, characters; the rest continues behind a new option byte.
  const std::vector<TCase> cases = {
      {"8-bit then UTF-16", {5, 0, 0, 'a', 'b'}, {1, 'c', 0, 0x14, 0x20, 'e', 0}, u"abc\u2014e"},
      {"UTF-16 then 8-bit", {5, 0, 1, 'a', 0, 'b', 0}, {0, 'c', 'd', 'e'}, u"abcde"},
      {"odd byte before the boundary is dropped", {2, 0, 1, 'a', 0, 'x'}, {1, 'b', 0}, u"ab"},
      {"rich runs skipped across the boundary", {2, 0, 0x08, 1, 0, 'a', 'b', 1, 0}, {2, 0},
       u"ab"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Name);
    TBiffBuilder b;
    b.Record(0x00FC, test.First).Record(kBiffContinue, test.Continued);
    TBiffRecordCursor c(b.Data, FirstRecord(b.Data));
    EXPECT_EQ(c.ReadString16(), test.Expected);
    EXPECT_FALSE(c.Short());
    EXPECT_EQ(c.Remaining(), 0u);
  }
}

TEST(BiffRecordCursor, StringLongerThanItsRecordKeepsItsCharacters) {
  TBiffBuilder b;
  // The second record has the same id but is not a CONTINUE. The 200-character string stops at
  // "ab" and does not read on into it.
  b.Record(0x0204, {200, 0, 0, 'a', 'b'}).Record(0x0204, {1, 2, 3, 4, 5, 6});
  TBiffRecordCursor c(b.Data, FirstRecord(b.Data));
  EXPECT_EQ(c.ReadString16(), u"ab");
  EXPECT_TRUE(c.Short());
}

TEST(BiffRecordCursor, HugeSkipEndsAtOnce) {
  TBiffBuilder b;
  // Count 1, then option 0x04 with a 32-bit extension size of 0xFFFFFFFF, then one character. The
  // skip must stop at the record end at once.
  std::vector<std::uint8_t> data = {1, 0, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 'a'};
  b.Record(0x0204, data);
  TBiffRecordCursor c(b.Data, FirstRecord(b.Data));
  EXPECT_EQ(c.ReadString16(), u"a");
  EXPECT_TRUE(c.Short());
  EXPECT_EQ(c.Remaining(), 0u);
}

TEST(BiffRecordCursor, AnsiCharactersUseWindows1252) {
  EXPECT_EQ(AnsiToUnicode(0x80), u'\u20AC');
  EXPECT_EQ(AnsiToUnicode(0x9C), u'\u0153');
  EXPECT_EQ(AnsiToUnicode(0xE9), u'\u00E9');
  EXPECT_EQ(AnsiToUnicode('A'), u'A');
}

} // namespace
} // namespace tabulora
