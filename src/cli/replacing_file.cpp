#include "cli/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace tabulora::cli {

namespace {

// Unique within this process and among processes (the process id is part of it).
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = target;
  temp += ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
  return temp;
}

std::string ErrnoText() { return std::strerror(errno); }

} // namespace

TReplacingFile::TReplacingFile(std::filesystem::path target)
    : FTarget(std::move(target)), FTemporary(TemporaryPathFor(FTarget)) {
  std::error_code error;
  if (std::filesystem::is_directory(FTarget, error)) Fail(std::strerror(EISDIR));
  FStream.open(FTemporary, std::ios::binary | std::ios::trunc);
  if (!FStream) Fail(ErrnoText());
}

TReplacingFile::~TReplacingFile() {
  if (FCommitted) return;
  FStream.close();
  std::error_code error;
  std::filesystem::remove(FTemporary, error);
}

void TReplacingFile::Fail(const std::string& reason) const { throw EFileError(FTarget.string(), reason); }

void TReplacingFile::Finish() {
  FStream.close();
  if (!FStream) Fail("writing failed");
  const int fd = ::open(FTemporary.c_str(), O_RDONLY);
  if (fd < 0) Fail(ErrnoText());
  const int rc = ::fsync(fd);
  const std::string reason = rc != 0 ? ErrnoText() : std::string();
  ::close(fd);
  if (rc != 0) Fail(reason);
}

void TReplacingFile::Commit() {
  std::error_code error;
  const auto status = std::filesystem::status(FTarget, error);
  if (!error && std::filesystem::exists(status))
    std::filesystem::permissions(FTemporary, status.permissions(), error);
  std::filesystem::rename(FTemporary, FTarget, error);
  if (error) Fail(error.message());
  FCommitted = true;
}

} // namespace tabulora::cli
