#pragma once
// Replaces a file's content so that the file is never left half written: the
// new content goes to a temporary file in the same folder, reaches the disk,
// and only then takes the file's name, in one rename. A failure on the way
// (a full disk, a folder without write permission, another program that
// replaced the file meanwhile) leaves the file as it was and no temporary
// file behind, and is told with the system's reason.

#include "platform/exceptions.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace tabulora {

// Why a file could not be replaced, as a text for the user: the system's
// reason ("No space left on device") or that another program replaced it.
class EFileReplaceError : public EdxException {
public:
  using EdxException::EdxException;
};

class TFileReplacement {
public:
  // Creates the temporary file beside ATarget and notes which file ATarget
  // is now. Raises EFileReplaceError when the temporary file cannot be made.
  explicit TFileReplacement(const std::filesystem::path& ATarget);
  // Removes the temporary file unless Commit succeeded.
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Where the new content is written. A write the system refuses puts the
  // stream in the bad state and is remembered (WriteFailure).
  std::ostream& Stream();
  // The system's reason for the first write that failed; empty while none has.
  std::u16string WriteFailure() const;

  // Writes out what the stream still buffers, waits until the content is on
  // the disk, gives it the permissions of the file it replaces and closes
  // it. Raises EFileReplaceError. (Commit does this when it has not been
  // done; a caller replacing several files finishes them all first.)
  void Finish();
  // Finishes the file and renames it over ATarget. Refused, with the file
  // left alone, when ATarget is no longer the file it was when this object
  // was made. Raises EFileReplaceError.
  void Commit();

private:
  class TBuffer;
  struct TIdentity;

  std::filesystem::path FTarget;
  std::filesystem::path FTemporary;
  std::unique_ptr<TIdentity> FTargetBefore;  // null when ATarget did not exist
  std::unique_ptr<TBuffer> FBuffer;
  std::unique_ptr<std::ostream> FStream;
  bool FFinished = false;
  bool FCommitted = false;
};

} // namespace tabulora
