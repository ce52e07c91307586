/*
 * Stores a cell's text inside a fixed 40-byte record in one of three modes. Up to kNarrowCapacity
 * characters below 0x100 are kept one byte each. Up to kWideCapacity characters are kept as inline
 * UTF-16. Longer text goes to a heap buffer whose pointer and length are copied into the inline
 * bytes with memcpy. Every text write first calls FreeText, which releases a heap buffer and
 * resets to empty narrow text. TcxSSCellPool hands out cells from fixed-size blocks and reuses
 * freed slots through a free list linked through the slots themselves.
 */
#include "model/stored_cell.h"

#include <algorithm>
#include <cstring>

namespace tabulora {

static_assert(sizeof(TcxSSStoredCell) == 40, "the stored cell layout is part of the memory budget");

// The pointer is copied out of the raw FText bytes with memcpy instead of a cast.
char16_t* TcxSSStoredCell::HeapText() const {
  char16_t* text;
  std::memcpy(&text, FText, sizeof(text));
  return text;
}

std::uint32_t TcxSSStoredCell::HeapLength() const {
  std::uint32_t length;
  // The 32-bit length sits directly after the pointer bytes.
  std::memcpy(&length, FText + sizeof(char16_t*), sizeof(length));
  return length;
}

void TcxSSStoredCell::FreeText() {
  if (TextMode() == kHeap) delete[] HeapText();
  SetTextMode(kNarrow);
  FLength = 0;
}

// For example, "abc" is stored narrow in 3 bytes. A text with one character at or above 0x100 goes
// wide if it fits kWideCapacity, and anything longer goes to the heap.
void TcxSSStoredCell::SetText(std::u16string_view text) {
  FreeText();
  if (text.size() <= kNarrowCapacity &&
      std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; })) {
    for (std::size_t i = 0; i < text.size(); ++i) FText[i] = static_cast<unsigned char>(text[i]);
    FLength = static_cast<std::uint8_t>(text.size());
  } else if (text.size() <= kWideCapacity) {
    std::memcpy(FText, text.data(), text.size() * sizeof(char16_t));
    FLength = static_cast<std::uint8_t>(text.size());
    SetTextMode(kWide);
  } else {
    // The heap buffer holds exactly the characters, with no terminator; its length is kept
    // separately.
    char16_t* buffer = new char16_t[text.size()];
    std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
    const std::uint32_t length = static_cast<std::uint32_t>(text.size());
    std::memcpy(FText, &buffer, sizeof(buffer));
    std::memcpy(FText + sizeof(buffer), &length, sizeof(length));
    SetTextMode(kHeap);
  }
}

void TcxSSStoredCell::GetText(std::u16string& out) const {
  switch (TextMode()) {
    case kNarrow:
      out.resize(FLength);
      for (std::size_t i = 0; i < FLength; ++i) out[i] = FText[i];
      break;
    case kWide:
      out.resize(FLength);
      std::memcpy(out.data(), FText, FLength * sizeof(char16_t));
      break;
    default:
      out.assign(HeapText(), HeapLength());
      break;
  }
}

// Narrow and wide text are copied into the caller's buffer, so the view lives as long as that
// buffer. Heap text is viewed in place and stays valid only until the cell's text changes or the
// cell is freed.
std::u16string_view TcxSSStoredCell::TextView(TTextBuffer& buffer) const {
  switch (TextMode()) {
    case kNarrow:
      for (std::size_t i = 0; i < FLength; ++i) buffer[i] = FText[i];
      return {buffer.data(), FLength};
    case kWide:
      std::memcpy(buffer.data(), FText, FLength * sizeof(char16_t));
      return {buffer.data(), FLength};
    default:
      return {HeapText(), HeapLength()};
  }
}

// Compares without building a string; narrow bytes are compared against each UTF-16 unit.
bool TcxSSStoredCell::TextEquals(std::u16string_view text) const {
  switch (TextMode()) {
    case kNarrow:
      if (text.size() != FLength) return false;
      for (std::size_t i = 0; i < FLength; ++i)
        if (text[i] != FText[i]) return false;
      return true;
    case kWide:
      return text.size() == FLength &&
             std::memcmp(text.data(), FText, FLength * sizeof(char16_t)) == 0;
    default:
      return std::u16string_view(HeapText(), HeapLength()) == text;
  }
}

void TcxSSStoredCell::Assign(const TcxSSCellRec& rec) {
  SetText(rec.Text);
  StylePtr = rec.StylePtr;
  SetDataType(rec.DataType);
  Ptr = rec.FuncRecPtr;
  DateTime = rec.DateTime;
  SetLiteralText(rec.LiteralText);
  SetLiteralNumber(rec.LiteralNumber);
}

void TcxSSStoredCell::Read(TcxSSCellRec& rec) const {
  GetText(rec.Text);
  rec.StylePtr = StylePtr;
  rec.DataType = DataType();
  // Ptr holds the FuncRecPtr stored by Assign, cast back here.
  rec.FuncRecPtr = static_cast<TcxSSFuncRec*>(Ptr);
  rec.DateTime = DateTime;
  rec.LiteralText = LiteralText();
  rec.LiteralNumber = LiteralNumber();
}

void TcxSSStoredCell::AssignStored(const TcxSSStoredCell& source) {
  // Without this check, SetText or FreeText would release the source's own heap buffer before
  // copying from it.
  if (&source == this) return;
  if (source.TextMode() == kHeap) {
    // Heap text is copied into a new buffer so that two cells never share one. Inline modes copy
    // the raw bytes.
    SetText(std::u16string_view(source.HeapText(), source.HeapLength()));
  } else {
    FreeText();
    std::memcpy(FText, source.FText, sizeof(FText));
    FLength = source.FLength;
    SetTextMode(source.TextMode());
  }
  StylePtr = source.StylePtr;
  SetDataType(source.DataType());
  SetLiteralText(source.LiteralText());
  SetLiteralNumber(source.LiteralNumber());
  Ptr = source.Ptr;
  DateTime = source.DateTime;
}

TcxSSCellPool::~TcxSSCellPool() = default;

// Reuses a freed slot first. Otherwise it takes the next slot of the last block, opening a new
// block when that one is full.
TcxSSStoredCell* TcxSSCellPool::Allocate() {
  TSlot* slot;
  if (FFreeList) {
    slot = FFreeList;
    FFreeList = slot->NextFree;
  } else {
    if (FUsedInLastBlock == kBlockCells) {
      FBlocks.push_back(std::make_unique<TSlot[]>(kBlockCells));
      FUsedInLastBlock = 0;
    }
    slot = &FBlocks.back()[FUsedInLastBlock++];
  }
  ++FLive;
  return new (&slot->Cell) TcxSSStoredCell();
}

void TcxSSCellPool::Free(TcxSSStoredCell* cell) {
  if (!cell) return;
  // The cell is destroyed before its memory is reused as the free-list link.
  cell->~TcxSSStoredCell();
  TSlot* slot = reinterpret_cast<TSlot*>(cell);
  slot->NextFree = FFreeList;
  FFreeList = slot;
  --FLive;
}

void TcxSSCellPool::Reset() {
  FBlocks.clear();
  // Marking the last block as full makes the next Allocate open a fresh block.
  FUsedInLastBlock = kBlockCells;
  FFreeList = nullptr;
  FLive = 0;
}

} // namespace tabulora
