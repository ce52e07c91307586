#include "platform/file_replacement.h"

#include "platform/resource_strings.h"
#include "platform/unicode_text.h"

#include <atomic>
#include <cerrno>
#include <streambuf>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulora {

namespace {

std::u16string SystemReason(int error) {
  return Utf8ToUtf16(std::system_category().message(error));
}

[[noreturn]] void RaiseSystemError(int error) { throw EFileReplaceError(SystemReason(error)); }

// A name for the temporary file next to the target, unique within this
// process and among processes (the process id is part of it).
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = target;
  temp += ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
  return temp;
}

} // namespace

// Which file a name stands for, and whether it was written since.
struct TFileReplacement::TIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  mode_t Mode = 0;

  static std::unique_ptr<TIdentity> Of(const std::filesystem::path& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return nullptr;
    return std::make_unique<TIdentity>(
        TIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_mode});
  }
  bool SameAs(const TIdentity& other) const {
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec;
  }
};

// The stream's buffer over the temporary file's descriptor. The first error
// of a write is kept; every later write fails at once.
class TFileReplacement::TBuffer : public std::streambuf {
public:
  explicit TBuffer(int descriptor) : FDescriptor(descriptor), FData(kSize) {
    setp(FData.data(), FData.data() + FData.size());
  }
  int Error() const { return FError; }
  int Descriptor() const { return FDescriptor; }
  // Closes the descriptor; a failure of the close is the last write error.
  void Close() {
    if (FDescriptor < 0) return;
    if (::close(FDescriptor) != 0 && FError == 0) FError = errno;
    FDescriptor = -1;
  }

protected:
  int_type overflow(int_type ch) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override { return Drain() ? 0 : -1; }

private:
  static constexpr std::size_t kSize = 64 * 1024;

  bool Drain() {
    const char* data = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0 && FError == 0) {
      const ssize_t written = ::write(FDescriptor, data, left);
      if (written < 0) {
        if (errno != EINTR) FError = errno;
        continue;
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    setp(FData.data(), FData.data() + FData.size());
    return FError == 0;
  }

  int FDescriptor;
  int FError = 0;
  std::vector<char> FData;
};

TFileReplacement::TFileReplacement(const std::filesystem::path& ATarget)
    : FTarget(ATarget), FTemporary(TemporaryPathFor(ATarget)), FTargetBefore(TIdentity::Of(ATarget)) {
  const int descriptor = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) RaiseSystemError(errno);
  FBuffer = std::make_unique<TBuffer>(descriptor);
  FStream = std::make_unique<std::ostream>(FBuffer.get());
}

TFileReplacement::~TFileReplacement() {
  if (FCommitted) return;
  FBuffer->Close();
  ::unlink(FTemporary.c_str());
}

std::ostream& TFileReplacement::Stream() { return *FStream; }

std::u16string TFileReplacement::WriteFailure() const {
  return FBuffer->Error() != 0 ? SystemReason(FBuffer->Error()) : std::u16string();
}

void TFileReplacement::Finish() {
  if (FFinished) return;
  FStream->flush();
  if (FBuffer->Error() == 0 && ::fsync(FBuffer->Descriptor()) != 0) RaiseSystemError(errno);
  // The new file keeps the permissions of the one it replaces.
  if (FBuffer->Error() == 0 && FTargetBefore) ::fchmod(FBuffer->Descriptor(), FTargetBefore->Mode & 07777);
  FBuffer->Close();
  if (FBuffer->Error() != 0) RaiseSystemError(FBuffer->Error());
  FFinished = true;
}

void TFileReplacement::Commit() {
  Finish();

  // Another program may have put a file of its own in the target's place
  // while this one was written: that file is not overwritten unseen. (A
  // target removed meanwhile leaves nothing to keep.)
  const std::unique_ptr<TIdentity> now = TIdentity::Of(FTarget);
  if (now && (!FTargetBefore || !now->SameAs(*FTargetBefore)))
    throw EFileReplaceError(ResString(TResString::sFileReplacedDuringSave));
  if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) RaiseSystemError(errno);
  FCommitted = true;

  // The rename itself reaches the disk with the folder; the file is in
  // place whether or not this succeeds.
  std::filesystem::path folder = FTarget.parent_path();
  if (folder.empty()) folder = ".";
  const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor >= 0) {
    ::fsync(folderDescriptor);
    ::close(folderDescriptor);
  }
}

} // namespace tabulora
