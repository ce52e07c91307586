// One style change over a rectangle: every cell in column order, font styles
// read and written back, one undo step, and a failure that leaves the book
// unlocked with the cells changed before it.

#include "history_test_support.h"

#include "editing/cells_style_change.h"
#include "platform/resource_strings.h"

#include <stdexcept>

namespace tabulora::testing {
namespace {

class CellsStyleChange : public THistoryTest {
protected:
  TcxSSBookSheet& Sheet() { return Book.Pages(0); }
  TFontStyles FontStyles(std::int32_t col, std::int32_t row) { return std::get<1>(State(col, row).Font); }
};

TEST_F(CellsStyleChange, EveryCellColumnByColumnAsOneUndoStep) {
  Style(0, 0, [](TcxSSCellStyle& s) { s.Font().SetStyle(FontStyleBit(fsItalic)); });
  Write(1, 1, u"text");
  const std::int32_t steps = UndoCount();
  const std::vector<TCellState> before = States({0, 0, 2, 1});

  std::vector<std::pair<std::int32_t, std::int32_t>> visited;
  ChangeCellsStyle(Sheet(), {0, 0, 2, 1}, [&](TcxSSCellStyle& style, TFontStyles& fontStyles) {
    visited.emplace_back(style.Col(), style.Row());
    fontStyles |= FontStyleBit(fsBold);
    style.SetHorzTextAlign(haCENTER);
  });

  const std::vector<std::pair<std::int32_t, std::int32_t>> columnOrder{{0, 0}, {0, 1}, {1, 0},
                                                                        {1, 1}, {2, 0}, {2, 1}};
  EXPECT_EQ(visited, columnOrder);
  // The font style set comes from each cell and goes back to it.
  EXPECT_EQ(FontStyles(0, 0), FontStyleBit(fsBold) | FontStyleBit(fsItalic));
  EXPECT_EQ(FontStyles(2, 1), FontStyleBit(fsBold));
  EXPECT_EQ(std::get<1>(State(1, 1).Style), haCENTER);
  EXPECT_EQ(State(1, 1).Text, u"text");
  ASSERT_EQ(UndoCount(), steps + 1);
  EXPECT_EQ(History().UndoActions().Child()->Description(), ResString(TResString::sHistFormatCells));

  History().Undo(1);
  EXPECT_EQ(States({0, 0, 2, 1}), before);
}

TEST_F(CellsStyleChange, AFailureStopsTheLoopAndLeavesTheBookUnlocked) {
  int changed = 0;
  EXPECT_THROW(ChangeCellsStyle(Sheet(), {0, 0, 0, 4},
                                [&](TcxSSCellStyle& style, TFontStyles&) {
                                  if (style.Row() == 2) throw std::runtime_error("style failed");
                                  style.SetHorzTextAlign(haRIGHT);
                                  ++changed;
                                }),
               std::runtime_error);
  EXPECT_EQ(changed, 2);
  EXPECT_FALSE(Book.Listener().IsLocked());
  EXPECT_TRUE(Book.AutoRecalc());
  EXPECT_EQ(std::get<1>(State(0, 1).Style), haRIGHT);
  EXPECT_FALSE(State(0, 3).HasRecord);
  // The cells changed before the failure are one step, and the history takes new steps.
  History().Undo(1);
  EXPECT_FALSE(State(0, 0).HasRecord);
  EXPECT_FALSE(State(0, 1).HasRecord);
  Write(5, 5, u"after");
  EXPECT_EQ(UndoCount(), 1);
}

} // namespace
} // namespace tabulora::testing
