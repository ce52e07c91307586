#pragma once
// One page of a book: its cell storage and the sheet-level switches.

#include "model/data_storage.h"
#include "model/model_types.h"

#include <memory>
#include <string>

namespace tabulora {

class TcxCustomSpreadSheetBook;
class TcxSSCellObject;

class TcxSSBookSheet {
public:
  explicit TcxSSBookSheet(TcxCustomSpreadSheetBook& owner);
  virtual ~TcxSSBookSheet();
  TcxSSBookSheet(const TcxSSBookSheet&) = delete;
  TcxSSBookSheet& operator=(const TcxSSBookSheet&) = delete;

  TcxCustomSpreadSheetBook& Book() const { return FOwner; }
  TcxSSDataStorage& DataStorage() { return *FDataStorage; }
  const TcxSSDataStorage& DataStorage() const { return *FDataStorage; }

  // Copies the switches, the storage and both headers of another sheet.
  void Assign(const TcxSSBookSheet& Source);

  const std::u16string& Caption() const { return FDataStorage->Caption(); }
  // Sets the modified flag and raises OnChangeSheetCaption (whose handler may
  // change the caption); a caption used by another page of the book (compared
  // case-insensitively) raises ESpreadSheetError.
  void SetCaption(std::u16string Value);
  // Position in the book's page list, -1 while not in the list.
  std::int32_t PageIndex() const;

  TcxSSHeader& Cols() { return FDataStorage->GetHeader(htCol); }
  TcxSSHeader& Rows() { return FDataStorage->GetHeader(htRow); }
  const TcxSSHeader& Cols() const { return FDataStorage->GetHeader(htCol); }
  const TcxSSHeader& Rows() const { return FDataStorage->GetHeader(htRow); }
  std::int32_t ColumnCount() const { return FDataStorage->MaxColumn(); }
  std::int32_t RowCount() const { return FDataStorage->MaxRow(); }
  std::int32_t ContentColCount() const { return FDataStorage->GetContentColCount(); }
  std::int32_t ContentRowCount() const { return FDataStorage->GetContentRowCount(); }
  std::int32_t Col() const { return FDataStorage->Col(); }
  std::int32_t Row() const { return FDataStorage->Row(); }

  TPoint ActiveCell() const { return {FDataStorage->Col(), FDataStorage->Row()}; }
  void SetActiveCell(const TPoint& Value) { SetSelectionRect({Value.X, Value.Y, Value.X, Value.Y}); }
  const TRect& SelectionRect() const { return FDataStorage->Selection(); }
  // Moves the rectangle off hidden columns and rows, then selects it.
  void SetSelectionRect(const TRect& Value) { FDataStorage->SetSelectionRect(Value); }

  // The access object of a cell; the caller frees it.
  std::unique_ptr<TcxSSCellObject> GetCellObject(std::int32_t ACol, std::int32_t ARow);

  // Automatic row height: the row takes the height its texts need (only
  // wrapped texts while editing, every text while a file's rows are set up).
  virtual void ApplyAutoHeight(std::int32_t ARow);
  // ApplyAutoHeight for rows 0 .. RowCount() - 1, in one walk over the
  // stored cells: a loaded sheet is not walked row by row across every column.
  void ApplyAutoHeights();
  // The pixel height a cell's text needs, 0 when it does not count.
  std::int32_t GetCellAutoHeight(std::int32_t ACol, std::int32_t ARow) const;

  // --- range operations ---
  // Clears contents (SetDefaultStyle also formatting and the merged areas
  // inside) when the range may be modified, as one "Clear cells" undo step,
  // then fits the rows' automatic heights.
  void ClearCells(const TRect& ARect, bool SetDefaultStyle);
  // Everything of the sheet, as one "Clear all" undo step; no protection test.
  void ClearAll();
  // Insert or delete cells, rows or columns inside one update of the book.
  // Whole rows and columns carry the formula references with them; the
  // partial shifts rewrite no reference. A shift whose band meets a merged
  // area raises ESpreadSheetError. False, with nothing changed, when the
  // protection refuses a locked cell of ACells (no message: the caller
  // decides whether to tell).
  bool InsertCells(const TRect& ACells, TcxSSCellsModify ACellsModify);
  bool DeleteCells(const TRect& ACells, TcxSSCellsModify ACellsModify);

