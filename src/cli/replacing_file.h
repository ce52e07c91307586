#pragma once
// Files the tool writes: each is written beside its target under a temporary
// name, flushed to the disk, and only then renamed over the target, so that
// a failure never leaves a partial file or destroys the file it would
// replace. A file never committed is removed.

#include "platform/file_replacement.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace tabulora::cli {

// A file that cannot be read or written; the message says why.
class EFileError : public std::runtime_error {
public:
  EFileError(std::string path, const std::string& reason)
      : std::runtime_error(reason), FPath(std::move(path)) {}
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

// The engine's file replacement (platform/file_replacement.h) with the
// tool's error: EFileError names the file and gives the system's reason.
class TReplacingFile {
public:
  // Creates the temporary file; EFileError when the folder does not take it
  // or the target is a folder.
  explicit TReplacingFile(std::filesystem::path target);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  std::ostream& Stream();
  // Closes the temporary file and brings its bytes to the disk; EFileError
  // when anything of it failed.
  void Finish();
  // Renames the finished file over the target, which keeps the permissions
  // of a file it replaces; EFileError when the rename fails or another
  // program replaced the target meanwhile.
  void Commit();

private:
  std::filesystem::path FTarget;
  std::unique_ptr<TFileReplacement> FFile;
};

} // namespace tabulora::cli
