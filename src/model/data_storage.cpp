/*
 * Stores a sheet's cell records column by column: each column holds an array of pointers into a
 * pooled record store, grown only as records arrive, and reads fall back to the top-left record of
 * a merged area or to default values. Writes go through StoredSlot, which grows the capacity and
 * the slot array and raises the column and row counts, and then CellStored updates the cached
 * content extents and notifies the book's listener. A stored record holds a style reference and
 * may hold a formula or a control, and FreeRecord releases all of them. The same object tracks
 * merged areas, header callbacks and the selection, and it offers selection changes to the
 * listener before storing them.
 */
#include "model/data_storage.h"

#include "model/book.h"
#include "model/book_sheet.h"
#include "styles/cell_style.h"
#include "styles/style_cache.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tabulora {

namespace {

// Slots a column gets when it receives its first record.
constexpr std::int32_t kInitialColumnSlots = 64;

// Saturates a 64-bit pixel sum to the int32 range, so a far-off cell gets an edge of INT32_MAX
// rather than a wrapped negative value.
std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// Both headers start with the book's default sizes, and the default record points at the style
// cache's default entry, which FreeRecord treats as entry 0.
TcxSSDataStorage::TcxSSDataStorage(TcxSSBookSheet& owner)
    : FOwnerSheet(owner), FMergedCells(this) {
  TcxCustomSpreadSheetBook& book = owner.Book();
  FHeaders[htCol] = std::make_unique<TcxSSHeader>(this, book.DefaultColWidth(), htCol);
  FHeaders[htRow] = std::make_unique<TcxSSHeader>(this, book.DefaultRowHeight(), htRow);
  FDefaultCellRec.StylePtr = book.StyleCache().DefaultStyleRec();
}

// Clear releases every record's style, formula and control before the pool goes away.
TcxSSDataStorage::~TcxSSDataStorage() { Clear(); }

// Adds in 64 bits and saturates at INT32_MAX: index 2147483600 with step 100 gives 2147483647
// rather than overflowing.
std::int32_t TcxSSDataStorage::GrownIndex(std::int32_t index, std::int32_t step) {
  const std::int64_t grown = static_cast<std::int64_t>(index) + step;
  return static_cast<std::int32_t>(std::min<std::int64_t>(grown, std::numeric_limits<std::int32_t>::max()));
}

TcxCustomSpreadSheetBook& TcxSSDataStorage::ParentBook() const { return FOwnerSheet.Book(); }

TcxSSStyleCache& TcxSSDataStorage::StyleCache() const { return ParentBook().StyleCache(); }

// ---- reading -----------------------------------------------------------------

TcxSSStoredCell* TcxSSDataStorage::StoredAt(std::int32_t ACol, std::int32_t ARow) const {
  // CellsCount can exceed Allocated (SetColCellsCount and CopyCells raise it without allocating),
  // so both bounds are checked before indexing.
  if (ACol < 0 || ARow < 0 || ACol >= FColsCount) return nullptr;
  const TcxSSColumn& column = FCols[static_cast<std::size_t>(ACol)];
  if (ARow >= column.CellsCount || ARow >= column.Allocated) return nullptr;
  return column.Cells[static_cast<std::size_t>(ARow)];
}

// Returns the position's own record first; otherwise, for a position inside a merged area, returns
// the record of the area's top-left cell.
const TcxSSStoredCell* TcxSSDataStorage::ResolveAt(std::int32_t ACol, std::int32_t ARow) const {
  if (const TcxSSStoredCell* cell = StoredAt(ACol, ARow)) return cell;
  if (FMergedCells.Count() == 0 || ACol < 0 || ARow < 0) return nullptr;
  TRect area;
  if (!FMergedCells.FindMergeAt({ACol, ARow}, area)) return nullptr;
  // The top-left position already failed StoredAt above, so it has nothing to borrow.
  if (area.Left == ACol && area.Top == ARow) return nullptr;
  // The top-left cell's own record only: areas do not nest.
  return StoredAt(area.Left, area.Top);
}

// With nothing resolved, fills ARec with an empty text cell in the default style, which is also
// what any negative position yields.
void TcxSSDataStorage::GetCellRec(std::int32_t ACol, std::int32_t ARow, TcxSSCellRec& ARec) const {
  if (const TcxSSStoredCell* cell = ResolveAt(ACol, ARow)) {
    cell->Read(ARec);
    return;
  }
  ARec.Text.clear();
  ARec.StylePtr = StyleCache().DefaultStyleRec();
  ARec.DataType = dtText;
  ARec.FuncRecPtr = nullptr;
  ARec.DateTime = 0.0;
}

bool TcxSSDataStorage::HasCell(std::int32_t ACol, std::int32_t ARow) const {
  return StoredAt(ACol, ARow) != nullptr;
}

// Unlike GetCellRec, ignores merged areas: only a record stored at exactly this position counts.
bool TcxSSDataStorage::GetOwnCellRec(std::int32_t ACol, std::int32_t ARow,
                                     TcxSSCellRec& ARec) const {
  const TcxSSStoredCell* cell = StoredAt(ACol, ARow);
  if (!cell) return false;
  cell->Read(ARec);
  return true;
}

std::int32_t TcxSSDataStorage::GetColCellsCount(std::int32_t ACol) const {
  if (ACol < 0 || ACol >= FColsCount) return 0;
  return FCols[static_cast<std::size_t>(ACol)].CellsCount;
}

// Text or a nonzero date value makes a record content; a missing style pointer is compared as the
// default style.
bool TcxSSDataStorage::IsEmptyRecord(const TcxSSStoredCell* cell) const {
  if (cell == nullptr) return true;
  if (!cell->TextEmpty() || cell->DateTime != 0.0) return false;
  const TcxSSCellStyleRec* defaultStyle = StyleCache().DefaultStyleRec();
  const TcxSSCellStyleRec* style = cell->StylePtr ? cell->StylePtr : defaultStyle;
  // A cell that differs from the default only in font, alignment or number
  // format is empty; a fill or a border is content.
  return style->BrushStyle == defaultStyle->BrushStyle &&
         style->BrushBkColor == defaultStyle->BrushBkColor &&
         style->BrushFgColor == defaultStyle->BrushFgColor &&
         style->Borders == defaultStyle->Borders;
}

bool TcxSSDataStorage::IsEmptyCell(std::int32_t ACol, std::int32_t ARow) const {
  return IsEmptyRecord(ResolveAt(ACol, ARow));
}

// Rebuilds the cached extents: cols is one past the last column holding a non-empty record, rows
// one past the highest such row.
void TcxSSDataStorage::ComputeContentExtents() const {
  std::int32_t cols = 0, rows = 0;
  for (std::int32_t c = 0; c < FColsCount; ++c) {
    const TcxSSColumn& column = FCols[static_cast<std::size_t>(c)];
    const std::int32_t used = std::min(column.CellsCount, column.Allocated);
    for (std::int32_t r = 0; r < used; ++r) {
      if (!IsEmptyRecord(column.Cells[static_cast<std::size_t>(r)])) {
        cols = c + 1;
        rows = std::max(rows, r + 1);
      }
    }
  }
  // Positions of a merged area without a record of their own read as its
  // top-left cell; those inside the capacity count like that cell.
  for (const TRect& area : FMergedCells.StoredRects()) {
    // Only areas whose top-left record has content can widen the extents.
    if (IsEmptyRecord(StoredAt(area.Left, area.Top))) continue;
    // Stored areas are half-open (Right and Bottom excluded), clipped here to the capacity: an
    // area {2,0,5,3} in a 10x10 capacity scans columns 4 down to 2 and rows 0 to 2.
    const std::int32_t lastCol = std::min(area.Right, FCapacity.cx) - 1;
    const std::int32_t lastRow = std::min(area.Bottom, FCapacity.cy) - 1;
    bool found = false;
    // Walks columns from the right and stops at the first one holding a position without its own
    // record, or once a column cannot raise cols; positions that have records were counted by the
    // first pass.
    for (std::int32_t c = lastCol; c >= area.Left && !found && c + 1 > cols; --c)
      for (std::int32_t r = area.Top; r <= lastRow; ++r)
        if (!StoredAt(c, r)) {
          cols = c + 1;
          found = true;
          break;
        }
    found = false;
    for (std::int32_t r = lastRow; r >= area.Top && !found && r + 1 > rows; --r)
      for (std::int32_t c = area.Left; c <= lastCol; ++c)
        if (!StoredAt(c, r)) {
          rows = r + 1;
          found = true;
          break;
        }
  }
  // The merge version is saved so a later merge change forces a rebuild even while the flag stays
  // set.
  FContentCols = cols;
  FContentRows = rows;
  FContentMergedVersion = FMergedCells.Version();
  FContentValid = true;
}

// Rebuilds lazily when CellStored or a delete invalidated the cache or the merged areas changed
// since the last rebuild.
std::int32_t TcxSSDataStorage::GetContentColCount() const {
  if (!FContentValid || FContentMergedVersion != FMergedCells.Version()) ComputeContentExtents();
  return FContentCols;
}

std::int32_t TcxSSDataStorage::GetContentRowCount() const {
  if (!FContentValid || FContentMergedVersion != FMergedCells.Version()) ComputeContentExtents();
  return FContentRows;
}

// ---- writing -----------------------------------------------------------------

bool TcxSSDataStorage::IsRowAllowed(std::int32_t ARow) const {
  // Rows are limited only after the book is loaded and a dimension was assigned; the limit
  // includes FDimension.cy itself.
  if (!(ParentBook().IsLoaded() && FDimensionAssigned)) return true;
  return ARow <= FDimension.cy;
}

void TcxSSDataStorage::SetCapacity(const TSize& ASize) {
  // Capacity never shrinks. Slot arrays are allocated per column as records
  // arrive, so only the figures and the column list grow here.
  if (ASize.cx > FCapacity.cx) {
    // New column entries start with no slots, so growing the width allocates no cell arrays.
    FCols.resize(static_cast<std::size_t>(ASize.cx));
    FCapacity.cx = ASize.cx;
  }
  if (ASize.cy > FCapacity.cy) FCapacity.cy = ASize.cy;
}

// Precondition: ACol is below the capacity width. The returned reference is valid only until the
// same column's array grows again.
TcxSSStoredCell*& TcxSSDataStorage::Slot(std::int32_t ACol, std::int32_t ARow) {
  TcxSSColumn& column = FCols[static_cast<std::size_t>(ACol)];
  if (ARow >= column.Allocated) {
    // Grows to the largest of the requested row plus one, one and a half times the old size, and
    // 64, capped at the capacity height; Allocated 64, ARow 70 and height 1000 give 96.
    std::int64_t size = std::max<std::int64_t>(
        {static_cast<std::int64_t>(ARow) + 1,
         static_cast<std::int64_t>(column.Allocated) + column.Allocated / 2, kInitialColumnSlots});
    size = std::min<std::int64_t>(size, std::max(FCapacity.cy, ARow + 1));
    // The array form of make_unique value-initializes, so every new slot starts as nullptr and
    // only the old pointers are copied over.
    auto cells = std::make_unique<TcxSSStoredCell*[]>(static_cast<std::size_t>(size));
    if (column.Allocated > 0)
      std::memcpy(cells.get(), column.Cells.get(),
                  static_cast<std::size_t>(column.Allocated) * sizeof(TcxSSStoredCell*));
    column.Cells = std::move(cells);
    column.Allocated = static_cast<std::int32_t>(size);
  }
  return column.Cells[static_cast<std::size_t>(ARow)];
}

// Grows capacity past the index by the configured increment so neighbouring writes do not regrow
// it one step at a time.
TcxSSStoredCell& TcxSSDataStorage::StoredSlot(std::int32_t ACol, std::int32_t ARow) {
  if (ACol >= FCapacity.cx) SetCapacity({GrownIndex(ACol, FColCapacityInc), FCapacity.cy});
  if (ARow >= FCapacity.cy) SetCapacity({FCapacity.cx, GrownIndex(ARow, FRowCapacityInc)});
  TcxSSStoredCell*& slot = Slot(ACol, ARow);
  // An existing record is reused in place; only an empty slot takes a new record from the pool.
  if (!slot) slot = FPool.Allocate();
  TcxSSColumn& column = FCols[static_cast<std::size_t>(ACol)];
  column.CellsCount = std::max(column.CellsCount, ARow + 1);
  FColsCount = std::max(FColsCount, ACol + 1);
  FMaxRow = std::max(FMaxRow, ARow + 1);
  return *slot;
}

// Raw write with no history, no equality check and no notification; callers follow it with
// CellStored.
void TcxSSDataStorage::StoreRecord(std::int32_t ACol, std::int32_t ARow, const TcxSSCellRec& ARec) {
  TcxSSStoredCell& cell = StoredSlot(ACol, ARow);
  cell.Assign(ARec);
  // A stored record always names a style.
  if (!cell.StylePtr) cell.StylePtr = StyleCache().DefaultStyleRec();
}

// Vacant means a non-negative position with no record of its own that lies in no merged area.
bool TcxSSDataStorage::IsVacant(std::int32_t ACol, std::int32_t ARow) const {
  if (ACol < 0 || ARow < 0 || StoredAt(ACol, ARow)) return false;
  TRect area;
  return FMergedCells.Count() == 0 || !FMergedCells.FindMergeAt({ACol, ARow}, area);
}

void TcxSSDataStorage::StoreVacantCell(std::int32_t ACol, std::int32_t ARow,
                                       TcxSSCellStyleRec* AStyle, std::u16string_view AText,
                                       TcxLiteralKind ALiteral) {
  // Empty text in the default style matches what an unstored position already reads as, so nothing
  // is stored or recorded.
  if (AText.empty() && AStyle == StyleCache().DefaultStyleRec()) return;
  TcxCustomSpreadSheetBook& book = ParentBook();
  book.MarkModified();
  // History is recorded before the slot is written, so the undo entry can still see the previous
  // content.
  if (!FIsDeleted && book.History().AcceptsActions())
    book.History().RecordCellChange(FOwnerSheet, ACol, ARow);
  TcxSSStoredCell& cell = StoredSlot(ACol, ARow);
  cell.SetText(AText);
  cell.StylePtr = AStyle;
  cell.SetDataType(dtText);
  // A literal flag is set only together with non-empty text.
  cell.SetLiteralText(ALiteral == lkText && !AText.empty());
  cell.SetLiteralNumber(ALiteral == lkNumber && !AText.empty());
  cell.Ptr = nullptr;
  cell.DateTime = 0.0;
  CellStored(ACol, ARow);
}

// Keeps the cached extents valid where it can without a rescan, then notifies the listener.
void TcxSSDataStorage::CellStored(std::int32_t ACol, std::int32_t ARow) {
  if (FContentValid) {
    TRect area;
    if (FMergedCells.Count() > 0 && FMergedCells.FindMergeAt({ACol, ARow}, area) &&
        area.Left == ACol && area.Top == ARow) {
      // Changing a top-left cell changes how every position of its area reads, which the
      // incremental update cannot follow.
      FContentValid = false;  // the top-left cell speaks for its whole area
    } else if (!IsEmptyRecord(StoredAt(ACol, ARow))) {
      // A non-empty cell can only extend the extents: (7,2) against 5x8 gives 8x8.
      FContentCols = std::max(FContentCols, ACol + 1);
      FContentRows = std::max(FContentRows, ARow + 1);
    } else if (ACol < FContentCols && ARow < FContentRows &&
               (ACol + 1 == FContentCols || ARow + 1 == FContentRows)) {
      // On the last column or row the cell may have been the one that held
      // the extent; an empty cell beyond the extent was empty before.
      FContentValid = false;
    }
  }
  // Listeners hear nothing while Clear is tearing the storage down.
  if (!FIsDeleted) ParentBook().Listener().CellChanged(FOwnerSheet, ACol, ARow);
}

void TcxSSDataStorage::SetCellRec(std::int32_t ACol, std::int32_t ARow, const TcxSSCellRec& ARec) {
  // Positions past the loaded dimension and negative positions are dropped without any history
  // entry.
  if (!IsRowAllowed(ARow) || ACol < 0 || ARow < 0) return;
  const TcxSSCellStyleRec* defaultStyle = StyleCache().DefaultStyleRec();
  // Compared against what the position reads as, including a merged top-left record, and against
  // defaults when nothing resolves, so a write that changes nothing is skipped.
  const TcxSSStoredCell* current = ResolveAt(ACol, ARow);
  const bool same =
      current ? current->TextEquals(ARec.Text) && current->StylePtr == ARec.StylePtr &&
                    current->DataType() == ARec.DataType && current->DateTime == ARec.DateTime &&
                    current->LiteralText() == ARec.LiteralText &&
                    current->LiteralNumber() == ARec.LiteralNumber
              : ARec.Text.empty() && ARec.StylePtr == defaultStyle && ARec.DataType == dtText &&
                    ARec.DateTime == 0.0 && !ARec.LiteralText && !ARec.LiteralNumber;
  // A record whose style carries the merge state is always written, even when it matches the
  // current content.
  const bool mergeFlag = ARec.StylePtr && HasCellState(ARec.StylePtr->CellState, cMerge);
  if (same && !mergeFlag) return;

  TcxCustomSpreadSheetBook& book = ParentBook();
  book.MarkModified();
  if (!FIsDeleted && book.History().AcceptsActions())
    book.History().RecordCellChange(FOwnerSheet, ACol, ARow);
  // CellStored runs even when storing throws, so the extents and the listener reflect any partly
  // written slot before the exception continues.
  try {
    StoreRecord(ACol, ARow, ARec);
  } catch (...) {
    CellStored(ACol, ARow);
    throw;
  }
  CellStored(ACol, ARow);
}

// Unlike SetCellRec, skips the row limit, the equality check and history recording; extents and
// the listener are still updated.
void TcxSSDataStorage::RestoreCellRec(std::int32_t ACol, std::int32_t ARow, const TcxSSCellRec& ARec) {
  if (ACol < 0 || ARow < 0) return;
  ParentBook().MarkModified();
  try {
    StoreRecord(ACol, ARow, ARec);
  } catch (...) {
    CellStored(ACol, ARow);
    throw;
  }
  CellStored(ACol, ARow);
}

// Releases what a record holds, in order: style reference, then formula or control, then the pool
// slot.
void TcxSSDataStorage::FreeRecord(TcxSSStoredCell* cell) {
  if (!cell) return;
  TcxSSStyleCache& styles = StyleCache();
  // Most cells use the default record, entry 0: no lookup needed.
  if (cell->StylePtr == styles.DefaultStyleRec())
    styles.ReleaseRefCount(0);
  else
    styles.ReleaseRef(cell->StylePtr);
  // A formula is handed to the book's formulas cache, while a control is deleted directly.
  if (cell->DataType() == dtFunction && cell->Ptr)
    ParentBook().FormulasCache().DestroyFunction(cell->FuncRecPtr());
  else if (cell->DataType() == dtControl)
    delete static_cast<TcxSSCellControl*>(cell->Ptr);
  FPool.Free(cell);
}

void TcxSSDataStorage::DeleteCellRec(std::int32_t ACol, std::int32_t ARow) {
  TcxSSStoredCell* cell = StoredAt(ACol, ARow);
  if (!cell) return;
  // The slot is cleared before the record is freed, so a throwing release leaves no slot pointing
  // at a freed record.
  FCols[static_cast<std::size_t>(ACol)].Cells[static_cast<std::size_t>(ARow)] = nullptr;
  FContentValid = false;
  FreeRecord(cell);
}

// Frees records at rows ACount and above within the allocated slots, then sets the count, capped
// at the capacity height.
void TcxSSDataStorage::SetColCellsCount(std::int32_t ACol, std::int32_t ACount) {
  if (ACol < 0 || ACol >= FColsCount || ACount < 0) return;
  TcxSSColumn& column = FCols[static_cast<std::size_t>(ACol)];
  for (std::int32_t r = ACount; r < std::min(column.CellsCount, column.Allocated); ++r)
    DeleteCellRec(ACol, r);
  column.CellsCount = std::min(ACount, std::max(FCapacity.cy, 0));
  // FMaxRow only grows here; shrinking a column does not lower it.
  FMaxRow = std::max(FMaxRow, column.CellsCount);
  FContentValid = false;
}

void TcxSSDataStorage::CopyCells(std::int32_t ADestCol, std::int32_t ASourceCol,
                                 std::int32_t AFromRow, std::int32_t AToRow, std::int32_t ACount,
                                 bool IsClearSource) {
  if (ASourceCol < 0 || ASourceCol >= FColsCount || ADestCol < 0 || AFromRow < 0 || AToRow < 0)
    return;
  // Clipped to what the source column holds from AFromRow: CellsCount 12, AFromRow 10 and ACount 5
  // copy 2 rows.
  ACount = std::min(ACount, FCols[static_cast<std::size_t>(ASourceCol)].CellsCount - AFromRow);
  if (ACount <= 0) return;
  if (ADestCol >= FCapacity.cx) SetCapacity({GrownIndex(ADestCol, FColCapacityInc), FCapacity.cy});
  // One past the last destination row, saturated so a huge AToRow cannot wrap.
  const std::int32_t end = GrownIndex(AToRow, ACount);
  if (end > FCapacity.cy) SetCapacity({FCapacity.cx, GrownIndex(end, FRowCapacityInc)});

  // Every source record is taken before any destination slot is written, so overlapping ranges in
  // the same column do not read cells already overwritten.
  std::vector<TcxSSStoredCell*> moved(static_cast<std::size_t>(ACount));
  for (std::int32_t i = 0; i < ACount; ++i) {
    TcxSSStoredCell* cell = StoredAt(ASourceCol, AFromRow + i);
    // Moving nulls the source slot and keeps the same record; an empty source position leaves a
    // null that empties the destination position below.
    if (cell && IsClearSource) {
      FCols[static_cast<std::size_t>(ASourceCol)].Cells[static_cast<std::size_t>(AFromRow + i)] = nullptr;
    } else if (cell) {
      // Two slots must never share a record: a kept source is copied.
      TcxSSCellRec rec;
      cell->Read(rec);
      // The clone gets its own formula and style and drops any control, so freeing either copy
      // later leaves the other intact.
      rec = CloneCellRec(rec);
      cell = FPool.Allocate();
      cell->Assign(rec);
    }
    moved[static_cast<std::size_t>(i)] = cell;
  }
  FColsCount = std::max(FColsCount, ADestCol + 1);
  TcxSSColumn& dest = FCols[static_cast<std::size_t>(ADestCol)];
  dest.CellsCount = std::max(dest.CellsCount, end);
  FMaxRow = std::max(FMaxRow, dest.CellsCount);
  for (std::int32_t i = 0; i < ACount; ++i) {
    TcxSSStoredCell*& slot = Slot(ADestCol, AToRow + i);
    // A record still in a destination slot is not one of the moved ones: it is replaced.
    if (slot && slot != moved[static_cast<std::size_t>(i)]) FreeRecord(slot);
    slot = moved[static_cast<std::size_t>(i)];
  }
  FContentValid = false;
}

// Starts from a plain copy and replaces each owned part, so the result shares no formula or
// control with ARec.
TcxSSCellRec TcxSSDataStorage::CloneCellRec(const TcxSSCellRec& ARec) {
  TcxSSCellRec copy = ARec;
  if (ARec.DataType == dtFunction && ARec.FuncRecPtr) {
    IcxSSFormulasCache& formulas = ParentBook().FormulasCache();
    copy.FuncRecPtr = formulas.Clone(ARec.FuncRecPtr);
    // The cloned formula is bound to this sheet's page, which may differ from the source sheet's
    // page.
    if (copy.FuncRecPtr) formulas.SetFunctionPage(copy.FuncRecPtr, CurrentPage());
  } else if (ARec.DataType == dtControl) {
    copy.Control = nullptr;  // a control belongs to one cell only
  }
  // The style goes through the cache's Clone rather than reusing the pointer, since FreeRecord
  // releases a style reference for each record.
  if (ARec.StylePtr) copy.StylePtr = StyleCache().Clone(*ARec.StylePtr);
  return copy;
}

void TcxSSDataStorage::Clear() {
  // FIsDeleted suppresses history and listener calls while records are released.
  FIsDeleted = true;
  // The guard's destructor resets all fields even if freeing a record throws, leaving an empty,
  // usable storage.
  struct TReset {
    TcxSSDataStorage& S;
    ~TReset() {
      S.FCols.clear();
      S.FPool.Reset();
      S.FColsCount = 0;
      S.FMaxRow = 0;
      S.FCapacity = {};
      S.FMergedCells.ClearMerges();
      S.FIsDeleted = false;
      S.FContentValid = false;
    }
  } reset{*this};
  // Each slot is nulled before its record is freed, so a throw partway leaves no pointer to a
  // freed record.
  VisitSlots(*this, [this](std::int32_t, std::int32_t, TcxSSStoredCell*& slot) {
    TcxSSStoredCell* cell = slot;
    slot = nullptr;
    FreeRecord(cell);
  });
}

// Deep copy: Clear runs first, then each source record is cloned into this storage's own pool.
void TcxSSDataStorage::Assign(const TcxSSDataStorage& Source) {
  if (&Source == this) return;
  Clear();
  FColCapacityInc = Source.FColCapacityInc;
  FRowCapacityInc = Source.FRowCapacityInc;
  // After Clear the capacity is zero, so this sets it to exactly the source's capacity, which also
  // caps the slot arrays below.
  SetCapacity(Source.FCapacity);
  FColsCount = Source.FColsCount;
  FMergedCells.Assign(Source.FMergedCells);
  FSelection = Source.FSelection;
  FSelectionState = Source.FSelectionState;
  FMaxRow = Source.FMaxRow;
  // A copy inside the same book appends "2" to the caption so the two sheets differ; a copy from
  // another book keeps it.
  FCaption = &Source.ParentBook() == &ParentBook() ? Source.FCaption + u"2" : Source.FCaption;
  TcxSSCellRec rec;
  // FCols already has the source's width after SetCapacity, so indexing by the source's columns is
  // in range.
  for (std::int32_t c = 0; c < Source.FColsCount; ++c) {
    const TcxSSColumn& from = Source.FCols[static_cast<std::size_t>(c)];
    FCols[static_cast<std::size_t>(c)].CellsCount = from.CellsCount;
    const std::int32_t used = std::min(from.CellsCount, from.Allocated);
    for (std::int32_t r = 0; r < used; ++r) {
      const TcxSSStoredCell* cell = from.Cells[static_cast<std::size_t>(r)];
      if (!cell) continue;
      cell->Read(rec);
      TcxSSStoredCell* copy = FPool.Allocate();
      // Records go through CloneCellRec so formulas are rebound to this sheet and styles are
      // cloned.
      copy->Assign(CloneCellRec(rec));
      Slot(c, r) = copy;
    }
  }
  FContentValid = false;
}

// Falls back to page 0 when the book does not list the owning sheet.
std::int32_t TcxSSDataStorage::CurrentPage() const {
  const std::int32_t index = ParentBook().IndexOfSheet(FOwnerSheet);
  return index < 0 ? 0 : index;
}

// ---- merged areas ------------------------------------------------------------

bool TcxSSDataStorage::IsMerge(std::int32_t ACol, std::int32_t ARow) const {
  // Resolving through merged areas lets every position of an area report the top-left cell's merge
  // state.
  const TcxSSStoredCell* cell = ResolveAt(ACol, ARow);
  const TcxSSCellStyleRec* style = cell ? cell->StylePtr : StyleCache().DefaultStyleRec();
  return style && HasCellState(style->CellState, cMerge);
}

// Converts the stored half-open area to inclusive corners: {2,3,5,6} becomes {2,3,4,5}; outside
// any area the result is the single-cell rect at the point.
bool TcxSSDataStorage::CheckInMergeRange(const TPoint& APoint, TRect& AMergeRange) const {
  TRect stored;
  if (!FMergedCells.FindMergeAt(APoint, stored)) {
    AMergeRange = {APoint.X, APoint.Y, APoint.X, APoint.Y};
    return false;
  }
  AMergeRange = {stored.Left, stored.Top, stored.Right - 1, stored.Bottom - 1};
  return true;
}

bool TcxSSDataStorage::CheckInMergeRange(std::int32_t ACol, std::int32_t ARow,
                                         TRect& AMergeRange) const {
  TRect range;
  const bool found = CheckInMergeRange({ACol, ARow}, range);
  AMergeRange = {range.Left, range.Top, range.Right, range.Bottom};
  return found;
}

bool TcxSSDataStorage::CheckIntersection(const TRect& ARect, bool IsHorz) const {
  return FMergedCells.IntersectsBand(ARect, IsHorz);
}

// The listener's answer, not AIsMerge, decides what ApplyMerge does; the book's update bracket is
// closed even when it throws.
void TcxSSDataStorage::MergeUnMerge(const TRect& ARect, bool AIsMerge) {
  TcxCustomSpreadSheetBook& book = ParentBook();
  const bool decision = book.Listener().MergingCells(FOwnerSheet, ARect, AIsMerge);
  book.BeginUpdate();
  try {
    FMergedCells.ApplyMerge(ARect, decision);
  } catch (...) {
    book.EndUpdate();
    throw;
  }
  book.EndUpdate();
}

void TcxSSDataStorage::SetCellMergeFlag(std::int32_t col, std::int32_t row, bool merged) {
  std::unique_ptr<TcxSSCellStyle> style = StyleCache().GetCellStyle(this, col, row);
  style->SetMerge(merged);
}

// Returns false without recording when history does not accept actions; call EndMergeAction only
// after a true return, since it closes the history update opened here.
bool TcxSSDataStorage::BeginMergeAction(const TRect& rect, bool isMerge) {
  IcxSSHistory& history = ParentBook().History();
  if (!history.AcceptsActions()) return false;
  history.RecordMergeSplit(FOwnerSheet, rect, isMerge);
  history.BeginUpdate();
  return true;
}

void TcxSSDataStorage::EndMergeAction() { ParentBook().History().EndUpdate(); }

// ---- headers -----------------------------------------------------------------

TRect TcxSSDataStorage::CellRect(std::int32_t ACol, std::int32_t ARow) const {
  // Offsets and sizes are summed in 64 bits and clamped each, so a cell far down a tall sheet
  // cannot wrap to a negative pixel.
  const TcxSSHeader& cols = GetHeader(htCol);
  const TcxSSHeader& rows = GetHeader(htRow);
  const std::int64_t left = cols.GetOffset(ACol);
  const std::int64_t top = rows.GetOffset(ARow);
  return {ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + cols.GetElementSize(ACol)),
          ClampToInt32(top + rows.GetElementSize(ARow))};
}

