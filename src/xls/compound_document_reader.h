#pragma once
// Reads the "Workbook" stream of a compound document into one memory block.
// The BIFF reader walks that block and never sees sectors.

#include "platform/releasable_buffer.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>
#include <utility>
#include <vector>

namespace tabulora {

// Why a container could or could not be used.
enum class TcxContainerStatus {
  csLoaded,             // the Workbook stream is in Memory()
  csNotCompoundFile,    // no compound document signature
  csNoWorkbookStream,   // a compound document without a "Workbook" stream
  csDamaged,            // broken header, directory or chain, or a stream larger than the file
};

class TcxWorkBookReader {
public:
  // Reads the container that starts at the stream's current position; all
  // container offsets are relative to it, so a container embedded in a
  // larger stream is read as well.
  explicit TcxWorkBookReader(std::istream& AStream);
  // Reads the container held in AData (which starts with the header).
  explicit TcxWorkBookReader(std::span<const uint8_t> AData);

  // The loaded stream, or nullptr when the container cannot be used. At least
  // ten zero sectors follow the Size() data bytes, so a record read a little
  // past the end of a truncated stream sees zeros.
  const uint8_t* Memory() const { return FStatus == TcxContainerStatus::csLoaded ? FBuffer.Data() : nullptr; }
  // Byte size of the Workbook stream (meaningful only when Memory() is set or
  // the stream has been taken).
  size_t Size() const { return FSize; }
  std::span<const uint8_t> Data() const { return Memory() ? std::span(FBuffer.Data(), FSize) : std::span<const uint8_t>(); }
  // Hands the loaded block over without a copy: the Size() stream bytes and
  // the zero sectors behind them. Afterwards Memory() is null and Data()
  // empty; Size() and Status() stay.
  TReleasableBuffer TakeStream() { return std::move(FBuffer); }

  TcxContainerStatus Status() const { return FStatus; }
  // The stream lives in 64-byte mini sectors (it is shorter than 4096 bytes).
  bool IsSmallFile() const { return FIsSmallFile; }
  // 512 (major version 3) or 4096 (major version 4).
  uint32_t SectorSize() const { return FSectorSize; }

private:
  class TSource;
  class TMemorySource;
  class TStreamSource;
  class TChain;
  class TParser;
  void Load(TSource& ASource);

  TReleasableBuffer FBuffer;
  size_t FSize = 0;
  TcxContainerStatus FStatus = TcxContainerStatus::csNotCompoundFile;
  bool FIsSmallFile = false;
  uint32_t FSectorSize = 0;
};

// The "Workbook" stream of a compound document, exactly Size() bytes. Raises
// ESpreadSheetError ("Invalid stream format") when the container cannot be
// used or the stream is empty, as loading a book does.
std::vector<uint8_t> ReadWorkbookStream(std::span<const uint8_t> AData);
std::vector<uint8_t> ReadWorkbookStream(std::istream& AStream);

} // namespace tabulora
