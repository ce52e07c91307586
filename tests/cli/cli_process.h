#pragma once
// Runs the built tabulora-cli (or another command) with arguments and a
// script on standard input, and hands back its exit status, standard output
// and standard error apart.

#include "support/test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace tabulora::testing {

struct TCliResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs a shell command with the input on standard input.
inline TCliResult RunCommand(const std::string& command, const std::string& input = {}) {
  TTempDirectory folder;
  const auto in = folder.Path() / "in.txt";
  const auto out = folder.Path() / "out.txt";
  const auto err = folder.Path() / "err.txt";
  std::ofstream(in, std::ios::binary) << input;
  const std::string line =
      command + " < '" + in.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
  const int status = std::system(line.c_str());
  TCliResult result;
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.Out = ReadWholeFile(out);
  result.Err = ReadWholeFile(err);
  return result;
}

inline TCliResult RunCliWithInput(const std::string& arguments, const std::string& input = {}) {
  return RunCommand(std::string(TABULORA_CLI_PATH) + " " + arguments, input);
}

// Runs a script against a new book.
inline TCliResult RunScript(const std::string& script, const std::string& options = {}) {
  return RunCliWithInput("run " + options, script);
}

} // namespace tabulora::testing
