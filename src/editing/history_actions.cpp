/*
 * Links recorded actions into a tree in which each node owns its children and keeps its parent,
 * first and last child, siblings and child count. Cell-changing actions keep TcxStoreCellRec
 * snapshots of a rectangle: TakeCellSnapshot copies a cell's text, value kind, style fields and a
 * clone of its formula, WriteCellSnapshot puts them back, and Swap exchanges the snapshots with
 * the sheet, so one call serves both undo and redo. Insertions and deletions replay through the
 * sheet's IcxSSCellsStructure; a deletion also keeps the removed cells, merged areas and header
 * elements, and a merge or split exchanges cells and merged areas.
 */
#include "editing/history_actions.h"

#include "formula/formula_types.h"
#include "model/book.h"
#include "model/book_sheet.h"
#include "model/data_storage.h"
#include "model/formulas_cache_link.h"
#include "platform/resource_strings.h"
#include "styles/style_cache.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace tabulora {

// ---- tree ---------------------------------------------------------------------

TcxCustomAction::~TcxCustomAction() { FreeChildren(); }

void TcxCustomAction::FreeChildren() {
  // FChild is read anew on each pass, as Unlink moves it on to the next child.
  while (TcxCustomAction* child = FChild) {
    child->Unlink();
    delete child;
  }
}

void TcxCustomAction::Undo() {
  // Children are held newest first, so Undo reverses them newest first and Redo replays them
  // oldest first: actions A then B in a group are undone as B, A and redone as A, B.
  for (TcxCustomAction* child = FChild; child; child = child->FNext) child->Undo();
}

void TcxCustomAction::Redo() {
  for (TcxCustomAction* child = FLastChild; child; child = child->FPrev) child->Redo();
}

void TcxCustomAction::Unlink() {
  // A node without a parent is left as it is, so Insert and Append can unlink any node first.
  if (!FParent) return;
  (FPrev ? FPrev->FNext : FParent->FChild) = FNext;
  (FNext ? FNext->FPrev : FParent->FLastChild) = FPrev;
  --FParent->FChildCount;
  // The links are cleared so a later Insert or Append starts from a clean node.
  FParent = FPrev = FNext = nullptr;
}

void TcxCustomAction::Append(TcxCustomAction* AAction) {
  // Unlinking first lets a node move between parents, as Replay moves steps between the lists.
  AAction->Unlink();
  AAction->FParent = this;
  AAction->FPrev = FLastChild;
  (FLastChild ? FLastChild->FNext : FChild) = AAction;
  FLastChild = AAction;
  ++FChildCount;
}

// Places the node at the head, where Undo starts and where Replay takes the next step.
void TcxCustomAction::Insert(TcxCustomAction* AAction) {
  AAction->Unlink();
  AAction->FParent = this;
  AAction->FNext = FChild;
  (FChild ? FChild->FPrev : FLastChild) = AAction;
  FChild = AAction;
  ++FChildCount;
}

// ---- snapshots ----------------------------------------------------------------

void TcxCellsData::Reset() {
  // Formulas still held by the snapshots are destroyed through the cache they were cloned from;
  // without a cache, only the cells are dropped.
  if (FCache)
    for (TcxStoreCellRec& cell : FCells)
      if (cell.FuncRec) FCache->DestroyFunction(cell.FuncRec);
  FCells.clear();
  FRows = 0;
}

void TcxCellsData::Allocate(IcxSSFormulasCache& ACache, std::int32_t ACols, std::int32_t ARows) {
  // Resetting first destroys the previous snapshot's formulas with the cache that made them.
  Reset();
  FCache = &ACache;
  FRows = ARows;
  // The product is taken in size_t, so a large rectangle does not overflow int32.
  FCells.resize(static_cast<std::size_t>(ACols) * static_cast<std::size_t>(ARows));
}

