#pragma once
// The action tree of the undo/redo history. Every node keeps its children in a
// doubly linked chain from the newest (first) to the oldest (last) and owns
// them. Snapshot actions keep the contents and formatting of a rectangle of
// cells and exchange them with the cells' current state, so that undoing and
// redoing them is one and the same swap; structural actions replay the
// opposite insertion or deletion through the sheet's range operations.

#include "model/cell_record.h"
#include "model/header.h"
#include "model/model_types.h"
#include "styles/style_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tabulora {

class TcxCustomHistory;
class TcxSSBookSheet;
class TcxSSDataStorage;
class IcxSSFormulasCache;

class TcxCustomAction {
public:
  explicit TcxCustomAction(TcxCustomHistory* AOwner) : FOwner(AOwner) {}
  // Frees every child.
  virtual ~TcxCustomAction();
  TcxCustomAction(const TcxCustomAction&) = delete;
  TcxCustomAction& operator=(const TcxCustomAction&) = delete;

  virtual void FreeChildren();
  // The text shown for the step; the base gives the class name.
  virtual std::u16string Description() const { return ClassName(); }
  // Children from the newest to the oldest.
  virtual void Undo();
  // Children from the oldest to the newest.
  virtual void Redo();
  // Adds a node as the last (oldest) child, taking it from where it was.
  virtual void Append(TcxCustomAction* AAction);
  // Adds a node as the first (newest) child, taking it from where it was.
  virtual void Insert(TcxCustomAction* AAction);

  // Takes the node out of its parent's chain; the caller then owns it.
  void Unlink();
  virtual bool IsGroup() const { return false; }

  TcxCustomAction* Child() const { return FChild; }
  TcxCustomAction* LastChild() const { return FLastChild; }
  TcxCustomAction* Next() const { return FNext; }
  TcxCustomAction* Prev() const { return FPrev; }
  TcxCustomAction* Parent() const { return FParent; }
  TcxCustomHistory* Owner() const { return FOwner; }
  std::int32_t ChildCount() const { return FChildCount; }

protected:
  virtual std::u16string ClassName() const { return u"TcxCustomAction"; }

private:
  TcxCustomAction* FChild = nullptr;
  TcxCustomAction* FLastChild = nullptr;  // kept so that the oldest step is dropped in O(1)
  TcxCustomAction* FNext = nullptr;
  TcxCustomAction* FPrev = nullptr;
  TcxCustomAction* FParent = nullptr;
  TcxCustomHistory* FOwner;
  std::int32_t FChildCount = 0;
};

// Root of the undo list and of the redo list.
class TcxActionList : public TcxCustomAction {
public:
  using TcxCustomAction::TcxCustomAction;

protected:
  std::u16string ClassName() const override { return u"TcxActionList"; }
};

// A group undone and redone as one step.
class TcxComplexAction : public TcxCustomAction {
public:
  TcxComplexAction(TcxCustomHistory* AOwner, std::u16string ADescription)
      : TcxCustomAction(AOwner), FDescription(std::move(ADescription)) {}
  std::u16string Description() const override { return FDescription; }
  bool IsGroup() const override { return true; }

private:
  std::u16string FDescription;
};

// One cell as a snapshot keeps it: contents, kind and every formatting field
// of its style, the font by its attributes (fonts are found again by them).
struct TcxStoreCellRec {
  // False when the position held no record of its own; writing such a
  // snapshot removes the record.
  bool HasRecord = false;
  std::u16string Data;  // the record's text (the formula text for formulas)
  TcxSSDataType DataType = dtText;
  double DateTime = 0.0;
  // A text that stays text although it reads as a number, date or boolean
  // (a string cell of a file).
  bool LiteralText = false;
  // A number that stays a number whatever the cell's format (a number cell
  // of a file).
  bool LiteralNumber = false;
  // A copy of the cell's formula record in the book's formulas cache, owned
  // by the snapshot until it is written back into the cell.
  TcxSSFuncRec* FuncRec = nullptr;
  std::u16string FontName;
  TcxSSColor FontColor = kAutomaticColor;
  TFontStyles FontStyle = 0;
  std::uint8_t FontCharset = 1;
  std::int8_t FontSize = 10;
  TxlsDataFormat FormatIndex = 0;
  TcxHorzTextAlign HorzAlign = haGENERAL;
  TcxVertTextAlign VertAlign = vaCENTER;
  bool WordBreak = false;
  bool ShrinkToFit = false;
  TcxSSCellStates CellState = 0;
  TcxSSFillStyle BrushStyle = fsSolid;
  TcxSSColor BrushFgColor = kDefaultBrushColor;
  TcxSSColor BrushBkColor = kDefaultBrushColor;
  TcxSSBordersStyle Borders{};
};

