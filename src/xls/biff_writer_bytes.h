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
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(data, static_cast<std::uint32_t>(bits));
  PutU32(data, static_cast<std::uint32_t>(bits >> 32));
}

// UTF-16 characters, low byte first.
inline void PutChars(TxlsBytes& data, std::u16string_view text) {
  for (char16_t ch : text) PutU16(data, static_cast<std::uint16_t>(ch));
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
  return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
}

inline std::uint32_t GetU32At(const TxlsBytes& data, std::size_t offset) {
  return GetU16At(data, offset) | (static_cast<std::uint32_t>(GetU16At(data, offset + 2)) << 16);
}

// A whole record: 2-byte id, 2-byte data length, data.
inline void PutRecord(TxlsBytes& out, std::uint16_t recType, const std::uint8_t* data,
                      std::size_t size) {
  PutU16(out, recType);
  PutU16(out, static_cast<std::uint16_t>(size));
  out.insert(out.end(), data, data + size);
}

inline void PutRecord(TxlsBytes& out, std::uint16_t recType, const TxlsBytes& data) {
  PutRecord(out, recType, data.data(), data.size());
}

} // namespace tabulora
