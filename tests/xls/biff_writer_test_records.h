#pragma once
// Reading back what the BIFF8 writer produced, independently of the writer's
// own code: a Workbook stream split into records, little-endian field access,
// and the shared string table decoded by the format's rules.

#include "xls/biff_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tabulora::testing {

struct TRecord {
  std::uint16_t Id = 0;
  std::vector<std::uint8_t> Data;
  std::size_t Position = 0;  // offset of the record header in the stream

  std::uint16_t U16(std::size_t offset) const {
    return static_cast<std::uint16_t>(Data.at(offset) | (Data.at(offset + 1) << 8));
  }
  std::uint32_t U32(std::size_t offset) const {
    return U16(offset) | (static_cast<std::uint32_t>(U16(offset + 2)) << 16);
  }
  double Double(std::size_t offset) const {
    std::uint64_t bits = U32(offset) | (static_cast<std::uint64_t>(U32(offset + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // UTF-16 characters starting at offset.
  std::u16string Chars(std::size_t offset, std::size_t count) const {
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char16_t>(U16(offset + 2 * i));
    return text;
  }
};

inline std::vector<std::uint8_t> StreamBytes(TcxExcelFileWriter& writer) {
  std::ostringstream out;
  writer.WriteWorkbookStream(out);
  const std::string bytes = out.str();
  return {bytes.begin(), bytes.end()};
}

// Splits a stream into records; a record running past the end fails the test.
inline std::vector<TRecord> SplitRecords(const std::vector<std::uint8_t>& bytes) {
  std::vector<TRecord> records;
  std::size_t position = 0;
  while (position + 4 <= bytes.size()) {
    TRecord record;
    record.Position = position;
    record.Id = static_cast<std::uint16_t>(bytes[position] | (bytes[position + 1] << 8));
    const std::size_t size = bytes[position + 2] | (bytes[position + 3] << 8);
    EXPECT_LE(position + 4 + size, bytes.size()) << "record 0x" << std::hex << record.Id;
    if (position + 4 + size > bytes.size()) break;
    record.Data.assign(bytes.begin() + position + 4, bytes.begin() + position + 4 + size);
    records.push_back(std::move(record));
    position += 4 + size;
  }
  EXPECT_EQ(position, bytes.size()) << "trailing bytes after the last record";
  return records;
}

inline std::vector<TRecord> WriterRecords(TcxExcelFileWriter& writer) {
  return SplitRecords(StreamBytes(writer));
}

inline std::vector<std::uint16_t> Ids(const std::vector<TRecord>& records) {
  std::vector<std::uint16_t> ids;
  for (const TRecord& record : records) ids.push_back(record.Id);
  return ids;
}

// The records of substream `index` (0 = globals, 1 = first sheet, ...),
// BOF and EOF included.
inline std::vector<TRecord> Substream(const std::vector<TRecord>& records, int index) {
  std::vector<TRecord> result;
  int current = -1;
  for (const TRecord& record : records) {
    if (record.Id == 0x0809) ++current;
    if (current == index) result.push_back(record);
    if (current == index && record.Id == 0x000A) break;
  }
  return result;
}

inline std::vector<TRecord> OfId(const std::vector<TRecord>& records, std::uint16_t id) {
  std::vector<TRecord> result;
  for (const TRecord& record : records)
    if (record.Id == id) result.push_back(record);
  return result;
}

// The shared string table decoded from SST (0x00FC) and the CONTINUE records
// after it: strings may cross a record boundary, where the continuation
// starts with a fresh option byte (bit 0: 16-bit characters).
struct TDecodedSST {
  std::uint32_t Total = 0;
  std::uint32_t Unique = 0;
  std::vector<std::u16string> Strings;
  std::vector<std::size_t> HeaderPositions;  // stream offset of each string header
};

inline TDecodedSST DecodeSST(const std::vector<TRecord>& records) {
  TDecodedSST sst;
  std::size_t first = 0;
  while (first < records.size() && records[first].Id != 0x00FC) ++first;
  if (first == records.size()) {
    ADD_FAILURE() << "no SST record";
    return sst;
  }
  std::size_t recordIndex = first;
  std::size_t offset = 8;
  sst.Total = records[first].U32(0);
  sst.Unique = records[first].U32(4);
  auto nextRecord = [&]() {
    ++recordIndex;
    offset = 0;
    if (recordIndex >= records.size() || records[recordIndex].Id != 0x003C) {
      ADD_FAILURE() << "string runs past the end of the SST";
      return false;
    }
    return true;
  };
  for (std::uint32_t i = 0; i < sst.Unique; ++i) {
    if (offset >= records[recordIndex].Data.size() && !nextRecord()) return sst;
    const TRecord* record = &records[recordIndex];
    EXPECT_LE(offset + 3, record->Data.size()) << "string header split, string " << i;
    sst.HeaderPositions.push_back(record->Position + 4 + offset);
    const std::size_t count = record->U16(offset);
    bool wide = record->Data.at(offset + 2) & 1;
    offset += 3;
    std::u16string text;
    while (text.size() < count) {
      if (offset >= record->Data.size()) {
        if (!nextRecord()) return sst;
        record = &records[recordIndex];
        wide = record->Data.at(0) & 1;
        offset = 1;
      }
      if (wide) {
        EXPECT_LE(offset + 2, record->Data.size()) << "character split, string " << i;
        text += static_cast<char16_t>(record->U16(offset));
        offset += 2;
      } else {
        text += static_cast<char16_t>(record->Data.at(offset));
        offset += 1;
      }
    }
    sst.Strings.push_back(std::move(text));
  }
  return sst;
}

} // namespace tabulora::testing
