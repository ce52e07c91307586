#include "xls/compound_document_reader.h"

#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "xls/compound_document_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>

namespace tabulora {

namespace {

// Zero sectors kept behind the loaded stream, so that a record handler that
// reads a little past the end of a truncated stream meets zeros.
constexpr size_t cZeroTailSectors = 10;

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

} // namespace

// Random access to the bytes of the container, relative to its first byte.
class TcxWorkBookReader::TSource {
public:
  virtual ~TSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to ACount bytes from AOffset and returns how many there were.
  virtual size_t ReadAt(uint64_t AOffset, uint8_t* ADst, size_t ACount) = 0;
};

class TcxWorkBookReader::TMemorySource : public TcxWorkBookReader::TSource {
public:
  explicit TMemorySource(std::span<const uint8_t> AData) : FData(AData) {}
  uint64_t Size() const override { return FData.size(); }
  size_t ReadAt(uint64_t AOffset, uint8_t* ADst, size_t ACount) override {
    if (AOffset >= FData.size()) return 0;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(ACount, FData.size() - AOffset));
    std::memcpy(ADst, FData.data() + AOffset, count);
    return count;
  }

private:
  std::span<const uint8_t> FData;
};

class TcxWorkBookReader::TStreamSource : public TcxWorkBookReader::TSource {
public:
  TStreamSource(std::istream& AStream, std::istream::pos_type AStart, uint64_t ASize)
      : FStream(AStream), FStart(AStart), FSize(ASize) {}
  uint64_t Size() const override { return FSize; }
  size_t ReadAt(uint64_t AOffset, uint8_t* ADst, size_t ACount) override {
    if (AOffset >= FSize) return 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(ACount, FSize - AOffset));
    // A stream's sectors mostly follow each other: a seek there would throw
    // away the stream's buffer and cost a read of the file per sector.
    if (AOffset != FNext || !FStream) {
      FStream.clear();
      FStream.seekg(FStart + static_cast<std::streamoff>(AOffset));
      if (!FStream) {
        FNext = kNowhere;
        return 0;
      }
    }
    FStream.read(reinterpret_cast<char*>(ADst), static_cast<std::streamsize>(wanted));
    const size_t count = static_cast<size_t>(FStream.gcount());
    FNext = count == wanted && FStream ? AOffset + count : kNowhere;
    return count;
  }

private:
  static constexpr uint64_t kNowhere = ~uint64_t{0};
  std::istream& FStream;
  std::istream::pos_type FStart;
  uint64_t FSize;
  uint64_t FNext = kNowhere;  // where the stream stands after the last full read
};

// A sector chain followed lazily, one step at a time. Values at or above the
// limit (the special sector numbers included) end it, and so does a sector
// met a second time, so a damaged chain always ends.
class TcxWorkBookReader::TChain {
public:
  using TNextFunction = bool (TParser::*)(uint32_t, uint32_t&);

  TChain(TParser& AParser, TNextFunction ANext, uint32_t AStart, uint64_t ALimit)
      : FParser(AParser), FNextOf(ANext), FNext(AStart), FLimit(ALimit) {}

  // The sector at position AIndex of the chain, or false when the chain ends
  // before it.
  bool SectorAt(uint64_t AIndex, uint32_t& ASector) {
    while (FSectors.size() <= AIndex)
      if (!Step()) return false;
    ASector = FSectors[AIndex];
    return true;
  }
  // Follows the chain to its end.
  const std::vector<uint32_t>& All() {
    while (Step()) {}
    return FSectors;
  }

private:
  bool Step() {
    if (FEnded || FNext >= FLimit) return End();
    if (FVisited.empty()) FVisited.assign(FLimit, false);
    if (FVisited[FNext]) return End();
    FVisited[FNext] = true;
    FSectors.push_back(FNext);
    uint32_t next = 0;
    FNext = (FParser.*FNextOf)(FNext, next) ? next : FREESECT;
    return true;
  }
  bool End() {
    FEnded = true;
    return false;
  }

  TParser& FParser;
  TNextFunction FNextOf;
  uint32_t FNext;
  uint64_t FLimit;
  bool FEnded = false;
  std::vector<uint32_t> FSectors;
  std::vector<bool> FVisited;
};

class TcxWorkBookReader::TParser {
public:
  explicit TParser(TSource& ASource) : FSource(ASource) {}

  TcxContainerStatus Run(TcxWorkBookReader& AReader);

