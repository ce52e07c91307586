// Reading the Workbook stream out of a container and wrapping a stream in one,
// for a small (mini stream), a medium and a large (DIFAT) stream.

#include "xls/compound_document_reader.h"
#include "xls/compound_document_writer.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

// Returns ASize deterministic bytes. Byte i is the low 8 bits of i * 31 + (i >> 9), for example i
// = 512 gives 15873, stored as 1. i * 31 alone would repeat every 256 bytes, and the i >> 9 term
// adds 1 every 512 bytes, so longer streams do not repeat with that period.
std::vector<uint8_t> StreamOf(size_t ASize) {
  std::vector<uint8_t> bytes(ASize);
  for (size_t i = 0; i < ASize; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
  return bytes;
}

void BM_ReadWorkbookFromMemory(benchmark::State& state) {
  // The container is built once, outside the timed loop, so only the reader's construction and its
  // Memory() access are measured.
  const std::vector<uint8_t> file = tabulora::BuildWorkbookContainer(StreamOf(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    tabulora::TcxWorkBookReader reader(file);
    benchmark::DoNotOptimize(reader.Memory());
  }
  // The bytes counted are the stream's size, not the container's, so all three benchmarks report
  // throughput against the same figure.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ReadWorkbookFromStream(benchmark::State& state) {
  const std::vector<uint8_t> file = tabulora::BuildWorkbookContainer(StreamOf(static_cast<size_t>(state.range(0))));
  std::istringstream in(std::string(file.begin(), file.end()));
  for (auto _ : state) {
    // The previous reader left the stream at its end. clear() drops the end-of-file and fail
    // flags, because seekg does nothing while failbit is set. seekg(0) then lets each pass read
    // the container from its start.
    in.clear();
    in.seekg(0);
    tabulora::TcxWorkBookReader reader(in);
    benchmark::DoNotOptimize(reader.Memory());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_BuildWorkbookContainer(benchmark::State& state) {
  const std::vector<uint8_t> stream = StreamOf(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<uint8_t> file = tabulora::BuildWorkbookContainer(stream);
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

} // namespace

// The arguments are stream sizes in bytes: 3000, 1 << 20 = 1,048,576, and 16 << 20 = 16,777,216.
BENCHMARK(BM_ReadWorkbookFromMemory)->Arg(3000)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(BM_ReadWorkbookFromStream)->Arg(3000)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(BM_BuildWorkbookContainer)->Arg(3000)->Arg(1 << 20)->Arg(16 << 20);
