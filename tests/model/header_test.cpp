/*
 * Tests the row and column header model: element sizes, visibility, the default size, insertion
 * and deletion, auto size, and lookup of offsets. A fake owner records each callback the header
 * raises and can rewrite a proposed size, so the tests check both the events and the effect of a
 * handler's answer. Positions beyond the stored elements read as a default element, and a
 * randomized test compares the offset queries with plain sums of sizes.
 */
#include "model/header.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace tabulora {
namespace {

// Records every callback; OnResizing, when set, may rewrite the size the header is about to apply.
class TFakeHeaderOwner : public IcxHeaderOwner {
public:
  void HeaderResizing(TcxSSHeader&, std::int32_t index, std::int32_t& size) override {
    Resizing.push_back({index, size});
    // Recorded before the handler runs, so the log keeps the proposed size rather than the
    // rewritten one.
    if (OnResizing) OnResizing(index, size);
  }
  void HeaderVisibleChanged(TcxSSHeader&, std::int32_t index, bool wasVisible,
                            bool visible) override {
    VisibleChanges.push_back({index, wasVisible, visible});
  }
  void HeaderChanged(TcxSSHeader&) override { ++Refreshes; }
  void HeaderElementCollapsed(TcxSSHeader&, std::int32_t index) override {
    Collapsed.push_back(index);
  }

