// Feeds the inputs that once crashed a fuzz target to that target again:
//   tabulora_replay_<name> <folder> <prefix>
// runs LLVMFuzzerTestOneInput once on every file of the folder whose name
// starts with the prefix, as libFuzzer would. A crash, a trap or a sanitizer
// report ends the run with a failure; an exit status of 0 means every input
// went through.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize);

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <prefix>\n", argv[0]);
    return 2;
  }
  const std::string prefix = argv[2];
  std::vector<std::filesystem::path> inputs;
  for (const auto& item : std::filesystem::directory_iterator(argv[1]))
    if (item.is_regular_file() && item.path().filename().string().starts_with(prefix))
      inputs.push_back(item.path());
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "no input named %s* in %s\n", prefix.c_str(), argv[1]);
    return 1;
  }
  for (const auto& input : inputs) {
    std::printf("%s\n", input.filename().c_str());
    std::fflush(stdout);
    std::ifstream in(input, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
