/*
 * Creates the AutoSum and sort actions and binds each one's function or direction in a lambda. It
 * places the actions in the frame's Standard toolbar. Both handlers first end the cell editor, so
 * that typed text becomes part of the book. They then pass the engine work to RunEngineCommand and
 * refresh the frame's controls afterwards.
 */
#include "window/sum_sort_commands.h"

#include "model/book.h"
#include "view/grid_navigation.h"
#include "window/engine_command.h"
#include "window/excel_frame.h"
#include "window/program_icons.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>

namespace tabulora {

TSumSortCommands::TSumSortCommands(TExcelFrame& frame) : QObject(&frame), FFrame(frame) {
  miAutoSum = new QAction(ProgramIcon(TProgramIcon::AutoSum), tr("AutoSum"), this);
  // Triggering the action itself always sums; the other functions come from its menu.
  connect(miAutoSum, &QAction::triggered, this, [this] { miAutoSumClick(asfSum); });
  // QAction::setMenu does not take ownership, so the menu is parented to the frame.
  auto* functions = new QMenu(&frame);
  const std::pair<TcxAutoSumFunction, QString> items[] = {{asfSum, tr("Sum")},
                                                          {asfAverage, tr("Average")},
                                                          {asfCount, tr("Count")},
                                                          {asfMax, tr("Max")},
                                                          {asfMin, tr("Min")}};
  for (const auto& [function, caption] : items) {
    // Each menu lambda captures its own copy of the function.
    const TcxAutoSumFunction chosen = function;
    connect(functions->addAction(caption), &QAction::triggered, this, [this, chosen] { miAutoSumClick(chosen); });
  }
  miAutoSum->setMenu(functions);

  miSortAscending = new QAction(ProgramIcon(TProgramIcon::SortAscending), tr("Sort Ascending"), this);
  connect(miSortAscending, &QAction::triggered, this, [this] { miSortClick(stAscending); });
  miSortDescending = new QAction(ProgramIcon(TProgramIcon::SortDescending), tr("Sort Descending"), this);
  connect(miSortDescending, &QAction::triggered, this, [this] { miSortClick(stDescending); });

  for (QAction* action : {miAutoSum, miSortAscending, miSortDescending})
    frame.AddStandardAction(TStandardGroup::Calculation, action);
  // The button sums; its arrow offers the other functions.
  if (auto* button = qobject_cast<QToolButton*>(frame.tbStandard->widgetForAction(miAutoSum)))
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void TSumSortCommands::miAutoSumClick(TcxAutoSumFunction function) {
  TcxSpreadSheetBook& book = FFrame.Book();
  book.DeactivateEditor();
  // A target row at or past kSheetRowCount lies outside the sheet, so the command stops here with
  // a message before the book changes.
  if (AutoSumTarget(book.SelectionRect()).Y >= kSheetRowCount) {
    QMessageBox::information(&FFrame, QApplication::applicationDisplayName(),
                             tr("AutoSum puts its result below the selection, and the selection "
                                "reaches the last row of the sheet."));
    return;
  }
  // The lambda captures book and function by reference.
  RunEngineCommand(&FFrame, [&] { AutoSum(book, function); });
  FFrame.UpdateControls();
}

void TSumSortCommands::miSortClick(TcxSortType direction) {
  TcxSpreadSheetBook& book = FFrame.Book();
  book.DeactivateEditor();
  RunEngineCommand(&FFrame, [&] {
    TcxSSBookSheet& sheet = book.ActiveSheet();
    // The braces pass a single sort key that holds only the direction.
    sheet.Sort(sheet.SelectionRect(), {direction});
  });
  FFrame.UpdateControls();
}

} // namespace tabulora
