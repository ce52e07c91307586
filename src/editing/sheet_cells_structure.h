#pragma once
// The structural edits that the history's insertion and deletion steps replay:
// the sheet's own InsertCells and DeleteCells, so that a replayed edit moves
// formula references, headers and merged areas exactly as the command did.

#include "editing/history_actions.h"
#include "model/history_link.h"

#include <memory>

namespace tabulora {

class TcxCustomSpreadSheetBook;

class TcxSSSheetCellsStructure : public IcxSSCellsStructure {
public:
  void InsertCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                   TcxSSCellsModify AModifyType) override;
  void DeleteCells(TcxSSBookSheet& ASheet, const TRect& ARect,
                   TcxSSCellsModify AModifyType) override;
};

// The one stateless instance every history can share.
TcxSSSheetCellsStructure& SheetCellsStructure();

// A book's history that records insertions and deletions (for the book's
// history factory).
std::unique_ptr<IcxSSHistory> CreateSpreadSheetHistory(TcxCustomSpreadSheetBook& ABook);

} // namespace tabulora
