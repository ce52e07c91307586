#pragma once
// The Standard toolbar's AutoSum split button (Sum, Average, Count, Max, Min)
// and its Sort Ascending and Sort Descending buttons, on the active sheet's
// selection.

#include "editing/auto_sum.h"
#include "model/model_types.h"

#include <QObject>

class QAction;

namespace tabulora {

class TExcelFrame;

class TSumSortCommands : public QObject {
  Q_OBJECT

public:
  // Places the buttons in the Standard toolbar's calculation group.
  explicit TSumSortCommands(TExcelFrame& frame);

  // Puts =FUNCTION(selection) into the cell below the selection's right-most
  // column; a selection that reaches the sheet's last row is told it has no
  // row below.
  void miAutoSumClick(TcxAutoSumFunction function);
  // Sorts the rows of the selection by its first column.
  void miSortClick(TcxSortType direction);

  QAction* miAutoSum;  // the button: Sum; its menu: the five functions
  QAction* miSortAscending;
  QAction* miSortDescending;

private:
  TExcelFrame& FFrame;
};

} // namespace tabulora