// The snapshots of a rectangle, indexed [column - Left][row - Top]. Formula
// copies still held are given back to the formulas cache on destruction.
class TcxCellsData {
public:
  TcxCellsData() = default;
  ~TcxCellsData() { Reset(); }
  TcxCellsData(const TcxCellsData&) = delete;
  TcxCellsData& operator=(const TcxCellsData&) = delete;

  void Reset();
  // Room for ACols x ARows snapshots; formula copies are freed through ACache.
  void Allocate(IcxSSFormulasCache& ACache, std::int32_t ACols, std::int32_t ARows);
  bool Empty() const { return FCells.empty(); }
  TcxStoreCellRec& At(std::int32_t ACol, std::int32_t ARow) {
    return FCells[static_cast<std::size_t>(ACol) * static_cast<std::size_t>(FRows) +
                  static_cast<std::size_t>(ARow)];
  }
  const TcxStoreCellRec& At(std::int32_t ACol, std::int32_t ARow) const {
    return const_cast<TcxCellsData*>(this)->At(ACol, ARow);
  }

private:
  IcxSSFormulasCache* FCache = nullptr;
  std::int32_t FRows = 0;
  std::vector<TcxStoreCellRec> FCells;
};

// Reads a cell's own record and style into a snapshot (a formula is copied).
void TakeCellSnapshot(TcxSSDataStorage& AStorage, std::int32_t ACol, std::int32_t ARow,
                      TcxStoreCellRec& ASnapshot);
// Makes the cell hold exactly what the snapshot holds; the snapshot's formula
// copy passes to the cell.
void WriteCellSnapshot(TcxSSDataStorage& AStorage, std::int32_t ACol, std::int32_t ARow,
                       TcxStoreCellRec& ASnapshot);

// An action on a rectangle of one sheet with a snapshot of its cells.
class TcxSpreadSheetActions : public TcxCustomAction {
public:
  using TcxCustomAction::TcxCustomAction;

  // For every cell of the snapshot's rectangle, column by column: the current
  // state is taken, the stored snapshot written, and the taken one kept in its place.
  virtual void Swap();
  // Snapshot of every cell of the rectangle ADataRect (empty when Left > Right).
  virtual void TakeSnapshot(const TRect& ADataRect);

  TcxSSBookSheet* Sheet() const { return FSheet; }
  const TRect& Rect() const { return FRect; }
  const TcxCellsData& Data() const { return FData; }

protected:
  TcxCellsData FData;
  TRect FDataRect;  // the cells FData holds: FRect, or its stored part for deletions
  TRect FRect;
  TcxSSBookSheet* FSheet = nullptr;
};

class TcxSpreadSheetChangeCellsAction : public TcxSpreadSheetActions {
public:
  using TcxSpreadSheetActions::TcxSpreadSheetActions;
  // Remembers the sheet and the inclusive rectangle and takes the snapshot.
  void BeforeAction(TcxSSBookSheet& ASheet, const TRect& ACellRect);
  void Undo() override { Swap(); }
  void Redo() override { Swap(); }
};

// A change of cell contents or formatting.
class TcxChangeDataAction : public TcxSpreadSheetChangeCellsAction {
public:
  using TcxSpreadSheetChangeCellsAction::TcxSpreadSheetChangeCellsAction;
  std::u16string Description() const override;
};

