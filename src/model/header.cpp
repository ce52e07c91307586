/*
 * Keeps the sizes and states of one axis of a sheet's header. Only elements from 0 up to the last
 * one changed are stored, and every later index reads as FDefaultElement. Offsets and hit tests
 * use a Fenwick tree of shown sizes, in which a hidden element counts 0. RebuildSums builds that
 * tree lazily when FSumsValid is false; size edits patch it in place through SizeChanged, while
 * structural edits call SizesChanged. Size and visibility changes go through the owner:
 * HeaderResizing may adjust a new size, and HeaderChanged, HeaderVisibleChanged and
 * HeaderElementCollapsed report the result.
 */
#include "model/header.h"

#include <algorithm>
#include <cmath>

namespace tabulora {

namespace {

// Pixels added to a line of text for the automatic row height.
constexpr std::int32_t kAutoHeightMargin = 2;

// Sizes are stored as int16, so a negative size becomes 0 and anything above 32767 becomes 32767.
std::int16_t ClampSize(std::int32_t size) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(size, 0, INT16_MAX));
}

} // namespace

TcxSSHeader::TcxSSHeader(IcxHeaderOwner* owner, std::int32_t defaultSize, TcxSSHeaderType kind)
    : FOwner(owner), FKind(kind) {
  FDefaultElement.Size = ClampSize(defaultSize);
}

const TcxSSHeaderElement& TcxSSHeader::Element(std::int32_t index) const {
  // Any index outside the stored range, negative ones included, reads as the shared default
  // element, so reading never has to grow the list.
  if (index < 0 || index >= Count()) return FDefaultElement;
  return FElements[static_cast<std::size_t>(index)];
}

TcxSSHeaderElement& TcxSSHeader::Stored(std::int32_t index) {
  if (index >= Count()) {
    // Growing pads the list with copies of the default element, so the indexes in between keep
    // reading as before; callers reject a negative index before calling this.
    FElements.resize(static_cast<std::size_t>(index) + 1, FDefaultElement);
    SizesChanged();
  }
  return FElements[static_cast<std::size_t>(index)];
}

void TcxSSHeader::Changed() {
  if (FOwner) FOwner->HeaderChanged(*this);
}

void TcxSSHeader::Clear() {
  // Afterwards every index reads as the default element.
  FElements.clear();
  SizesChanged();
}

void TcxSSHeader::Assign(const TcxSSHeader& source) {
  // The owner and kind are never copied, only the sizes and states.
  if (&source == this) return;
  FDefaultElement = source.FDefaultElement;
  FDefaultOriginalSize = source.FDefaultOriginalSize;
  FElements = source.FElements;
  SizesChanged();
}

void TcxSSHeader::DeleteElement(std::int32_t index) {
  if (index < 0 || index >= Count()) return;
  FElements.erase(FElements.begin() + index);
  SizesChanged();
}

void TcxSSHeader::DeleteElements(std::int32_t index, std::int32_t ACount) {
  if (index < 0 || index >= Count() || ACount <= 0) return;
  // The sum is taken in 64 bits so a large ACount cannot overflow, then clipped to Count(); for
  // example index 8, ACount 5 and Count 10 erase 8 and 9.
  const std::int32_t last = std::min<std::int64_t>(std::int64_t{index} + ACount, Count());
  FElements.erase(FElements.begin() + index, FElements.begin() + last);
  SizesChanged();
}

std::vector<TcxSSHeaderElement> TcxSSHeader::CopyElements(std::int32_t index,
                                                          std::int32_t ACount) const {
  if (index < 0 || index >= Count() || ACount <= 0) return {};
  const std::int32_t last = std::min<std::int64_t>(std::int64_t{index} + ACount, Count());
  return {FElements.begin() + index, FElements.begin() + last};
}

void TcxSSHeader::RestoreElements(std::int32_t index,
                                  const std::vector<TcxSSHeaderElement>& elements) {
  if (index < 0 || elements.empty()) return;
  // Growing up to the last target index first keeps the copy inside the list; for example index 4
  // with 3 elements needs 7 stored.
  Stored(index + static_cast<std::int32_t>(elements.size()) - 1);
  std::copy(elements.begin(), elements.end(), FElements.begin() + index);
  SizesChanged();
}

