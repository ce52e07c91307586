#include "model/merged_cells.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace tabulora {
namespace {

// Records merge flags and history brackets; rows above RowLimit are not allowed.
class TFakeMergeOwner : public IcxMergedCellsOwner {
public:
  void SetCellMergeFlag(std::int32_t col, std::int32_t row, bool merged) override {
    Flags[{col, row}] = merged;
  }
  bool IsRowAllowed(std::int32_t row) const override { return row <= RowLimit; }
  bool BeginMergeAction(const TRect& rect, bool isMerge) override {
    Actions.push_back({rect, isMerge});
    ++OpenActions;
    return true;
  }
  void EndMergeAction() override { --OpenActions; }

  std::map<std::pair<int, int>, bool> Flags;
  std::vector<std::pair<TRect, bool>> Actions;
  int OpenActions = 0;
  std::int32_t RowLimit = INT32_MAX;
};

TRect R(int l, int t, int r, int b) { return {l, t, r, b}; }

TEST(MergedCells, EmptyListAnswersNeutrally) {
  TcxSSMergedCellsStorage list;
  TRect found;
  EXPECT_FALSE(list.FindMergeAt({4, 7}, found));
  EXPECT_EQ(found, R(4, 7, 4, 7));
  EXPECT_EQ(list.ExpandToMerges(R(3, 5, 1, 2)), R(1, 2, 3, 5));
  EXPECT_TRUE(list.Rects().empty());
  EXPECT_FALSE(list.GetMergeRect(0, found));
  EXPECT_EQ(found, R(-1, -1, -1, -1));
}

TEST(MergedCells, MergeStoresHalfOpenAndSetsFlagsInsideHistoryBracket) {
  TFakeMergeOwner owner;
  TcxSSMergedCellsStorage list(&owner);
  list.ApplyMerge(R(1, 1, 2, 3), true);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.StoredRects()[0], R(1, 1, 3, 4));
  EXPECT_EQ(list.Rects()[0], R(1, 1, 2, 3));
  EXPECT_EQ(owner.Flags.size(), 6u);
  for (auto [cell, merged] : owner.Flags) EXPECT_TRUE(merged) << cell.first << "," << cell.second;
  ASSERT_EQ(owner.Actions.size(), 1u);
  EXPECT_EQ(owner.Actions[0].first, R(1, 1, 2, 3));
  EXPECT_EQ(owner.OpenActions, 0);
}

TEST(MergedCells, MergeOverlappingAreaUnitesAndSplitRemovesWholeArea) {
  TFakeMergeOwner owner;
  TcxSSMergedCellsStorage list(&owner);
  list.ApplyMerge(R(1, 1, 2, 2), true);  // B2:C3
  list.ApplyMerge(R(0, 0, 1, 1), true);  // A1:B2 cuts B2:C3
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Rects()[0], R(0, 0, 2, 2));
  owner.Flags.clear();
  list.ApplyMerge(R(1, 1, 1, 1), false);  // splitting one cell splits it all
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(owner.Flags.size(), 9u);
  for (auto [cell, merged] : owner.Flags) EXPECT_FALSE(merged);
}

TEST(MergedCells, MergeSkipsRowsThatAreNotAllowed) {
  TFakeMergeOwner owner;
  owner.RowLimit = 1;
  TcxSSMergedCellsStorage list(&owner);
  list.ApplyMerge(R(0, 0, 0, 3), true);
  EXPECT_EQ(owner.Flags.size(), 2u);
  EXPECT_EQ(list.Count(), 1);
}

TEST(MergedCells, ExpandToMergesFollowsChains) {
  struct TCase {
    TcxSSRectsArray Areas;  // inclusive
    TRect Input, Expected;
  };
  const TCase cases[] = {
      {{R(1, 1, 3, 3)}, R(2, 2, 2, 2), R(1, 1, 3, 3)},
      // The second area only meets the rectangle after the first widening.
      {{R(1, 1, 2, 2), R(2, 0, 3, 0)}, R(0, 0, 1, 1), R(0, 0, 3, 2)},
      // A chain discovered in reverse list order.
      {{R(6, 6, 7, 7), R(4, 4, 6, 6), R(2, 2, 4, 4)}, R(2, 2, 2, 2), R(2, 2, 7, 7)},
      // An area touching the corner only is not a crossing one.
      {{R(3, 3, 4, 4)}, R(0, 0, 2, 2), R(0, 0, 2, 2)},
      // Reversed input is normalised first.
      {{R(1, 1, 3, 3)}, R(3, 3, 0, 0), R(0, 0, 3, 3)},
  };
  for (const TCase& c : cases) {
    TcxSSMergedCellsStorage list;
    for (TRect a : c.Areas) list.AddMerge({a.Left, a.Top, a.Right + 1, a.Bottom + 1});
    EXPECT_EQ(list.ExpandToMerges(c.Input), c.Expected)
        << c.Input.Left << "," << c.Input.Top << "," << c.Input.Right << "," << c.Input.Bottom;
  }
}

