/*
 * Writes one or all sheets of the book as text tables for convert. SheetFiles picks the pages and
 * their paths: the target itself for a single sheet, or the target's name with each caption
 * inserted for --sheet all. Every file is written and finished before any is committed, so a
 * failure while writing any sheet commits none of them.
 */
#include "cli/text_table_export.h"

#include "cli/command_line.h"
#include "cli/replacing_file.h"
#include "cli/script_command.h"
#include "cli/sheet_table.h"
#include "model/book.h"
#include "platform/unicode_text.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tabulora::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::u16string FileSafeCaption(std::u16string_view caption) {
  std::u16string safe(caption);
  for (char16_t& c : safe)
    if (c < 0x20 || c == 0x7F || std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos)
      c = u'_';
  return safe;
}

struct TSheetFile {
  std::int32_t Page;
  std::string Path;
};

// The pages to write and their files. With --sheet all, two captions that
// give the same file name (they differ only in replaced characters) get a
// number after the second.
std::vector<TSheetFile> SheetFiles(const TcxSpreadSheetBook& book, const TCliInvocation& invocation) {
  const std::string& target = invocation.Files[1];
  // Without --sheet the active sheet is written to the target path as given.
  if (!invocation.Sheet || *invocation.Sheet != "all") {
    const std::int32_t page = invocation.Sheet ? ChosenPage(book, *invocation.Sheet) : book.ActivePage();
    return {{page, target}};
  }
  std::vector<TSheetFile> files;
  std::vector<std::u16string> taken;
  for (std::int32_t page = 0; page < book.PageCount(); ++page) {
    const std::u16string caption = FileSafeCaption(book.Pages(page).Caption());
    std::u16string name = caption;
    // Names compare without regard to case: sheets "A", "a", "A" give "A", "a_2" and "A_3", since
    // "A_2" clashes with "a_2".
    for (int number = 2; std::any_of(taken.begin(), taken.end(), [&](const std::u16string& other) {
           return SameTextIgnoreCase(other, name);
         });
         ++number)
      name = caption + u"_" + ToUtf16(std::to_string(number));
    taken.push_back(name);
    files.push_back({page, SheetFileName(target, name)});
  }
  return files;
}

} // namespace

std::string SheetFileName(const std::string& target, std::u16string_view caption) {
  const std::filesystem::path path(target);
  std::filesystem::path name = path.stem();
  // The caption goes between stem and extension: "out/table.csv" with caption "Sales" gives
  // "out/table.Sales.csv".
  name += "." + ToUtf8(FileSafeCaption(caption));
  name += path.extension();
  return (path.parent_path() / name).string();
}

void ExportTextTables(TcxSpreadSheetBook& book, const TCliInvocation& invocation) {
  const std::optional<TRect> range = RangeOption(invocation.Range);
  const char separator = invocation.SeparatorOf(invocation.Target);
  const std::vector<TSheetFile> sheets = SheetFiles(book, invocation);
  std::vector<std::unique_ptr<TReplacingFile>> files;
  for (const TSheetFile& sheet : sheets) {
    // Every file stays open, in its own temporary file, until the commits below.
    auto& file = files.emplace_back(std::make_unique<TReplacingFile>(sheet.Path));
    if (invocation.Bom) file->Stream() << kByteOrderMark;
    WriteSheetTable(file->Stream(), book.Pages(sheet.Page), range, invocation.Content, separator);
    file->Finish();
  }
  for (const auto& file : files) file->Commit();
}

} // namespace tabulora::cli
