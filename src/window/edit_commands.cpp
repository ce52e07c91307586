/*
 * Creates the Edit, Insert and Format menu actions, the grid's context menu and the standard
 * toolbar entries, and connects each one to a handler that works on the frame's book and active
 * sheet. Handlers that change the book go through RunOnBook. RunOnBook calls StartCommand, runs
 * the operation, shows an EdxException as a warning that stops the command, and otherwise updates
 * the frame's controls. Dialogs run before RunOnBook, so a cancelled dialog leaves the book as it
 * was.
 */
#include "window/edit_commands.h"

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "platform/scope_exit.h"
#include "view/cell_fitting.h"
#include "view/grid_view.h"
#include "window/excel_frame.h"
#include "window/program_icons.h"
#include "window/structure_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

namespace tabulora {

namespace {

// Turns an engine resource string into a QString for message boxes.
QString EngineText(TResString id) { return QString::fromStdU16String(ResString(id)); }

// Another page than APage is visible: APage may be deleted or hidden.
bool HasOtherVisiblePage(const TcxCustomSpreadSheetBook& book, std::int32_t page) {
  // With a single page, or with only APage visible, the result is false.
  for (std::int32_t other = 0; other < book.PageCount(); ++other)
    if (other != page && book.PageVisible(other)) return true;
  return false;
}

// Some row (or column) of first .. last is not yet in the state AShow asks for.
bool VisibilityWouldChange(const TcxSSHeader& header, std::int32_t first, std::int32_t last, bool show) {
  // An element counts as hidden when hsHidden is set. Example: hiding a shown row compares hidden
  // false with show false, which gives true. An empty range gives false.
  for (std::int32_t index = first; index <= last; ++index)
    if (((header.Element(index).States & hsHidden) != 0) == show) return true;
  return false;
}

} // namespace

// The Edit menu is built first because the context menu and the toolbar reuse its actions.
TEditCommands::TEditCommands(TExcelFrame& frame) : QObject(&frame), FFrame(frame) {
  setObjectName(QStringLiteral("EditCommands"));
  CreateEditMenu();
  CreateInsertMenu();
  CreateFormatMenu();
  CreateContextMenu();
  CreateToolbarButtons();
}

// ---- construction ----

void TEditCommands::CreateEditMenu() {
  QMenu* edit = FFrame.Menu(TFrameMenu::Edit);
  miEditUndo = edit->addAction(ProgramIcon(TProgramIcon::Undo), tr("Undo"));
  miEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  // Undo, Redo, Cut, Copy and Paste call the grid view directly, without RunOnBook, so they
  // neither check for pages nor update the frame's controls.
  connect(miEditUndo, &QAction::triggered, this, [this] { FFrame.GridView().Undo(); });

  miEditRedo = edit->addAction(ProgramIcon(TProgramIcon::Redo), tr("Redo"));
  miEditRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  connect(miEditRedo, &QAction::triggered, this, [this] { FFrame.GridView().Redo(); });

  edit->addSeparator();
  miEditCut = edit->addAction(ProgramIcon(TProgramIcon::Cut), tr("Cut"));
  miEditCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  // Cut and Copy share CopySelection and differ only in its flag, which is true for Cut.
  connect(miEditCut, &QAction::triggered, this, [this] { FFrame.GridView().CopySelection(true); });

  miEditCopy = edit->addAction(ProgramIcon(TProgramIcon::Copy), tr("Copy"));
  miEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  connect(miEditCopy, &QAction::triggered, this, [this] { FFrame.GridView().CopySelection(false); });

  miEditPaste = edit->addAction(ProgramIcon(TProgramIcon::Paste), tr("Paste"));
  miEditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  connect(miEditPaste, &QAction::triggered, this, [this] { FFrame.GridView().PasteAtSelection(); });

  edit->addSeparator();
  miEditDelete = edit->addAction(ProgramIcon(TProgramIcon::Delete), tr("Delete..."));
  connect(miEditDelete, &QAction::triggered, this, &TEditCommands::miEditDeleteClick);

  miEditDeleteSheet = edit->addAction(tr("Delete Sheet"));
  connect(miEditDeleteSheet, &QAction::triggered, this, &TEditCommands::miEditDeleteSheetClick);
}

void TEditCommands::CreateInsertMenu() {
  QMenu* insert = FFrame.Menu(TFrameMenu::Insert);
  miInsertCell = insert->addAction(tr("Cell.."));
  connect(miInsertCell, &QAction::triggered, this, &TEditCommands::miInsertCellClick);
  miInsertRow = insert->addAction(tr("Row"));
  connect(miInsertRow, &QAction::triggered, this, &TEditCommands::miInsertRowClick);
  miInsertCol = insert->addAction(tr("Col"));
  connect(miInsertCol, &QAction::triggered, this, &TEditCommands::miInsertColClick);
  miInsertSheet = insert->addAction(tr("Sheet"));
  connect(miInsertSheet, &QAction::triggered, this, &TEditCommands::miInsertSheetClick);
}

void TEditCommands::CreateFormatMenu() {
  QMenu* format = FFrame.Menu(TFrameMenu::Format);

  QMenu* row = format->addMenu(tr("Row"));
  miFormatRowHeight = row->addAction(tr("Height..."));
  connect(miFormatRowHeight, &QAction::triggered, this, &TEditCommands::miFormatRowHeightClick);
  miFormatRowAutoHeight = row->addAction(tr("Auto Height"));
  connect(miFormatRowAutoHeight, &QAction::triggered, this, &TEditCommands::miFormatRowAutoHeightClick);
  miFormatRowHide = row->addAction(tr("Hide"));
  connect(miFormatRowHide, &QAction::triggered, this, [this] { SetSelectionVisible(htRow, false); });
  miFormatRowShow = row->addAction(tr("Show"));
  connect(miFormatRowShow, &QAction::triggered, this, [this] { SetSelectionVisible(htRow, true); });

  QMenu* col = format->addMenu(tr("Col"));
  miFormatColWidth = col->addAction(tr("Width..."));
  connect(miFormatColWidth, &QAction::triggered, this, &TEditCommands::miFormatColWidthClick);
  miFormatColAutoWidth = col->addAction(tr("Auto Width"));
  connect(miFormatColAutoWidth, &QAction::triggered, this, &TEditCommands::miFormatColAutoWidthClick);
  miFormatColHide = col->addAction(tr("Hide"));
  connect(miFormatColHide, &QAction::triggered, this, [this] { SetSelectionVisible(htCol, false); });
  miFormatColShow = col->addAction(tr("Show"));
  connect(miFormatColShow, &QAction::triggered, this, [this] { SetSelectionVisible(htCol, true); });

  QMenu* sheet = format->addMenu(tr("Sheet"));
  miFormatSheetRename = sheet->addAction(tr("Rename"));
  connect(miFormatSheetRename, &QAction::triggered, this, &TEditCommands::miFormatSheetRenameClick);
  miFormatSheetHide = sheet->addAction(tr("Hide"));
  connect(miFormatSheetHide, &QAction::triggered, this, &TEditCommands::miFormatSheetHideClick);
  miFormatSheetShow = sheet->addAction(tr("Show"));
  connect(miFormatSheetShow, &QAction::triggered, this, &TEditCommands::miFormatSheetShowClick);
}

void TEditCommands::CreateContextMenu() {
  // The popup is parented to the frame. Its Cut, Copy and Paste are the Edit menu's own actions,
  // while its Insert and Delete reach the same handlers as Cell.. and Delete....
  pm = new QMenu(&FFrame);
  pm->addAction(miEditCut);
  pm->addAction(miEditCopy);
  pm->addAction(miEditPaste);
  pm->addSeparator();
  miPopupInsert = pm->addAction(tr("Insert"));
  connect(miPopupInsert, &QAction::triggered, this, &TEditCommands::miInsertCellClick);
  miPopupDelete = pm->addAction(tr("Delete"));
  connect(miPopupDelete, &QAction::triggered, this, &TEditCommands::miEditDeleteClick);
  FFrame.SetGridContextMenu(pm);
}

void TEditCommands::CreateToolbarButtons() {
  // The toolbar names "Delete..." without its dots (the action's icon text).
  for (QAction* action : {miEditCopy, miEditCut, miEditPaste, miEditDelete})
    FFrame.AddStandardAction(TStandardGroup::Clipboard, action);
  for (QAction* action : {miEditUndo, miEditRedo}) FFrame.AddStandardAction(TStandardGroup::History, action);
}

// ---- running operations ----

TcxSpreadSheetBook& TEditCommands::Book() const { return FFrame.Book(); }

TcxSSBookSheet& TEditCommands::Sheet() const { return FFrame.Book().ActiveSheet(); }

// Refuses when the book has no pages; otherwise closes any open cell editor before the command
// goes on.
bool TEditCommands::StartCommand() {
  if (Book().PageCount() == 0) return false;
  FFrame.GridView().DeactivateEditor();
  return true;
}

template <typename TOperation>
bool TEditCommands::RunOnBook(TOperation&& operation) {
  if (!StartCommand()) return false;
  try {
    operation();
  } catch (const EdxException& error) {
    ShowRefusal(QString::fromStdU16String(error.Message()));
    return false;
  }
  FFrame.UpdateControls();
  return true;
}

void TEditCommands::ShowRefusal(const QString& message) {
  // Warnings use the application's display name as their title.
  QMessageBox::warning(&FFrame, QApplication::applicationDisplayName(), message);
}

// ---- cells, rows and columns ----

void TEditCommands::miInsertCellClick() { ModifyCells(mtInsert); }

void TEditCommands::miEditDeleteClick() { ModifyCells(mtDelete); }

void TEditCommands::miInsertRowClick() { ChangeCells(mtInsert, msAllRow); }

void TEditCommands::miInsertColClick() { ChangeCells(mtInsert, msAllCol); }

void TEditCommands::ModifyCells(TcxSSModifyType AModifyType) {
  if (!StartCommand()) return;
  TModifyCellsForm form(&FFrame);
  // Cancelling the dialog returns before anything changes; the chosen shift goes on to
  // ChangeCells.
  if (!form.Execute(AModifyType)) return;
  ChangeCells(AModifyType, form.Modify());
}

void TEditCommands::ChangeCells(TcxSSModifyType AModifyType, TcxSSCellsModify AModify) {
  RunOnBook([&] {
    TcxSSBookSheet& sheet = Sheet();
    const TRect selection = sheet.SelectionRect();
    const bool done = AModifyType == mtInsert ? sheet.InsertCells(selection, AModify)
                                              : sheet.DeleteCells(selection, AModify);
    // A refusal by the sheet becomes an exception, so it reaches the same warning path in
    // RunOnBook.
    if (!done) throw ESpreadSheetError(ResString(TResString::sCellProtected));
  });
}

void TEditCommands::SetSelectionVisible(TcxSSHeaderType AKind, bool AShow) {
  RunOnBook([&] {
    TcxSSBookSheet& sheet = Sheet();
    const TRect selection = sheet.SelectionRect();
    const bool columns = AKind == htCol;
    // The check runs before SetVisibleState, because afterwards every element would already be in
    // the requested state.
    const bool changes = columns ? VisibilityWouldChange(sheet.Cols(), selection.Left, selection.Right, AShow)
                                 : VisibilityWouldChange(sheet.Rows(), selection.Top, selection.Bottom, AShow);
    // The two flags choose columns or rows according to AKind.
    sheet.SetVisibleState(selection, columns, !columns, AShow);
    // Hidden rows and columns are saved with the file: a close must ask.
    if (changes) Book().MarkModified();
  });
}

// ---- sizes ----

void TEditCommands::miFormatRowHeightClick() { AskHeaderSize(htRow); }

void TEditCommands::miFormatColWidthClick() { AskHeaderSize(htCol); }

void TEditCommands::AskHeaderSize(TcxSSHeaderType AKind) {
  if (!StartCommand()) return;
  // The index is a lambda, so the active cell is read again when the size is set after the dialog.
  auto index = [&] { return AKind == htRow ? Book().ActiveCell().Y : Book().ActiveCell().X; };
  const TcxSSHeader& header = AKind == htRow ? Sheet().Rows() : Sheet().Cols();
  // size holds the current size when the dialog opens, and it is what SetHeaderSize receives.
  std::int32_t size = header.GetElementSize(index());
  TResizeCellsForm form(&FFrame);
  if (!form.Execute(AKind == htRow ? tr("Row height") : tr("Column width"), size)) return;
  // Only the active cell's row (column) changes, whatever the selection.
  RunOnBook([&] { Sheet().SetHeaderSize(AKind, index(), size); });
}

void TEditCommands::miFormatRowAutoHeightClick() {
  RunOnBook([this] {
    TcxSSBookSheet& sheet = Sheet();
    const std::int32_t row = sheet.ActiveCell().Y;
    // Only the active cell's row is fitted, whatever the selection.
    sheet.SetHeaderSize(htRow, row, FittedRowHeight(sheet, row));
  });
}

void TEditCommands::miFormatColAutoWidthClick() {
  RunOnBook([this] {
    TcxSSBookSheet& sheet = Sheet();
    const std::int32_t col = sheet.ActiveCell().X;
    sheet.SetHeaderSize(htCol, col, FittedColumnWidth(sheet, col));
  });
}

// ---- sheets ----

void TEditCommands::miInsertSheetClick() {
  RunOnBook([this] {
    TcxSpreadSheetBook& book = Book();
    // A new sheet is added at the end by raising the page count by one.
    book.SetPageCount(book.PageCount() + 1);
    book.MarkModified();
  });
}

void TEditCommands::miEditDeleteSheetClick() {
  if (!StartCommand()) return;
  const std::int32_t page = Book().ActivePage();
  // This refusal comes before any question about data, so the last visible sheet is never deleted.
  if (!HasOtherVisiblePage(Book(), page)) {
    ShowRefusal(EngineText(TResString::sCannotDeleteLastSheet));
    return;
  }
  const TcxSSDataStorage& storage = Sheet().DataStorage();
  // Confirmation is asked only when the storage's MaxColumn or MaxRow is at least 1. Cancel is the
  // default button, and any answer but Ok stops the command.
  if (storage.MaxColumn() >= 1 || storage.MaxRow() >= 1) {
    const auto answer = QMessageBox::question(
        &FFrame, QApplication::applicationDisplayName(),
        tr("This sheet contains data. Do you really want to delete it?"), QMessageBox::Ok | QMessageBox::Cancel,
        QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
  }
  RunOnBook([&] {
    const std::int32_t pages = Book().PageCount();
    Book().DeleteSheet(page);
    // The page index was taken before the question; comparing the page counts marks the book
    // modified only when a sheet was really removed.
    if (Book().PageCount() != pages) Book().MarkModified();
  });
}

void TEditCommands::miFormatSheetRenameClick() {
  if (!StartCommand()) return;
  QInputDialog input(&FFrame);
  input.setWindowTitle(tr("Rename sheet"));
  input.setLabelText(tr("Sheet name:"));
  input.setTextValue(QString::fromStdU16String(Sheet().Caption()));
  if (input.exec() != QDialog::Accepted) return;
  // The text is converted before RunOnBook; an empty name is refused inside it with the engine's
  // message.
  const std::u16string caption = input.textValue().toStdU16String();
  RunOnBook([&] {
    // A sheet without a name could not be told apart nor named in a formula.
    if (caption.empty()) throw ESpreadSheetError(ResString(TResString::sSheetCaptionInvalid));
    Sheet().SetCaption(caption);
  });
}

void TEditCommands::miFormatSheetHideClick() {
  if (!StartCommand()) return;
  const std::int32_t page = Book().ActivePage();
  if (!HasOtherVisiblePage(Book(), page)) {
    // A book whose every sheet is hidden could neither be shown nor opened elsewhere.
    ShowRefusal(tr("The last visible sheet cannot be hidden."));
    return;
  }
  RunOnBook([&] {
    TcxSpreadSheetBook& book = Book();
    {
      book.BeginUpdate();
      TFinally endUpdate([&book] { book.EndUpdate(); });
      // The inner block ends the update batch before a new active page is chosen.
      book.SetPageVisible(page, false);
    }
    // The hidden sheet does not stay on show: the next visible one (else
    // the one before) becomes active.
    std::int32_t next = page + 1;
    while (next < book.PageCount() && !book.PageVisible(next)) ++next;
    // Going back always stops: HasOtherVisiblePage found another visible page and none lies after
    // page, so one lies before it. Example: with pages 0..3 and page 2 hidden, hiding 3 gives next
    // 4, then 2, then 1.
    if (next == book.PageCount())
      for (next = page - 1; !book.PageVisible(next);) --next;
    book.SetActivePage(next);
    book.MarkModified();
  });
}

void TEditCommands::miFormatSheetShowClick() {
  if (!StartCommand()) return;
  std::vector<TSheetListEntry> chosen;
  TSheetListForm form(&FFrame);
  // Only hidden sheets are listed; a cancel or an empty choice changes nothing.
  if (!form.Execute(Book(), TPopulateType::ptInvisible, chosen) || chosen.empty()) return;
  RunOnBook([&] {
    TcxSpreadSheetBook& book = Book();
    {
      book.BeginUpdate();
      TFinally endUpdate([&book] { book.EndUpdate(); });
      // Every chosen sheet is shown within one update batch, and the book is marked modified once.
      for (const TSheetListEntry& entry : chosen) book.SetPageVisible(entry.PageIndex, true);
    }
    book.MarkModified();
  });
}

} // namespace tabulora
