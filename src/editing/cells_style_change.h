#pragma once
// Formatting a rectangle of cells: one change of a cell style applied to every
// cell, as the formatting commands of the window and of the command-line tool
// do it.

#include "model/model_types.h"
#include "styles/style_types.h"

#include <functional>

namespace tabulora {

class TcxSSBookSheet;
class TcxSSCellStyle;

// Changes one cell's style. AFontStyles holds the font style set the style
// had before; it is written back to the style after the change, so a change
// sets or clears font styles there.
using TcxCellStyleChange = std::function<void(TcxSSCellStyle& AStyle, TFontStyles& AFontStyles)>;

// Applies AChange to every cell of the rectangle, column by column and
// within a column from the top, each through a cell access object of its
// own, inside one update of the book and as one "Format cells" undo step.
// The update ends and the book refreshes also when a change raises, and the
// error is passed on; the cells changed before it keep their change.
void ChangeCellsStyle(TcxSSBookSheet& ASheet, const TRect& ARect, const TcxCellStyleChange& AChange);

} // namespace tabulora
