/*
 * Builds the main window from the spreadsheet frame and a tree panel placed side by side in a
 * splitter, and wires the frame's signals to the status bar and progress bar. Desktop state lives
 * in two stores: window placement through RestoreFormPlacement and SaveFormPlacement, and the
 * tree's path and width in the Desktop.XML file through TXMLIni. Construction restores that state,
 * with tree-driven opening suppressed when a command line was given; OpenCommandLineFile is called
 * separately afterwards to open the named file. Closing saves the state only after the frame
 * agrees to close.
 */
#include "shell/main_form.h"

#include "shell/form_placement.h"
#include "shell/help_module.h"
#include "shell/maker_contacts.h"
#include "shell/shell_tree.h"
#include "shell/xml_ini.h"
#include "view/grid_view.h"
#include "window/excel_frame.h"
#include "window/program_icons.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <iostream>

namespace tabulora {

namespace {

const QString kAppKey = QStringLiteral("Quillmark\\Tabulora");
const QString kDesktopKey = QStringLiteral("Desktop");
const QString kShellTree = QStringLiteral("ShellTree");
const QString kTreeWidth = QStringLiteral("TreeWidth");
constexpr int kDefaultTreeWidth = 210;

// Compares case-insensitively, so "Book.XLS" matches "xls"; the suffix is the text after the last
// dot.
bool HasExtension(const QFileInfo& info, const char* extension) {
  return info.suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// The .xls file a drag carries, when it carries exactly one local file of that kind.
QString DraggedWorkbook(const QMimeData* data) {
  // Rejects drags with zero or several URLs, so dropping two workbooks opens neither.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return {};
  const QFileInfo info(url.toLocalFile());
  // Folders and files with other suffixes give the empty string, which the drag handlers treat as
  // not accepted.
  return info.isFile() && HasExtension(info, "xls") ? info.absoluteFilePath() : QString();
}

} // namespace

QString DefaultDesktopSettingsFile() {
  const QString portable = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Desktop.XML"));
  // The file beside the program is used only when it already exists. Otherwise the path in the
  // configuration folder is returned, even if that file is missing.
  if (QFileInfo::exists(portable)) return portable;
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QStringLiteral("Desktop.XML"));
}

TMainForm::TMainForm(const QString& desktopSettingsFile, const QStringList& arguments)
    : FArguments(arguments) {
  setObjectName(QStringLiteral("MainForm"));
  // "[*]" is Qt's placeholder for the modified marker, which appears when windowModified is set.
  setWindowTitle(QCoreApplication::applicationName() + QStringLiteral("[*]"));
  setWindowIcon(BundledIcon(TProgramIcon::Application));
  setAcceptDrops(true);

  frExcel = new TExcelFrame;
  CreateTreePanel();
  sp1 = new QSplitter(Qt::Horizontal, this);
  sp1->addWidget(pnTree);
  sp1->addWidget(frExcel);
  sp1->setStretchFactor(0, 0);
  sp1->setStretchFactor(1, 1);
  sp1->setCollapsible(0, false);
  sp1->setCollapsible(1, false);
  setCentralWidget(sp1);
  // Called before the window has its real width, so the frame's share is clamped to at least 1.
  // RestoreDesktop sets the width again later.
  SetTreeWidth(kDefaultTreeWidth);
  CreateStatusBar();

  // Created after the tree exists and before RestoreDesktop, which reads from it.
  ini = std::make_unique<TXMLIni>(desktopSettingsFile);
  // The frame's menu bar spans the whole window, above the tree and the frame.
  setMenuWidget(frExcel->tbMenu);
  CreateHelpItems();
  connect(frExcel->miExit, &QAction::triggered, this, &QWidget::close);
  connect(frExcel, &TExcelFrame::StatusMessage, statusBar(),
          [this](const QString& text) { statusBar()->showMessage(text); });
  connect(frExcel, &TExcelFrame::ProgressChanged, this, [this](int percent) {
    // A negative percent hides the bar: for example, -1 hides it and 40 shows it at 40%.
    FProgress->setVisible(percent >= 0);
    if (percent >= 0) FProgress->setValue(percent);
  });
  // A workbook opened from elsewhere is shown selected in the tree as well;
  // selecting the open file again opens nothing.
  connect(frExcel, &TExcelFrame::BookReplaced, this, [this] {
    if (ShellTree->SelectedPath() != frExcel->FileName()) ShellTree->BrowseTo(frExcel->FileName());
  });

  frExcel->setFocus();
  // With command-line arguments, the restored tree selection must not open its workbook, because
  // OpenCommandLineFile opens the named one. Once restoring is done, selections in the tree open
  // files again.
  FTreeOpensWorkbooks = FArguments.isEmpty();
  RestoreDesktop();
  FTreeOpensWorkbooks = true;
  frExcel->BuildMruList();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateTreePanel() {
  pnTree = new QWidget;
  auto* layout = new QVBoxLayout(pnTree);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  tbFile = new QToolBar(tr("Standard"), pnTree);
  tbFile->setIconSize(QSize(24, 24));
  tbFile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  auto addCommand = [this](TProgramIcon icon, const QString& caption, const QString& hint,
                           TFileOperationKind kind) {
    QAction* action = tbFile->addAction(ProgramIcon(icon), caption);
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, [this, kind] { RunTreeFileOperation(kind); });
    return action;
  };
  miFileCopy = addCommand(TProgramIcon::FileCopy, tr("Copy"), tr("File Copy"),
                          TFileOperationKind::foCopy);
  miFileMove = addCommand(TProgramIcon::FileMove, tr("Move"), tr("File Move"),
                          TFileOperationKind::foMove);
  miFileDelete = addCommand(TProgramIcon::FileDelete, tr("Delete"), tr("File Delete"),
                            TFileOperationKind::foDelete);
  layout->addWidget(tbFile);

  ShellTree = new TShellTree(pnTree);
  layout->addWidget(ShellTree, 1);
  connect(ShellTree, &TShellTree::ItemSelected, this, &TMainForm::ShellTreeChange);
}

void TMainForm::CreateHelpItems() {
  QMenu* help = frExcel->Menu(TFrameMenu::Help);
  QAction* writeUs = new QAction(tr("Write us..."), help);
  connect(writeUs, &QAction::triggered, this, [] { OpenLink(WriteUsMailUrl()); });
  QAction* webSite = new QAction(tr("Web Site..."), help);
  connect(webSite, &QAction::triggered, this, [] { OpenLink(LinkUrl(MakerWebSite())); });
  help->insertActions(frExcel->miHelpAbout, {writeUs, webSite});
  help->insertSeparator(frExcel->miHelpAbout);
  connect(frExcel->miHelpAbout, &QAction::triggered, this, &TMainForm::miHelpAboutClick);
}

void TMainForm::CreateStatusBar() {
  FProgress = new QProgressBar(this);
  FProgress->setRange(0, 100);
  FProgress->setMaximumWidth(160);
  FProgress->setVisible(false);
  statusBar()->addPermanentWidget(FProgress);
}

void TMainForm::SetTreeWidth(int width) {
  // The splitter gives the rest to the frame: in a 1000-pixel splitter, a width of 210 yields
  // sizes 210 and 790.
  sp1->setSizes({width, std::max(1, sp1->width() - width)});
  pnTree->resize(width, pnTree->height());
}

// ---- settings ----

void TMainForm::RestoreDesktop() {
  const QRect screen = this->screen()->geometry();
  // The default is the screen less a 100-pixel margin on each side, e.g. 1720x880 at (100,100) on
  // a 1920x1080 screen.
  RestoreFormPlacement(*this, QRect(100, 100, screen.width() - 200, screen.height() - 200), kAppKey,
                       false);
  ini->OpenKey(kDesktopKey, true);
  // The tree starts in the home folder until the user has chosen another item.
  const QString path = ini->ReadString(kShellTree, QDir::homePath());
  if (!path.isEmpty() && ShellTree->BrowseTo(path)) ShellTree->setFocus();
  ShellTree->FocusFirstItem();
  SetTreeWidth(ini->ReadInteger(kTreeWidth, kDefaultTreeWidth));
}

void TMainForm::SaveDesktop() {
  SaveFormPlacement(*this, kAppKey);
  ini->OpenKey(kDesktopKey, true);
  ini->WriteString(kShellTree, ShellTree->SelectedPath());
  // pnTree's width is the width the splitter actually gave the tree, and SetTreeWidth reapplies it
  // at the next start.
  ini->WriteInteger(kTreeWidth, pnTree->width());
  if (!ini->Flush())
    std::cerr << "tabulora: could not write " << ini->FileName().toStdString() << '\n';
}

// ---- commands ----

void TMainForm::OpenCommandLineFile() {
  if (FArguments.size() > 1) {
    // Only the first argument is opened; the rest are listed on standard error and in a warning.
    const QString ignored = FArguments.mid(1).join(u'\n');
    std::cerr << "tabulora: opens one file at a time; not opened: "
              << FArguments.mid(1).join(u' ').toStdString() << '\n';
    QMessageBox::warning(this, QCoreApplication::applicationName(),
                         tr("Tabulora opens one file at a time. These arguments were not "
                            "opened:\n%1")
                             .arg(ignored));
  }
  // The user named the workbook to work on: typing goes to its grid, not to the tree.
  if (!FArguments.isEmpty() && frExcel->OpenFile(FArguments.front())) frExcel->GridView().setFocus();
}

void TMainForm::ShellTreeChange(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return;
  if (HasExtension(info, "xls")) {
    // Selecting the file already open in the frame does not reload it. This matters because
    // BookReplaced selects that file in the tree.
    if (FTreeOpensWorkbooks && info.absoluteFilePath() != frExcel->FileName())
      frExcel->OpenFile(info.absoluteFilePath());
  } else if (HasExtension(info, "xlsx")) {
    // A .xlsx file is only reported in the status bar; other file types are ignored without a
    // message.
    statusBar()->showMessage(
        tr("Only .xls files can be opened: %1 is an Excel 2007 (.xlsx) workbook.").arg(info.fileName()));
  }
}

void TMainForm::RunTreeFileOperation(TFileOperationKind kind) {
  const QStringList files = ShellTree->SelectedFiles();
  if (files.isEmpty()) {
    statusBar()->showMessage(tr("Select one or more files in the folder tree first."));
    return;
  }
  RunFileOperation(this, kind, files);
}

void TMainForm::miHelpAboutClick() {
  // The help module is created outside this window; without one, About does nothing.
  if (DataModuleHelp()) DataModuleHelp()->ShowAbout(this);
}

// ---- window events ----

void TMainForm::closeEvent(QCloseEvent* event) {
  // Closing is refused while the frame is busy or when CheckModify returns false, and in that case
  // the desktop is not saved either.
  if (frExcel->IsBusy() || !frExcel->CheckModify()) {
    event->ignore();
    return;
  }
  SaveDesktop();
  event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted stays refused, so no drop takes place.
  if (!DraggedWorkbook(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QString file = DraggedWorkbook(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  frExcel->OpenFile(file);
}

} // namespace tabulora
