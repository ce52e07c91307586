// The manual page, --help and the README's CLI section describe the same
// tool: every option and command one of them names, the others name too; the
// page renders without warnings and is installed with the program.

#include "cli/cli_process.h"
#include "cli/script_command.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using tabulora::testing::ReadWholeFile;
using tabulora::testing::RunCliWithInput;
using tabulora::testing::TTempDirectory;

// The page is read from the source tree, and the install test below expects the installed copy to
// match this file byte for byte.
const fs::path kManualPage = fs::path(TABULORA_SOURCE_DIR) / "docs" / "tabulora-cli.1";

// The text without every occurrence of a piece.
std::string Without(std::string text, std::string_view piece) {
  // Each search resumes at the erase point, because erasing shifts the rest of the text back into
  // that position. For example, removing "ab" from "aabb" erases at 1 and leaves "ab", and the
  // next search from 1 finds nothing.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
    text.erase(at, piece.size());
  return text;
}

// The page as plain words: roff's escaped hyphens and font changes removed.
std::string ManualText() {
  std::string text = ReadWholeFile(kManualPage);
  // Font escapes go before the lone backslashes. With that order "\fB\-\-help\fR" becomes
  // "--help". Stripping backslashes first would leave "fB--helpfR", and Options would read that as
  // "--helpf".
  for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) text = Without(text, font);
  return Without(text, "\\");
}

// The README's section on the command-line tool.
std::string ReadmeCliSection() {
  const std::string readme = ReadWholeFile(fs::path(TABULORA_SOURCE_DIR) / "README.md");
  const std::size_t start = readme.find("## Command-line tool");
  // The section ends at the next second-level heading. If there is none, end is npos and substr
  // takes the rest of the file.
  const std::size_t end = readme.find("\n## ", start + 1);
  return readme.substr(start, end - start);
}

// Every "--name" in the text.
std::set<std::string> Options(const std::string& text) {
  std::set<std::string> options;
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    std::size_t end = at + 2;
    // Only a lowercase letter right after the dashes starts an option, so a rule such as "----"
    // yields nothing: neither dash pair has a letter after it.
    if (end >= text.size() || !std::islower(static_cast<unsigned char>(text[end]))) continue;
    // The name runs over lowercase letters, digits and hyphens, so "--no-progress," gives
    // "--no-progress" and the comma ends it.
    while (end < text.size() && (std::islower(static_cast<unsigned char>(text[end])) ||
                                 std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-'))
      ++end;
    // The set keeps each name once, so the sources are compared by the names they hold, not by how
    // often they repeat them.
    options.insert(text.substr(at, end - at));
  }
  return options;
}

// Whether the text holds the word with no letter right before or after it.
bool HasWord(const std::string& text, const std::string& word) {
  // The search steps one character at a time, so a later occurrence is still found after a
  // rejected one. For "cat" in "concat cat", the match at 3 follows a letter, and the one at 7
  // counts.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    // Only letters break a word here, so "paste" is not found inside "pastetext" but is found in
    // "paste," or "paste2".
    const bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]));
    const std::size_t end = at + word.size();
    const bool endsWord = end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
    if (startsWord && endsWord) return true;
  }
  return false;
}

// The help output is the reference set. An option named only in the page or only in the README
// makes the sets differ, so that fails too.
TEST(CliManual, HelpManualAndReadmeNameTheSameOptions) {
  const auto help = RunCliWithInput("--help");
  ASSERT_EQ(help.ExitCode, 0);
  const std::set<std::string> helpOptions = Options(help.Out);
  // Without this floor, a help text naming no options would match an equally empty page and
  // README.
  EXPECT_GT(helpOptions.size(), 15u);
  EXPECT_EQ(Options(ManualText()), helpOptions);
  EXPECT_EQ(Options(ReadmeCliSection()), helpOptions);
}

TEST(CliManual, ManualNamesEveryCommandAndScriptCommand) {
  const std::string manual = ManualText();
  // Each command must start a line with the roff bold macro ".B ", which survives ManualText
  // because only escapes are removed.
  for (const char* command : {"info", "cat", "convert", "run"})
    EXPECT_NE(manual.find(std::string(".B ") + command), std::string::npos) << command;
  // Script command names are searched only from the SCRIPT COMMANDS heading onward, so a mention
  // earlier on the page does not count.
  const std::string scriptSection = manual.substr(manual.find(".SH SCRIPT COMMANDS"));
  // The list comes from the same registry the binary uses, so adding a script command fails this
  // test until the page names it.
  for (const auto& command : tabulora::cli::ScriptCommands().Commands())
    EXPECT_TRUE(HasWord(scriptSection, command.Name)) << command.Name;
  // The version macro of the build must appear quoted after "Tabulora", so the page has to be
  // updated with each version.
  EXPECT_NE(manual.find(std::string("\"Tabulora ") + TABULORA_VERSION + "\""), std::string::npos)
      << "the page names the version being built";
}

TEST(CliManual, PageRendersWithoutWarnings) {
  // The test skips when groff is not at this path, rather than searching the PATH.
  if (!fs::exists("/usr/bin/groff")) GTEST_SKIP() << "groff is not installed";
  TTempDirectory folder;
  // -ww turns on all warnings and -z discards the formatted output, so only the warnings reach the
  // redirected file.
  const std::string command = "/usr/bin/groff -man -Tutf8 -ww -z '" + kManualPage.string() + "' 2> '" +
                              (folder.Path() / "warnings").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // A zero exit status alone does not prove a clean page, because warnings do not change it. The
  // captured stderr must be empty.
  EXPECT_EQ(ReadWholeFile(folder.Path() / "warnings"), "");
}

TEST(CliManual, InstallPutsTheProgramAndItsPageInPlace) {
  TTempDirectory prefix;
  // This installs only the cli component from the existing build tree into a fresh prefix, so the
  // program must already be built.
  const std::string command = std::string("'") + TABULORA_CMAKE_COMMAND + "' --install '" +
                              TABULORA_BINARY_DIR + "' --prefix '" + prefix.Path().string() +
                              "' --component cli > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const fs::path program = prefix.Path() / "bin" / "tabulora-cli";
  ASSERT_TRUE(fs::exists(program));
  // The installed program must keep its owner-execute bit, or the version run below could not
  // start it.
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
  const auto version = RunCliWithInput("--version");
  const std::string installedVersion = "'" + program.string() + "' --version > '" +
                                       (prefix.Path() / "version").string() + "'";
  ASSERT_EQ(std::system(installedVersion.c_str()), 0);
  // The installed program's --version must print exactly what the build-tree program prints.
  EXPECT_EQ(ReadWholeFile(prefix.Path() / "version"), version.Out);
  // The page lands under share/man/man1 with the same bytes as the source file.
  EXPECT_EQ(ReadWholeFile(prefix.Path() / "share" / "man" / "man1" / "tabulora-cli.1"),
            ReadWholeFile(kManualPage));
}

} // namespace
