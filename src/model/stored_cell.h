#pragma once
// The compact form in which the cell storage keeps its records, and the pool
// they are allocated from. A stored cell takes 40 bytes: the style pointer,
// the formula/control pointer, the date value and 16 bytes of text. Texts of
// up to 14 characters below U+0100 (every short number, date or plain word)
// and of up to 7 other UTF-16 units live inside the record; longer texts get
// one heap buffer. Records come from per-storage blocks with a free list,
// so storing a cell costs no allocation of its own.

#include "model/cell_record.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulora {

class TcxSSStoredCell {
public:
  TcxSSCellStyleRec* StylePtr = nullptr;
  void* Ptr = nullptr;  // TcxSSFuncRec* for dtFunction, TcxSSCellControl* for dtControl
  double DateTime = 0.0;

  TcxSSStoredCell() = default;
  ~TcxSSStoredCell() { FreeText(); }
  TcxSSStoredCell(const TcxSSStoredCell&) = delete;
  TcxSSStoredCell& operator=(const TcxSSStoredCell&) = delete;

  TcxSSDataType DataType() const { return static_cast<TcxSSDataType>((FKind >> 4) & 0x03); }
  void SetDataType(TcxSSDataType value) {
    FKind = static_cast<std::uint8_t>((FKind & 0xCF) | (value << 4));
  }
  bool LiteralText() const { return (FKind & kLiteralBit) != 0; }
  void SetLiteralText(bool value) { SetFlag(kLiteralBit, value); }
  bool LiteralNumber() const { return (FKind & kLiteralNumberBit) != 0; }
  void SetLiteralNumber(bool value) { SetFlag(kLiteralNumberBit, value); }

  void SetText(std::u16string_view text);
  void GetText(std::u16string& out) const;
  // The text without an allocation: an inline text is copied into the
  // buffer, which must outlive the view; a longer one is viewed where it lies.
  using TTextBuffer = std::array<char16_t, 14>;
  std::u16string_view TextView(TTextBuffer& buffer) const;
  bool TextEquals(std::u16string_view text) const;
  bool TextEmpty() const { return TextMode() != kHeap ? FLength == 0 : HeapLength() == 0; }

  // Copies every field of a record (pointers as they are).
  void Assign(const TcxSSCellRec& rec);
  void Read(TcxSSCellRec& rec) const;
  // Copies another stored cell, text included.
  void AssignStored(const TcxSSStoredCell& source);

  TcxSSFuncRec* FuncRecPtr() const { return static_cast<TcxSSFuncRec*>(Ptr); }

private:
  enum : std::uint8_t { kNarrow = 0, kWide = 1, kHeap = 2 };
  static constexpr std::uint8_t kLiteralBit = 0x80;
  static constexpr std::uint8_t kLiteralNumberBit = 0x40;
  static constexpr std::size_t kNarrowCapacity = 14;
  static constexpr std::size_t kWideCapacity = 7;

  void SetFlag(std::uint8_t bit, bool value) {
    FKind = static_cast<std::uint8_t>(value ? (FKind | bit) : (FKind & ~bit));
  }
  std::uint8_t TextMode() const { return FKind & 0x0F; }
  void SetTextMode(std::uint8_t mode) { FKind = static_cast<std::uint8_t>((FKind & 0xF0) | mode); }
  char16_t* HeapText() const;
  std::uint32_t HeapLength() const;
  void FreeText();

  // Inline characters, or the heap pointer (8 bytes) and length (4 bytes).
  alignas(8) unsigned char FText[14] = {};
  std::uint8_t FLength = 0;  // inline length
  // Low nibble text mode, bits 4-5 data type, bit 6 literal number, bit 7 literal text.
  std::uint8_t FKind = 0;
};

// Allocates stored cells in blocks and recycles freed ones.
class TcxSSCellPool {
public:
  TcxSSCellPool() = default;
  TcxSSCellPool(const TcxSSCellPool&) = delete;
  TcxSSCellPool& operator=(const TcxSSCellPool&) = delete;
  ~TcxSSCellPool();

  TcxSSStoredCell* Allocate();
  void Free(TcxSSStoredCell* cell);
  // Gives the blocks back; every cell must have been freed before.
  void Reset();
  std::size_t LiveCount() const { return FLive; }

private:
  static constexpr std::size_t kBlockCells = 1024;
  union TSlot {
    TSlot() {}
    ~TSlot() {}
    TcxSSStoredCell Cell;
    TSlot* NextFree;
  };
  std::vector<std::unique_ptr<TSlot[]>> FBlocks;
  std::size_t FUsedInLastBlock = kBlockCells;
  TSlot* FFreeList = nullptr;
  std::size_t FLive = 0;
};

} // namespace tabulora