  // --- sort, merge and visibility ---
  // Sorts the rows of the rectangle by its columns Left, Left + 1, ... (one
  // direction each) as one "Sort cells" undo step inside one update of the
  // book. No protection test.
  void Sort(const TRect& ARect, const std::vector<TcxSortType>& ASortTypes);
  // Merges (IsMerge) or splits the rectangle, widened to the merged areas it
  // cuts; nothing when a cell of it is locked. A merge with a top-left text
  // fits the top row's height.
  void SetMergedState(const TRect& ARect, bool IsMerge);
  // Hides or shows the rectangle's columns (ACols) and rows (ARows); a shown
  // element of size 0 gets the default size. When hiding the selected
  // rectangle, the selection moves past the hidden part. No history.
  void SetVisibleState(const TRect& ARect, bool ACols, bool ARows, bool AShow);

  // --- clipboard (defined with the clipboard code, src/editing/sheet_clipboard.cpp) ---
  // Puts the rectangle on the clipboard in the book's own format and as text
  // (cells separated by TAB, rows by CR LF). With IsCut the contents are then
  // cleared, styles kept, as one "Cut cells" undo step, unless a cell of the
  // rectangle is locked.
  void Copy(const TRect& ARect, bool IsCut);
  // Pastes the clipboard with its top-left cell at APlace as one "Paste
  // cells" undo step: the own format when the clipboard holds it, otherwise
  // its text, each field entered as if typed. Nothing when the cell at
  // APlace is locked or OnEditing refuses. Raises OnEndEdit, then
  // OnCellChange for every pasted cell, unless the own-format paste failed
  // with ESpreadSheetError, which is passed on.
  void Paste(const TPoint& APlace);

  // --- array formulas and data tables (src/model/sheet_arrays.cpp) ---
  // Enters one array formula over the range, as Ctrl+Shift+Enter does: every
  // cell of the range holds the formula and shows its own element of the
  // result. One "Change cells" undo step. The text may stand in braces
  // ({=...}). Refused with ESpreadSheetError when the range cuts an array
  // formula or data table; nothing when a cell of it is locked or the text
  // is no formula.
  void SetArrayFormula(const TRect& ARange, const std::u16string& AText);
  // The same without those tests and without the undo step (a file's
  // array formula).
  void PlaceArrayFormula(const TRect& ARange, const std::u16string& AText);
  // The cells of the range become the results of a data table with those
  // inputs (a file's data table); their values are those the file kept.
  void PlaceDataTable(const TRect& ARange, const TcxSSDataTable& ATable);

  // A column width (htCol) or row height as the user sets it (a header
  // border dragged, a size fitted): one undo step when the size changes,
  // and the book counts as modified. Locked elements and OnResizeCol /
  // OnResizeRow have their say as for any size change.
  void SetHeaderSize(TcxSSHeaderType AKind, std::int32_t AIndex, std::int32_t ASize);

  // The loading dimension of a file: (ACols + 1, ARows + 1), capacity (ACols, ARows).
  void SetDimension(std::int32_t ACols, std::int32_t ARows);

  bool Protected() const { return FProtected; }
  void SetProtected(bool value) { FProtected = value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool ShowGrid() const { return FShowGrid; }
  void SetShowGrid(bool value);
  bool ShowHeaders() const { return FShowHeaders; }
  void SetShowHeaders(bool value);
  bool ShowFormulas() const { return FShowFormulas; }
  void SetShowFormulas(bool value);

private:
  // The row takes the height its cells need (nothing when 0).
  void ApplyRowAutoHeight(std::int32_t ARow, std::int32_t AHeight);
  TcxCustomSpreadSheetBook& FOwner;
  std::unique_ptr<TcxSSDataStorage> FDataStorage;
  bool FProtected = false;
  bool FReadOnly = false;
  bool FShowGrid = true;
  bool FShowHeaders = true;
  bool FShowFormulas = false;
};

} // namespace tabulora
