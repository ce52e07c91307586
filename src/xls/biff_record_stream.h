#pragma once
// BIFF8 record framing over a Workbook stream held in memory: each record is
// a 16-bit id, a 16-bit data length and the data, little-endian. Data longer
// than one record continue in CONTINUE records (id 0x003C) right behind it.
//
// TBiffRecordStream walks the records; TBiffRecordCursor reads the data of one
// record and its CONTINUE records as one bounded sequence. A read past the end
// of the data does not touch memory outside the stream: the missing bytes
// read as zeros (a string keeps the characters present) and a sticky flag
// tells the caller, once after decoding, that the record was short. Other
// readers take such records too, so a short record is no reason to refuse a
// file.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace tabulora {

inline constexpr std::uint16_t kBiffContinue = 0x003C;

struct TBiffRecord {
  std::uint16_t Id = 0;
  std::size_t Offset = 0;      // of the record header in the stream
  std::uint16_t Length = 0;    // of the record's own data
  std::size_t End = 0;         // behind its last CONTINUE record
  // The record's own length plus, for each following CONTINUE record, its
  // length and header.
  std::size_t ExtendedSize() const { return End - Offset - 4; }
};

class TBiffRecordStream {
public:
  explicit TBiffRecordStream(std::span<const std::uint8_t> data, std::size_t position = 0)
      : FData(data), FPosition(position) {}

  std::span<const std::uint8_t> Data() const { return FData; }
  std::size_t Position() const { return FPosition; }
  bool AtEnd() const { return FPosition + 4 > FData.size(); }

  // Takes the record at the current position and moves behind it and its
  // CONTINUE records. False at the end of the stream or when the record's data
  // run past the stream's end (Damaged() then tells which).
  bool Next(TBiffRecord& record);
  bool Damaged() const { return FDamaged; }

private:
  std::span<const std::uint8_t> FData;
  std::size_t FPosition = 0;
  bool FDamaged = false;
};

class TBiffRecordCursor {
public:
  TBiffRecordCursor(std::span<const std::uint8_t> stream, const TBiffRecord& record);

  // True once a read ran past the record and its CONTINUE records, or a
  // CONTINUE record that a string needed was missing.
  bool Short() const { return FShort; }
  // Bytes left in the current segment (the record's data or one CONTINUE
  // record's data) and in the whole record.
  std::size_t SegmentRemaining() const { return FSegmentEnd - FPosition; }
  std::size_t Remaining() const;
  // Bytes consumed since the start of the record's data, CONTINUE headers included.
  std::size_t Consumed() const { return FPosition - FRecordData; }

  std::uint8_t ReadU8() {
    std::uint8_t b[1] = {};
    Take(1, b);
    return b[0];
  }
  std::uint16_t ReadU16() {
    std::uint8_t b[2] = {};
    Take(2, b);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t ReadU32() {
    std::uint8_t b[4] = {};
    Take(4, b);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
  double ReadDouble();
  // Copies count bytes; they may cross into CONTINUE records.
  void ReadBytes(std::span<std::uint8_t> out);
  void Skip(std::size_t count);

  // Moves to the data of the next CONTINUE record; false when the next record
  // is not a CONTINUE record of this record.
  bool NextSegment();

  // A BIFF8 string body after its character count: the option byte, the rich
  // text run count and extended data size when flagged, the characters and
  // the skipped run and extended data. Characters that reach the end of a
  // segment continue in the next CONTINUE record, which starts with a fresh
  // option byte giving the width of the rest (8-bit or UTF-16).
  std::u16string ReadStringBody(std::uint16_t charCount);
  // Strings with a 16-bit count (cells, SST, FORMAT) or an 8-bit count
  // (BOUNDSHEET, FONT).
  std::u16string ReadString16() { return ReadStringBody(ReadU16()); }
  std::u16string ReadString8() { return ReadStringBody(ReadU8()); }
  // An 8-bit string body whose option byte has already been read (NAME).
  std::u16string ReadCharacters(std::uint16_t charCount, std::uint8_t options);

private:
  // Moves count bytes on, copying them to out unless it is null; false (the
  // missing part of out zero-filled) when the record and its CONTINUE
  // records end first.
  bool Take(std::size_t count, std::uint8_t* out) {
    // Within the current segment, the common case, nothing has to be crossed.
    if (count > FSegmentEnd - FPosition) return TakeAcross(count, out);
    if (out) std::memcpy(out, FStream.data() + FPosition, count);
    FPosition += count;
    return true;
  }
  bool TakeAcross(std::size_t count, std::uint8_t* out);

  std::span<const std::uint8_t> FStream;
  std::size_t FRecordData;   // offset of the record's data
  std::size_t FRecordEnd;    // behind its last CONTINUE record
  std::size_t FPosition;
  std::size_t FSegmentEnd;
  bool FShort = false;
};

// Windows-1252 (the usual system code page of the files' writers) to UTF-16,
// for 8-bit BIFF characters.
char16_t AnsiToUnicode(std::uint8_t c);

} // namespace tabulora