bool TcxSSDataStorage::IsSheetReadOnly() const { return FOwnerSheet.ReadOnly(); }

void TcxSSDataStorage::GetStyledCellRec(std::int32_t ACol, std::int32_t ARow, TcxSSCellRec& ARec) const {
  // Without an own record, the -1,-1 position resolves to nothing and yields the default values;
  // merged areas are not consulted.
  if (!GetOwnCellRec(ACol, ARow, ARec)) GetCellRec(-1, -1, ARec);
}

void TcxSSDataStorage::RowFontHeightChanged(std::int32_t ARow, int AOldHeight, int ANewHeight) {
  const TcxCustomSpreadSheetBook& book = ParentBook();
  // Auto height reacts only outside data loading, so a load does not resize row after row.
  if (!book.RowsAutoHeight() || book.IsDataLoading()) return;
  GetHeader(htRow).ApplyAutoSize(ARow, AOldHeight, ANewHeight);
}

void TcxSSDataStorage::HeaderResizing(TcxSSHeader& header, std::int32_t index, std::int32_t& size) {
  // The listener may change size through the reference before the header applies it.
  ParentBook().Listener().Resizing(FOwnerSheet, header.Kind(), index, size);
}

void TcxSSDataStorage::HeaderVisibleChanged(TcxSSHeader& header, std::int32_t index,
                                            bool wasVisible, bool visible) {
  ParentBook().Listener().VisibleChanged(FOwnerSheet, header.Kind(), index, wasVisible, visible);
  // A hidden row inside the selected rows sends the selection below it.
  if (!visible && header.Kind() == htRow && index >= FSelection.Top && index <= FSelection.Bottom) {
    const std::int32_t row = header.NextVisibleIndex(index, true);
    SetSelection({FSelection.Left, row, FSelection.Right, row});
  }
  ParentBook().Listener().Refresh();
}