void TcxSSHeader::InsertDefaultElements(std::int32_t index, std::int32_t ACount) {
  // Beyond the stored elements every position already reads as the default one.
  if (index < 0 || index >= Count() || ACount <= 0) return;
  TcxSSHeaderElement element;
  element.States = hsDefault;
  element.Size = FDefaultElement.Size;
  // The inserted elements follow the default size and are neither hidden nor locked.
  FElements.insert(FElements.begin() + index, static_cast<std::size_t>(ACount), element);
  SizesChanged();
}

void TcxSSHeader::InsertElement(std::int32_t index, std::int32_t size, bool isDefault,
                                bool visible, bool locked) {
  if (index < 0) return;
  TcxSSHeaderElement element;
  element.States = static_cast<TcxSSHeaderElementStates>((locked ? hsLocked : 0) |
                                                          (visible ? 0 : hsHidden) |
                                                          (isDefault ? hsDefault : 0));
  element.Size = ClampSize(size);
  if (index < Count()) {
    FElements.insert(FElements.begin() + index, element);
  } else {
    // Past the stored elements a default element is not stored, and nothing is reported.
    if (isDefault) return;  // reads as the default element anyway
    Stored(index) = element;
  }
  SizesChanged();
}

void TcxSSHeader::SetDefaultSize(std::int32_t size) {
  const std::int16_t value = ClampSize(size);
  // A size of 0, which includes any negative size after clamping, is refused, as is the current
  // default size.
  if (value == 0 || value == FDefaultElement.Size) return;
  // Only elements flagged hsDefault follow the new size; elements sized by hand keep theirs.
  for (TcxSSHeaderElement& element : FElements)
    if (element.States & hsDefault) element.Size = value;
  FDefaultElement.Size = value;
  FDefaultOriginalSize = 0;
  SizesChanged();
  Changed();
}

std::int32_t TcxSSHeader::GetElementSize(std::int32_t index) const {
  const TcxSSHeaderElement& element = Element(index);
  return (element.States & hsHidden) ? 0 : element.Size;
}

bool TcxSSHeader::IsElementVisible(std::int32_t index) const {
  const TcxSSHeaderElement& element = Element(index);
  return !(element.States & hsHidden) && element.Size != 0;
}

void TcxSSHeader::SizeChanged(std::int32_t index, std::int32_t before) {
  if (!FSumsValid) return;
  // before is the shown size read before the change. The difference is added to every tree node
  // covering position index+1, where i & (~i + 1) is i's lowest set bit. When the sums are
  // invalid, a later rebuild covers the change.
  const std::int64_t delta = GetElementSize(index) - before;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < FTree.size(); i += i & (~i + 1))
    FTree[i] += delta;
}

void TcxSSHeader::ChangeSize(std::int32_t index, std::int32_t size, bool isDefault) {
  if (index < 0) return;
  const TcxSSHeaderElement& current = Element(index);
  if (current.States & hsLocked) return;
  const std::int16_t oldSize = current.Size;
  // Both checks compare clamped sizes, so 40000 over an element already at 32767 does nothing,
  // while a reset to default always goes ahead.
  if (!isDefault && ClampSize(size) == oldSize) return;
  std::int32_t newSize = size;
  if (FOwner) FOwner->HeaderResizing(*this, index, newSize);
  if (!isDefault && ClampSize(newSize) == oldSize) return;

  // This is read before Stored changes anything, so SizeChanged gets the old shown size; current
  // may point into storage that Stored reallocates, so it is not used past here.
  const std::int32_t shownBefore = GetElementSize(index);
  TcxSSHeaderElement& element = Stored(index);
  element.States &= static_cast<TcxSSHeaderElementStates>(~(hsDefault | hsScaled));
  element.OriginalSize = 0;
  element.Size = ClampSize(newSize);
  // Scale -1 lets any later positive auto size pass ApplyAutoSize's first check.
  if (isDefault && element.Size == FDefaultElement.Size) {
    // Follows the default size again. Hidden and lock-protect states are kept:
    // a size reset must neither show a hidden row nor unlock a protected column.
    element.States = static_cast<TcxSSHeaderElementStates>(
        hsDefault | (element.States & (hsHidden | hsLockProtect)));
    element.Scale = -1;
  }
  SizeChanged(index, shownBefore);
  Changed();
  // This is reported only after the size is set and the sums are patched.
  if (element.Size == 0 && FOwner) FOwner->HeaderElementCollapsed(*this, index);
}

