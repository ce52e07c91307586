#pragma once
// The merged areas of one sheet. Areas are stored half-open: Left and Top are
// the first column and row, Right and Bottom one past the last ones. Callers
// outside the list speak the inclusive form unless an operation says that it
// takes or returns the stored form. The list is unordered (new areas are
// appended); point lookups go through an index built on demand, so reading a
// whole sheet stays linear however many areas it has.

#include "model/model_types.h"

#include <cstdint>
#include <vector>

namespace tabulora {

// What the list needs from the sheet that owns it.
class IcxMergedCellsOwner {
public:
  virtual ~IcxMergedCellsOwner() = default;
  // Sets or clears the merge flag in the style of one cell (stores the cell).
  virtual void SetCellMergeFlag(std::int32_t col, std::int32_t row, bool merged) = 0;
  // Whether a row may be written (false only beyond the dimension of a loading
  // file): the rows up to a limit.
  virtual bool IsRowAllowed(std::int32_t row) const = 0;
  // Called before a merge or split of the inclusive rectangle changes
  // anything: records the undo step (cell snapshot and copy of the areas)
  // when the history accepts actions and locks the history. Returns whether
  // EndMergeAction must be called afterwards.
  virtual bool BeginMergeAction(const TRect& rect, bool isMerge) = 0;
  // Unlocks the history locked by BeginMergeAction.
  virtual void EndMergeAction() = 0;
};

class TcxSSMergedCellsStorage {
public:
  explicit TcxSSMergedCellsStorage(IcxMergedCellsOwner* owner = nullptr) : FOwner(owner) {}

  std::int32_t Count() const { return static_cast<std::int32_t>(FData.size()); }
  void Assign(const TcxSSMergedCellsStorage& source);

  // Appends rectangles given in the stored form.
  void AddMerge(const TRect& storedRect);
  void AddMerges(const TcxSSRectsArray& storedRects);
  // Removes the area at index, keeping the order of the others; an invalid index does nothing.
  void DeleteMerge(std::int32_t index);
  void ClearMerges();

  // The area at index in the inclusive form; (-1, -1, -1, -1) and false for an invalid index.
  bool GetMergeRect(std::int32_t index, TRect& rect) const;
  // The first area (list order) containing the cell, in the stored form, and
  // true; otherwise the single cell (X, Y, X, Y) and false.
  bool FindMergeAt(const TPoint& cell, TRect& storedRect) const;
  // The rectangle, normalised and widened until no area crosses its border;
  // inclusive in and out.
  TRect ExpandToMerges(const TRect& rect) const;
  // Removes every area lying entirely inside the inclusive rectangle.
  void RemoveMergesInside(const TRect& rect);
  // Merges (AIsMerge) or splits the inclusive rectangle widened to the areas it cuts.
  void ApplyMerge(const TRect& rect, bool isMerge);
  // Merges an inclusive rectangle that the caller knows to meet no area of
  // the list (a file's areas while it loads): flags its cells and appends it,
  // without the widening and the search of ApplyMerge, which would make
  // loading many areas quadratic.
  void AddDisjointMerge(const TRect& rect);

  // Adjust the areas to whole rows (msAllRow) or columns (msAllCol) inserted
  // or deleted; the rectangle covers them, in the stored form. Other modes do nothing.
  void InsertUpdate(const TRect& storedRect, TcxSSCellsModify modify);
  void DeleteUpdate(const TRect& storedRect, TcxSSCellsModify modify);

  // Replaces all areas (stored form) and hands back the previous list (undo, redo).
  void SetMergeRects(const TcxSSRectsArray& storedRects, TcxSSRectsArray& previous);

  // Whether any area intersects the rectangle; both in the stored form.
  bool IntersectMerge(const TRect& storedRect) const;
  // The areas intersecting the rectangle, all in the stored form.
  TcxSSRectsArray IntersectMergedCells(const TRect& storedRect) const;
  // Whether any area meets the band of whole columns Left..Right (horizontal)
  // or whole rows Top..Bottom; inclusive input.
  bool IntersectsBand(const TRect& rect, bool isHorz) const;

  // All areas, inclusive.
  TcxSSRectsArray Rects() const;
  // All areas as stored (half-open).
  const TcxSSRectsArray& StoredRects() const { return FData; }
  // Grows with every change of the list (for caches derived from it).
  std::uint64_t Version() const { return FVersion; }

private:
  struct TIndexEntry {
    TRect Area;
    std::int32_t ListIndex;
  };
  // A static point index over some of the areas: entries sorted by Top and
  // a max-tree of their Bottom edges, so that the areas around a row are
  // found without visiting the others.
  struct TIndexLevel {
    std::vector<TIndexEntry> Entries;
    std::vector<std::int32_t> MaxBottom;
    std::size_t LeafBase = 0;
    void Build();
    // The smallest list index of an entry containing the cell, or -1.
    std::int32_t Find(const TPoint& cell) const;
  };

  void Changed() {
    FIndexValid = false;
    ++FVersion;
  }
  void BuildIndex() const;
  // Takes the area just appended at listIndex into a valid index.
  void IndexAppended(std::int32_t listIndex) const;
  void SetFlags(const TRect& storedRect, bool merged);
  // Applies one structural edit; insert grows straddling areas, delete cuts the deleted band out.
  void ShiftAreas(const TRect& storedRect, TcxSSCellsModify modify, bool isInsert);

  IcxMergedCellsOwner* FOwner;
  TcxSSRectsArray FData;
  std::uint64_t FVersion = 0;

  // The point index, built on demand. Appended areas go into levels of
  // their own, merged while a level is no larger than the one after it (as
  // the digits of a binary counter), so that appending n areas one by one
  // costs n log^2 n rather than a rebuild each; any other change drops the
  // index.
  mutable bool FIndexValid = false;
  mutable std::vector<TIndexLevel> FLevels;
};

} // namespace tabulora