void TcxSSDataStorage::HeaderChanged(TcxSSHeader&) { ParentBook().Listener().Refresh(); }

void TcxSSDataStorage::HeaderElementCollapsed(TcxSSHeader&, std::int32_t) {
  // Reapplying the selection through SetSelectionRect moves it off elements that the collapse just
  // hid.
  SetSelectionRect(FSelection);
}

// ---- selection ---------------------------------------------------------------

void TcxSSDataStorage::StoreSelection(const TRect& Value) {
  FSelection = Value;
  TRect area;
  // A single position is a plain cursor; a rect equal to one merged area in inclusive corners is a
  // merge selection; anything else is a range.
  if (Value.Left == Value.Right && Value.Top == Value.Bottom)
    FSelectionState = ssCurrentSelect;
  else if (CheckInMergeRange({Value.Left, Value.Top}, area) && area == Value)
    FSelectionState = ssMergeSelect;
  else
    FSelectionState = ssMultiSelect;
}

void TcxSSDataStorage::MoveSelection(const TRect& Value, bool raiseActiveCellChanging) {
  // Widened before it is compared: a selection left inside an area merged
  // since (merging a range other than the selection) widens when selected again.
  const TRect rect = CheckSelectionRect(Value);
  // An unchanged rect returns before any event, so listeners see only real changes.
  if (rect == FSelection) return;
  TcxSSListener& listener = ParentBook().Listener();
  // The listener is consulted only when the active top-left cell moves, and FIsSetSelecton keeps a
  // nested selection change inside that call from asking again.
  if (raiseActiveCellChanging && !FIsSetSelecton &&
      (rect.Left != FSelection.Left || rect.Top != FSelection.Top)) {
    FIsSetSelecton = true;
    bool canSelect;
    try {
      canSelect = listener.ActiveCellChanging(FOwnerSheet, {rect.Left, rect.Top});
    } catch (...) {
      FIsSetSelecton = false;
      throw;
    }
    FIsSetSelecton = false;
    // A veto leaves the selection and its state untouched.
    if (!canSelect) return;
  }
  StoreSelection(rect);
  listener.SelectionChanged(FOwnerSheet);
}

