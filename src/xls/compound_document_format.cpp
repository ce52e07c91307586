/*
 * Converts the fixed-size header and directory entries of an OLE compound document between
 * little-endian bytes and struct fields. Each Decode reads a span of exactly cOLEHeaderSize or
 * cOLEDirEntrySize bytes, and the matching Encode writes the same fields back at the same offsets.
 * For a directory entry, Decode skips bytes 80 to 115, and Encode writes zeros there. Entry names
 * go through SetName and NameText, which keep NameLength as a byte count that includes a
 * terminating zero.
 */
#include "xls/compound_document_format.h"

#include <algorithm>

namespace tabulora {

TcxOLEFileHeader TcxOLEFileHeader::Decode(std::span<const uint8_t, cOLEHeaderSize> ABytes) {
  const uint8_t* p = ABytes.data();
  TcxOLEFileHeader header;
  std::copy_n(p, 8, header.Signature.begin());
  std::copy_n(p + 8, 16, header.CLSID.begin());
  header.OLEVersion = ReadUInt32LE(p + 24);
  header.ByteOrder = ReadUInt16LE(p + 28);
  header.SectorShift = ReadUInt16LE(p + 30);
  header.MiniSectorShift = ReadUInt16LE(p + 32);
  header.Reserved = ReadUInt16LE(p + 34);
  header.Reserved1 = ReadUInt32LE(p + 36);
  header.Reserved2 = ReadUInt32LE(p + 40);
  header.CountSectFAT = ReadUInt32LE(p + 44);
  header.SectDIRStart = ReadUInt32LE(p + 48);
  header.TransSignature = ReadUInt32LE(p + 52);
  header.MiniSectorCutOff = ReadUInt32LE(p + 56);
  header.SectMiniFATStart = ReadUInt32LE(p + 60);
  header.CountSectMiniFAT = ReadUInt32LE(p + 64);
  header.SectDIFStart = ReadUInt32LE(p + 68);
  header.CountSectDIF = ReadUInt32LE(p + 72);
  // The header's FAT sector numbers start at byte 76, four bytes each, so entry 2 is read from
  // byte 84.
  for (int i = 0; i < cOLEHeaderFATCount; ++i) header.SectFAT[i] = ReadUInt32LE(p + 76 + 4 * i);
  return header;
}

void TcxOLEFileHeader::Encode(std::span<uint8_t, cOLEHeaderSize> ABytes) const {
  uint8_t* p = ABytes.data();
  std::copy(Signature.begin(), Signature.end(), p);
  std::copy(CLSID.begin(), CLSID.end(), p + 8);
  WriteUInt32LE(p + 24, OLEVersion);
  WriteUInt16LE(p + 28, ByteOrder);
  WriteUInt16LE(p + 30, SectorShift);
  WriteUInt16LE(p + 32, MiniSectorShift);
  WriteUInt16LE(p + 34, Reserved);
  WriteUInt32LE(p + 36, Reserved1);
  WriteUInt32LE(p + 40, Reserved2);
  WriteUInt32LE(p + 44, CountSectFAT);
  WriteUInt32LE(p + 48, SectDIRStart);
  WriteUInt32LE(p + 52, TransSignature);
  WriteUInt32LE(p + 56, MiniSectorCutOff);
  WriteUInt32LE(p + 60, SectMiniFATStart);
  WriteUInt32LE(p + 64, CountSectMiniFAT);
  WriteUInt32LE(p + 68, SectDIFStart);
  WriteUInt32LE(p + 72, CountSectDIF);
  for (int i = 0; i < cOLEHeaderFATCount; ++i) WriteUInt32LE(p + 76 + 4 * i, SectFAT[i]);
}

// Zeroing first pads the array. Capping at one less than its size always leaves a terminating
// zero. An 8-character name gets NameLength 2 × 9 = 18.
void TcxOLEDirEntry::SetName(std::u16string_view AName) {
  Name.fill(0);
  const size_t count = std::min(AName.size(), Name.size() - 1);
  std::copy_n(AName.begin(), count, Name.begin());
  NameLength = static_cast<uint16_t>(2 * (count + 1));
}

std::u16string_view TcxOLEDirEntry::NameText() const {
  // NameLength is clamped to the array, so a length read from a file cannot reach past it.
  // NameLength 18 gives 9 slots and 8 characters, and 0 gives an empty name.
  const size_t withZero = std::min<size_t>(NameLength / 2, Name.size());
  return std::u16string_view(Name.data(), withZero == 0 ? 0 : withZero - 1);
}

TcxOLEDirEntry TcxOLEDirEntry::Decode(std::span<const uint8_t, cOLEDirEntrySize> ABytes) {
  const uint8_t* p = ABytes.data();
  TcxOLEDirEntry entry;
  // The name characters fill the first 64 bytes, two bytes each.
  for (size_t i = 0; i < entry.Name.size(); ++i) entry.Name[i] = static_cast<char16_t>(ReadUInt16LE(p + 2 * i));
  entry.NameLength = ReadUInt16LE(p + 64);
  entry.ObjectType = p[66];
  entry.Color = p[67];
  entry.LeftSibling = ReadUInt32LE(p + 68);
  entry.RightSibling = ReadUInt32LE(p + 72);
  entry.Child = ReadUInt32LE(p + 76);
  entry.StartSector = ReadUInt32LE(p + 116);
  entry.SizeLow = ReadUInt32LE(p + 120);
  entry.SizeHigh = ReadUInt32LE(p + 124);
  return entry;
}

void TcxOLEDirEntry::Encode(std::span<uint8_t, cOLEDirEntrySize> ABytes) const {
  uint8_t* p = ABytes.data();
  // Zeroing the whole entry first leaves every byte that the fields below do not cover at zero.
  std::fill(p, p + cOLEDirEntrySize, uint8_t{0});
  for (size_t i = 0; i < Name.size(); ++i) WriteUInt16LE(p + 2 * i, static_cast<uint16_t>(Name[i]));
  WriteUInt16LE(p + 64, NameLength);
  p[66] = ObjectType;
  p[67] = Color;
  WriteUInt32LE(p + 68, LeftSibling);
  WriteUInt32LE(p + 72, RightSibling);
  WriteUInt32LE(p + 76, Child);
  WriteUInt32LE(p + 116, StartSector);
  WriteUInt32LE(p + 120, SizeLow);
  WriteUInt32LE(p + 124, SizeHigh);
}

} // namespace tabulora