  // Successor of a regular sector from the FAT.
  bool NextSector(uint32_t ASector, uint32_t& ANext);
  // Successor of a mini sector from the mini FAT.
  bool NextMiniSector(uint32_t AMiniSector, uint32_t& ANext);

private:
  // One sector kept in memory, re-read only when another one is needed.
  struct TSectorCache {
    bool IsLoaded = false;
    uint32_t Index = 0;
    std::vector<uint8_t> Bytes;
  };

  bool ReadSector(uint32_t ASector, uint8_t* ADst);
  bool CachedEntry(TSectorCache& ACache, uint32_t ASector, uint32_t AEntry, uint32_t& AValue);
  void CollectFATSectors();
  bool FindWorkbookEntry(TcxOLEDirEntry& AEntry, bool& ADamaged);
  TcxContainerStatus LoadRegularStream(uint32_t AStart, uint64_t ASectCount, uint8_t* ADst);
  TcxContainerStatus LoadSmallStream(uint32_t AStart, uint64_t ASectCount, uint8_t* ADst);

  TSource& FSource;
  TcxOLEFileHeader FHeader;
  uint32_t FSectorSize = cOLESectorSize;
  uint32_t FEntriesPerSector = cOLESectorSize / 4;
  uint64_t FSectorCount = 0;  // sectors that start inside the source
  std::vector<uint32_t> FFATSectors;
  TSectorCache FFATCache;
  TSectorCache FMiniFATCache;
  std::unique_ptr<TChain> FMiniFATChain;
  std::unique_ptr<TChain> FMiniStreamChain;
  TcxOLEDirEntry FRoot;
};

bool TcxWorkBookReader::TParser::ReadSector(uint32_t ASector, uint8_t* ADst) {
  if (ASector >= FSectorCount) return false;
  const size_t count = FSource.ReadAt((uint64_t{ASector} + 1) * FSectorSize, ADst, FSectorSize);
  // A file cut off inside its last sector: the missing bytes read as zeros.
  std::fill(ADst + count, ADst + FSectorSize, uint8_t{0});
  return count > 0;
}

bool TcxWorkBookReader::TParser::CachedEntry(TSectorCache& ACache, uint32_t ASector, uint32_t AEntry,
                                             uint32_t& AValue) {
  if (!ACache.IsLoaded || ACache.Index != ASector) {
    ACache.Bytes.resize(FSectorSize);
    ACache.IsLoaded = ReadSector(ASector, ACache.Bytes.data());
    ACache.Index = ASector;
    if (!ACache.IsLoaded) return false;
  }
  AValue = ReadUInt32LE(ACache.Bytes.data() + 4 * AEntry);
  return true;
}

bool TcxWorkBookReader::TParser::NextSector(uint32_t ASector, uint32_t& ANext) {
  const uint64_t fatIndex = ASector / FEntriesPerSector;
  if (fatIndex >= FFATSectors.size()) return false;
  return CachedEntry(FFATCache, FFATSectors[fatIndex], ASector % FEntriesPerSector, ANext);
}

bool TcxWorkBookReader::TParser::NextMiniSector(uint32_t AMiniSector, uint32_t& ANext) {
  uint32_t sector = 0;
  if (!FMiniFATChain->SectorAt(AMiniSector / FEntriesPerSector, sector)) return false;
  return CachedEntry(FMiniFATCache, sector, AMiniSector % FEntriesPerSector, ANext);
}

// The FAT sector numbers: the first 109 in the header, the rest in the DIFAT
// chain. Only as many are collected as the sectors present in the file need,
// so a header that claims millions of FAT sectors allocates nothing for them.
void TcxWorkBookReader::TParser::CollectFATSectors() {
  const uint64_t needed = CeilDiv(FSectorCount, FEntriesPerSector);
  for (uint64_t i = 0; i < std::min<uint64_t>(needed, cOLEHeaderFATCount); ++i)
    FFATSectors.push_back(FHeader.SectFAT[i]);
  if (needed <= cOLEHeaderFATCount) return;
  std::vector<bool> visited(FSectorCount, false);
  std::vector<uint8_t> sector(FSectorSize);
  uint32_t difSector = FHeader.SectDIFStart;
  while (FFATSectors.size() < needed && difSector < FSectorCount && !visited[difSector]) {
    visited[difSector] = true;
    if (!ReadSector(difSector, sector.data())) return;
    for (uint32_t e = 0; e + 1 < FEntriesPerSector && FFATSectors.size() < needed; ++e)
      FFATSectors.push_back(ReadUInt32LE(sector.data() + 4 * e));
    difSector = ReadUInt32LE(sector.data() + 4 * (FEntriesPerSector - 1));
  }
}