void TakeCellSnapshot(TcxSSDataStorage& AStorage, std::int32_t ACol, std::int32_t ARow,
                      TcxStoreCellRec& ASnapshot) {
  TcxSSCellRec rec;
  if (!AStorage.GetOwnCellRec(ACol, ARow, rec)) {
    // A position without its own record gives an empty snapshot, which WriteCellSnapshot turns
    // back into an empty position.
    ASnapshot = TcxStoreCellRec{};
    return;
  }
  TcxStoreCellRec snapshot;
  snapshot.HasRecord = true;
  snapshot.Data = std::move(rec.Text);
  snapshot.DataType = rec.DataType;
  snapshot.DateTime = rec.DateTime;
  snapshot.LiteralText = rec.LiteralText;
  snapshot.LiteralNumber = rec.LiteralNumber;
  // A cell without a style reference is snapshotted with the book's default style; a style without
  // a font leaves the font fields at the snapshot's defaults.
  const TcxSSCellStyleRec& style =
      rec.StylePtr ? *rec.StylePtr : *AStorage.ParentBook().StyleCache().DefaultStyleRec();
  if (const TcxSSFontRec* font = style.FontPtr) {
    snapshot.FontName = font->Name;
    snapshot.FontColor = font->FontColor;
    snapshot.FontStyle = font->Style;
    snapshot.FontCharset = font->Charset;
    snapshot.FontSize = font->Size;
  }
  snapshot.FormatIndex = style.FormatIndex;
  snapshot.HorzAlign = style.HorzAlign;
  snapshot.VertAlign = style.VertAlign;
  snapshot.WordBreak = style.WordBreak;
  snapshot.ShrinkToFit = style.ShrinkToFit;
  snapshot.CellState = style.CellState;
  snapshot.BrushStyle = style.BrushStyle;
  snapshot.BrushFgColor = style.BrushFgColor;
  snapshot.BrushBkColor = style.BrushBkColor;
  snapshot.Borders = style.Borders;
  // The copy is made last: nothing after it can fail and leave it unowned.
  if (rec.DataType == dtFunction && rec.FuncRecPtr) {
    snapshot.FuncRec = AStorage.ParentBook().FormulasCache().Clone(rec.FuncRecPtr);
    // The clone is marked Detached while the snapshot holds it; WriteCellSnapshot clears the mark
    // when it hands the clone to a cell.
    if (snapshot.FuncRec) snapshot.FuncRec->Detached = true;
  }
  ASnapshot = std::move(snapshot);
}

void WriteCellSnapshot(TcxSSDataStorage& AStorage, std::int32_t ACol, std::int32_t ARow,
                       TcxStoreCellRec& ASnapshot) {
  TcxCustomSpreadSheetBook& book = AStorage.ParentBook();
  // The cell's own record goes first (its style reference and formula with
  // it), so the position then holds exactly the snapshot.
  AStorage.DeleteCellRec(ACol, ARow);
  // An empty snapshot leaves the position without a record.
  if (!ASnapshot.HasRecord) return;

  TcxSSStyleCache& styles = book.StyleCache();
  TcxSSCellStyleRec style;
  style.FormatIndex = ASnapshot.FormatIndex;
  style.HorzAlign = ASnapshot.HorzAlign;
  style.VertAlign = ASnapshot.VertAlign;
  style.WordBreak = ASnapshot.WordBreak;
  style.ShrinkToFit = ASnapshot.ShrinkToFit;
  style.CellState = ASnapshot.CellState;
  style.BrushStyle = ASnapshot.BrushStyle;
  style.BrushFgColor = ASnapshot.BrushFgColor;
  style.BrushBkColor = ASnapshot.BrushBkColor;
  style.Borders = ASnapshot.Borders;
  style.FontPtr = styles.AddFont(ASnapshot.FontName, ASnapshot.FontStyle, ASnapshot.FontCharset,
                                 ASnapshot.FontSize, ASnapshot.FontColor);

  TcxSSCellRec rec;
  rec.Text = ASnapshot.Data;
  rec.DataType = ASnapshot.DataType;
  rec.DateTime = ASnapshot.DateTime;
  rec.LiteralText = ASnapshot.LiteralText;
  rec.LiteralNumber = ASnapshot.LiteralNumber;
  rec.StylePtr = styles.Clone(style);  // one reference, handed to the cell
  IcxSSFormulasCache& formulas = book.FormulasCache();
  // The formula is taken out of the snapshot here, so the snapshot no longer owns it whatever
  // happens next.
  TcxSSFuncRec* funcRec = std::exchange(ASnapshot.FuncRec, nullptr);
  if (rec.DataType == dtFunction) {
    rec.FuncRecPtr = funcRec;
    if (funcRec) {
      funcRec->Detached = false;
      formulas.SetFunctionPage(funcRec, AStorage.CurrentPage());
    }
  } else if (funcRec) {
    formulas.DestroyFunction(funcRec);
    funcRec = nullptr;
  }
  try {
    AStorage.RestoreCellRec(ACol, ARow, rec);
  } catch (...) {
    TcxSSCellRec stored;
    // When no record ended up in the cell, it took over neither the style reference nor the
    // formula, so both are released here before the failure is passed on.
    if (!AStorage.GetOwnCellRec(ACol, ARow, stored)) {
      styles.ReleaseRef(rec.StylePtr);
      if (funcRec) formulas.DestroyFunction(funcRec);
    }
    throw;
  }
}

