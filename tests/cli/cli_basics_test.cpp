/*
 * Runs the built command-line program through the shell and checks two things: help and version
 * exit with 0 and print the expected text, and an unknown option or no arguments exit with 1.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct TProcessResult {
  int ExitCode;
  std::string Output;
};

TProcessResult RunCli(const std::string& arguments) {
  // 2>&1 merges error output into the captured text, so the usage error message can be matched.
  const std::string command = std::string(TABULORA_CLI_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  TProcessResult result{-1, {}};
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.Output.append(buffer.data(), n);
  const int status = pclose(pipe);
  // -1 stands for a failed popen or a process that did not exit normally.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(CliBasics, HelpVersionAndUsageErrors) {
  const auto help = RunCli("--help");
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Output.find("Usage: tabulora-cli"), std::string::npos);

  const auto version = RunCli("--version");
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Output, std::string("tabulora-cli ") + TABULORA_VERSION + "\n");

  const auto bad = RunCli("--no-such-option");
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_NE(bad.Output.find("unknown command or option"), std::string::npos);

  EXPECT_EQ(RunCli("").ExitCode, 1);
}

} // namespace
