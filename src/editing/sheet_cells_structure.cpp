/*
 * Forwards the history's replayed insertions and deletions to the sheet's own range operations,
 * through one shared instance, and builds a book's history that uses it.
 */
#include "editing/sheet_cells_structure.h"

#include "editing/history.h"
#include "model/book_sheet.h"

namespace tabulora {

void TcxSSSheetCellsStructure::InsertCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                                           TcxSSCellsModify AModifyType) {
  ASheet.InsertCells(ARect, AModifyType);
}

void TcxSSSheetCellsStructure::DeleteCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                                           TcxSSCellsModify AModifyType) {
  ASheet.DeleteCells(ARect, AModifyType);
}

TcxSSSheetCellsStructure& SheetCellsStructure() {
  // Created on the first call; every history receives this same stateless instance.
  static TcxSSSheetCellsStructure structure;
  return structure;
}

std::unique_ptr<IcxSSHistory> CreateSpreadSheetHistory(TcxCustomSpreadSheetBook& ABook) {
  auto history = std::make_unique<TcxSpreadSheetHistory>(ABook);
  // The structure that the history's insertion and deletion steps replay their edits through.
  history->SetCellsStructure(&SheetCellsStructure());
  return history;
}

} // namespace tabulora
