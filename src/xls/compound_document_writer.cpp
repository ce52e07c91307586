#include "xls/compound_document_writer.h"

#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "xls/compound_document_format.h"

#include <algorithm>
#include <array>

namespace tabulora {

namespace {

constexpr uint32_t cEntriesPerSector = cOLESectorSize / 4;
constexpr uint32_t cDIFEntriesPerSector = cEntriesPerSector - 1;  // the last one links the next DIFAT sector
// The first DIFAT sector follows FAT sector 109 (sector 110); later ones come
// every 128 sectors, each followed by the 127 FAT sectors it lists.
constexpr uint32_t cFirstDIFSector = 111;
constexpr uint32_t cDIFSectorStep = 128;
constexpr uint32_t cSmallFilePrefixSize = 2048;  // header, FAT, directory, mini FAT

[[noreturn]] void RaiseStoreError() {
  throw EcxExcelDataWriter(ResString(TResString::sErrorStoreWorkbookStream));
}

uint32_t CeilDiv(uint32_t a, uint32_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// Where everything goes for a stream of a given size.
struct TLayout {
  uint32_t StreamSize = 0;
  uint32_t SectCount = 0;  // the stream in 512-byte sectors
  bool IsSmallFile = false;
  uint32_t CountSectFAT = 1;
  uint32_t CountSectDIF = 0;
  uint64_t PrefixSize = cSmallFilePrefixSize;
};

uint32_t DIFCountFor(uint32_t ACountSectFAT) {
  return ACountSectFAT > cOLEHeaderFATCount ? CeilDiv(ACountSectFAT - cOLEHeaderFATCount, cDIFEntriesPerSector) : 0;
}

TLayout ComputeLayout(int64_t ADataSize) {
  if (ADataSize <= 0 || ADataSize > TcxWorkBookWriter::cMaxDataSize) RaiseStoreError();
  TLayout layout;
  layout.StreamSize = static_cast<uint32_t>(ADataSize);
  layout.SectCount = CeilDiv(layout.StreamSize, cOLESectorSize);
  layout.IsSmallFile = layout.StreamSize < cOLEMiniStreamCutOff;
  if (layout.IsSmallFile) return layout;
  // The FAT describes the FAT sectors, the directory, the DIFAT sectors and
  // the stream. Dividing by 127 leaves room for the first two; once more than
  // two DIFAT sectors are needed that room can run short, so grow the FAT
  // until every sector has its entry.
  layout.CountSectFAT = CeilDiv(layout.SectCount + 3, cEntriesPerSector - 1);
  for (;;) {
    layout.CountSectDIF = DIFCountFor(layout.CountSectFAT);
    const uint64_t entries =
        uint64_t{layout.CountSectFAT} + layout.CountSectDIF + 1 + layout.SectCount;
    if (entries <= uint64_t{layout.CountSectFAT} * cEntriesPerSector) break;
    ++layout.CountSectFAT;
  }
  layout.PrefixSize = (uint64_t{layout.CountSectFAT} + layout.CountSectDIF + 2) * cOLESectorSize;
  return layout;
}

TcxOLEFileHeader TemplateHeader() {
  TcxOLEFileHeader header;
  header.Signature = cOLESignature;
  header.OLEVersion = (3u << 16) | 0x3Eu;
  header.ByteOrder = 0xFFFE;
  header.SectorShift = cOLESectorShift;
  header.MiniSectorShift = 6;
  header.CountSectFAT = 1;
  header.SectDIRStart = 1;
  header.MiniSectorCutOff = cOLEMiniStreamCutOff;
  header.SectMiniFATStart = ENDOFCHAIN;
  header.CountSectMiniFAT = 0;
  header.SectDIFStart = ENDOFCHAIN;
  header.CountSectDIF = 0;
  header.SectFAT.fill(FREESECT);
  return header;
}

class TPrefixBuilder {
public:
  explicit TPrefixBuilder(const TLayout& ALayout) : FLayout(ALayout), FBytes(ALayout.PrefixSize, uint8_t{0}) {}

  std::vector<uint8_t> Build() {
    TcxOLEFileHeader header = TemplateHeader();
    if (FLayout.IsSmallFile)
      BuildSmall(header);
    else
      BuildRegular(header);
    header.Encode(std::span<uint8_t, cOLEHeaderSize>(FBytes.data(), cOLEHeaderSize));
    return std::move(FBytes);
  }

private:
  uint8_t* Sector(uint32_t ASector) { return FBytes.data() + (uint64_t{ASector} + 1) * cOLESectorSize; }

  void SetEntry(uint32_t ASector, uint32_t AEntry, uint32_t AValue) {
    WriteUInt32LE(Sector(ASector) + 4 * AEntry, AValue);
  }

  void FillSector(uint32_t ASector, uint32_t AValue) {
    for (uint32_t e = 0; e < cEntriesPerSector; ++e) SetEntry(ASector, e, AValue);
  }

  // Directory sector 1: the root entry and the Workbook stream; entries 2
  // and 3 stay zero.
  void WriteDirectory(uint32_t ARootStart, uint32_t ARootSize, uint32_t AWorkbookStart) {
    TcxOLEDirEntry root;
    root.SetName(cRootEntryName);
    root.ObjectType = cOLETypeRoot;
    root.Color = 0;
    root.Child = 1;
    root.StartSector = ARootStart;
    root.SizeLow = ARootSize;
    root.Encode(std::span<uint8_t, cOLEDirEntrySize>(Sector(1), cOLEDirEntrySize));

    TcxOLEDirEntry workbook;
    workbook.SetName(cWorkbookStreamName);
    workbook.ObjectType = cOLETypeStream;
    workbook.Color = 1;
    workbook.StartSector = AWorkbookStart;
    workbook.SizeLow = FLayout.StreamSize;
    workbook.Encode(std::span<uint8_t, cOLEDirEntrySize>(Sector(1) + cOLEDirEntrySize, cOLEDirEntrySize));
  }

  // Sector 0 FAT, 1 directory, 2 mini FAT; the stream written behind the
  // prefix is the mini stream, sectors 3 onwards, and the Workbook stream
  // is its mini sectors 0 onwards.
  void BuildSmall(TcxOLEFileHeader& AHeader) {
    AHeader.SectMiniFATStart = 2;
    AHeader.CountSectMiniFAT = 1;
    AHeader.SectFAT[0] = 0;

    FillSector(0, FREESECT);
    SetEntry(0, 0, FATSECT);
    SetEntry(0, 1, ENDOFCHAIN);
    SetEntry(0, 2, ENDOFCHAIN);
    const uint32_t lastRootSector = FLayout.SectCount + 2;
    for (uint32_t s = 3; s < lastRootSector; ++s) SetEntry(0, s, s + 1);
    SetEntry(0, lastRootSector, ENDOFCHAIN);

    FillSector(2, FREESECT);
    const uint32_t miniCount = CeilDiv(FLayout.StreamSize, cOLEMiniSectorSize);
    for (uint32_t m = 0; m + 1 < miniCount; ++m) SetEntry(2, m, m + 1);
    SetEntry(2, miniCount - 1, ENDOFCHAIN);

    WriteDirectory(3, FLayout.SectCount * cOLESectorSize, 0);
  }

  // FAT sector 0 is sector 0 and the directory sector 1; the other FAT
  // sectors and the DIFAT sectors follow in order, a DIFAT sector at 111 and
  // every 128 sectors after it. The stream starts right after them.
  void BuildRegular(TcxOLEFileHeader& AHeader) {
    const uint32_t fatCount = FLayout.CountSectFAT;
    const uint32_t difCount = FLayout.CountSectDIF;
    const uint32_t streamStart = fatCount + difCount + 1;

    std::vector<uint32_t> fatSectors{0};
    std::vector<uint32_t> difSectors;
    std::vector<uint32_t> fat(uint64_t{fatCount} * cEntriesPerSector, FREESECT);
    fat[0] = FATSECT;
    fat[1] = ENDOFCHAIN;
    for (uint32_t s = 2; s < streamStart; ++s) {
      const bool isDIF = s >= cFirstDIFSector && (s - cFirstDIFSector) % cDIFSectorStep == 0;
      (isDIF ? difSectors : fatSectors).push_back(s);
      fat[s] = isDIF ? DIFSECT : FATSECT;
    }
    for (uint32_t i = 0; i + 1 < FLayout.SectCount; ++i) fat[streamStart + i] = streamStart + i + 1;
    fat[streamStart + FLayout.SectCount - 1] = ENDOFCHAIN;

    AHeader.CountSectFAT = fatCount;
    for (uint32_t k = 0; k < std::min<uint32_t>(fatCount, cOLEHeaderFATCount); ++k) AHeader.SectFAT[k] = fatSectors[k];
    for (uint32_t k = 0; k < fatCount; ++k)
      for (uint32_t e = 0; e < cEntriesPerSector; ++e)
        SetEntry(fatSectors[k], e, fat[uint64_t{k} * cEntriesPerSector + e]);

    if (difCount > 0) {
      AHeader.CountSectDIF = difCount;
      AHeader.SectDIFStart = difSectors[0];
      for (uint32_t j = 0; j < difCount; ++j) {
        FillSector(difSectors[j], FREESECT);
        for (uint32_t e = 0; e < cDIFEntriesPerSector; ++e) {
          const uint64_t k = cOLEHeaderFATCount + uint64_t{j} * cDIFEntriesPerSector + e;
          if (k < fatCount) SetEntry(difSectors[j], e, fatSectors[k]);
        }
        if (j + 1 < difCount) SetEntry(difSectors[j], cDIFEntriesPerSector, difSectors[j + 1]);
      }
    }

    WriteDirectory(ENDOFCHAIN, 0, streamStart);
  }

  const TLayout& FLayout;
  std::vector<uint8_t> FBytes;
};

} // namespace

std::vector<uint8_t> TcxWorkBookWriter::BuildPrefix(int64_t ADataSize) {
  return TPrefixBuilder(ComputeLayout(ADataSize)).Build();
}

uint64_t TcxWorkBookWriter::PrefixSize(int64_t ADataSize) { return ComputeLayout(ADataSize).PrefixSize; }

uint32_t TcxWorkBookWriter::PaddingSize(int64_t ADataSize) {
  const TLayout layout = ComputeLayout(ADataSize);
  return layout.SectCount * cOLESectorSize - layout.StreamSize;
}

void TcxWorkBookWriter::CreateOLEStream(int64_t ADataSize, std::ostream* ADstStream) {
  if (!ADstStream) RaiseStoreError();
  const std::vector<uint8_t> prefix = BuildPrefix(ADataSize);
  ADstStream->write(reinterpret_cast<const char*>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
  if (!*ADstStream) RaiseStoreError();
}

void TcxWorkBookWriter::CreateOLEStream(int64_t ADataSize, std::vector<uint8_t>& ADst) {
  const std::vector<uint8_t> prefix = BuildPrefix(ADataSize);
  ADst.reserve(ADst.size() + prefix.size() + static_cast<size_t>(ADataSize) + PaddingSize(ADataSize));
  ADst.insert(ADst.end(), prefix.begin(), prefix.end());
}

void WriteWorkbookContainer(std::span<const uint8_t> AWorkbookStream, std::ostream& ADst) {
  const auto size = static_cast<int64_t>(AWorkbookStream.size());
  TcxWorkBookWriter().CreateOLEStream(size, &ADst);
  ADst.write(reinterpret_cast<const char*>(AWorkbookStream.data()), static_cast<std::streamsize>(size));
  static constexpr std::array<char, cOLESectorSize> zeros{};
  ADst.write(zeros.data(), TcxWorkBookWriter::PaddingSize(size));
  if (!ADst) RaiseStoreError();
}

std::vector<uint8_t> BuildWorkbookContainer(std::span<const uint8_t> AWorkbookStream) {
  std::vector<uint8_t> result;
  const auto size = static_cast<int64_t>(AWorkbookStream.size());
  TcxWorkBookWriter().CreateOLEStream(size, result);
  result.insert(result.end(), AWorkbookStream.begin(), AWorkbookStream.end());
  result.resize(result.size() + TcxWorkBookWriter::PaddingSize(size), uint8_t{0});
  return result;
}

} // namespace tabulora