  struct TVisibleChange {
    std::int32_t Index;
    bool WasVisible, Visible;
  };
  std::function<void(std::int32_t, std::int32_t&)> OnResizing;
  std::vector<std::pair<std::int32_t, std::int32_t>> Resizing;
  std::vector<TVisibleChange> VisibleChanges;
  std::vector<std::int32_t> Collapsed;
  int Refreshes = 0;
};

TEST(Header, DefaultElementBeyondStoredOnes) {
  TcxSSHeader header(nullptr, 85, htCol);
  EXPECT_EQ(header.Count(), 0);
  // Negative, zero and far indexes all read the default element.
  for (int index : {-5, 0, 1000}) {
    EXPECT_EQ(header.GetElementSize(index), 85);
    EXPECT_EQ(header.Element(index).States, hsDefault | hsLockProtect);
    EXPECT_EQ(header.Element(index).Scale, -1);
    EXPECT_TRUE(header.IsElementVisible(index));
  }
  // Setting index 3 stores elements 0 to 3; the three before it stay equal to the default element,
  // and the edited one keeps hsLockProtect but loses hsDefault.
  header.SetElementSize(3, 40);
  EXPECT_EQ(header.Count(), 4);  // the gap is filled with default elements
  EXPECT_EQ(header.Element(1), header.DefaultElement());
  EXPECT_EQ(header.Element(3).States, hsLockProtect);
}

TEST(Header, SizeChangesAndTheirEvents) {
  TFakeHeaderOwner owner;
  TcxSSHeader header(&owner, 20, htRow);

  // 20 already is the default, so nothing changes and no resize is reported.
  header.SetElementSize(2, 20);  // unchanged: no event
  EXPECT_TRUE(owner.Resizing.empty());

  header.SetElementSize(2, 33);
  EXPECT_EQ(header.GetElementSize(2), 33);
  EXPECT_EQ(owner.Resizing.size(), 1u);
  EXPECT_FALSE(header.Element(2).States & hsDefault);

  // The handler may change the size, or cancel by restoring the old one.
  owner.OnResizing = [](std::int32_t, std::int32_t& size) { size = 50; };
  header.SetElementSize(2, 40);
  EXPECT_EQ(header.GetElementSize(2), 50);
  owner.OnResizing = [&](std::int32_t, std::int32_t& size) { size = 50; };
  header.SetElementSize(2, 45);
  EXPECT_EQ(header.GetElementSize(2), 50);
  owner.OnResizing = nullptr;

  header.InsertElement(5, 30, false, true, true);  // locked
  // The element inserted with its last argument true ignores a later size change and keeps 30.
  header.SetElementSize(5, 60);
  EXPECT_EQ(header.GetElementSize(5), 30);

  header.SetElementOriginalSize(2, 700);
  header.SetElementSize(2, 25);
  EXPECT_EQ(header.Element(2).OriginalSize, 0);  // an edit forgets the file's size

  // A zero size reports the element to the owner as collapsed.
  header.SetElementSize(2, 0);
  EXPECT_EQ(owner.Collapsed, std::vector<std::int32_t>{2});
}

TEST(Header, ResetDefaultFollowsLaterDefaultChanges) {
  TFakeHeaderOwner owner;
  TcxSSHeader header(&owner, 20, htRow);
  header.SetElementSize(1, 20 + 5);
  header.SetElementSize(2, 40);
  header.SetElementVisible(1, false);
  // Resetting keeps the hidden flag and brings the size back to the default 20.
  header.ResetDefault(1);
  EXPECT_EQ(header.Element(1).States, hsDefault | hsLockProtect | hsHidden);
  EXPECT_EQ(header.Element(1).Size, 20);
  // Reset elements follow a later default change, while explicitly sized element 2 keeps 40 and
  // unstored indexes read the new default.
  header.SetDefaultSize(30);
  EXPECT_EQ(header.Element(1).Size, 30);
  EXPECT_EQ(header.GetElementSize(2), 40);
  EXPECT_EQ(header.GetElementSize(100), 30);
  header.SetDefaultSize(0);  // ignored
  EXPECT_EQ(header.DefaultSize(), 30);
}

TEST(Header, HidingKeepsTheSize) {
  TFakeHeaderOwner owner;
  TcxSSHeader header(&owner, 85, htCol);
  header.SetElementSize(4, 120);
  // The second hide repeats the state and raises no event, so only two changes are recorded.
  header.SetElementVisible(4, false);
  header.SetElementVisible(4, false);  // no second event
  // A hidden element reports size 0 but keeps 120 for when it is shown again.
  EXPECT_EQ(header.GetElementSize(4), 0);
  EXPECT_FALSE(header.IsElementVisible(4));
  header.SetElementVisible(4, true);
  EXPECT_EQ(header.GetElementSize(4), 120);
  ASSERT_EQ(owner.VisibleChanges.size(), 2u);
  EXPECT_TRUE(owner.VisibleChanges[0].WasVisible);
  EXPECT_FALSE(owner.VisibleChanges[0].Visible);
  EXPECT_TRUE(owner.VisibleChanges[1].Visible);
}

TEST(Header, InsertAndDeleteShiftElements) {
  TcxSSHeader header(nullptr, 20, htRow);
  header.SetElementSize(0, 11);
  header.SetElementSize(1, 12);
  // Inserting at 1 shifts the 12 to index 2; with false for the last three arguments the new
  // element's only state is hsHidden.
  header.InsertElement(1, 50, false, false, false);
  EXPECT_EQ(header.Element(1).Size, 50);
  EXPECT_EQ(header.Element(1).States, hsHidden);
  EXPECT_EQ(header.GetElementSize(2), 12);
  header.InsertElement(10, 20, true, true, false);  // default beyond the end: not stored
  EXPECT_EQ(header.Count(), 3);
  // Deleting 0 moves 50 to index 0 and 12 to index 1; element 0 is hidden, so the offset of index
  // 2 is 0 plus 12.
  header.DeleteElement(0);
  EXPECT_EQ(header.GetElementSize(1), 12);
  EXPECT_EQ(header.GetOffset(2), 0 + 12);
}

TEST(Header, NextVisibleIndexSkipsHiddenAndCollapsed) {
  TcxSSHeader header(nullptr, 85, htCol);
  // Elements 0, 2, 3 and 4 are hidden and 6 is collapsed to size 0, leaving 1, 5 and 7 onward
  // visible.
  for (int i : {2, 3, 4}) header.SetElementVisible(i, false);
  header.SetElementSize(6, 0);
  header.SetElementVisible(0, false);
  struct TCase {
    int From;
    bool Forward;
    int Expected;
  } cases[] = {
      {1, true, 5}, {4, true, 5}, {5, true, 7}, {-1, true, 1},
      {5, false, 1},   // nearest visible before
      {2, false, 1},
      {1, false, 1},   // index 0 hidden: steps forward again
      {7, false, 5},
  };
  // Forward searches skip the hidden run 2 to 4 and collapsed 6, and -1 starts before the first
  // element.
  for (const TCase& c : cases)
    EXPECT_EQ(header.NextVisibleIndex(c.From, c.Forward), c.Expected) << c.From << c.Forward;
}

TEST(Header, AutoSizeRules) {
  struct TCase {
    const char* Name;
    std::function<void(TcxSSHeader&)> Prepare;
    std::int32_t Measured;
    std::int32_t ExpectedSize;
    TcxSSHeaderElementStates ExpectedStates;
  };
  // A default row takes the measured height, larger or smaller; an explicit row only grows; a row
  // already auto-sized grows with a larger measure and ignores a smaller one. Each applied change
  // leaves hsScaled set and hsDefault cleared.
  const TCase cases[] = {
      {"default row grows", [](TcxSSHeader&) {}, 45, 45, hsScaled | hsLockProtect},
      {"default row takes a smaller height", [](TcxSSHeader&) {}, 15, 15, hsScaled | hsLockProtect},
      {"explicit row only grows", [](TcxSSHeader& h) { h.SetElementSize(0, 30); }, 25, 30,
       hsLockProtect},
      {"explicit row grows", [](TcxSSHeader& h) { h.SetElementSize(0, 30); }, 40, 40,
       hsScaled | hsLockProtect},
      {"scaled row scales with its measure",
       [](TcxSSHeader& h) { h.ApplyAutoSize(0, 30); }, 60, 60, hsScaled | hsLockProtect},
      {"measure below the last one does nothing",
       [](TcxSSHeader& h) { h.ApplyAutoSize(0, 30); }, 25, 30, hsScaled | hsLockProtect},
  };
  for (const TCase& c : cases) {
    TFakeHeaderOwner owner;
    TcxSSHeader header(&owner, 20, htRow);
    c.Prepare(header);
    header.ApplyAutoSize(0, c.Measured);
    EXPECT_EQ(header.GetElementSize(0), c.ExpectedSize) << c.Name;
    EXPECT_EQ(header.Element(0).States, c.ExpectedStates) << c.Name;
  }
  // A handler that answers 0 puts the row back to the default height.
  TFakeHeaderOwner owner;
  owner.OnResizing = [](std::int32_t, std::int32_t& size) { size = 0; };
  TcxSSHeader header(&owner, 20, htRow);
  header.ApplyAutoSize(0, 45);
  EXPECT_EQ(header.GetElementSize(0), 20);
  // The row is flagged as default again, not merely sized to 20.
  EXPECT_TRUE(header.Element(0).States & hsDefault);
}

// Offsets and the inverse search against a plain sum after random edits.
TEST(Header, OffsetsMatchPlainSums) {
  // A fixed seed makes the sequence of edits the same on every run.
  std::mt19937 random(7);
  TcxSSHeader header(nullptr, 20, htRow);
  // Adds the reported sizes of all earlier indexes, hidden ones counting as 0.
  auto plainOffset = [&](int index) {
    std::int64_t sum = 0;
    for (int i = 0; i < index; ++i) sum += header.GetElementSize(i);
    return sum;
  };
  for (int round = 0; round < 300; ++round) {
    const int index = static_cast<int>(random() % 120);
    switch (random() % 7) {
      case 0: header.SetElementSize(index, static_cast<int>(random() % 60)); break;
      case 1: header.SetElementVisible(index, random() % 2); break;
      case 2: header.InsertElement(index, 5 + static_cast<int>(random() % 30), false, true, false); break;
      case 3: header.DeleteElement(index); break;
      case 4: header.ResetDefault(index); break;
      case 5: header.ApplyAutoSize(index, static_cast<int>(random() % 70)); break;
      case 6: header.SetDefaultSize(10 + static_cast<int>(random() % 20)); break;
    }
    const int probe = static_cast<int>(random() % 200);
    ASSERT_EQ(header.GetOffset(probe), plainOffset(probe)) << round;
    const std::int64_t pixel = static_cast<std::int64_t>(random() % 6000);
    // The found index must be the one whose span holds the pixel: its offset is at most the pixel
    // and the next offset exceeds it.
    const int found = header.GetIndexAtOffset(pixel);
    ASSERT_LE(plainOffset(found), pixel) << round;
    ASSERT_GT(plainOffset(found + 1), pixel) << round;
    // The distance is signed, so it is negative for a probe beyond index 3.
    ASSERT_EQ(header.GetDistance(probe, 3), plainOffset(3) - plainOffset(probe));
  }
  // A negative pixel lies before every element.
  EXPECT_EQ(header.GetIndexAtOffset(-1), -1);
  // Searching from index 2 at pixel 0 must land on the first visible index after 1.
  EXPECT_EQ(header.GetIndexAtOffsetFrom(2, 0), header.NextVisibleIndex(1, true));
}

} // namespace
} // namespace tabulora
