#pragma once
// Where the keys of the grid move: the next shown column or row (hidden ones
// are skipped), the edge of a block of data (Ctrl+arrow), the last cell of
// the used range. Pure functions of a sheet, so that the rules are tested
// without a widget.

#include "model/model_types.h"

#include <cstdint>

namespace tabulora {

class TcxSSBookSheet;
class TcxSSHeader;

// The sheet as the .xls format holds it: columns A..IV, rows 1..65536. The
// grid scrolls and selects within these limits.
inline constexpr std::int32_t kSheetColumnCount = 256;
inline constexpr std::int32_t kSheetRowCount = 65536;

// The shown index AStep (+1 or -1) steps of shown indexes away from AIndex,
// staying below ALimit and at 0 or above; as far as it gets when fewer are
// shown, AIndex itself when none is.
std::int32_t NextShownIndex(const TcxSSHeader& AHeader, std::int32_t AIndex, std::int32_t ASteps,
                            std::int32_t ALimit);

// The first and the last shown index below ALimit; -1 when none is shown.
std::int32_t FirstShownIndex(const TcxSSHeader& AHeader, std::int32_t ALimit);
std::int32_t LastShownIndex(const TcxSSHeader& AHeader, std::int32_t ALimit);

// Whether a position holds a value of its own (text, number, formula or date).
bool HasCellContent(const TcxSSBookSheet& ASheet, std::int32_t ACol, std::int32_t ARow);

// Ctrl+arrow from AFrom along one axis (columns when AAxis is htCol, AFixed
// being the row; rows otherwise), AStep +1 or -1: from a cell with content
// whose neighbour has content too, the last cell of that block; otherwise
// the next cell with content, or the sheet's edge when there is none.
// Hidden columns and rows are passed over.
std::int32_t DataEdgeIndex(const TcxSSBookSheet& ASheet, TcxSSHeaderType AAxis,
                           std::int32_t AFixed, std::int32_t AFrom, std::int32_t AStep);

// The bottom-right cell of the used range (Ctrl+End); A1 on an empty sheet.
TPoint LastUsedCell(const TcxSSBookSheet& ASheet);

} // namespace tabulora