// The structural edits that insertion and deletion actions replay; the
// sheet's range operations provide them.
class IcxSSCellsStructure {
public:
  virtual ~IcxSSCellsStructure() = default;
  virtual void InsertCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                           TcxSSCellsModify AModifyType) = 0;
  virtual void DeleteCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                           TcxSSCellsModify AModifyType) = 0;
};

// Insertion or deletion of cells, rows or columns, with a copy of the sheet's
// merged areas as they were before.
class TcxSpreadSheetInsertDeleteActions : public TcxSpreadSheetActions {
public:
  TcxSpreadSheetInsertDeleteActions(TcxCustomHistory* AOwner, IcxSSCellsStructure& AStructure)
      : TcxSpreadSheetActions(AOwner), FStructure(AStructure) {}
  // Remembers the sheet, rectangle and shift mode and copies the merged areas.
  virtual void BeforeAction(TcxSSBookSheet& ASheet, const TRect& ACellRect,
                            TcxSSCellsModify AModifyType);

  TcxSSCellsModify ModifyType() const { return FModifyType; }
  const TcxSSRectsArray& Rects() const { return FRects; }

protected:
  IcxSSCellsStructure& FStructure;
  TcxSSRectsArray FRects;  // merged areas as stored (half-open)
  TcxSSCellsModify FModifyType = msShiftRow;
};

class TcxInsertCellsAction : public TcxSpreadSheetInsertDeleteActions {
public:
  using TcxSpreadSheetInsertDeleteActions::TcxSpreadSheetInsertDeleteActions;
  std::u16string Description() const override;
  void Undo() override;
  void Redo() override;
};

class TcxDeleteCellsAction : public TcxSpreadSheetInsertDeleteActions {
public:
  using TcxSpreadSheetInsertDeleteActions::TcxSpreadSheetInsertDeleteActions;
  // Also takes the snapshot of the cells about to be deleted, limited to the
  // part of the rectangle that can hold records (whole rows or columns reach
  // far beyond the used extent).
  void BeforeAction(TcxSSBookSheet& ASheet, const TRect& ACellRect,
                    TcxSSCellsModify AModifyType) override;
  std::u16string Description() const override;
  void Undo() override;
  void Redo() override;

private:
  // Sizes and states of the deleted whole rows or columns.
  std::vector<TcxSSHeaderElement> FElements;
};

// A column width or row height set by the user: the element as it was,
// exchanged with the element as it is on undo and on redo.
class TcxHeaderSizeAction : public TcxCustomAction {
public:
  using TcxCustomAction::TcxCustomAction;
  void BeforeAction(TcxSSBookSheet& ASheet, TcxSSHeaderType AKind, std::int32_t AIndex,
                    const TcxSSHeaderElement& ABefore);
  std::u16string Description() const override;
  void Undo() override { Swap(); }
  void Redo() override { Swap(); }

protected:
  std::u16string ClassName() const override { return u"TcxHeaderSizeAction"; }

private:
  void Swap();

  TcxSSBookSheet* FSheet = nullptr;
  TcxSSHeaderType FKind = htCol;
  std::int32_t FIndex = 0;
  TcxSSHeaderElement FElement;
};

// Merge or split, with a snapshot and a copy of the merged areas.
class TcxMergeSplitActions : public TcxSpreadSheetActions {
public:
  using TcxSpreadSheetActions::TcxSpreadSheetActions;
  virtual void BeforeAction(TcxSSBookSheet& ASheet, const TRect& ACellRect);
  // Swap, then the sheet's merged areas and the kept copy change places.
  void Undo() override;
  void Redo() override { Undo(); }

  const TcxSSRectsArray& Rects() const { return FRects; }

protected:
  TcxSSRectsArray FRects;  // merged areas as stored (half-open)
};

class TcxMergeCellsAction : public TcxMergeSplitActions {
public:
  using TcxMergeSplitActions::TcxMergeSplitActions;
  std::u16string Description() const override;
};

class TcxSplitCellsAction : public TcxMergeSplitActions {
public:
  using TcxMergeSplitActions::TcxMergeSplitActions;
  std::u16string Description() const override;
};

} // namespace tabulora
