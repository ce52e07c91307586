/*
 * Splits an in-memory BIFF8 Workbook stream into records and reads one record's data, together
 * with its CONTINUE records, as a single bounded byte sequence. TBiffRecordStream::Next frames
 * each record and folds the CONTINUE records right behind it into its End. TBiffRecordCursor is
 * built from that record and moves through its segments, stepping over each CONTINUE header in
 * NextSegment. A read that runs out zero-fills what is missing and sets the sticky FShort flag.
 * Strings may switch between 8-bit and UTF-16 characters at each segment boundary.
 */
#include "xls/biff_record_stream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tabulora {

namespace {

// Little-endian; every caller has checked that both bytes lie inside data.
std::uint16_t PeekU16(std::span<const std::uint8_t> data, std::size_t offset) {
  return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
}

} // namespace

bool TBiffRecordStream::Next(TBiffRecord& record) {
  if (FDamaged || AtEnd()) return false;
  const std::size_t offset = FPosition;
  const std::uint16_t length = PeekU16(FData, offset + 2);
  // For example, a header at 100 with length 10 ends its data at 114, where a CONTINUE header may
  // begin.
  std::size_t end = offset + 4 + length;
  if (end > FData.size()) {
    // Sticky: every later call returns false at once, and the position stays on the broken record.
    FDamaged = true;
    return false;
  }
  // Every CONTINUE record consumes at least its header, so this ends.
  while (end + 4 <= FData.size() && PeekU16(FData, end) == kBiffContinue) {
    const std::size_t next = end + 4 + PeekU16(FData, end + 2);
    if (next > FData.size()) {
      FDamaged = true;
      return false;
    }
    end = next;
  }
  record.Id = PeekU16(FData, offset);
  record.Offset = offset;
  record.Length = length;
  record.End = end;
  FPosition = end;
  return true;
}

// The first segment is only the record's own Length, so CONTINUE data is reached only through
// NextSegment.
TBiffRecordCursor::TBiffRecordCursor(std::span<const std::uint8_t> stream,
                                     const TBiffRecord& record)
    : FStream(stream),
      FRecordData(record.Offset + 4),
      FRecordEnd(record.End),
      FPosition(record.Offset + 4),
      FSegmentEnd(record.Offset + 4 + record.Length) {}

std::size_t TBiffRecordCursor::Remaining() const {
  // Upper bound: the CONTINUE headers still ahead are counted as data.
  return FRecordEnd - FPosition;
}

bool TBiffRecordCursor::NextSegment() {
  // Bounded by FRecordEnd, so the cursor never walks into the next ordinary record.
  if (FSegmentEnd + 4 > FRecordEnd || PeekU16(FStream, FSegmentEnd) != kBiffContinue) return false;
  FPosition = FSegmentEnd + 4;
  FSegmentEnd = FPosition + PeekU16(FStream, FSegmentEnd + 2);
  return true;
}

bool TBiffRecordCursor::TakeAcross(std::size_t count, std::uint8_t* out) {
  while (count > 0) {
    // An exhausted segment continues in the next CONTINUE record's data, past its 4-byte header.
    if (SegmentRemaining() == 0 && !NextSegment()) break;
    const std::size_t chunk = std::min(count, SegmentRemaining());
    if (out) {
      std::memcpy(out, FStream.data() + FPosition, chunk);
      out += chunk;
    }
    FPosition += chunk;
    count -= chunk;
  }
  if (count == 0) return true;
  // For example, a ReadU32 with one byte left copies that byte and zeroes the other three.
  FShort = true;
  if (out) std::memset(out, 0, count);
  return false;
}

double TBiffRecordCursor::ReadDouble() {
  std::array<std::uint8_t, 8> b{};
  Take(8, b.data());
  std::uint64_t bits = 0;
  // The bytes are assembled little-endian, so the value does not depend on how the host orders its
  // bytes.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[static_cast<std::size_t>(i)];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void TBiffRecordCursor::ReadBytes(std::span<std::uint8_t> out) { Take(out.size(), out.data()); }

void TBiffRecordCursor::Skip(std::size_t count) { Take(count, nullptr); }

std::u16string TBiffRecordCursor::ReadStringBody(std::uint16_t charCount) {
  const std::uint8_t options = ReadU8();
  // Bit 0x08 flags rich-text runs of 4 bytes each, and 0x04 flags an extended block; 3 runs and 10
  // extended bytes skip 22 bytes after the characters.
  const std::uint16_t runCount = (options & 0x08) ? ReadU16() : 0;
  const std::uint32_t extendedSize = (options & 0x04) ? ReadU32() : 0;
  std::u16string text = ReadCharacters(charCount, options);
  Skip(std::size_t{runCount} * 4 + extendedSize);
  return text;
}

std::u16string TBiffRecordCursor::ReadCharacters(std::uint16_t charCount, std::uint8_t options) {
  std::u16string text;
  // Capped by Remaining, so a large count in a damaged record does not reserve much.
  text.reserve(std::min<std::size_t>(charCount, Remaining()));
  bool wide = (options & 0x01) != 0;
  while (text.size() < charCount) {
    const std::size_t charSize = wide ? 2 : 1;
    if (SegmentRemaining() < charSize) {
      // Characters go on in a CONTINUE record whose first byte is a new
      // option byte; a lone odd byte before it is no character. Without one
      // the string ends with the characters present.
      if (!NextSegment()) {
        FShort = true;
        break;
      }
      wide = (ReadU8() & 0x01) != 0;
      continue;
    }
    // For example, 7 bytes left of wide characters give 3 characters now; the odd byte is passed
    // over when the segment changes.
    const std::size_t available = SegmentRemaining() / charSize;
    const std::size_t count = std::min(available, charCount - text.size());
    const std::uint8_t* p = FStream.data() + FPosition;
    for (std::size_t i = 0; i < count; ++i) {
      text.push_back(wide ? static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8))
                          : AnsiToUnicode(p[i]));
    }
    FPosition += count * charSize;
  }
  return text;
}

char16_t AnsiToUnicode(std::uint8_t c) {
  // The bytes 0x80..0x9F of Windows-1252; the undefined ones map to themselves.
  static constexpr std::array<char16_t, 32> kHigh = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // Only these 32 bytes differ from Latin-1.
  if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
  return static_cast<char16_t>(c);
}

} // namespace tabulora
