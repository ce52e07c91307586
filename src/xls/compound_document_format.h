#pragma once
// The parts of a compound document (OLE2 structured storage) that a workbook
// container needs: the 512-byte header, sector numbering and the 128-byte
// directory entry. All numbers are little-endian; nothing here reads a file.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tabulora {

inline constexpr std::array<uint8_t, 8> cOLESignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

inline constexpr uint32_t cOLEHeaderSize = 512;
inline constexpr uint32_t cOLESectorSize = 512;        // major version 3
inline constexpr uint32_t cOLELargeSectorSize = 4096;  // major version 4
inline constexpr uint16_t cOLESectorShift = 9;
inline constexpr uint16_t cOLELargeSectorShift = 12;
inline constexpr uint32_t cOLEMiniSectorSize = 64;
inline constexpr uint32_t cOLEMiniStreamCutOff = 4096;
inline constexpr uint32_t cOLEDirEntrySize = 128;
inline constexpr int cOLEHeaderFATCount = 109;

// Special sector numbers, stored as unsigned 32-bit values (−1 … −4).
inline constexpr uint32_t FREESECT = 0xFFFFFFFF;
inline constexpr uint32_t ENDOFCHAIN = 0xFFFFFFFE;
inline constexpr uint32_t FATSECT = 0xFFFFFFFD;
inline constexpr uint32_t DIFSECT = 0xFFFFFFFC;
// Every value from here up is reserved or special; real sectors lie below.
inline constexpr uint32_t cOLEMaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t NOSTREAM = 0xFFFFFFFF;

// Directory entry object types.
inline constexpr uint8_t cOLETypeStorage = 1;
inline constexpr uint8_t cOLETypeStream = 2;
inline constexpr uint8_t cOLETypeRoot = 5;

inline constexpr std::u16string_view cWorkbookStreamName = u"Workbook";
inline constexpr std::u16string_view cRootEntryName = u"Root Entry";

inline uint16_t ReadUInt16LE(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadUInt32LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteUInt16LE(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void WriteUInt32LE(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The container header (the first 512 bytes of the file).
struct TcxOLEFileHeader {
  std::array<uint8_t, 8> Signature{};
  std::array<uint8_t, 16> CLSID{};
  uint32_t OLEVersion = 0;  // minor version in the low word, major in the high word
  uint16_t ByteOrder = 0;
  uint16_t SectorShift = 0;
  uint16_t MiniSectorShift = 0;
  uint16_t Reserved = 0;
  uint32_t Reserved1 = 0;
  uint32_t Reserved2 = 0;
  uint32_t CountSectFAT = 0;
  uint32_t SectDIRStart = 0;
  uint32_t TransSignature = 0;
  uint32_t MiniSectorCutOff = 0;
  uint32_t SectMiniFATStart = 0;
  uint32_t CountSectMiniFAT = 0;
  uint32_t SectDIFStart = 0;
  uint32_t CountSectDIF = 0;
  std::array<uint32_t, cOLEHeaderFATCount> SectFAT{};

  uint16_t MajorVersion() const { return static_cast<uint16_t>(OLEVersion >> 16); }
  bool HasSignature() const { return Signature == cOLESignature; }

  static TcxOLEFileHeader Decode(std::span<const uint8_t, cOLEHeaderSize> ABytes);
  void Encode(std::span<uint8_t, cOLEHeaderSize> ABytes) const;
};

// One 128-byte directory entry. Only the fields a workbook container uses;
// class id, state bits and times are left zero when encoding.
struct TcxOLEDirEntry {
  std::array<char16_t, 32> Name{};
  uint16_t NameLength = 0;  // bytes, including the terminating zero character
  uint8_t ObjectType = 0;
  uint8_t Color = 0;
  uint32_t LeftSibling = NOSTREAM;
  uint32_t RightSibling = NOSTREAM;
  uint32_t Child = NOSTREAM;
  uint32_t StartSector = 0;
  uint32_t SizeLow = 0;
  uint32_t SizeHigh = 0;

  // Sets Name and NameLength; names longer than 31 characters are cut.
  void SetName(std::u16string_view AName);
  // The name as the length field gives it (without the terminating zero).
  std::u16string_view NameText() const;

  static TcxOLEDirEntry Decode(std::span<const uint8_t, cOLEDirEntrySize> ABytes);
  void Encode(std::span<uint8_t, cOLEDirEntrySize> ABytes) const;
};

} // namespace tabulora