// ---- snapshot actions ---------------------------------------------------------

void TcxSpreadSheetActions::TakeSnapshot(const TRect& ADataRect) {
  FDataRect = ADataRect;
  FData.Reset();
  // An inverted rectangle is kept but holds no cells, so Swap does nothing. Example: Left 2, Right
  // 4, Top 5, Bottom 5 gives three columns of one row.
  if (ADataRect.Left > ADataRect.Right || ADataRect.Top > ADataRect.Bottom) return;
  TcxSSDataStorage& storage = FSheet->DataStorage();
  const std::int32_t cols = ADataRect.Right - ADataRect.Left + 1;
  const std::int32_t rows = ADataRect.Bottom - ADataRect.Top + 1;
  FData.Allocate(FSheet->Book().FormulasCache(), cols, rows);
  for (std::int32_t c = 0; c < cols; ++c)
    for (std::int32_t r = 0; r < rows; ++r)
      TakeCellSnapshot(storage, ADataRect.Left + c, ADataRect.Top + r, FData.At(c, r));
}

void TcxSpreadSheetActions::Swap() {
  if (FData.Empty()) return;
  TcxSSDataStorage& storage = FSheet->DataStorage();
  IcxSSFormulasCache& formulas = FSheet->Book().FormulasCache();
  const std::int32_t cols = FDataRect.Right - FDataRect.Left + 1;
  const std::int32_t rows = FDataRect.Bottom - FDataRect.Top + 1;
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::int32_t col = FDataRect.Left + c;
      const std::int32_t row = FDataRect.Top + r;
      TcxStoreCellRec current;
      // The current contents are captured before the stored ones are written, and then kept in
      // their place, so a second Swap restores what the first one replaced.
      TakeCellSnapshot(storage, col, row, current);
      TcxStoreCellRec& stored = FData.At(c, r);
      try {
        WriteCellSnapshot(storage, col, row, stored);
      } catch (...) {
        // The captured formula clone is stored nowhere yet, so it is destroyed; cells already
        // swapped stay swapped.
        if (current.FuncRec) formulas.DestroyFunction(current.FuncRec);
        throw;
      }
      if (stored.FuncRec) formulas.DestroyFunction(stored.FuncRec);
      stored = std::move(current);
    }
  }
}

void TcxSpreadSheetChangeCellsAction::BeforeAction(TcxSSBookSheet& ASheet, const TRect& ACellRect) {
  FSheet = &ASheet;
  // The rectangle is normalized before the snapshot, so a selection made from bottom right to top
  // left covers the same cells.
  FRect = NormalizedRect(ACellRect);
  TakeSnapshot(FRect);
}

std::u16string TcxChangeDataAction::Description() const {
  return ResString(TResString::sHistChangeCells);
}

// ---- insertion and deletion ---------------------------------------------------

void TcxSpreadSheetInsertDeleteActions::BeforeAction(TcxSSBookSheet& ASheet, const TRect& ACellRect,
                                                     TcxSSCellsModify AModifyType) {
  FSheet = &ASheet;
  FRect = NormalizedRect(ACellRect);
  FModifyType = AModifyType;
  // The merged areas are taken as they stand before the operation.
  FRects = ASheet.DataStorage().MergedCells().StoredRects();
}

std::u16string TcxInsertCellsAction::Description() const {
  return ResString(TResString::sHistInsertCells);
}

// Undo of an insertion deletes the same rectangle with the same modify type; Redo inserts it
// again.
void TcxInsertCellsAction::Undo() { FStructure.DeleteCells(*FSheet, FRect, FModifyType); }

void TcxInsertCellsAction::Redo() { FStructure.InsertCells(*FSheet, FRect, FModifyType); }

