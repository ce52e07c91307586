/*
 * The Put functions append to the end of a TxlsBytes, SetU16At and SetU32At overwrite bytes
 * already there, and GetU16At and GetU32At read them back. A writer can therefore note
 * data.size(), reserve a field with PutU16 or PutU32, and fill it in later at that offset. Wider
 * values are built from narrower ones, so every multi-byte value comes out low byte first. The Set
 * and Get functions index the vector directly, so the two or four bytes at offset must already
 * exist.
 */
#pragma once
// Little-endian byte packing for the BIFF8 writer: records are assembled in
// byte vectors and patched in place once later facts (offsets, counts) are known.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace tabulora {

using TxlsBytes = std::vector<std::uint8_t>;

inline void PutU8(TxlsBytes& data, std::uint8_t value) { data.push_back(value); }

inline void PutU16(TxlsBytes& data, std::uint16_t value) {
  data.push_back(static_cast<std::uint8_t>(value));
  data.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void PutU32(TxlsBytes& data, std::uint32_t value) {
  PutU16(data, static_cast<std::uint16_t>(value));
  PutU16(data, static_cast<std::uint16_t>(value >> 16));
}

inline void PutDouble(TxlsBytes& data, double value) {
  std::uint64_t bits = 0;
  // Copying the bits into an integer lets them be split by shifts; the low half goes first, so the
  // eight bytes follow the bit pattern in little-endian order.
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(data, static_cast<std::uint32_t>(bits));
  PutU32(data, static_cast<std::uint32_t>(bits >> 32));
}

// UTF-16 characters, low byte first.
inline void PutChars(TxlsBytes& data, std::u16string_view text) {
  std::size_t at = data.size();
  // The vector is grown once and then filled in place, two bytes per character, so u"AB" appends
  // four bytes.
  data.resize(at + 2 * text.size());
  for (char16_t ch : text) {
    data[at++] = static_cast<std::uint8_t>(ch);
    data[at++] = static_cast<std::uint8_t>(ch >> 8);
  }
}

inline void SetU16At(TxlsBytes& data, std::size_t offset, std::uint16_t value) {
  data[offset] = static_cast<std::uint8_t>(value);
  data[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void SetU32At(TxlsBytes& data, std::size_t offset, std::uint32_t value) {
  SetU16At(data, offset, static_cast<std::uint16_t>(value));
  SetU16At(data, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

inline std::uint16_t GetU16At(const TxlsBytes& data, std::size_t offset) {
  // The high byte is shifted after promotion to int, so nothing is lost before the result is cut
  // back to 16 bits.
  return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
}

inline std::uint32_t GetU32At(const TxlsBytes& data, std::size_t offset) {
  return GetU16At(data, offset) | (static_cast<std::uint32_t>(GetU16At(data, offset + 2)) << 16);
}

// A whole record: 2-byte id, 2-byte data length, data.
inline void PutRecord(TxlsBytes& out, std::uint16_t recType, const std::uint8_t* data,
                      std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + 4 + size);
  std::uint8_t* p = out.data() + at;
  p[0] = static_cast<std::uint8_t>(recType);
  p[1] = static_cast<std::uint8_t>(recType >> 8);
  // Only the low 16 bits of size go into the length field.
  p[2] = static_cast<std::uint8_t>(size);
  p[3] = static_cast<std::uint8_t>(size >> 8);
  // The copy is skipped for empty data, whose pointer may be null; memcpy with a null pointer is
  // undefined even for zero bytes.
  if (size != 0) std::memcpy(p + 4, data, size);
}

inline void PutRecord(TxlsBytes& out, std::uint16_t recType, const TxlsBytes& data) {
  PutRecord(out, recType, data.data(), data.size());
}

} // namespace tabulora
