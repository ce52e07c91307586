// The exact bytes the save flow writes for a representative book, pinned by
// a hash: work on the writer's speed must not change a single byte. When a
// change of the bytes is intended, the new hash goes here with the reason in
// the commit.

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "platform/text_measurer.h"
#include "styles/cell_style.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace tabulora {
namespace {

// Every kind of value, styles shared by many cells and a few of their own,
// texts short and long (some repeated), formulas, merged areas, sizes,
// hidden rows and columns, names, protection and a hidden sheet.
void FillRepresentativeBook(TcxSpreadSheetBook& book) {
  book.AddSheetPage(u"Zweite \u00DCbersicht");
  book.AddSheetPage(u"Hidden");
  book.SetPageVisible(2, false);
  for (std::int32_t page = 0; page < 2; ++page) {
    TcxSSBookSheet& sheet = book.Pages(page);
    for (std::int32_t row = 0; row < 300; ++row) {
      for (std::int32_t col = 0; col < 8; ++col) {
        auto cell = sheet.GetCellObject(col, row);
        switch ((row + col + page) % 8) {
          case 0: cell->SetText(std::u16string(u"text ") + char16_t(u'a' + row % 26)); break;
          case 1: cell->SetText(u"-" + std::u16string(1, char16_t(u'1' + col)) + u".25"); break;
          case 2: cell->SetText(row % 2 ? u"TRUE" : u"#DIV/0!"); break;
          case 3:
            cell->SetText(std::u16string(260 + row % 3, char16_t(u'\u4E00' + row % 5)));
            break;
          case 4: cell->SetText(u"=A" + std::u16string(1, char16_t(u'1' + row % 9)) + u"*2"); break;
          case 5: cell->SetDateTime(40000.5 + row); break;
          case 6: cell->SetPlainText(u"00" + std::u16string(1, char16_t(u'0' + row % 10))); break;
          default: cell->SetText(u"=SUM(B1:B3)&\"x\""); break;
        }
        TcxSSCellStyle& style = cell->Style();
        if (row % 7 == 0) style.Font().SetStyle(FontStyleBit(fsBold));
        if (row % 11 == 0) style.Font().SetName(u"Courier New");
        if (col == 3) style.Brush().SetBackgroundColor(5);
        if (row % 13 == 0) style.Borders().Bottom().SetStyle(lsDouble);
        if (col == 5) style.SetFormat(14);
        if (row % 17 == 0) style.SetHorzTextAlign(haCENTER);
        if (row % 19 == 0) style.SetWordBreak(true);
      }
    }
    sheet.SetMergedState({1, 310, 3, 312}, true);
    sheet.Cols().SetElementSize(2, 120);
    sheet.Cols().SetElementVisible(4, false);
    sheet.Rows().SetElementSize(5, 40);
    sheet.Rows().SetElementVisible(6, false);
  }
  book.Pages(1).SetProtected(true);
  book.DefineName(u"Block", 0, {0, 0, 3, 9});
  book.DefineName(u"Other", 1, {2, 2, 2, 2});
}

std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

TEST(BookSaveBytes, ARepresentativeBookIsWrittenByteForByteAsPinned) {
  TApproximateTextMeasurer measurer(96);
  TScopedTextMeasurer scoped(measurer);
  TCollectingMessageReporter reporter;
  TScopedMessageReporter scope(reporter);
  TcxSpreadSheetBook book;
  FillRepresentativeBook(book);
  std::ostringstream out;
  book.SaveToStream(out);
  const std::string bytes = out.str();
  // The book holds formulas that refer to their own cell (=A5*2 in A5): the
  // other formulas are computed all the same and saved with their results.
  EXPECT_EQ(bytes.size(), 139264u);
  EXPECT_EQ(Fnv1a(bytes), 7743086459161872660ull);
  // Saving twice gives the same bytes.
  std::ostringstream again;
  book.SaveToStream(again);
  EXPECT_EQ(again.str(), bytes);
}

} // namespace
} // namespace tabulora
