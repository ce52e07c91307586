#pragma once
// The spreadsheet window: a frame embedded in the main window that holds one
// workbook at a time, shown by the grid view, with its menu bar (which the
// main window shows above everything), the Standard toolbar and the document
// commands New, Open, Save, Save As and the recent files.
//
// Later commands are added from files of their own through these seams:
// - Menu(TFrameMenu) gives the Edit, Insert and Format menus, which stay
//   hidden until they hold a visible item; File > Print and Preview go before
//   miExit;
// - AddStandardAction places a toolbar button in its group of the Standard
//   toolbar; more toolbar rows go below it with addToolBarBreak/addToolBar
//   (the frame is a QMainWindow used as a child widget);
// - UpdateControls emits ControlsUpdate, to which the formula bar and the
//   formatting toolbar connect to follow the active cell;
// - SetGridContextMenu gives the grid its context menu, kept for every book;
// - BookReplaced tells that a load put a new book and grid view in place;
// - EditsEnding tells editors outside the grid to end their edits.

#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace tabulora {

class TcxCustomSpreadSheetBook;
class TcxSpreadSheetBook;
class TcxSSGridView;
class TFormattingToolbar;
class TFormulaBar;
class TSumSortCommands;

enum class TFrameMenu { File, Edit, Insert, Format, Help };
inline constexpr int kFrameMenuCount = 5;

// The groups of the Standard toolbar, left to right.
enum class TStandardGroup { File, Print, Clipboard, History, Calculation };
inline constexpr int kStandardGroupCount = 5;

class TExcelFrame : public QMainWindow {
  Q_OBJECT

public:
  explicit TExcelFrame(QWidget* parent = nullptr);
  ~TExcelFrame() override;

  TcxSpreadSheetBook& Book() const { return *FBook; }
  TcxSSGridView& GridView() const { return *FGridView; }

  // --- documents ---
  // The file Save writes to: the loaded or saved file, "BookN.xls" after New
  // (no folder), empty before the first New or load.
  const QString& FileName() const { return FFileName; }
  // The book was made by New and has never been saved.
  bool NoName() const { return FNoName; }
  // A load or save is running (the window must not close meanwhile).
  bool IsBusy() const { return FBusy; }

  // Opens a workbook into a new book; on success it replaces the current one
  // (the view with it), on failure the message is shown and the current book
  // stays as it was. Asks nothing about unsaved changes.
  bool LoadFile(const QString& fileName);
  // CheckModify, then LoadFile: how the tree, the recent files, a dropped
  // file and the command line open a workbook.
  bool OpenFile(const QString& fileName);
  // Asks about unsaved changes; true when the caller may go on.
  bool CheckModify();
  // Save (asNew false) and Save As (asNew true); false when cancelled or failed.
  bool SaveDocument(bool asNew);
  // Rebuilds the recent-file items at the end of the File menu from the stored list.
  void BuildMruList();
  // Refreshes what follows the active cell and the window's modified mark.
  void UpdateControls();
  // UpdateControls once the events being handled are done.
  void UpdateControlsLater();

  // --- seams for the commands of other files ---
  QMenu* Menu(TFrameMenu menu) const;
  void AddStandardAction(TStandardGroup group, QAction* action);
  void SetGridContextMenu(QMenu* menu);

  // The frame's controls.
  QMenuBar* tbMenu;
  QToolBar* tbStandard;
  QAction* miFileNew;
  QAction* miFileOpen;
  QAction* miFileSave;
  QAction* miFileSaveAs;
  QAction* miExit;      // handled by the main window
  QAction* miMruSep;
  QAction* miHelpAbout; // handled by the main window
  TFormattingToolbar* tbFormating;
  TFormulaBar* tbControl;
  TSumSortCommands* SumSortCommands;  // AutoSum and sorting on the Standard toolbar

signals:
  // A line for the status bar, and the progress of a load or save (0..100,
  // -1 when the work has ended).
  void StatusMessage(const QString& text);
  void ProgressChanged(int percent);
  void ControlsUpdate();
  void BookReplaced();
  // The book asked for every edit in progress to end, before an operation
  // on many cells (the grid's own editor ends with it).
  void EditsEnding();

private:
  void miFileNewClick();
  void miFileOpenClick();
  void miMruClick(const QString& fileName);

  void CreateMenus();
  void CreateStandardToolbar();
  // Connects a book's events to the frame.
  void BindBook(TcxCustomSpreadSheetBook& book);
  void AttachBook(std::unique_ptr<TcxSpreadSheetBook> book);
  void RememberRecentFile(const QString& fileName);
  // Runs a load or save of a book: wait cursor, its progress reported,
  // repaints let through in between, nothing else the user does.
  void RunBusy(TcxCustomSpreadSheetBook& book, const QString& status,
               const std::function<void()>& work);
  void SetCaption();
  QString AskSaveFileName();
  // Where the file dialogs start: the document's folder, else the folder of
  // the last file opened or saved, else the home folder.
  QString DialogFolder() const;

  std::unique_ptr<TcxSpreadSheetBook> FBook;
  TcxSSGridView* FGridView = nullptr;
  std::array<QMenu*, kFrameMenuCount> FMenus{};
  // The separator before each group (none before the first).
  std::array<QAction*, kStandardGroupCount> FStandardGroupStarts{};
  QMenu* FGridContextMenu = nullptr;
  QString FFileName;
  QString FLastFolder;
  bool FNoName = false;
  bool FBusy = false;
  bool FControlsUpdatePending = false;
  int FNewBookCounter = 0;
};

} // namespace tabulora
