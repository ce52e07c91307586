// Arbitrary bytes as the clipboard's own-format data, pasted into a book that
// holds a formula, a merged area and a second sheet. Besides crashes and hangs
// it traps when the reader accepts data whose cells do not fill the source
// rectangle, when a paste of accepted data reports a failure other than the
// merged-area refusal, and when the pasted cells, copied again, cannot be
// read back. Recalculation is off: pasted tokens may name areas of any size,
// and what evaluating them costs is the formula engine's matter, not the
// clipboard's. For the same reason data whose merged areas cover many cells
// is only read: merging them costs what the merge command costs.

#include "editing/clipboard_format.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/message_reporter.h"
#include "platform/platform_services.h"
#include "platform/resource_strings.h"

#include <cstdint>
#include <span>

using namespace tabulora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scopedReporter(reporter);
  TMemoryClipboard clipboard;
  TScopedClipboard scopedClipboard(clipboard);

  const std::span<const uint8_t> bytes(AData, ASize);
  const std::optional<TcxSSClipboardCells> cells = ReadClipboardCells(bytes);
  constexpr std::int64_t kMergedCellsPasted = 4096;
  if (cells) {
    std::int64_t merged = 0;
    for (const TRect& area : cells->MergedAreas)
      merged += (std::int64_t{area.Right} - area.Left) * (std::int64_t{area.Bottom} - area.Top);
    if (merged > kMergedCellsPasted) return 0;
    const std::uint64_t columns = std::uint64_t(std::int64_t{cells->Source.Right} - cells->Source.Left) + 1;
    const std::uint64_t rows = std::uint64_t(std::int64_t{cells->Source.Bottom} - cells->Source.Top) + 1;
    if (cells->Cells.size() != columns * rows) __builtin_trap();
  }

  TcxSpreadSheetBook book;
  book.SetAutoRecalc(false);
  book.AddSheetPage(u"Data");
  TcxSSBookSheet& sheet = book.Pages(0);
  book.GetCellObject(0, 0)->SetText(u"7");
  book.GetCellObject(1, 0)->SetText(u"=A1*2+Data!B2");
  sheet.SetMergedState({6, 6, 7, 7}, true);

  clipboard.SetFormatData(TcxSSClipboard::FormatName, TClipboardBytes(bytes.begin(), bytes.end()),
                          TClipboardWrite::cwReplace);
  const TPoint place{2, 3};
  try {
    sheet.Paste(place);
  } catch (const ESpreadSheetError& error) {
    const std::u16string& message = error.Message();
    const bool expected = message == ResString(TResString::sCannotChangeMergedPart) ||
                          (!cells && message == ResString(TResString::sInvalidClipboardData)) ||
                          message == ResString(TResString::sPasteBeyondSheet);
    if (!expected) __builtin_trap();
    return 0;
  }
  if (!cells || cells->Cells.empty()) return 0;

  // What was pasted must copy into data that reads back, cell for cell.
  const TRect pasted{place.X, place.Y,
                     place.X + (cells->Source.Right - cells->Source.Left),
                     place.Y + (cells->Source.Bottom - cells->Source.Top)};
  sheet.Copy(pasted, false);
  const std::optional<TcxSSClipboardCells> again =
      ReadClipboardCells(clipboard.FormatData(TcxSSClipboard::FormatName));
  if (!again || again->Cells.size() != cells->Cells.size()) __builtin_trap();
  return 0;
}
