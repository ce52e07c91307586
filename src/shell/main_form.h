#pragma once
// The program's main window: the folder tree with its file commands on the
// left, the spreadsheet frame on the right, the frame's menu bar across the
// top and a status bar. It restores its placement, the tree's path and width
// at start and saves them when it closes.

#include "shell/file_operations.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QProgressBar;
class QSplitter;
class QToolBar;

namespace tabulora {

class TExcelFrame;
class TShellTree;
class TXMLIni;

// Desktop.XML beside the program when there is one (a portable install),
// otherwise in the user's configuration folder for the program.
QString DefaultDesktopSettingsFile();

class TMainForm : public QMainWindow {
  Q_OBJECT

public:
  // desktopSettingsFile: the Desktop.XML to read and write. arguments: the
  // command line after the program's name; when it names a file, the tree's
  // restored selection does not open a workbook of its own.
  TMainForm(const QString& desktopSettingsFile, const QStringList& arguments = {});
  ~TMainForm() override;

  TExcelFrame& Frame() const { return *frExcel; }
  TShellTree& Tree() const { return *ShellTree; }
  QWidget& TreePanel() const { return *pnTree; }

  // Opens the file the command line names (once the window shows); more than
  // one argument is reported.
  void OpenCommandLineFile();

  // The tree toolbar's Copy, Move and Delete on the files selected in the tree.
  void RunTreeFileOperation(TFileOperationKind kind);

  // The tree toolbar's commands.
  QToolBar* tbFile;
  QAction* miFileCopy;
  QAction* miFileMove;
  QAction* miFileDelete;

protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void CreateTreePanel();
  void CreateHelpItems();
  void CreateStatusBar();
  void RestoreDesktop();
  void SaveDesktop();
  void SetTreeWidth(int width);
  void ShellTreeChange(const QString& path);
  void miHelpAboutClick();

  QStringList FArguments;
  TExcelFrame* frExcel;
  QWidget* pnTree;
  TShellTree* ShellTree;
  QSplitter* sp1;
  QProgressBar* FProgress;
  std::unique_ptr<TXMLIni> ini;
  // While false (restoring the tree for a command-line file) selecting a
  // workbook in the tree does not open it.
  bool FTreeOpensWorkbooks = true;
};

} // namespace tabulora