void TcxDeleteCellsAction::BeforeAction(TcxSSBookSheet& ASheet, const TRect& ACellRect,
                                        TcxSSCellsModify AModifyType) {
  TcxSpreadSheetInsertDeleteActions::BeforeAction(ASheet, ACellRect, AModifyType);
  // Positions past the stored columns and rows hold no record, and after the
  // deletion is undone they are empty again: the snapshot leaves them out.
  const TcxSSDataStorage& storage = ASheet.DataStorage();
  // Example: with MaxColumn 10 and columns 8 to 20, the snapshot covers columns 8 and 9; a
  // rectangle lying wholly past the stored area becomes inverted and takes no snapshot.
  TRect area = FRect;
  area.Left = std::max(area.Left, 0);
  area.Top = std::max(area.Top, 0);
  area.Right = std::min(area.Right, storage.MaxColumn() - 1);
  area.Bottom = std::min(area.Bottom, storage.MaxRow() - 1);
  TakeSnapshot(area);
  // Whole rows or columns also keep their header elements, counted over the unclamped rectangle.
  if (AModifyType == msAllRow)
    FElements = storage.GetHeader(htRow).CopyElements(FRect.Top, FRect.Bottom - FRect.Top + 1);
  else if (AModifyType == msAllCol)
    FElements = storage.GetHeader(htCol).CopyElements(FRect.Left, FRect.Right - FRect.Left + 1);
}

std::u16string TcxDeleteCellsAction::Description() const {
  return ResString(TResString::sHistDeleteCells);
}

void TcxDeleteCellsAction::Undo() {
  std::exception_ptr failure;
  try {
    // The space is inserted first, and the merged areas are put back even when that fails.
    FStructure.InsertCells(*FSheet, FRect, FModifyType);
  } catch (...) {
    failure = std::current_exception();
  }
  TcxSSRectsArray previous;
  TcxSSDataStorage& storage = FSheet->DataStorage();
  storage.MergedCells().SetMergeRects(FRects, previous);
  // Cells that did not move back must not be overwritten.
  if (failure) std::rethrow_exception(failure);
  // Header elements and cells are restored only after the insertion succeeded, the cells last
  // through Swap.
  if (FModifyType == msAllRow) storage.GetHeader(htRow).RestoreElements(FRect.Top, FElements);
  if (FModifyType == msAllCol) storage.GetHeader(htCol).RestoreElements(FRect.Left, FElements);
  Swap();
}

void TcxDeleteCellsAction::Redo() {
  // Swap writes back what the insertion had left and takes the restored cells into the snapshot
  // again, ready for the next Undo, before the deletion is repeated.
  Swap();
  FStructure.DeleteCells(*FSheet, FRect, FModifyType);
}

// ---- merge and split ----------------------------------------------------------

void TcxMergeSplitActions::BeforeAction(TcxSSBookSheet& ASheet, const TRect& ACellRect) {
  FSheet = &ASheet;
  FRect = NormalizedRect(ACellRect);
  FRects = ASheet.DataStorage().MergedCells().StoredRects();
  TakeSnapshot(FRect);
}

void TcxMergeSplitActions::Undo() {
  std::exception_ptr failure;
  try {
    // The merged areas are exchanged even when Swap fails, and the failure is passed on
    // afterwards. The areas in force before are kept in FRects, so another call reverses this one.
    Swap();
  } catch (...) {
    failure = std::current_exception();
  }
  TcxSSRectsArray current;
  FSheet->DataStorage().MergedCells().SetMergeRects(FRects, current);
  FRects = std::move(current);
  if (failure) std::rethrow_exception(failure);
}

std::u16string TcxMergeCellsAction::Description() const {
  return ResString(TResString::sHistMergeCells);
}

std::u16string TcxSplitCellsAction::Description() const {
  return ResString(TResString::sHistSplitCells);
}

void TcxHeaderSizeAction::BeforeAction(TcxSSBookSheet& ASheet, TcxSSHeaderType AKind,
                                       std::int32_t AIndex, const TcxSSHeaderElement& ABefore) {
  FSheet = &ASheet;
  FKind = AKind;
  FIndex = AIndex;
  FElement = ABefore;
}

std::u16string TcxHeaderSizeAction::Description() const {
  return ResString(TResString::sHistChangeSize);
}

void TcxHeaderSizeAction::Swap() {
  // The stored element and the current one at FIndex change places, so the same call takes a
  // header size back and forward.
  TcxSSHeader& header = FKind == htCol ? FSheet->Cols() : FSheet->Rows();
  const TcxSSHeaderElement current = header.Element(FIndex);
  header.RestoreElements(FIndex, {FElement});
  FElement = current;
}

} // namespace tabulora
