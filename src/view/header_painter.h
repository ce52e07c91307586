#pragma once
// The column and row headers of the grid: the column names (A, B, ... or
// numbers in R1C1 style) and row numbers, with the columns and rows of the
// selection marked.

#include "model/model_types.h"
#include "styles/ss_utils.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

namespace tabulora {

class TcxSSBookSheet;

struct TcxSSHeaderLook {
  QFont Font;
  QColor Background = QColor(0xF0, 0xF0, 0xF0);
  QColor SelectedBackground = QColor(0xD2, 0xD2, 0xD2);
  QColor Line = QColor(0xB0, 0xB0, 0xB0);
  QColor Text = QColor(0x20, 0x20, 0x20);
  QColor OutsideSheet = QColor(0xE0, 0xE0, 0xE0);  // beyond the sheet's last column or row
};

// Paints the column header in ARect, starting with column AFirst at its left
// edge; columns from ALimit on lie beyond the sheet.
void PaintColumnHeader(QPainter& APainter, const TcxSSBookSheet& ASheet, const QRect& ARect,
                       std::int32_t AFirst, std::int32_t ALimit, const TRect& ASelection,
                       TcxReferenceStyle AStyle, const TcxSSHeaderLook& ALook);
// Paints the row header in ARect, starting with row AFirst at its top edge.
void PaintRowHeader(QPainter& APainter, const TcxSSBookSheet& ASheet, const QRect& ARect,
                    std::int32_t AFirst, std::int32_t ALimit, const TRect& ASelection,
                    const TcxSSHeaderLook& ALook);

} // namespace tabulora