void TcxSSHeader::SetElementVisible(std::int32_t index, bool visible) {
  if (index < 0) return;
  const bool hidden = (Element(index).States & hsHidden) != 0;
  if (hidden == !visible) return;
  const std::int32_t shownBefore = GetElementSize(index);
  TcxSSHeaderElement& element = Stored(index);
  if (visible)
    element.States &= static_cast<TcxSSHeaderElementStates>(~hsHidden);
  else
    element.States |= hsHidden;
  SizeChanged(index, shownBefore);
  // Unlike a size change, this path does not call Changed; the owner learns of it only through
  // HeaderVisibleChanged.
  if (FOwner) FOwner->HeaderVisibleChanged(*this, index, !visible, visible);
}

bool TcxSSHeader::IsElementLockProtect(std::int32_t index) const {
  return (Element(index).States & hsLockProtect) != 0;
}

void TcxSSHeader::SetElementLockProtect(std::int32_t index, bool value) {
  if (index < 0 || IsElementLockProtect(index) == value) return;
  TcxSSHeaderElement& element = Stored(index);
  if (value)
    element.States |= hsLockProtect;
  else
    element.States &= static_cast<TcxSSHeaderElementStates>(~hsLockProtect);
}

void TcxSSHeader::SetElementOriginalSize(std::int32_t index, std::int32_t value) {
  if (index < 0 || Element(index).OriginalSize == value) return;
  Stored(index).OriginalSize = value;
}

void TcxSSHeader::ApplyAutoSize(std::int32_t index, std::int32_t size) {
  if (index < 0) return;
  // This is a copy, because Stored below may reallocate the storage that an Element reference
  // points into.
  const TcxSSHeaderElement current = Element(index);
  // Scale holds the auto size last applied, so only a larger one resizes.
  if (size <= current.Scale) return;
  const bool scaled = (current.States & hsScaled) != 0;
  // A scaled element grows in proportion to its last auto size: Size 34 at Scale 20 with size 25
  // gives llround(34*25/20) = 43. Otherwise the divisor is the current size, which makes newSize
  // equal to size.
  const std::int32_t divisor = scaled ? current.Scale : current.Size;
  std::int32_t newSize = size;
  if (divisor > 0)
    newSize = static_cast<std::int32_t>(
        std::llround(static_cast<double>(current.Size) * size / divisor));
  const bool followsDefault = (current.States & hsDefault) != 0;
  // The resize goes ahead only to grow, to follow up an earlier scaling, or to move a
  // default-following element to another non-zero size.
  if (!(newSize > current.Size || scaled ||
        (followsDefault && newSize != current.Size && newSize != 0)))
    return;
  if (FOwner) FOwner->HeaderResizing(*this, index, newSize);
  if (newSize == current.Size) return;

  const std::int32_t shownBefore = GetElementSize(index);
  TcxSSHeaderElement& element = Stored(index);
  // A size of 0 from the owner puts the element back on the default size and state.
  if (newSize == 0) {
    element.Size = FDefaultElement.Size;
    element.States = static_cast<TcxSSHeaderElementStates>(
        (element.States | hsDefault) & ~hsScaled);
  } else {
    element.Size = ClampSize(newSize);
    element.States = static_cast<TcxSSHeaderElementStates>(
        (element.States | hsScaled) & ~hsDefault);
  }
  // The size is remembered so that a later call at this size or below is ignored.
  element.Scale = size;
  SizeChanged(index, shownBefore);
  Changed();
}

