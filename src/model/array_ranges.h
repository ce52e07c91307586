#pragma once
// The ranges of array formulas and data tables on a sheet, which edits keep
// whole: an edit that would change, move or delete part of one is refused
// with ESpreadSheetError ("Cannot change part of an array formula or data
// table") before anything changes. Nothing is refused while a file loads.

#include "model/model_types.h"

#include <cstdint>
#include <vector>

namespace tabulora {

class TcxSSBookSheet;

// The range of the array formula or data table a cell of the sheet belongs
// to; false for any other cell.
bool CellArrayRange(const TcxSSBookSheet& sheet, std::int32_t col, std::int32_t row, TRect& range);

// The cells of rect change (typing, clearing, pasting): refused when an
// array meets rect without lying inside it. (-1, -1, -1, -1) is the whole sheet.
void CheckArrayParts(const TcxSSBookSheet& sheet, const TRect& rect);

// The cells of rect are reordered or merged: refused when an array with
// more than one cell meets rect at all.
void CheckNoArrays(const TcxSSBookSheet& sheet, const TRect& rect);

// Cells inserted or deleted (ACells and the shift mode as the sheet's
// InsertCells and DeleteCells take them): refused when an array would be
// cut, moved in part or deleted in part.
void CheckArrayShift(const TcxSSBookSheet& sheet, const TRect& cells, TcxSSCellsModify modify,
                     bool isDelete);

} // namespace tabulora
