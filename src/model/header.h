#pragma once
// Column widths and row heights of a sheet: a list of header elements in
// index order, each with its size in pixels, the size read from a file and its
// states. Indexes beyond the stored elements (and negative ones) read as the
// default element. Pixel offsets of indexes and the index at a pixel offset
// are answered from a Fenwick tree over the stored sizes, so the view can ask
// for them on every paint without walking the header.

#include "model/model_types.h"

#include <cstdint>
#include <vector>

namespace tabulora {

// Element states, as bit values of the state set.
enum TcxSSHeaderElementState : std::uint8_t {
  hsHidden = 1,        // not shown (the size is kept)
  hsLocked = 2,        // the size cannot be changed
  hsDefault = 4,       // follows the header's default size
  hsScaled = 8,        // the size was set by the automatic row height
  hsLockProtect = 16,  // empty cells of this column count as locked under protection
};
using TcxSSHeaderElementStates = std::uint8_t;

struct TcxSSHeaderElement {
  std::int32_t OriginalSize = 0;  // file units (1/256 character, twips); 0 after an edit
  TcxSSHeaderElementStates States = hsDefault | hsLockProtect;
  std::int32_t Scale = -1;        // last automatic height applied, -1 when none
  std::int16_t Size = 0;          // pixels
  bool operator==(const TcxSSHeaderElement&) const = default;
};

class TcxSSHeader;

// What a header needs from the sheet that owns it: the book's events and the view.
class IcxHeaderOwner {
public:
  virtual ~IcxHeaderOwner() = default;
  // Before a size changes (OnResizeCol / OnResizeRow); the handler may change the size.
  virtual void HeaderResizing(TcxSSHeader& header, std::int32_t index, std::int32_t& size) = 0;
  // After an element was hidden or shown (OnChangeColVisible / OnChangeRowVisible).
  virtual void HeaderVisibleChanged(TcxSSHeader& header, std::int32_t index, bool wasVisible,
                                    bool visible) = 0;
  // Sizes changed: the view repaints unless the book is locked.
  virtual void HeaderChanged(TcxSSHeader& header) = 0;
  // An element got size 0: the selection is set again so that it leaves it.
  virtual void HeaderElementCollapsed(TcxSSHeader& header, std::int32_t index) = 0;
};

class TcxSSHeader {
public:
  TcxSSHeader(IcxHeaderOwner* owner, std::int32_t defaultSize, TcxSSHeaderType kind);

  TcxSSHeaderType Kind() const { return FKind; }
  IcxHeaderOwner* Owner() const { return FOwner; }
  std::int32_t Count() const { return static_cast<std::int32_t>(FElements.size()); }
  // The element at an index; the default element beyond the stored ones.
  const TcxSSHeaderElement& Element(std::int32_t index) const;
  const TcxSSHeaderElement& DefaultElement() const { return FDefaultElement; }

  void Clear();
  void Assign(const TcxSSHeader& source);
  void DeleteElement(std::int32_t index);
  // ACount elements from index on, in one step (whole rows or columns deleted).
  void DeleteElements(std::int32_t index, std::int32_t ACount);
  // Copies of the stored elements index .. index + ACount - 1 (fewer past the
  // stored ones), and putting such copies back from index on (undo of a deletion).
  std::vector<TcxSSHeaderElement> CopyElements(std::int32_t index, std::int32_t ACount) const;
  void RestoreElements(std::int32_t index, const std::vector<TcxSSHeaderElement>& elements);
  // ACount default elements (visible, not locked) before index, in one step.
  void InsertDefaultElements(std::int32_t index, std::int32_t ACount);
  void InsertElement(std::int32_t index, std::int32_t size, bool isDefault, bool visible,
                     bool locked);

  std::int32_t DefaultSize() const { return FDefaultElement.Size; }
  // Every element following the default size takes the new one; 0 or an unchanged size does nothing.
  // A new size forgets the default size the file gave.
  void SetDefaultSize(std::int32_t size);
  // The default size as the file gave it, in file units (1/256 character,
  // twips), written back on save; 0 when unknown or after a change of the size.
  std::int32_t DefaultOriginalSize() const { return FDefaultOriginalSize; }
  void SetDefaultOriginalSize(std::int32_t value) { FDefaultOriginalSize = value; }

  // 0 for a hidden element, else its size.
  std::int32_t GetElementSize(std::int32_t index) const;
  // Changes a size (OnResize raised first); locked elements keep theirs.
  void SetElementSize(std::int32_t index, std::int32_t size) { ChangeSize(index, size, false); }
  // Back to the default size; a size equal to the default makes the element follow it again.
  void ResetDefault(std::int32_t index) { ChangeSize(index, DefaultSize(), true); }
  bool IsElementVisible(std::int32_t index) const;
  void SetElementVisible(std::int32_t index, bool visible);
  bool IsElementLockProtect(std::int32_t index) const;
  void SetElementLockProtect(std::int32_t index, bool value);
  void SetElementOriginalSize(std::int32_t index, std::int32_t value);

  // Automatic height: ASize is the measured height of the row's contents.
  void ApplyAutoSize(std::int32_t index, std::int32_t size);
  // The text height of a font used in the row grew or shrank: a taller font
  // lets the row grow to one line of it (plus the 2-pixel margin).
  void ApplyAutoSize(std::int32_t index, std::int32_t oldTextHeight, std::int32_t newTextHeight);

  // The first visible index after index (forward), or the nearest visible one
  // before it, then after it (backward).
  std::int32_t NextVisibleIndex(std::int32_t index, bool forward) const;

  // Pixel position of the start of an element: the sum of the shown sizes before it.
  std::int64_t GetOffset(std::int32_t index) const;
  // Signed pixel distance from the start of one element to the start of another.
  std::int64_t GetDistance(std::int32_t fromIndex, std::int32_t toIndex) const {
    return GetOffset(toIndex) - GetOffset(fromIndex);
  }
  // The element covering a pixel offset counted from the start of element 0;
  // -1 for a negative offset.
  std::int32_t GetIndexAtOffset(std::int64_t offset) const;
  // The element covering a pixel offset counted from the start of fromIndex.
  std::int32_t GetIndexAtOffsetFrom(std::int32_t fromIndex, std::int64_t offset) const {
    return GetIndexAtOffset(GetOffset(fromIndex) + offset);
  }

private:
  TcxSSHeaderElement& Stored(std::int32_t index);  // grows the list up to index
  void ChangeSize(std::int32_t index, std::int32_t size, bool isDefault);
  void Changed();
  void SizesChanged() { FSumsValid = false; }
  void SizeChanged(std::int32_t index, std::int32_t before);
  void RebuildSums() const;
  std::int64_t StoredPrefix(std::int32_t count) const;

  IcxHeaderOwner* FOwner;
  TcxSSHeaderType FKind;
  TcxSSHeaderElement FDefaultElement;
  std::int32_t FDefaultOriginalSize = 0;
  std::vector<TcxSSHeaderElement> FElements;

  mutable bool FSumsValid = false;
  mutable std::vector<std::int64_t> FTree;  // Fenwick tree of shown sizes, 1-based
};

} // namespace tabulora
