#pragma once
// The border line styles of the .xls format on screen and paper. A border
// lies on the grid line between two cells (the last pixel column or row of
// the cell before it): thin, hair, dotted and the thin dashes are 1 pixel
// wide, medium and the medium dashes 2, thick 3 (one pixel on each side of
// the grid line), double two 1-pixel lines with the grid line between them.
// Dash patterns are anchored at the painter's origin, so they run on
// without a break from cell to cell.

#include "styles/style_types.h"

#include <Qt>

class QColor;
class QPainter;

namespace tabulora {

// A style that draws a line (thin .. slanted dash-dot).
bool IsBorderLine(TcxSSEdgeLineStyle AStyle);

// The edge shown where two cells meet: the heavier of two lines, or the one
// line there is; lsDefault when neither has a line.
TcxSSEdgeStyleRec StrongerEdge(const TcxSSEdgeStyleRec& A, const TcxSSEdgeStyleRec& B);

// Pixels across the line (a double line counts 3).
int BorderLineWidth(TcxSSEdgeLineStyle AStyle);

// Draws one border along the grid line at AGridLine (x for a vertical line, y
// for a horizontal one) from the grid line AFrom to the grid line ATo
// (inclusive), reaching over the crossing lines so that corners close.
void DrawBorderLine(QPainter& APainter, Qt::Orientation AOrientation, int AGridLine, int AFrom,
                    int ATo, TcxSSEdgeLineStyle AStyle, const QColor& AColor);

} // namespace tabulora
