#pragma once
// The one routine that paints cells: any rectangle of cells of a sheet onto
// any QPainter, at any scale. The grid view paints its viewport with it and
// printing lays out pages with it, so it knows nothing of widgets. It works
// in the sheet's pixels (the sizes of the column and row headers); a caller
// that wants another scale sets the painter's transform. Fonts are
// pixel-sized, so text stays vector text on a PDF printer.
//
// What it shows of each cell: the fill (colour and pattern), the grid line
// (while asked for, hidden around filled cells and inside merged areas), the
// four borders in every line style of the .xls format, and the display text
// in the cell's font and colour, aligned and wrapped as the style says. Text
// that does not fit spills into empty neighbours (left-aligned to the right,
// right-aligned to the left, centred both ways) up to the first cell with
// content; a number that does not fit shows "#" signs. A merged area is one
// cell with its top-left cell's text and style.

#include "model/model_types.h"

#include <QColor>
#include <QPoint>
#include <QRect>

class QPainter;

namespace tabulora {

class TcxSSBookSheet;

struct TcxSSPaintOptions {
  bool ShowGrid = true;
  // Formula cells show their formula text instead of their result.
  bool ShowFormulas = false;
  QColor WindowColor = QColor(255, 255, 255);  // unfilled cells
  QColor GridColor = QColor(0xD4, 0xD4, 0xD4);
};

// Pixels between a cell's side and its text (the automatic row height and
// the fitted column width count with the same margin).
inline constexpr int kCellTextMargin = 2;

// Paints the cells ACells (inclusive) of ASheet so that the top-left corner
// of cell (ACells.Left, ACells.Top) lies at AOrigin; nothing is painted
// outside the rectangle of those cells. Hidden columns and rows take no
// room. The cost is that of the cells painted (the caller passes what is
// shown, not a whole sheet), plus a scan along each row for text spilling in
// from the sides.
void PaintSheetCells(QPainter& APainter, const TcxSSBookSheet& ASheet, const TRect& ACells,
                     const QPoint& AOrigin, const TcxSSPaintOptions& AOptions);

// The pixel rectangle of a rectangle of cells relative to the top-left corner
// of cell (AFrom.X, AFrom.Y): hidden columns and rows count 0.
QRect SheetCellsRect(const TcxSSBookSheet& ASheet, const TPoint& AFrom, const TRect& ACells);

} // namespace tabulora
