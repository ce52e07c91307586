// tabulora-cli: the Tabulora engine for scripts and batch work.

#include <cstring>
#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "Usage: tabulora-cli [OPTIONS] COMMAND [ARGS...]\n"
    "\n"
    "The Tabulora workbook engine for scripts: inspect, print, convert and edit\n"
    "Excel 97-2003 (.xls) workbooks.\n"
    "\n"
    "Options:\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 1;
  }
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (first == "--version") {
    std::cout << "tabulora-cli " << TABULORA_VERSION << '\n';
    return 0;
  }
  std::cerr << "tabulora-cli: unknown command or option '" << first << "'\n"
            << "Try 'tabulora-cli --help'.\n";
  return 1;
}
