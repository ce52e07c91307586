#pragma once
// AutoSum: a formula over the selection, written into the cell below it.

#include "model/model_types.h"

#include <cstdint>
#include <string>

namespace tabulora {

class TcxCustomSpreadSheetBook;

enum TcxAutoSumFunction : std::uint8_t { asfSum, asfAverage, asfCount, asfMax, asfMin };

// The cell AutoSum fills for a selection: in its right-most column, in the
// row just below it.
TPoint AutoSumTarget(const TRect& ASelection);

// "=" + the function's name as the function table has it + "(" + the
// selection's name ("A1", "A1:C3", or in R1C1 form when the book uses it;
// never a defined name) + ")".
std::u16string AutoSumFormula(const TcxCustomSpreadSheetBook& ABook, TcxAutoSumFunction AFunction,
                              const TRect& ASelection);

// Enters the AutoSum formula of the active sheet's selection into its target
// cell as typed text (one "Change cells" undo step) and refreshes the book,
// also when entering the text raises. The caller checks that the target lies
// on the sheet.
void AutoSum(TcxCustomSpreadSheetBook& ABook, TcxAutoSumFunction AFunction);

} // namespace tabulora