// Searches the root storage's children (a binary tree through the left and
// right sibling links) for a stream named exactly "Workbook". Streams inside
// sub-storages (embedded objects) are not considered. Every entry is visited
// at most once, whatever the links say.
bool TcxWorkBookReader::TParser::FindWorkbookEntry(TcxOLEDirEntry& AEntry, bool& ADamaged) {
  TChain directory(*this, &TParser::NextSector, FHeader.SectDIRStart, FSectorCount);
  const std::vector<uint32_t>& sectors = directory.All();
  if (sectors.empty()) {
    ADamaged = true;
    return false;
  }
  std::vector<uint8_t> bytes(sectors.size() * FSectorSize);
  for (size_t i = 0; i < sectors.size(); ++i) ReadSector(sectors[i], bytes.data() + i * FSectorSize);
  const size_t entryCount = bytes.size() / cOLEDirEntrySize;
  auto entryAt = [&](size_t index) {
    return TcxOLEDirEntry::Decode(
        std::span<const uint8_t, cOLEDirEntrySize>(bytes.data() + index * cOLEDirEntrySize, cOLEDirEntrySize));
  };

  FRoot = entryAt(0);
  if (FRoot.ObjectType != cOLETypeRoot) {
    ADamaged = true;
    return false;
  }
  std::vector<bool> visited(entryCount, false);
  visited[0] = true;
  std::vector<uint32_t> pending{FRoot.Child};
  while (!pending.empty()) {
    const uint32_t index = pending.back();
    pending.pop_back();
    if (index >= entryCount || visited[index]) continue;
    visited[index] = true;
    const TcxOLEDirEntry entry = entryAt(index);
    // The length field counts the terminating zero; an odd byte count is
    // rounded down, as a UTF-16 name cannot have one.
    if (entry.ObjectType == cOLETypeStream && entry.NameLength / 2 == cWorkbookStreamName.size() + 1 &&
        entry.NameText() == cWorkbookStreamName) {
      AEntry = entry;
      return true;
    }
    pending.push_back(entry.RightSibling);
    pending.push_back(entry.LeftSibling);
  }
  return false;
}

TcxContainerStatus TcxWorkBookReader::TParser::LoadRegularStream(uint32_t AStart, uint64_t ASectCount,
                                                                 uint8_t* ADst) {
  TChain chain(*this, &TParser::NextSector, AStart, FSectorCount);
  for (uint64_t i = 0; i < ASectCount; ++i) {
    uint32_t sector = 0;
    if (!chain.SectorAt(i, sector) || !ReadSector(sector, ADst + i * FSectorSize))
      return TcxContainerStatus::csDamaged;
  }
  return TcxContainerStatus::csLoaded;
}

// A small stream lives in mini sectors of 64 bytes inside the mini stream,
// which is the root entry's regular chain; the mini FAT (a regular chain
// from the header) links the mini sectors.
TcxContainerStatus TcxWorkBookReader::TParser::LoadSmallStream(uint32_t AStart, uint64_t ASectCount,
                                                               uint8_t* ADst) {
  const uint32_t miniPerSector = FSectorSize / cOLEMiniSectorSize;
  const uint64_t miniLimit = FSectorCount * miniPerSector;
  FMiniFATChain = std::make_unique<TChain>(*this, &TParser::NextSector, FHeader.SectMiniFATStart, FSectorCount);
  FMiniStreamChain = std::make_unique<TChain>(*this, &TParser::NextSector, FRoot.StartSector, FSectorCount);
  TChain chain(*this, &TParser::NextMiniSector, AStart, miniLimit);
  for (uint64_t i = 0; i < ASectCount; ++i) {
    uint32_t miniSector = 0;
    uint32_t sector = 0;
    if (!chain.SectorAt(i, miniSector) || !FMiniStreamChain->SectorAt(miniSector / miniPerSector, sector))
      return TcxContainerStatus::csDamaged;
    const uint64_t offset =
        (uint64_t{sector} + 1) * FSectorSize + uint64_t{miniSector % miniPerSector} * cOLEMiniSectorSize;
    if (FSource.ReadAt(offset, ADst + i * cOLEMiniSectorSize, cOLEMiniSectorSize) == 0)
      return TcxContainerStatus::csDamaged;
  }
  return TcxContainerStatus::csLoaded;
}

