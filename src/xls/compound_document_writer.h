#pragma once
// Writes the compound document that wraps a workbook stream. The container is
// laid out so that the stream occupies consecutive sectors right behind a
// prefix (header, FAT, DIFAT, directory and, for a small stream, the mini FAT).
// A writer that knows its stream size in advance writes the prefix, then the
// stream bytes, then zero bytes up to the next whole sector:
//
//   TcxWorkBookWriter writer;
//   writer.CreateOLEStream(size, &out);                          // prefix
//   out.write(records, size);                                    // the stream
//   out.write(zeros, TcxWorkBookWriter::PaddingSize(size));      // padding

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

namespace tabulora {

class TcxWorkBookWriter {
public:
  // The largest stream a version 3 container can describe.
  static constexpr int64_t cMaxDataSize = 0x7FFFFFFF;

  // Writes the prefix for a Workbook stream of exactly ADataSize bytes at the
  // destination's current position. Raises EcxExcelDataWriter ("Error store
  // workbook stream") for a size outside 1 … cMaxDataSize, a missing
  // destination or a failed write.
  void CreateOLEStream(int64_t ADataSize, std::ostream* ADstStream);
  // The same, appended to a memory block, which is grown once to hold the
  // whole container (prefix, stream and padding).
  void CreateOLEStream(int64_t ADataSize, std::vector<uint8_t>& ADst);

  // Bytes of the prefix for a stream of ADataSize bytes.
  static uint64_t PrefixSize(int64_t ADataSize);
  // Zero bytes that follow the stream up to the next multiple of 512.
  static uint32_t PaddingSize(int64_t ADataSize);

private:
  static std::vector<uint8_t> BuildPrefix(int64_t ADataSize);
};

// The whole container around AWorkbookStream: prefix, stream and padding.
// Raises EcxExcelDataWriter as CreateOLEStream does (an empty stream included).
void WriteWorkbookContainer(std::span<const uint8_t> AWorkbookStream, std::ostream& ADst);
std::vector<uint8_t> BuildWorkbookContainer(std::span<const uint8_t> AWorkbookStream);

} // namespace tabulora
