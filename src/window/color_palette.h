#pragma once
// The colour palette of the formatting toolbar's two colour buttons: a grid
// of 8 columns by 5 rows whose cells show the book's palette entries in a
// fixed arrangement of .xls colour codes, so that a workbook with a palette
// of its own shows its own colours in the same places.

#include "styles/excel_palette.h"

#include <QWidget>

namespace tabulora {

inline constexpr int kColorGridColumns = 8;
inline constexpr int kColorGridRows = 5;

// The .xls colour code (8..63) shown in a cell of the grid.
int ColorGridCode(int col, int row);
// The colour a cell of the grid shows: the palette's entry code - 8.
TColorRef ColorGridColor(const TcxExcelPalette& palette, int col, int row);

class TColorPalette : public QWidget {
  Q_OBJECT

public:
  // Starts with the default palette and ASelected as the selected colour.
  TColorPalette(TColorRef ASelected, QWidget* parent = nullptr);

  // The colours of a book's palette.
  void SetPalette(const TcxExcelPalette& palette);
  TColorRef Color(int col, int row) const { return ColorGridColor(FPalette, col, row); }
  // The colour picked last (or preset); it does not follow the current cell.
  TColorRef SelectedColor() const { return FSelected; }
  void SetSelectedColor(TColorRef color);
  // The rectangle of a grid cell in the widget.
  QRect CellRect(int col, int row) const;

  QSize sizeHint() const override;

signals:
  // The user picked a colour (it is the selected colour now).
  void ColorPicked(TColorRef color);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  // The grid cell under a point; false outside every cell.
  bool CellAt(const QPoint& pos, int& col, int& row) const;
  void Pick(int col, int row);

  TcxExcelPalette FPalette;
  TColorRef FSelected;
  int FHotCol = -1;  // the cell under the mouse or the keyboard's cell
  int FHotRow = -1;
};

} // namespace tabulora
