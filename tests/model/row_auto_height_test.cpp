// Automatic row height: wrapped texts grow and shrink their row while
// editing; after a file loaded every text counts by its font.

#include "book_formula_link.h"
#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "platform/text_measurer.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace tabulora {
namespace {

class RowAutoHeightTest : public ::testing::Test {
protected:
  void SetUp() override {
    link = std::make_unique<testing::TBookFormulaLink>(book);
    link->Install();
    auto cell = book.GetCellObject(1, 2);
    cell->Style().SetWordBreak(true);
  }
  TcxSSBookSheet& Sheet() { return book.Pages(0); }
  std::int32_t RowHeight(int row) { return Sheet().Rows().GetElementSize(row); }
  // The height a wrapped text of B3 needs, measured independently.
  std::int32_t WrappedHeight(const std::u16string& text) {
    TcxSSCellRec rec;
    Sheet().DataStorage().GetCellRec(1, 2, rec);
    const TcxSSFontRec& font = *rec.StylePtr->FontPtr;
    const auto lines = TextMeasurer().WrapText(font.FontHandle, text,
                                               Sheet().Cols().GetElementSize(1) - 4);
    return static_cast<std::int32_t>(lines.size()) * (font.Extents.Height + 2);
  }
  void Type(const std::u16string& text) { book.GetCellObject(1, 2)->SetText(text); }

  std::unique_ptr<testing::TBookFormulaLink> link;  // outlives the book's cache
  TcxSpreadSheetBook book;
  const std::u16string longText =
      u"a rather long sentence that cannot fit into one narrow column of the sheet";
};

TEST_F(RowAutoHeightTest, WrappedTextGrowsAndShrinksTheRow) {
  const std::int32_t defaultHeight = Sheet().Rows().DefaultSize();
  ASSERT_GT(WrappedHeight(longText), defaultHeight);
  Type(longText);
  EXPECT_EQ(RowHeight(2), WrappedHeight(longText));
  EXPECT_EQ(RowHeight(1), defaultHeight);

  const std::u16string mediumText = longText.substr(0, 30);
  ASSERT_LT(WrappedHeight(mediumText), WrappedHeight(longText));
  Type(mediumText);
  EXPECT_EQ(RowHeight(2), std::max(WrappedHeight(mediumText), defaultHeight));

  Type(u"short");
  EXPECT_EQ(RowHeight(2), defaultHeight);

  // Emptying the cell measures nothing: the row keeps what it has.
  Type(longText);
  const std::int32_t raised = RowHeight(2);
  Type(u"");
  EXPECT_EQ(RowHeight(2), raised);
}

TEST_F(RowAutoHeightTest, OnlyWrappedPlainTextCountsWhileEditing) {
  const std::int32_t defaultHeight = Sheet().Rows().DefaultSize();
  const struct {
    const char* Name;
    int Col;
    std::u16string Text;
  } cases[] = {{"text without word wrap", 3, longText},
               {"number", 1, u"123456789012345678901234567890"},
               {"date", 1, u"1/2/2013"},
               {"formula", 1, u"=\"" + longText + u"\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    book.GetCellObject(c.Col, 2)->SetText(c.Text);
    ASSERT_EQ(Sheet().DataStorage().HasCell(c.Col, 2), true);
    if (c.Col == 1) {
      EXPECT_EQ(Sheet().GetCellAutoHeight(1, 2), c.Name == std::string("number")
                                                     ? defaultHeight  // one line
                                                     : 0);
    } else {
      EXPECT_EQ(Sheet().GetCellAutoHeight(c.Col, 2), 0);
    }
    EXPECT_EQ(RowHeight(2), defaultHeight);
  }
}

TEST_F(RowAutoHeightTest, MergedAndNarrowCellsDoNotCount) {
  Sheet().DataStorage().MergeUnMerge({1, 2, 2, 2}, true);
  Type(longText);
  EXPECT_EQ(Sheet().GetCellAutoHeight(1, 2), 0);
  Sheet().DataStorage().MergeUnMerge({1, 2, 2, 2}, false);
  Sheet().Cols().SetElementSize(1, 4);
  EXPECT_EQ(Sheet().GetCellAutoHeight(1, 2), 0);
  Sheet().Cols().SetElementSize(1, 5);
  EXPECT_GT(Sheet().GetCellAutoHeight(1, 2), 0);
}

TEST_F(RowAutoHeightTest, SwitchedOffNothingChanges) {
  book.SetRowsAutoHeight(false);
  Type(longText);
  EXPECT_EQ(RowHeight(2), Sheet().Rows().DefaultSize());
  Sheet().ApplyAutoHeight(2);
  EXPECT_EQ(RowHeight(2), Sheet().Rows().DefaultSize());
}

// After a load (the formulas cache still marked loading, the book no longer
// loading) every text counts by its font: a row at the default height takes
// the measured height, a row with its own height from the file only grows.
TEST_F(RowAutoHeightTest, AfterLoadingEveryTextCountsByItsFont) {
  book.SetIsDataLoading(true);
  book.FormulasCache().SetIsLoading(true);
  for (int row : {5, 6, 7}) {
    auto cell = book.GetCellObject(0, row);
    cell->Style().Font().SetSize(row == 7 ? 8 : 28);
    cell->SetText(u"Zq");
  }
  Sheet().Rows().SetElementSize(6, 80);  // from the file
  const std::int32_t defaultHeight = Sheet().Rows().DefaultSize();
  for (int row : {5, 6, 7}) {
    Sheet().ApplyAutoHeight(row);
    EXPECT_EQ(RowHeight(row), row == 6 ? 80 : defaultHeight) << "no change while loading";
  }
  book.SetIsDataLoading(false);
  for (int row : {5, 6, 7}) Sheet().ApplyAutoHeight(row);
  book.FormulasCache().SetIsLoading(false);

  auto lineHeight = [&](int row) {
    TcxSSCellRec rec;
    Sheet().DataStorage().GetCellRec(0, row, rec);
    return rec.StylePtr->FontPtr->Extents.Height + 2;
  };
  ASSERT_GT(lineHeight(5), defaultHeight);
  ASSERT_LT(lineHeight(7), defaultHeight);
  EXPECT_EQ(RowHeight(5), lineHeight(5));
  EXPECT_EQ(RowHeight(6), 80);
  EXPECT_EQ(RowHeight(7), lineHeight(7));  // a small font may lower a default row
}

}  // namespace
}  // namespace tabulora