void TcxSSHeader::ApplyAutoSize(std::int32_t index, std::int32_t oldTextHeight,
                                std::int32_t newTextHeight) {
  // Only growing text resizes the element; for example, text going from 15 to 18 pixels asks for
  // 20.
  if (newTextHeight <= oldTextHeight || newTextHeight <= 0) return;
  ApplyAutoSize(index, newTextHeight + kAutoHeightMargin);
}

std::int32_t TcxSSHeader::NextVisibleIndex(std::int32_t index, bool forward) const {
  // Past the stored elements everything has the default size, so each walk
  // ends there at the latest; with a default size of 0 nothing is visible.
  const bool defaultVisible = FDefaultElement.Size != 0;
  if (forward) {
    // The walk starts at index+1, or 0 at least. It returns index unchanged once past the stored
    // elements when the default size is 0.
    std::int32_t i = std::max(index + 1, 0);
    while (!IsElementVisible(i)) {
      if (i >= Count() && !defaultVisible) return index;
      ++i;
    }
    return i;
  }
  std::int32_t i = std::max(index - 1, 0);
  while (!IsElementVisible(i) && i > 0) --i;
  while (!IsElementVisible(i)) {
    if (i >= Count() && !defaultVisible) return index;
    ++i;
  }
  return i;
}

void TcxSSHeader::RebuildSums() const {
  const std::size_t n = FElements.size();
  FTree.assign(n + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    const TcxSSHeaderElement& e = FElements[i - 1];
    FTree[i] += (e.States & hsHidden) ? 0 : e.Size;
    // Each node adds its total into the node whose range covers it, i plus its lowest set bit, so
    // the tree is built in one pass.
    const std::size_t parent = i + (i & (~i + 1));
    if (parent <= n) FTree[parent] += FTree[i];
  }
  FSumsValid = true;
}

std::int64_t TcxSSHeader::StoredPrefix(std::int32_t count) const {
  if (!FSumsValid) RebuildSums();
  std::int64_t sum = 0;
  // The loop sums the first count shown sizes by stripping the lowest set bit at each step.
  for (std::size_t i = static_cast<std::size_t>(count); i > 0; i -= i & (~i + 1)) sum += FTree[i];
  return sum;
}

std::int64_t TcxSSHeader::GetOffset(std::int32_t index) const {
  if (index <= 0) return 0;
  const std::int32_t stored = std::min(index, Count());
  // For example, with stored sizes 20, hidden, 30 and a default of 17, GetOffset(5) = 50 + 2*17 =
  // 84.
  return StoredPrefix(stored) + static_cast<std::int64_t>(index - stored) * FDefaultElement.Size;
}

std::int32_t TcxSSHeader::GetIndexAtOffset(std::int64_t offset) const {
  if (offset < 0) return -1;
  if (!FSumsValid) RebuildSums();
  const std::size_t n = FElements.size();
  // Largest count of leading elements whose total size stays at or below the offset.
  std::size_t pos = 0;
  std::int64_t remaining = offset;
  std::size_t step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    // With sizes 20, hidden, 30, offset 25 takes FTree[2] = 20 (pos 2, remaining 5) and refuses
    // FTree[3] = 30, giving index 2, which spans 20 to 50; the hidden index 1, of size 0, is
    // skipped.
    if (pos + step <= n && FTree[pos + step] <= remaining) {
      pos += step;
      remaining -= FTree[pos];
    }
  }
  if (pos < n) return static_cast<std::int32_t>(pos);
  // With a default size of 0, every offset past the stored elements falls on index n.
  if (FDefaultElement.Size <= 0) return static_cast<std::int32_t>(n);
  // The rest is counted in default sizes: offset 84 over the example leaves 34 after 50, giving 3
  // + 34/17 = 5.
  const std::int64_t index = static_cast<std::int64_t>(n) + remaining / FDefaultElement.Size;
  // The result is clipped so that a huge offset cannot overflow int32.
  return static_cast<std::int32_t>(std::min<std::int64_t>(index, INT32_MAX));
}

} // namespace tabulora
