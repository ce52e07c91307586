// The third-party sample workbooks painted: every sheet of every workbook
// that loads is painted at its top and around the end of its used range,
// and every plainly visible text (dark on no fill, outside merged areas)
// leaves dark pixels inside its own cell.

#include "view_test_support.h"

#include "model/header.h"
#include "platform/exceptions.h"
#include "styles/excel_palette.h"
#include "support/test_support.h"
#include "view/grid_navigation.h"

#include <QFontDatabase>
#include <QImage>
#include <QRawFont>

#include <algorithm>
#include <iostream>
#include <map>

namespace tabulora::testing {
namespace {

// Whether some installed font has a glyph for each character (this
// machine's fonts may lack scripts such as Chinese or Thai; a desktop's
// fonts usually have them).
bool FontsCanShow(const std::u16string& text) {
  static std::map<char16_t, bool> known;
  static const QStringList families = QFontDatabase::families();
  for (const char16_t c : text) {
    if (c < 0x80) continue;
    auto found = known.find(c);
    if (found == known.end()) {
      const bool shown = std::any_of(families.begin(), families.end(), [c](const QString& family) {
        return QRawFont::fromFont(QFont(family)).supportsCharacter(QChar(c));
      });
      found = known.emplace(c, shown).first;
    }
    if (!found->second) return false;
  }
  return true;
}

// A text that must show: a visible character the fonts hold, in black or
// the automatic colour, on no fill, in a cell of a size that can hold some of it.
bool PlainlyVisible(const TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row) {
  const TcxSSDataStorage& storage = sheet.DataStorage();
  TRect area;
  const TcxSSStoredCell* cell = storage.OwnCell(col, row);
  if (!cell || storage.CheckInMergeRange({col, row}, area)) return false;
  const TcxSSCellStyleRec* style = cell->StylePtr;
  if (!style || !style->FontPtr || style->BrushStyle != fsSolid || style->BrushBkColor < kPaletteColorCount ||
      style->HorzAlign == haFILL)
    return false;
  if (sheet.Cols().GetElementSize(col) < 12 || sheet.Rows().GetElementSize(row) < 12) return false;
  TcxSSColor color = style->FontPtr->FontColor;
  const std::u16string text = storage.GetCellDisplayText(col, row, color);
  const bool dark = color == 0 || color >= kPaletteColorCount;
  return dark && std::any_of(text.begin(), text.end(), [](char16_t c) { return c > u' '; }) &&
         FontsCanShow(text);
}

TEST(CorpusPaint, EveryVisibleTextOfTheSampleWorkbooksIsPaintedInItsCell) {
  const auto corpus = CorpusDirectory();
  if (!corpus) GTEST_SKIP() << "sample workbooks not present";
  int sheets = 0;
  int texts = 0;
  for (const TCorpusEntry& entry : CorpusCatalogue(*corpus)) {
    if (entry.Category != "biff8") continue;
    SCOPED_TRACE(entry.File.string());
    TViewTestBook fixture;
    try {
      fixture.Book().LoadFromFile(entry.File.string());
    } catch (const EdxException&) {
      // Loading is the reader's business (its own corpus tests); what
      // loaded, and the empty book a failure leaves, is painted all the same.
    }
    for (std::int32_t page = 0; page < fixture.Book().PageCount(); ++page) {
      const TcxSSBookSheet& sheet = fixture.Book().Pages(page);
      ++sheets;
      const std::int32_t lastCol = std::min(std::max(sheet.ContentColCount() - 1, 0), kSheetColumnCount - 1);
      const std::int32_t lastRow = std::min(std::max(sheet.ContentRowCount() - 1, 0), kSheetRowCount - 1);
      const TRect ranges[] = {{0, 0, 15, 50},
                              {std::max(lastCol - 15, 0), std::max(lastRow - 50, 0), lastCol, lastRow}};
      for (const TRect& range : ranges) {
        const QImage image = PaintCells(sheet, range);
        ASSERT_FALSE(image.isNull());
        for (std::int32_t row = range.Top; row <= range.Bottom; ++row) {
          for (std::int32_t col = range.Left; col <= range.Right; ++col) {
            if (!PlainlyVisible(sheet, col, row)) continue;
            ++texts;
            EXPECT_GT(DarkPixels(image, CellBox(sheet, range, col, row)), 0)
                << "sheet " << page << ", cell " << col << "," << row;
          }
        }
      }
    }
  }
  std::cout << "[corpus] painted " << sheets << " sheets, " << texts << " visible texts checked\n";
  EXPECT_GT(texts, 100);
}

} // namespace
} // namespace tabulora::testing
