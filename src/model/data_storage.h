#pragma once
// The cell storage of one sheet: a sparse column-major grid of cell records
// with the sheet's caption, its two headers, its merged areas, its selection
// and its loading dimension. Columns are reached by index and cells by slot,
// so reading and writing a cell take constant time. Records are kept in the
// compact form of stored_cell.h; a column's slot array is allocated when the
// column gets its first record and grows with it, while the capacity figures
// follow the growth steps of 10 columns and 1000 rows.

#include "model/cell_record.h"
#include "model/formulas_cache_link.h"
#include "model/header.h"
#include "model/merged_cells.h"
#include "model/model_types.h"
#include "model/stored_cell.h"
#include "styles/style_model_links.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulora {

class TcxSSBookSheet;
class TcxSSCellObject;
class TcxCustomSpreadSheetBook;
class TcxSSStyleCache;

// One column: the used row slots (1 + highest row ever stored) and the slots.
struct TcxSSColumn {
  std::int32_t CellsCount = 0;
  std::int32_t Allocated = 0;  // slots allocated, at most the row capacity
  std::unique_ptr<TcxSSStoredCell*[]> Cells;
};

class TcxSSDataStorage : public IcxSSStyleStorage,
                         public IcxMergedCellsOwner,
                         public IcxHeaderOwner {
public:
  explicit TcxSSDataStorage(TcxSSBookSheet& owner);
  ~TcxSSDataStorage() override;
  TcxSSDataStorage(const TcxSSDataStorage&) = delete;
  TcxSSDataStorage& operator=(const TcxSSDataStorage&) = delete;

  // --- cells ---
  // The record at a position; positions without a record read as the
  // default record, or inside a merged area as its top-left cell.
  void GetCellRec(std::int32_t ACol, std::int32_t ARow, TcxSSCellRec& ARec) const override;
  // Stores a record. An identical record (same text, style, kind and date)
  // changes nothing unless its style carries the merge flag; otherwise the
  // book is marked modified, the change is recorded for undo and OnCellChange
  // is raised. Negative positions and rows refused by IsRowAllowed are ignored.
  void SetCellRec(std::int32_t ACol, std::int32_t ARow, const TcxSSCellRec& ARec) override;
  bool HasCell(std::int32_t ACol, std::int32_t ARow) const;
  // Stores a record as the position's own even where it equals what the
  // position reads as (undo puts records back exactly as they were, also
  // inside merged areas): marks the book modified and raises OnCellChange,
  // records no history. Negative positions are ignored.
  void RestoreCellRec(std::int32_t ACol, std::int32_t ARow, const TcxSSCellRec& ARec);
  // The record stored at the position itself, or null; valid until the
  // storage changes.
  const TcxSSStoredCell* OwnCell(std::int32_t ACol, std::int32_t ARow) const {
    return StoredAt(ACol, ARow);
  }
  // Calls visit(col, row, const TcxSSStoredCell&) for every position's own
  // record (those OwnCell returns), in strips of rows across all columns:
  // records are allocated in load order (row by row), so this touches them
  // nearly in memory order where a column-by-column walk would miss the cache
  // on every record of a large sheet.
  template <typename TVisit>
  void ForEachOwnCell(TVisit&& visit) const {
    VisitSlots(*this, [&](std::int32_t col, std::int32_t row, TcxSSStoredCell* const& slot) {
      if (row < FCols[static_cast<std::size_t>(col)].CellsCount) visit(col, row, *slot);
    });
  }
  // The record stored at the position itself, not read through a merged area;
  // false (ARec untouched) when the position holds none.
  bool GetOwnCellRec(std::int32_t ACol, std::int32_t ARow, TcxSSCellRec& ARec) const;
  // Empty: no text, no date, and the fill and borders of the default style.
  bool IsEmptyCell(std::int32_t ACol, std::int32_t ARow) const;
  std::int32_t GetColCellsCount(std::int32_t ACol) const;
  // 1 + the highest column (row) holding a non-empty cell, 0 when none.
  // Kept up to date as cells are stored, so repeated queries are cheap.
  std::int32_t GetContentColCount() const;
  std::int32_t GetContentRowCount() const;
  // Forgets the cached content extents (after changes made behind the storage's back,
  // such as an in-place change of the default style).
  void InvalidateContentExtents() { FContentValid = false; }
  // A copy of a record for this storage: the formula is cloned by the formulas
  // cache (its page set to this sheet) and the style re-found in this book's cache.
  TcxSSCellRec CloneCellRec(const TcxSSCellRec& ARec);
  // Moves record pointers from one column to another (no event, history or
  // modified flag); the source slots are emptied when IsClearSource.
  void CopyCells(std::int32_t ADestCol, std::int32_t ASourceCol, std::int32_t AFromRow,
                 std::int32_t AToRow, std::int32_t ACount, bool IsClearSource);
  // Sets the used row slots of an existing column (structural edits); records
  // at or beyond the new count are deleted as by DeleteCellRec.
  void SetColCellsCount(std::int32_t ACol, std::int32_t ACount);
  // Removes the record of one position: its style reference is released, its
  // formula destroyed and its control freed. No event, history or modified flag.
  void DeleteCellRec(std::int32_t ACol, std::int32_t ARow);
  // Frees every record (releasing styles and formulas) and the merged areas.
  void Clear();
  // Copy of another sheet's storage (cells, merged areas, selection, caption).
  void Assign(const TcxSSDataStorage& Source);
  void SetCapacity(const TSize& ASize);
  const TSize& Capacity() const { return FCapacity; }
  const TcxSSCellRec& DefaultCellRec() const { return FDefaultCellRec; }
  // False only for rows beyond the dimension while the book loads a file.
  bool IsRowAllowed(std::int32_t ARow) const override;

  // --- loading ---
  // The position holds no record of its own and lies in no merged area, so
  // it reads as the default cell.
  bool IsVacant(std::int32_t ACol, std::int32_t ARow) const;
  // Stores a text record (kind dtText) at a vacant position as SetCellRec
  // would; the record takes over a reference to AStyle that the caller has
  // counted already. An empty text in the default style stores nothing.
  void StoreVacantCell(std::int32_t ACol, std::int32_t ARow, TcxSSCellStyleRec* AStyle,
                       std::u16string_view AText, TcxLiteralKind ALiteral);

  // --- range operations ---
  // Clears the inclusive rectangle, (-1, -1, -1, -1) meaning the whole sheet
  // (which is reset afterwards). SetDefaultStyle also frees the records, so
  // the positions read as the default cell, and removes the merged areas lying
  // inside. OnClearCells may refuse or change SetDefaultStyle; a read-only
  // cell stops the clearing there. Each cleared record is recorded for undo.
  void ClearCells(const TRect& ARect, bool SetDefaultStyle);
  // Insert or delete cells, whole columns or whole rows (see TcxSSCellsModify);
  // no protection test and no formula reference update (the sheet's business).
  // A shift whose band meets a merged area raises ESpreadSheetError.
  void InsertCells(const TRect& ACells, TcxSSCellsModify ACellsModify);
  void DeleteCells(const TRect& ACells, TcxSSCellsModify ACellsModify);

  // --- sorting ---
  // Sorts the rows Top..Bottom of the rectangle by its columns Left, Left + 1,
  // ... (one direction each; directions beyond the last column do nothing).
  // Only the rectangle's columns move. A moved formula takes its new row, so
  // relative references move with it, and its text is regenerated. The
  // cells that change are recorded for undo as one "Change cells" action.
  // Nothing for no direction, Right < Left, or a single row.
  void Sort(const TRect& ARect, const std::vector<TcxSortType>& ASortTypes);
  // Sort order of two records: -1, 0 or 1. Empty first; numbers by value
  // among themselves, booleans False before True, anything else as text
  // compared case-insensitively by the locale (a formula by its displayed
  // result, a date by its serial number).
  int CompareCells(const TcxSSCellRec& A, const TcxSSCellRec& B) const;

  // --- cell texts (the typing rules' storage side) ---
  // Stores a text: as a formula when AIsFormula, or when ACheckFormula and the
  // text looks like one (not in the text format 49); otherwise as plain text,
  // a percent cell (formats 9, 10) dividing "15%" into 0.15.
  void StoreCellText(std::int32_t ACol, std::int32_t ARow, const std::u16string& AText,
                     bool AIsFormula, bool ACheckFormula);
  // Stores a text as it stands, kind dtText; ALiteral marks it as a string
  // that is never read as a number, boolean or date (lkText), or as a number
  // whatever the cell's format (lkNumber).
  void StoreCellPlainText(std::int32_t ACol, std::int32_t ARow, const std::u16string& AText,
                          TcxLiteralKind ALiteral);
  // Stores a date/time serial (kind dtDateTime, its text the general number).
  void StoreCellDateTime(std::int32_t ACol, std::int32_t ARow, double AValue);
  // The text the user edits: a date as text that reads back as the same
  // value, a formula's text, a percentage with "%", otherwise the text.
  std::u16string GetCellEditText(std::int32_t ACol, std::int32_t ARow) const;
  // What the grid shows; a format or formula may set the text colour.
  std::u16string GetCellDisplayText(std::int32_t ACol, std::int32_t ARow,
                                    std::uint16_t& AColor) const;
  // The cell's value text (a formula's result, a date's serial), a number or
  // boolean formatted with the cell's format and the book's precision, except
  // in the text format 49.
  std::u16string GetCellValueDisplayText(std::int32_t ACol, std::int32_t ARow) const;
  // How the display text is placed: the style's horizontal alignment, or for
  // General a number to the right, a boolean centred and anything else
  // (the text format 49 and literal strings included) to the left.
  TcxDisplayTextAlignment GetCellDisplayTextAlignment(std::int32_t ACol, std::int32_t ARow) const;
  // The cell's value: a formula's result, a date's serial, a text read as a
  // number or boolean unless it is a literal string, otherwise the text.
  TcxSSCellValue GetCellValue(std::int32_t ACol, std::int32_t ARow) const;
  // A new access object for a cell; the caller frees it.
  std::unique_ptr<TcxSSCellObject> CreateAccessCellObject(std::int32_t ACol, std::int32_t ARow);

  // --- merged areas ---
  TcxSSMergedCellsStorage& MergedCells() { return FMergedCells; }
  const TcxSSMergedCellsStorage& MergedCells() const { return FMergedCells; }
  // The cell's style carries the merge flag.
  bool IsMerge(std::int32_t ACol, std::int32_t ARow) const;
  // The merged area holding a cell, inclusive, and true; else the cell itself and false.
  bool CheckInMergeRange(const TPoint& APoint, TRect& AMergeRange) const;
  bool CheckInMergeRange(std::int32_t ACol, std::int32_t ARow,
                         TRect& AMergeRange) const override;
  // Whether a merged area meets the band of whole columns (IsHorz) or rows of ARect.
  bool CheckIntersection(const TRect& ARect, bool IsHorz) const;
  // ARect widened to whole merged areas.
  TRect CheckSelectionRect(const TRect& ARect) const { return FMergedCells.ExpandToMerges(ARect); }
  // Merges or splits (OnMergeCells decides), inside an update of the book.
  void MergeUnMerge(const TRect& ARect, bool AIsMerge);

  // --- headers and geometry ---
  TcxSSHeader& GetHeader(TcxSSHeaderType AKind) { return *FHeaders[AKind]; }
  const TcxSSHeader& GetHeader(TcxSSHeaderType AKind) const { return *FHeaders[AKind]; }
  // Pixel rectangle of a cell from the header sizes (Right and Bottom exclusive).
  TRect CellRect(std::int32_t ACol, std::int32_t ARow) const;

  // --- selection and active cell ---
  std::int32_t Col() const { return FSelection.Left; }
  std::int32_t Row() const { return FSelection.Top; }
  // Move the active cell: a merged area there is selected, else the nearest
  // visible column (row) in the direction of travel.
  void SetCol(std::int32_t Value);
  void SetRow(std::int32_t Value);
  const TRect& Selection() const { return FSelection; }
  // Every selection change ends here: widened to merged areas, OnActiveCellChanging
  // (not re-entrantly) when the top-left cell moves, then OnSetSelection.
  void SetSelection(const TRect& Value);
  // The sheet's selection setter: moves the rectangle off hidden columns and rows first.
  void SetSelectionRect(const TRect& Value);
  // Stores a selection as it is (view options of a loading file).
  void StoreSelection(const TRect& Value);
  TcxSSSelectionState SelectionState() const { return FSelectionState; }
  bool IsMultiSelection() const { return FSelectionState != ssCurrentSelect; }

  // --- properties ---
  const std::u16string& Caption() const { return FCaption; }
  // Stores the caption without the sheet's checks.
  void SetCaption(std::u16string value) { FCaption = std::move(value); }
  // Index of the owning sheet in the book, 0 when not found.
  std::int32_t CurrentPage() const;
  const TSize& Dimension() const { return FDimension; }
  void SetDimension(const TSize& value) {
    FDimension = value;
    FDimensionAssigned = true;
  }
  bool DimensionAssigned() const { return FDimensionAssigned; }
  std::int32_t MaxColumn() const { return FColsCount; }
  std::int32_t MaxRow() const { return FMaxRow; }
  void SetMaxRow(std::int32_t value) { FMaxRow = value; }
  TcxSSBookSheet& Owner() const { return FOwnerSheet; }
  TcxCustomSpreadSheetBook& ParentBook() const;
  // Set while the storage itself clears or deletes cells: no events, no per-cell history.
  bool IsDeleted() const { return FIsDeleted; }
  void SetIsDeleted(bool value) { FIsDeleted = value; }
  std::int32_t ColCapacityInc() const { return FColCapacityInc; }
  std::int32_t RowCapacityInc() const { return FRowCapacityInc; }

  // --- IcxSSStyleStorage ---
  bool IsSheetReadOnly() const override;
  // The position's own record, or the default record where it has none.
  void GetStyledCellRec(std::int32_t ACol, std::int32_t ARow, TcxSSCellRec& ARec) const override;
  void RowFontHeightChanged(std::int32_t ARow, int AOldHeight, int ANewHeight) override;

  // --- IcxMergedCellsOwner ---
  void SetCellMergeFlag(std::int32_t col, std::int32_t row, bool merged) override;
  bool BeginMergeAction(const TRect& rect, bool isMerge) override;
  void EndMergeAction() override;

  // --- IcxHeaderOwner ---
  void HeaderResizing(TcxSSHeader& header, std::int32_t index, std::int32_t& size) override;
  void HeaderVisibleChanged(TcxSSHeader& header, std::int32_t index, bool wasVisible,
                            bool visible) override;
  void HeaderChanged(TcxSSHeader& header) override;
  void HeaderElementCollapsed(TcxSSHeader& header, std::int32_t index) override;

private:
  static constexpr std::int32_t kVisitStripRows = 256;
  // Calls visit(col, row, slot) for every non-null allocated slot, strip by
  // strip of kVisitStripRows rows; the cost is the cells plus one step per
  // column and strip.
  template <typename TSelf, typename TVisit>
  static void VisitSlots(TSelf& self, TVisit&& visit) {
    std::int32_t rows = 0;
    for (std::int32_t c = 0; c < self.FColsCount; ++c)
      rows = std::max(rows, self.FCols[static_cast<std::size_t>(c)].Allocated);
    for (std::int32_t first = 0; first < rows; first += kVisitStripRows) {
      for (std::int32_t c = 0; c < self.FColsCount; ++c) {
        auto& column = self.FCols[static_cast<std::size_t>(c)];
        const std::int32_t last =
            std::min(column.Allocated, first + std::min(kVisitStripRows, rows - first));
        for (std::int32_t r = first; r < last; ++r) {
          auto& slot = column.Cells[static_cast<std::size_t>(r)];
          if (slot) visit(c, r, slot);
        }
      }
    }
  }
  // index + step, saturated at the largest index (capacity growth).
  static std::int32_t GrownIndex(std::int32_t index, std::int32_t step);
  // The stored record of a position, or null.
  TcxSSStoredCell* StoredAt(std::int32_t ACol, std::int32_t ARow) const;
  // The record a position reads as: its own, the top-left of its merged area, or null (default).
  const TcxSSStoredCell* ResolveAt(std::int32_t ACol, std::int32_t ARow) const;
  TcxSSStoredCell*& Slot(std::int32_t ACol, std::int32_t ARow);  // grows the column's slots
  bool IsEmptyRecord(const TcxSSStoredCell* cell) const;
  void FreeRecord(TcxSSStoredCell* cell);
  void StoreRecord(std::int32_t ACol, std::int32_t ARow, const TcxSSCellRec& ARec);
  // The record of a position for storing, allocated when missing; the
  // capacity, the column's used slots and the extents grow to take it.
  TcxSSStoredCell& StoredSlot(std::int32_t ACol, std::int32_t ARow);
  void CellStored(std::int32_t ACol, std::int32_t ARow);
  void ComputeContentExtents() const;
  // Clears one record in place: no text, date, formula or control; kind dtText.
  void ClearRecordContents(TcxSSStoredCell* cell);
  // Refuses a partial shift whose band meets a merged area.
  void CheckShiftBand(const TRect& R, TcxSSCellsModify ACellsModify) const;
  // Moves the slots of one column from ARow onward by ADelta rows (up when negative).
  void ShiftColumnRows(std::int32_t ACol, std::int32_t ARow, std::int32_t ADelta);
  // Moves the records of rows ATop..ABottom from column AFrom to column ATo.
  void MoveRowSpan(std::int32_t AFrom, std::int32_t ATo, std::int32_t ATop, std::int32_t ABottom);
  void MoveSelection(const TRect& Value, bool raiseActiveCellChanging);
  // Puts the records of rows ATop.. of a column into the sorted order: row
  // ATop + i receives the record that was at row ATop + AOrder[i].
  void PlaceSortedColumn(std::int32_t ACol, std::int32_t ATop, const std::vector<std::int32_t>& AOrder);
  TcxSSStyleCache& StyleCache() const;

  TcxSSBookSheet& FOwnerSheet;
  std::u16string FCaption;
  TSize FCapacity;
  std::int32_t FColCapacityInc = 10;
  std::vector<TcxSSColumn> FCols;  // FCapacity.cx entries
  std::int32_t FColsCount = 0;
  TcxSSCellRec FDefaultCellRec;
  TSize FDimension;
  bool FDimensionAssigned = false;
  std::unique_ptr<TcxSSHeader> FHeaders[2];
  bool FIsSetSelecton = false;
  bool FIsDeleted = false;
  std::int32_t FMaxRow = 0;
  TcxSSMergedCellsStorage FMergedCells;
  std::int32_t FRowCapacityInc = 1000;
  TRect FSelection;
  TcxSSSelectionState FSelectionState = ssCurrentSelect;
  TcxSSCellPool FPool;

  mutable bool FContentValid = true;
  mutable std::uint64_t FContentMergedVersion = 0;
  mutable std::int32_t FContentCols = 0;
  mutable std::int32_t FContentRows = 0;
};

} // namespace tabulora
