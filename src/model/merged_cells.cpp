/*
 * Keeps a sheet's merged areas as half-open rectangles in an unordered vector, and converts to and
 * from the inclusive form at the public boundary with ToStored and ToInclusive. Most edits go
 * through Changed, which drops the point index and bumps the version. AddMerge instead extends a
 * valid index incrementally. FindMergeAt scans the list when there are at most eight areas;
 * otherwise it builds the index lazily and takes the smallest list index over all levels. Either
 * way it returns the first containing area in list order. ApplyMerge widens the rectangle, removes
 * the areas it meets, updates the owner's cell flags and appends the new area between
 * BeginMergeAction and EndMergeAction.
 */
#include "model/merged_cells.h"

#include <algorithm>

namespace tabulora {

namespace {

// Up to this many areas a plain scan is cheaper than the index.
constexpr std::size_t kLinearScanLimit = 8;

// Half-open overlap: rectangles that only share an edge do not intersect. For example, {0,0,2,2}
// and {2,0,4,2} fail the test because b.Left 2 is not below a.Right 2.
bool Intersects(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Contains(const TRect& outer, const TRect& inner) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
         inner.Bottom <= outer.Bottom;
}

// Right and Bottom are exclusive, so the area {1,1,3,3} contains X=2 but not X=3.
bool ContainsCell(const TRect& area, const TPoint& cell) {
  return cell.X >= area.Left && cell.X < area.Right && cell.Y >= area.Top && cell.Y < area.Bottom;
}

// Width or height of zero or less; ShiftAreas erases areas that reach this state.
bool IsEmptyArea(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Inclusive {2,3,4,5} becomes stored {2,3,5,6}, and ToInclusive reverses it.
TRect ToStored(const TRect& r) { return {r.Left, r.Top, r.Right + 1, r.Bottom + 1}; }
TRect ToInclusive(const TRect& r) { return {r.Left, r.Top, r.Right - 1, r.Bottom - 1}; }

} // namespace

void TcxSSMergedCellsStorage::Assign(const TcxSSMergedCellsStorage& source) {
  FData = source.FData;
  Changed();
}

// Does not call Changed. If the index is valid, only the new area is pushed into it, so appending
// many areas avoids a full rebuild. If the index is invalid, it stays invalid until the next
// lookup builds it.
void TcxSSMergedCellsStorage::AddMerge(const TRect& storedRect) {
  FData.push_back(storedRect);
  ++FVersion;
  if (FIndexValid) IndexAppended(static_cast<std::int32_t>(FData.size() - 1));
}

void TcxSSMergedCellsStorage::AddMerges(const TcxSSRectsArray& storedRects) {
  FData.insert(FData.end(), storedRects.begin(), storedRects.end());
  Changed();
}

void TcxSSMergedCellsStorage::DeleteMerge(std::int32_t index) {
  if (index < 0 || index >= Count()) return;
  FData.erase(FData.begin() + index);
  Changed();
}

void TcxSSMergedCellsStorage::ClearMerges() {
  FData.clear();
  Changed();
}

bool TcxSSMergedCellsStorage::GetMergeRect(std::int32_t index, TRect& rect) const {
  if (index < 0 || index >= Count()) {
    rect = {-1, -1, -1, -1};
    return false;
  }
  rect = ToInclusive(FData[index]);
  return true;
}

// Sorts by Top so Find can cut the entries at a row with one binary search. LeafBase is the
// smallest power of two not below the entry count (for 5 entries it is 8, giving 16 slots). Node k
// has children 2k and 2k+1, and leaf i sits at LeafBase+i. Padding leaves keep INT32_MIN so they
// never pass the Bottom test.
void TcxSSMergedCellsStorage::TIndexLevel::Build() {
  std::sort(Entries.begin(), Entries.end(),
            [](const TIndexEntry& a, const TIndexEntry& b) { return a.Area.Top < b.Area.Top; });
  LeafBase = 1;
  while (LeafBase < Entries.size()) LeafBase *= 2;
  MaxBottom.assign(2 * LeafBase, INT32_MIN);
  for (std::size_t i = 0; i < Entries.size(); ++i) MaxBottom[LeafBase + i] = Entries[i].Area.Bottom;
  // Fills inner nodes bottom-up, so each holds the largest Bottom among its leaves; slot 0 stays
  // unused.
  for (std::size_t node = LeafBase - 1; node >= 1; --node)
    MaxBottom[node] = std::max(MaxBottom[2 * node], MaxBottom[2 * node + 1]);
}

std::int32_t TcxSSMergedCellsStorage::TIndexLevel::Find(const TPoint& cell) const {
  // Entries [0, limit) start at or above the row; walk the max-tree down to
  // the ones whose bottom edge lies below it.
  const std::size_t limit = static_cast<std::size_t>(
      std::upper_bound(Entries.begin(), Entries.end(), cell.Y,
                       [](std::int32_t y, const TIndexEntry& e) { return y < e.Area.Top; }) -
      Entries.begin());
  struct TNode {
    std::size_t Node, Lo, Hi;
  };
  TNode stack[64];
  int depth = 0;
  std::int32_t found = -1;
  stack[depth++] = {1, 0, LeafBase};
  while (depth > 0) {
    const TNode n = stack[--depth];
    // Leaves from limit on start below the row, and a node whose largest Bottom is at or above the
    // row cannot contain it, so the whole subtree is skipped.
    if (n.Lo >= limit || MaxBottom[n.Node] <= cell.Y) continue;
    if (n.Hi - n.Lo == 1) {
      const TIndexEntry& e = Entries[n.Lo];
      // Only rows were filtered on the way down, so the columns are checked here; the smallest
      // list index wins.
      if (ContainsCell(e.Area, cell) && (found < 0 || e.ListIndex < found)) found = e.ListIndex;
      continue;
    }
    const std::size_t mid = (n.Lo + n.Hi) / 2;
    // The right half is pushed first, so the left half is popped and searched first.
    stack[depth++] = {2 * n.Node + 1, mid, n.Hi};
    stack[depth++] = {2 * n.Node, n.Lo, mid};
  }
  return found;
}

// Const because FindMergeAt builds it on demand. Every area goes into one level, tagged with its
// list position.
void TcxSSMergedCellsStorage::BuildIndex() const {
  FLevels.assign(1, TIndexLevel{});
  TIndexLevel& level = FLevels.front();
  level.Entries.reserve(FData.size());
  for (std::size_t i = 0; i < FData.size(); ++i)
    level.Entries.push_back({FData[i], static_cast<std::int32_t>(i)});
  level.Build();
  FIndexValid = true;
}

// Works like a binary counter. For levels of sizes 2 and 1, appending gives 2,1,1; 1≤1 merges to
// 2,2; then 2≤2 merges to 4. Only the last level is rebuilt, and Build re-sorts it.
void TcxSSMergedCellsStorage::IndexAppended(std::int32_t listIndex) const {
  FLevels.emplace_back();
  FLevels.back().Entries.push_back({FData[static_cast<std::size_t>(listIndex)], listIndex});
  while (FLevels.size() >= 2 &&
         FLevels[FLevels.size() - 2].Entries.size() <= FLevels.back().Entries.size()) {
    TIndexLevel last = std::move(FLevels.back());
    FLevels.pop_back();
    std::vector<TIndexEntry>& into = FLevels.back().Entries;
    into.insert(into.end(), last.Entries.begin(), last.Entries.end());
  }
  FLevels.back().Build();
}

bool TcxSSMergedCellsStorage::FindMergeAt(const TPoint& cell, TRect& storedRect) const {
  std::int32_t found = -1;
  // Small lists are scanned directly and the index is neither built nor read.
  if (FData.size() <= kLinearScanLimit) {
    for (std::size_t i = 0; i < FData.size(); ++i)
      if (ContainsCell(FData[i], cell)) {
        found = static_cast<std::int32_t>(i);
        break;
      }
  } else {
    if (!FIndexValid) BuildIndex();
    // Each level gives its own smallest list index, so the minimum over the levels equals the
    // result of the linear scan.
    for (const TIndexLevel& level : FLevels) {
      const std::int32_t inLevel = level.Find(cell);
      if (inLevel >= 0 && (found < 0 || inLevel < found)) found = inLevel;
    }
  }
  if (found < 0) {
    // Not found gives the single cell as a zero-size stored rectangle.
    storedRect = {cell.X, cell.Y, cell.X, cell.Y};
    return false;
  }
  storedRect = FData[found];
  return true;
}

// For example, inclusive {0,0,1,1} becomes stored {0,0,2,2}. The area {1,1,4,3} crosses it, so r
// becomes {0,0,4,3}. Another pass then catches {3,2,5,6} and gives {0,0,5,6}. The loop stops after
// a pass that changes nothing.
TRect TcxSSMergedCellsStorage::ExpandToMerges(const TRect& rect) const {
  TRect r = ToStored(NormalizedRect(rect));
  // Every widening strictly grows the rectangle within the union of all
  // areas, so the passes end; each pass widens as far as it can.
  bool changed = !FData.empty();
  while (changed) {
    changed = false;
    for (const TRect& area : FData) {
      if (Intersects(r, area) && !Contains(r, area)) {
        r = {std::min(r.Left, area.Left), std::min(r.Top, area.Top), std::max(r.Right, area.Right),
             std::max(r.Bottom, area.Bottom)};
        changed = true;
      }
    }
  }
  return ToInclusive(r);
}

// Only areas fully inside are removed, and cell flags are left untouched. Changed runs only when
// something was removed, so a call that removes nothing keeps the version.
void TcxSSMergedCellsStorage::RemoveMergesInside(const TRect& rect) {
  const TRect stored = ToStored(rect);
  const auto removed = std::remove_if(FData.begin(), FData.end(),
                                      [&](const TRect& area) { return Contains(stored, area); });
  if (removed == FData.end()) return;
  FData.erase(removed, FData.end());
  Changed();
}

// Walks the stored rectangle column by column. Without an owner it does nothing.
void TcxSSMergedCellsStorage::SetFlags(const TRect& storedRect, bool merged) {
  if (!FOwner) return;
  // The allowed rows end at a limit: the rows behind it are not walked.
  for (std::int32_t col = storedRect.Left; col < storedRect.Right; ++col)
    for (std::int32_t row = storedRect.Top; row < storedRect.Bottom && FOwner->IsRowAllowed(row); ++row)
      FOwner->SetCellMergeFlag(col, row, merged);
}

// The widening comes first so that BeginMergeAction, called before any change, records every cell
// and area the operation touches. The catch block still ends the action on failure and rethrows.
void TcxSSMergedCellsStorage::ApplyMerge(const TRect& rect, bool isMerge) {
  const TRect widened = ExpandToMerges(rect);
  const bool recorded = FOwner && FOwner->BeginMergeAction(widened, isMerge);
  try {
    const TRect stored = ToStored(widened);
    // After the widening, no area crosses the border of stored. This removes exactly the areas
    // that the merge replaces or the split dissolves.
    FData.erase(std::remove_if(FData.begin(), FData.end(),
                               [&](const TRect& area) { return Intersects(stored, area); }),
                FData.end());
    Changed();
    SetFlags(stored, isMerge);
    // Changed has just dropped the index, so this append leaves it to be rebuilt on the next
    // lookup.
    if (isMerge) AddMerge(stored);
  } catch (...) {
    if (recorded) FOwner->EndMergeAction();
    throw;
  }
  if (recorded) FOwner->EndMergeAction();
}

// Skips the widening, the removal and the owner's Begin/EndMergeAction. Cells are flagged before
// the area is appended.
void TcxSSMergedCellsStorage::AddDisjointMerge(const TRect& rect) {
  const TRect stored = ToStored(rect);
  SetFlags(stored, true);
  AddMerge(stored);
}

// The region runs from start to kMaxBandIndex, so areas ending before the edit are left alone. For
// example, inserting rows 3..4 (stored 3 to 5, count 2) moves rows {5,7} to {7,9}. The straddling
// area {2,4} grows to {2,6}, and rows 3..4 of it are flagged afterwards. The area {2,3} does not
// reach the region and stays.
void TcxSSMergedCellsStorage::ShiftAreas(const TRect& storedRect, TcxSSCellsModify modify,
                                         bool isInsert) {
  if (modify != msAllRow && modify != msAllCol) return;
  const bool rows = modify == msAllRow;
  const std::int32_t start = rows ? storedRect.Top : storedRect.Left;
  const std::int32_t end = rows ? storedRect.Bottom : storedRect.Right;
  const std::int32_t count = end - start;
  if (count <= 0) return;
  const TRect region = rows ? TRect{0, start, kMaxBandIndex, kMaxBandIndex}
                            : TRect{start, 0, kMaxBandIndex, kMaxBandIndex};

  std::vector<TRect> grown;
  bool changed = false;
  for (std::size_t i = 0; i < FData.size();) {
    TRect& area = FData[i];
    if (!Intersects(area, region)) {
      ++i;
      continue;
    }
    // References into the vector element, so the edits happen in place; they are used before any
    // erase.
    std::int32_t& first = rows ? area.Top : area.Left;
    std::int32_t& last = rows ? area.Bottom : area.Right;
    if (isInsert) {
      // Areas at or after the insertion line move; areas straddling it grow.
      if (first >= start) {
        first += count;
        last += count;
      } else {
        // Only the inserted part is new to the area: the cells it had keep
        // their state, so that deleting the part again restores the area.
        last += count;
        grown.push_back(rows ? TRect{area.Left, start, area.Right, end}
                             : TRect{start, area.Top, end, area.Bottom});
      }
    } else {
      // Cut the deleted band out of the area: positions inside the band
      // collapse onto its first index, positions beyond it move back.
      auto map = [&](std::int32_t x) { return x <= start ? x : (x <= end ? start : x - count); };
      first = std::max(0, map(first));
      last = map(last);
    }
    changed = true;
    if (IsEmptyArea(area)) {
      // The index is not advanced, since the next area has moved into position i.
      FData.erase(FData.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  if (changed) Changed();
  // Flags are set after the list is final, and only for the inserted parts of grown areas.
  for (const TRect& area : grown) SetFlags(area, true);
}

void TcxSSMergedCellsStorage::InsertUpdate(const TRect& storedRect, TcxSSCellsModify modify) {
  ShiftAreas(storedRect, modify, true);
}

void TcxSSMergedCellsStorage::DeleteUpdate(const TRect& storedRect, TcxSSCellsModify modify) {
  ShiftAreas(storedRect, modify, false);
}

// Swaps only the list; cell flags are left to the caller.
void TcxSSMergedCellsStorage::SetMergeRects(const TcxSSRectsArray& storedRects,
                                            TcxSSRectsArray& previous) {
  previous = FData;
  FData = storedRects;
  Changed();
}

bool TcxSSMergedCellsStorage::IntersectMerge(const TRect& storedRect) const {
  return std::any_of(FData.begin(), FData.end(),
                     [&](const TRect& area) { return Intersects(storedRect, area); });
}

TcxSSRectsArray TcxSSMergedCellsStorage::IntersectMergedCells(const TRect& storedRect) const {
  TcxSSRectsArray result;
  for (const TRect& area : FData)
    if (Intersects(storedRect, area)) result.push_back(area);
  return result;
}

// For example, horizontal columns 2..3 become the stored band {2,0,4,kMaxBandIndex+1} over every
// row up to kMaxBandIndex.
bool TcxSSMergedCellsStorage::IntersectsBand(const TRect& rect, bool isHorz) const {
  const TRect band = isHorz ? TRect{rect.Left, 0, rect.Right + 1, kMaxBandIndex + 1}
                            : TRect{0, rect.Top, kMaxBandIndex + 1, rect.Bottom + 1};
  return IntersectMerge(band);
}

TcxSSRectsArray TcxSSMergedCellsStorage::Rects() const {
  TcxSSRectsArray result;
  result.reserve(FData.size());
  for (const TRect& area : FData) result.push_back(ToInclusive(area));
  return result;
}

} // namespace tabulora