namespace tabulora {
namespace {

// The walk over all rows gives every row the height row by row would.
TEST(RowAutoHeights, AllRowsAsRowByRow) {
  TcxSpreadSheetBook byRow, atOnce;
  for (TcxSpreadSheetBook* book : {&byRow, &atOnce}) {
    book->SetRowsAutoHeight(false);
    for (int i = 0; i < 40; ++i) {
      const int col = (i * 7) % 9, row = (i * 13) % 31;
      auto cell = book->GetCellObject(col, row);
      cell->SetText(std::u16string(static_cast<std::size_t>(5 + i * 3), u'w') + u" end");
      cell->Style().SetWordBreak(i % 3 != 0);
    }
    book->ActiveSheet().Cols().SetElementSize(4, 30);
    book->SetRowsAutoHeight(true);
  }
  for (std::int32_t row = 0; row < byRow.ActiveSheet().RowCount(); ++row)
    byRow.ActiveSheet().ApplyAutoHeight(row);
  atOnce.ActiveSheet().ApplyAutoHeights();
  int grown = 0;
  for (std::int32_t row = 0; row < 32; ++row) {
    EXPECT_EQ(atOnce.ActiveSheet().Rows().GetElementSize(row),
              byRow.ActiveSheet().Rows().GetElementSize(row)) << row;
    grown += byRow.ActiveSheet().Rows().GetElementSize(row) > byRow.ActiveSheet().Rows().DefaultSize();
  }
  EXPECT_GT(grown, 0);
}

} // namespace
} // namespace tabulora
