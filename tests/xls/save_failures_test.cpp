// Saving where the system refuses: into a folder without write permission,
// onto a full file system, and over a file another program replaces while
// the book is written. Each save fails with a message that names the file
// and gives the system's reason; the file that was there stays byte for
// byte, and no temporary file is left behind.

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "platform/unicode_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tabulora {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A book whose file is about a megabyte: far beyond the small file system
// and the file-size limit below.
void FillLargeBook(TcxSpreadSheetBook& book) {
  book.BeginUpdate();
  for (int row = 0; row < 20000; ++row)
    for (int col = 0; col < 4; ++col)
      book.GetCellObject(col, row)->SetText(u"text " + Utf8ToUtf16(std::to_string(row * 4 + col)));
  book.EndUpdate();
}

std::vector<std::uint8_t> SmallBookFile(const fs::path& file) {
  TcxSpreadSheetBook book;
  book.GetCellObject(0, 0)->SetText(u"kept");
  book.SaveToFile(file.string());
  return ReadFileBytes(file);
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::u16string SaveFailure(TcxSpreadSheetBook& book, const fs::path& file) {
  try {
    book.SaveToFile(file.string());
  } catch (const EdxException& e) {
    return e.Message();
  }
  return u"(saved)";
}

std::u16string Expected(const fs::path& file, std::u16string_view reason) {
  return FormatResString(TResString::sCannotSaveFile, {Utf8ToUtf16(file.string()), reason});
}

// What a save in a child process saw: its message, whether the file before
// it is unchanged, and the folder's entries afterwards. The child is needed
// where the test changes what the process may do (its user, its file
// system view, its file-size limit).
struct TChildSave {
  std::string Outcome;  // "unavailable" when the machine does not allow the set-up
  std::string Message;
  bool FileKept = false;
  std::vector<std::string> Entries;
};

TChildSave SaveInChild(const fs::path& folder, const std::function<bool()>& setUp) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {"pipe failed", {}, false, {}};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::ostringstream answer;
    if (!setUp()) {
      answer << "unavailable";
    } else {
      const fs::path file = folder / "book.xls";
      const std::vector<std::uint8_t> before = SmallBookFile(file);
      if (!setUp()) _exit(3);
      TcxSpreadSheetBook book;
      FillLargeBook(book);
      const std::string message = Utf16ToUtf8(SaveFailure(book, file));
      answer << "done\n" << message << '\n' << (ReadFileBytes(file) == before) << '\n';
      for (const std::string& name : FolderEntries(folder)) answer << name << '\n';
    }
    const std::string text = answer.str();
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], text.data(), text.size());
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::istringstream lines(text);
  TChildSave result;
  std::getline(lines, result.Outcome);
  std::getline(lines, result.Message);
  std::string kept;
  std::getline(lines, kept);
  result.FileKept = kept == "1";
  for (std::string name; std::getline(lines, name);) result.Entries.push_back(name);
  return result;
}

TEST(SaveFailures, FullFileSystemAndFileSizeLimitGiveTheSystemsReason) {
  TTempDirectory temp;
  const fs::path folder = temp.Path() / "disk";
  fs::create_directory(folder);
  // The set-up runs twice in the child: before the first file is written
  // (the file system) and after it (the limit), so each one's part that
  // must come first does.
  bool mounted = false;
  const auto smallFileSystem = [&folder, &mounted] {
    if (mounted) return true;
    // A file system of 256 KB of its own, seen by the child only.
    mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              mount("tabulora-test", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
    return mounted;
  };
  bool firstCall = true;
  const auto fileSizeLimit = [&firstCall] {
    if (std::exchange(firstCall, false)) return true;
    // Writes beyond 64 KB fail with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  struct TCase {
    const char* Name;
    std::function<bool()> SetUp;
    const char* Reason;
  };
  const TCase cases[] = {
      {"full file system", smallFileSystem, "No space left on device"},
      {"file-size limit", fileSizeLimit, "File too large"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TChildSave result = SaveInChild(folder, c.SetUp);
    if (result.Outcome == "unavailable") {
      std::cerr << "[ SKIPPED ] " << c.Name << ": this machine does not allow the set-up\n";
      continue;
    }
    ASSERT_EQ(result.Outcome, "done");
    EXPECT_EQ(result.Message, Utf16ToUtf8(Expected(folder / "book.xls", Utf8ToUtf16(c.Reason))));
    EXPECT_TRUE(result.FileKept);
    EXPECT_EQ(result.Entries, std::vector<std::string>{"book.xls"});
    fs::remove_all(folder / "book.xls");
  }
}

TEST(SaveFailures, ReadOnlyFolderGivesTheSystemsReason) {
  TTempDirectory temp;
  const fs::path folder = temp.Path() / "read-only";
  fs::create_directory(folder);
  fs::permissions(temp.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  bool written = false;
  const TChildSave result = SaveInChild(folder, [&folder, &written] {
    if (!std::exchange(written, true)) return true;
    // Root may write anywhere: the save then runs as another user.
    if (chmod(folder.c_str(), 0555) != 0) return false;
    return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
  });
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_EQ(result.Outcome, "done");
  EXPECT_EQ(result.Message, Utf16ToUtf8(Expected(folder / "book.xls", u"Permission denied")));
  EXPECT_TRUE(result.FileKept);
  EXPECT_EQ(result.Entries, std::vector<std::string>{"book.xls"});
}

TEST(SaveFailures, FileReplacedByAnotherProgramDuringTheSaveIsKept) {
  TTempDirectory temp;
  const fs::path file = temp.Path() / "book.xls";
  SmallBookFile(file);
  TcxSpreadSheetBook book;
  FillLargeBook(book);
  // Halfway through, another process puts a file of its own in the place.
  bool replaced = false;
  book.OnProgress = [&](TcxCustomSpreadSheetBook&, std::int32_t percent) {
    if (percent < 50 || std::exchange(replaced, true)) return;
    const std::string command = "printf 'the other program' > '" + file.string() + ".new' && mv '" +
                                file.string() + ".new' '" + file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  };
  EXPECT_EQ(SaveFailure(book, file), Expected(file, ResString(TResString::sFileReplacedDuringSave)));
  ASSERT_TRUE(replaced);
  const std::vector<std::uint8_t> now = ReadFileBytes(file);
  EXPECT_EQ(std::string(now.begin(), now.end()), "the other program");
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"book.xls"});
  EXPECT_TRUE(book.DocumentModified());

  // Without interference the same book saves.
  book.OnProgress = nullptr;
  book.SaveToFile(file.string());
  TcxSpreadSheetBook again;
  again.LoadFromFile(file.string());
  EXPECT_EQ(again.Pages(0).DataStorage().GetCellEditText(3, 19999), u"text 79999");
}

} // namespace
} // namespace tabulora