TEST(MergedCells, FindMergeAtAgreesWithScanForManyAreas) {
  // Enough areas that the index is used, including overlapping ones, where
  // the first in list order must win.
  TcxSSMergedCellsStorage list;
  TcxSSRectsArray stored;
  for (int i = 0; i < 200; ++i) {
    const int top = (i * 37) % 300, left = (i * 11) % 40;
    stored.push_back({left, top, left + 1 + i % 3, top + 1 + (i * 7) % 25});
  }
  stored.push_back({0, 0, 50, 400});  // covers everything, last in the list
  list.AddMerges(stored);
  for (int y = 0; y < 330; y += 3)
    for (int x = 0; x < 45; x += 2) {
      int expected = -1;
      for (std::size_t i = 0; i < stored.size(); ++i) {
        const TRect& a = stored[i];
        if (x >= a.Left && x < a.Right && y >= a.Top && y < a.Bottom) {
          expected = static_cast<int>(i);
          break;
        }
      }
      TRect found;
      ASSERT_EQ(list.FindMergeAt({x, y}, found), expected >= 0);
      if (expected >= 0) {
        ASSERT_EQ(found, stored[expected]) << x << "," << y;
      }
    }
  // The index follows changes of the list.
  list.DeleteMerge(static_cast<int>(stored.size()) - 1);
  TRect found;
  EXPECT_FALSE(list.FindMergeAt({49, 399}, found));
}

TEST(MergedCells, FindMergeAtFollowsAreasAppendedOneByOne) {
  // Areas appended one at a time go into the index without a rebuild; the
  // answers stay those of a scan in list order, overlapping areas included.
  TcxSSMergedCellsStorage list;
  TcxSSRectsArray stored;
  auto expectScanAnswers = [&](int step) {
    for (int y = step % 5; y < 330; y += 7)
      for (int x = step % 3; x < 45; x += 5) {
        int expected = -1;
        for (std::size_t i = 0; i < stored.size() && expected < 0; ++i)
          if (x >= stored[i].Left && x < stored[i].Right && y >= stored[i].Top && y < stored[i].Bottom)
            expected = static_cast<int>(i);
        TRect found;
        ASSERT_EQ(list.FindMergeAt({x, y}, found), expected >= 0) << step << ": " << x << "," << y;
        if (expected >= 0) {
          ASSERT_EQ(found, stored[expected]) << step << ": " << x << "," << y;
        }
      }
  };
  for (int i = 0; i < 300; ++i) {
    const int top = (i * 37) % 300, left = (i * 11) % 40;
    stored.push_back({left, top, left + 1 + i % 3, top + 1 + (i * 7) % 25});
    list.AddMerge(stored.back());
    expectScanAnswers(i);
    if (i == 150) {
      // Any other change drops the index; appends build it up again.
      list.DeleteMerge(3);
      stored.erase(stored.begin() + 3);
      expectScanAnswers(i);
    }
  }
}

TEST(MergedCells, WholeRowAndColumnInsertion) {
  struct TCase {
    TRect Area;      // inclusive
    TRect Inserted;  // stored form
    TcxSSCellsModify Mode;
    TRect Expected;  // inclusive
    bool Grown;
  };
  const TCase cases[] = {
      {R(0, 5, 1, 6), R(0, 4, 0, 5), msAllRow, R(0, 6, 1, 7), false},   // below: moves
      {R(0, 2, 1, 4), R(0, 4, 0, 5), msAllRow, R(0, 2, 1, 5), true},    // straddles: grows
      {R(0, 1, 1, 3), R(0, 4, 0, 5), msAllRow, R(0, 1, 1, 3), false},   // above: unchanged
      {R(0, 4, 0, 4), R(0, 4, 0, 6), msAllRow, R(0, 6, 0, 6), false},   // starts at the line
      {R(3, 0, 5, 1), R(4, 0, 6, 0), msAllCol, R(3, 0, 7, 1), true},    // columns grow
      {R(3, 0, 5, 1), R(2, 0, 3, 0), msAllCol, R(4, 0, 6, 1), false},   // columns move
      {R(3, 3, 5, 5), R(0, 0, 2, 2), msShiftRow, R(3, 3, 5, 5), false}, // not whole rows
  };
  for (const TCase& c : cases) {
    TFakeMergeOwner owner;
    TcxSSMergedCellsStorage list(&owner);
    list.AddMerge({c.Area.Left, c.Area.Top, c.Area.Right + 1, c.Area.Bottom + 1});
    list.InsertUpdate(c.Inserted, c.Mode);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Rects()[0], c.Expected) << c.Area.Top << "/" << c.Area.Left;
    // A grown area flags the cells of its inserted part, the ones new to it;
    // its other cells keep their state, so deleting the part restores them.
    const TRect& e = c.Expected;
    std::map<std::pair<int, int>, bool> flagged;
    if (c.Grown)
      for (int col = e.Left; col <= e.Right; ++col)
        for (int row = e.Top; row <= e.Bottom; ++row)
          if (c.Mode == msAllRow ? row >= c.Inserted.Top && row < c.Inserted.Bottom
                                 : col >= c.Inserted.Left && col < c.Inserted.Right)
            flagged[{col, row}] = true;
    EXPECT_EQ(owner.Flags, flagged);
  }
}