TcxContainerStatus TcxWorkBookReader::TParser::Run(TcxWorkBookReader& AReader) {
  std::array<uint8_t, cOLEHeaderSize> headerBytes{};
  const size_t headerRead = FSource.ReadAt(0, headerBytes.data(), headerBytes.size());
  FHeader = TcxOLEFileHeader::Decode(headerBytes);
  if (headerRead < cOLESignature.size() || !FHeader.HasSignature()) return TcxContainerStatus::csNotCompoundFile;

  // Major version 4 uses 4096-byte sectors; anything else is read with the
  // 512 bytes of version 3.
  FSectorSize = FHeader.SectorShift == cOLELargeSectorShift ? cOLELargeSectorSize : cOLESectorSize;
  FEntriesPerSector = FSectorSize / 4;
  AReader.FSectorSize = FSectorSize;
  // Sector n starts at (n + 1) × sector size; the header fills sector "−1".
  const uint64_t sourceSize = FSource.Size();
  FSectorCount = sourceSize > FSectorSize ? CeilDiv(sourceSize, FSectorSize) - 1 : 0;
  FSectorCount = std::min<uint64_t>(FSectorCount, cOLEMaxRegularSector);
  CollectFATSectors();

  TcxOLEDirEntry workbook;
  bool damaged = false;
  if (!FindWorkbookEntry(workbook, damaged))
    return damaged ? TcxContainerStatus::csDamaged : TcxContainerStatus::csNoWorkbookStream;

  // Version 3 files may hold garbage in the high half of the size; version 4
  // sizes are 64-bit, and a workbook stream beyond 4 GB is not a real file.
  if (FSectorSize == cOLELargeSectorSize && workbook.SizeHigh != 0) return TcxContainerStatus::csDamaged;
  const uint64_t size = workbook.SizeLow;
  AReader.FIsSmallFile = size < cOLEMiniStreamCutOff;
  const uint32_t unit = AReader.FIsSmallFile ? cOLEMiniSectorSize : FSectorSize;
  const uint64_t sectCount = CeilDiv(size, unit);
  // Every sector of the stream is a distinct sector of the file: a size the
  // file cannot hold is refused before anything is allocated for it.
  if (sectCount * unit > FSectorCount * FSectorSize) return TcxContainerStatus::csDamaged;

  // The block starts zero; the sectors are read straight into it and the
  // zero tail is never written.
  AReader.FBuffer = TReleasableBuffer((sectCount + cZeroTailSectors) * unit);
  AReader.FSize = static_cast<size_t>(size);
  uint8_t* const data = AReader.FBuffer.Data();
  const TcxContainerStatus status = AReader.FIsSmallFile
                                        ? LoadSmallStream(workbook.StartSector, sectCount, data)
                                        : LoadRegularStream(workbook.StartSector, sectCount, data);
  // The rest of the last sector belongs to no stream: keep it zero.
  std::fill(data + size, data + sectCount * unit, uint8_t{0});
  return status;
}

void TcxWorkBookReader::Load(TSource& ASource) {
  TParser parser(ASource);
  FStatus = parser.Run(*this);
  if (FStatus != TcxContainerStatus::csLoaded) {
    FBuffer = TReleasableBuffer();
    FSize = 0;
  }
}

TcxWorkBookReader::TcxWorkBookReader(std::span<const uint8_t> AData) {
  TMemorySource source(AData);
  Load(source);
}

TcxWorkBookReader::TcxWorkBookReader(std::istream& AStream) {
  const std::istream::pos_type start = AStream.tellg();
  if (start != std::istream::pos_type(-1) && AStream.seekg(0, std::ios::end)) {
    const std::istream::pos_type end = AStream.tellg();
    AStream.seekg(start);
    if (end != std::istream::pos_type(-1) && end >= start) {
      TStreamSource source(AStream, start, static_cast<uint64_t>(end - start));
      Load(source);
      return;
    }
  }
  // A stream that cannot seek is read whole.
  AStream.clear();
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(AStream), std::istreambuf_iterator<char>()};
  TMemorySource source(bytes);
  Load(source);
}

namespace {

std::vector<uint8_t> RequireWorkbookStream(const TcxWorkBookReader& AReader) {
  if (!AReader.Memory() || AReader.Size() == 0)
    throw ESpreadSheetError(ResString(TResString::sInvalidStreamFormat));
  const std::span<const uint8_t> data = AReader.Data();
  return std::vector<uint8_t>(data.begin(), data.end());
}

} // namespace

std::vector<uint8_t> ReadWorkbookStream(std::span<const uint8_t> AData) {
  return RequireWorkbookStream(TcxWorkBookReader(AData));
}

std::vector<uint8_t> ReadWorkbookStream(std::istream& AStream) {
  return RequireWorkbookStream(TcxWorkBookReader(AStream));
}

} // namespace tabulora
