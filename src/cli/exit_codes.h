#pragma once
// The exit status of tabulora-cli.

namespace tabulora::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitUsage = 1;         // bad command line
inline constexpr int kExitFileError = 2;     // a file could not be read or written
inline constexpr int kExitScriptFailed = 3;  // a script command failed

} // namespace tabulora::cli
