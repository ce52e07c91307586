// Arbitrary bytes through the compound document reader, from memory and
// through a stream. Besides crashes and hangs it traps when the two ways
// disagree, when a loaded stream is larger than the file, or when the zero
// sectors promised behind the stream are not zero.

#include "platform/exceptions.h"
#include "xls/compound_document_reader.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace tabulora;
  const std::span<const uint8_t> bytes(AData, ASize);
  const TcxWorkBookReader reader(bytes);
  if (reader.Memory()) {
    if (reader.Size() > ASize) __builtin_trap();
    const size_t unit = reader.IsSmallFile() ? 64 : reader.SectorSize();
    const uint8_t* tail = reader.Memory() + reader.Size();
    if (!std::all_of(tail, tail + 10 * unit, [](uint8_t b) { return b == 0; })) __builtin_trap();
  }

  std::istringstream in(std::string(reinterpret_cast<const char*>(AData), ASize));
  const TcxWorkBookReader fromStream(in);
  if (fromStream.Status() != reader.Status() || !std::ranges::equal(fromStream.Data(), reader.Data()))
    __builtin_trap();

  try {
    if (ReadWorkbookStream(bytes).size() != reader.Size()) __builtin_trap();
  } catch (const ESpreadSheetError&) {
    if (reader.Memory() && reader.Size() > 0) __builtin_trap();
  }
  return 0;
}
