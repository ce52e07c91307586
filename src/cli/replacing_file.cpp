/*
 * Wraps the engine's TFileReplacement so that any failure while creating, finishing or committing
 * it comes out as EFileError with the target's path and the engine's message in UTF-8.
 */
#include "cli/replacing_file.h"

#include "platform/unicode_text.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tabulora::cli {

namespace {

// Runs a step of the replacement, giving its failure the tool's form.
template <class TStep>
void Step(const std::filesystem::path& target, TStep step) {
  try {
    step();
  } catch (const EFileReplaceError& e) {
    throw EFileError(target.string(), Utf16ToUtf8(e.Message()));
  }
}

} // namespace

TReplacingFile::TReplacingFile(std::filesystem::path target) : FTarget(std::move(target)) {
  std::error_code error;
  // A folder target is refused before any temporary file is made; the error_code overload keeps a
  // failing check from throwing here.
  if (std::filesystem::is_directory(FTarget, error)) throw EFileError(FTarget.string(), std::strerror(EISDIR));
  Step(FTarget, [this] { FFile = std::make_unique<TFileReplacement>(FTarget); });
}

TReplacingFile::~TReplacingFile() = default;

std::ostream& TReplacingFile::Stream() { return FFile->Stream(); }

void TReplacingFile::Finish() {
  Step(FTarget, [this] { FFile->Finish(); });
}

void TReplacingFile::Commit() {
  Step(FTarget, [this] { FFile->Commit(); });
}

} // namespace tabulora::cli