TEST(MergedCells, WholeRowAndColumnDeletion) {
  struct TCase {
    TRect Area;     // inclusive
    TRect Deleted;  // stored form
    TcxSSCellsModify Mode;
    bool Kept;
    TRect Expected;  // inclusive
  };
  const TCase cases[] = {
      {R(0, 3, 1, 8), R(0, 5, 0, 7), msAllRow, true, R(0, 3, 1, 6)},    // shrinks at its far edge
      {R(0, 9, 1, 12), R(0, 5, 0, 7), msAllRow, true, R(0, 7, 1, 10)},  // below: moves up
      {R(0, 6, 1, 10), R(0, 5, 0, 7), msAllRow, true, R(0, 5, 1, 8)},   // starts inside: cut
      {R(0, 3, 1, 5), R(0, 5, 0, 9), msAllRow, true, R(0, 3, 1, 4)},    // ends inside: cut
      {R(0, 3, 1, 3), R(0, 3, 0, 4), msAllRow, false, {}},              // its only row deleted
      {R(0, 0, 1, 0), R(0, 0, 0, 1), msAllRow, false, {}},
      {R(2, 0, 4, 1), R(0, 0, 1, 0), msAllCol, true, R(1, 0, 3, 1)},
      {R(2, 0, 4, 1), R(2, 0, 5, 0), msAllCol, false, {}},
      {R(0, 1, 1, 2), R(0, 5, 0, 7), msAllRow, true, R(0, 1, 1, 2)},    // above: unchanged
  };
  for (const TCase& c : cases) {
    TcxSSMergedCellsStorage list;
    list.AddMerge({c.Area.Left, c.Area.Top, c.Area.Right + 1, c.Area.Bottom + 1});
    list.DeleteUpdate(c.Deleted, c.Mode);
    ASSERT_EQ(list.Count(), c.Kept ? 1 : 0) << c.Area.Top << "/" << c.Area.Left;
    if (c.Kept) {
      EXPECT_EQ(list.Rects()[0], c.Expected) << c.Area.Top << "/" << c.Area.Left;
    }
  }
}

TEST(MergedCells, DeletionRemovesEveryEmptiedAreaInOneWalk) {
  TcxSSMergedCellsStorage list;
  list.AddMerges({{0, 2, 1, 3}, {0, 3, 1, 4}, {0, 6, 2, 8}});
  list.DeleteUpdate({0, 2, 0, 4}, msAllRow);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.StoredRects()[0], R(0, 4, 2, 6));
}

TEST(MergedCells, ListOperations) {
  TcxSSMergedCellsStorage list;
  list.AddMerges({{0, 0, 2, 2}, {5, 5, 6, 8}, {2, 2, 4, 4}});
  EXPECT_TRUE(list.IntersectMerge({1, 1, 3, 3}));
  EXPECT_FALSE(list.IntersectMerge({4, 0, 5, 5}));
  EXPECT_EQ(list.IntersectMergedCells({1, 1, 3, 3}).size(), 2u);
  EXPECT_TRUE(list.IntersectsBand({5, 0, 5, 0}, true));
  EXPECT_FALSE(list.IntersectsBand({4, 0, 4, 0}, true));
  EXPECT_TRUE(list.IntersectsBand({0, 7, 0, 9}, false));
  EXPECT_FALSE(list.IntersectsBand({0, 8, 0, 9}, false));

  list.RemoveMergesInside({0, 0, 3, 3});  // inclusive: holds areas 1 and 3
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.StoredRects()[0], R(5, 5, 6, 8));

  TcxSSRectsArray previous;
  list.SetMergeRects({{1, 1, 2, 2}}, previous);
  EXPECT_EQ(previous, (TcxSSRectsArray{{5, 5, 6, 8}}));
  TRect found;
  EXPECT_TRUE(list.FindMergeAt({1, 1}, found));
  list.DeleteMerge(5);  // ignored
  EXPECT_EQ(list.Count(), 1);
  TcxSSMergedCellsStorage copy;
  copy.Assign(list);
  EXPECT_EQ(copy.StoredRects(), list.StoredRects());
  list.ClearMerges();
  EXPECT_EQ(list.Count(), 0);
}

} // namespace
} // namespace tabulora
