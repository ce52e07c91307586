#pragma once
// The spreadsheet frame's edit and structure commands: Undo, Redo, Cut, Copy
// and Paste; inserting and deleting cells, rows, columns and sheets; row
// heights and column widths, set or fitted to the texts; hiding and showing
// rows, columns and sheets; renaming a sheet. Their menu items, the buttons
// of the Standard toolbar and the grid's context menu are made here.
//
// The commands only collect the user's choice and call the book's and the
// sheet's operations, which do the work, record the undo steps and repaint.
// An operation the book refuses (a change that would split a merged area, a
// protected cell, a caption already in use, the last sheet) shows the
// engine's message and leaves the book as it was.

#include "model/model_types.h"

#include <QObject>

#include <cstdint>

class QAction;
class QMenu;

namespace tabulora {

class TExcelFrame;
class TcxSpreadSheetBook;
class TcxSSBookSheet;

class TEditCommands : public QObject {
  Q_OBJECT

public:
  // Adds the commands to the frame's menus, toolbar and grid context menu.
  explicit TEditCommands(TExcelFrame& frame);

  // Edit
  QAction* miEditUndo;
  QAction* miEditRedo;
  QAction* miEditCut;
  QAction* miEditCopy;
  QAction* miEditPaste;
  QAction* miEditDelete;
  QAction* miEditDeleteSheet;
  // Insert
  QAction* miInsertCell;
  QAction* miInsertRow;
  QAction* miInsertCol;
  QAction* miInsertSheet;
  // Format > Row, Col, Sheet
  QAction* miFormatRowHeight;
  QAction* miFormatRowAutoHeight;
  QAction* miFormatRowHide;
  QAction* miFormatRowShow;
  QAction* miFormatColWidth;
  QAction* miFormatColAutoWidth;
  QAction* miFormatColHide;
  QAction* miFormatColShow;
  QAction* miFormatSheetRename;
  QAction* miFormatSheetHide;
  QAction* miFormatSheetShow;
  // The grid's context menu: Cut, Copy, Paste, Insert, Delete.
  QMenu* pm;
  QAction* miPopupInsert;
  QAction* miPopupDelete;

private:
  void CreateEditMenu();
  void CreateInsertMenu();
  void CreateFormatMenu();
  void CreateContextMenu();
  void CreateToolbarButtons();

  void miInsertCellClick();
  void miEditDeleteClick();
  void miInsertRowClick();
  void miInsertColClick();
  void miInsertSheetClick();
  void miEditDeleteSheetClick();
  void miFormatRowHeightClick();
  void miFormatColWidthClick();
  void miFormatRowAutoHeightClick();
  void miFormatColAutoWidthClick();
  void miFormatSheetRenameClick();
  void miFormatSheetHideClick();
  void miFormatSheetShowClick();

  // Insert Cell.. and Delete...: the cells dialog, then the operation.
  void ModifyCells(TcxSSModifyType AModifyType);
  // Inserts or deletes at the selection; a protected selection is refused
  // with the engine's message.
  void ChangeCells(TcxSSModifyType AModifyType, TcxSSCellsModify AModify);
  // Row Height... and Column Width...: the size dialog for the active cell's row or column.
  void AskHeaderSize(TcxSSHeaderType AKind);
  // Hides or shows the selected rows or columns.
  void SetSelectionVisible(TcxSSHeaderType AKind, bool AShow);

  // Every command starts here: false when the book has no sheet; else an
  // open edit is entered first, so that the command sees the typed text.
  bool StartCommand();
  // Runs an operation on the book after StartCommand; an error of the book
  // shows its message. False when the book refused.
  template <typename TOperation>
  bool RunOnBook(TOperation&& operation);
  void ShowRefusal(const QString& message);

  TcxSpreadSheetBook& Book() const;
  TcxSSBookSheet& Sheet() const;

  TExcelFrame& FFrame;
};

} // namespace tabulora