void TcxSSDataStorage::SetSelection(const TRect& Value) { MoveSelection(Value, true); }

void TcxSSDataStorage::SetSelectionRect(const TRect& Value) {
  TRect rect = NormalizedRect(Value);
  // Move off columns and rows that are all hidden; past the stored elements
  // every index has the default size, so the walks end there at the latest.
  auto moveOff = [](const TcxSSHeader& header, std::int32_t& first, std::int32_t& last) {
    // Shifts the whole range one step while every element in it has zero size; hidden columns 3 to
    // 4 selected as 3..4 shift to 4..5 and stop if column 5 has a size.
    while (header.GetDistance(first, GrownIndex(last, 1)) == 0) {
      // Past the stored elements with a zero default size no position ever gets a size, and at
      // INT32_MAX the range cannot shift, so the walk gives up there.
      if ((first >= header.Count() && header.DefaultSize() == 0) ||
          last == std::numeric_limits<std::int32_t>::max())
        return;
      ++first;
      ++last;
    }
  };
  moveOff(GetHeader(htCol), rect.Left, rect.Right);
  moveOff(GetHeader(htRow), rect.Top, rect.Bottom);
  SetSelection(rect);
}

void TcxSSDataStorage::SetCol(std::int32_t Value) {
  const std::int32_t row = Row();
  // The listener is asked before the no-change and negative checks, and MoveSelection below is
  // told not to ask again.
  if (!ParentBook().Listener().ActiveCellChanging(FOwnerSheet, {Value, row})) return;
  if (Value == Col() || Value < 0) return;
  TRect area;
  TRect target;
  // Landing inside a merged area selects the whole area in inclusive corners.
  if (CheckInMergeRange({Value, row}, area)) {
    target = area;
  } else {
    const TcxSSHeader& cols = GetHeader(htCol);
    const std::int32_t col =
        Value > Col() ? cols.NextVisibleIndex(Value - 1, true) : cols.NextVisibleIndex(Value + 1, false);
    target = {col, row, col, row};
  }
  MoveSelection(target, false);
}

void TcxSSDataStorage::SetRow(std::int32_t Value) {
  const std::int32_t col = Col();
  if (!ParentBook().Listener().ActiveCellChanging(FOwnerSheet, {col, Value})) return;
  if (Value == Row() || Value < 0) return;
  TRect area;
  TRect target;
  if (CheckInMergeRange({col, Value}, area)) {
    target = area;
  } else {
    // The row search always starts from Value + 1 and runs backward, whichever way the row moved.
    const std::int32_t row = GetHeader(htRow).NextVisibleIndex(Value + 1, false);
    target = {col, row, col, row};
  }
  MoveSelection(target, false);
}

} // namespace tabulora
