/*
 * Builds the spreadsheet window and runs its document commands. The constructor makes the menus
 * and the Standard toolbar, attaches an empty book with its grid view, then lets the command
 * objects of other files add their items before the first refresh. A load fills a fresh book under
 * RunBusy and swaps it in with AttachBook only on success, so a failed load leaves the current
 * book and view as they were. The book's events reach UpdateControls, either at once or merged
 * through UpdateControlsLater, which emits ControlsUpdate for the toolbars. New, Open, Save and
 * the recent-file items share FFileName, FNoName and FLastFolder, and each open or save rewrites
 * the stored recent list and rebuilds its File menu items.
 */
#include "window/excel_frame.h"

#include "formula/formulas_cache.h"
#include "formula/function_calls.h"
#include "model/book.h"
#include "platform/exceptions.h"
#include "platform/resource_strings.h"
#include "platform/scope_exit.h"
#include "view/grid_view.h"
#include "window/desktop_locale.h"
#include "window/edit_commands.h"
#include "window/formatting_toolbar.h"
#include "window/formula_bar.h"
#include "window/print_commands.h"
#include "window/program_icons.h"
#include "window/recent_files.h"
#include "window/sum_sort_commands.h"

#include <QActionEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolBar>

namespace tabulora {

namespace {

// A menu of the menu bar shows only while it holds a visible item, so that
// the menus whose commands come later do not show up empty.
class TMenuVisibility : public QObject {
public:
  using QObject::QObject;

  // The filter is a child of the menu, so it is deleted with it; the first Update hides a menu
  // that is created empty.
  static void Follow(QMenu* menu) {
    menu->installEventFilter(new TMenuVisibility(menu));
    Update(menu);
  }

protected:
  // Returns false so that the menu still handles every event itself; only adding, removing or
  // changing an item can change whether it holds a visible one.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ActionAdded:
      case QEvent::ActionRemoved:
      case QEvent::ActionChanged:
        Update(static_cast<QMenu*>(watched));
        break;
      default:
        break;
    }
    return false;
  }

private:
  static void Update(QMenu* menu) {
    const QList<QAction*> actions = menu->actions();
    // Separators do not count, so a menu that holds only separators stays hidden.
    const bool any = std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
      return action->isVisible() && !action->isSeparator();
    });
    menu->menuAction()->setVisible(any);
  }
};

QString Text(const std::u16string& text) { return QString::fromStdU16String(text); }

// The name in Qt's local 8-bit file-name encoding, as the book's load and save take a std::string
// path.
std::string LocalPath(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

// Engine errors carry their own UTF-16 message; any other exception falls back to what(), read as
// local 8-bit text.
QString ExceptionText(const std::exception& error) {
  if (const auto* engineError = dynamic_cast<const EdxException*>(&error))
    return Text(engineError->Message());
  return QString::fromLocal8Bit(error.what());
}

// The functions of a loaded book that evaluate to #NAME! (kept and saved as
// they are), and the engine's own warning when a function could not even be
// named; empty when all is well.
QString FunctionWarning(const TcxSpreadSheetBook& book, const QString& fileName, bool unnamed) {
  QStringList parts;
  // Only a cache of this type can list the uncalculated calls; with any other cache the function
  // list is left out and only the engine's warning can appear.
  const auto* cache = dynamic_cast<const TcxSSFormulasCache*>(&book.FormulasCache());
  if (cache) {
    QStringList names;
    for (const std::u16string& name : UnevaluatedFunctionCalls(*cache)) names.append(Text(name));
    if (!names.isEmpty())
      parts.append(TExcelFrame::tr("%1 uses functions Tabulora cannot calculate (%2): their "
                                   "cells show %3 and are saved unchanged.")
                       .arg(QFileInfo(fileName).fileName(), names.join(QStringLiteral(", ")),
                            Text(ResString(TResString::sErrName))));
  }
  // The engine's warning comes after the function list, the two joined by a space.
  if (unnamed) parts.append(Text(ResString(TResString::sStreamHasUnknownFunction)));
  return parts.join(u' ');
}

} // namespace

TExcelFrame::TExcelFrame(QWidget* parent) : QMainWindow(parent) {
  // Qt::Widget makes this QMainWindow an ordinary child widget rather than a top-level window, so
  // it can sit inside the main window.
  setWindowFlags(Qt::Widget);
  // The menus come first because CreateStandardToolbar puts the File actions made here on the
  // toolbar.
  CreateMenus();
  CreateStandardToolbar();
  // The book and view must exist before the command objects: SetGridContextMenu, which the edit
  // commands call, goes through FGridView, and the next line goes through FBook.
  AttachBook(std::make_unique<TcxSpreadSheetBook>());
  FBook->SetFormatSettings(DesktopFormatSettings());
  // Each object adds its items through the frame's seams; when two of them add to the same menu or
  // toolbar group, their items appear in the order these lines run.
  new TEditCommands(*this);
  new TPrintCommands(*this);
  tbFormating = new TFormattingToolbar(*this);
  tbControl = new TFormulaBar(*this);
  SumSortCommands = new TSumSortCommands(*this);
  // The first refresh runs once every listener of ControlsUpdate has connected.
  UpdateControls();
}

TExcelFrame::~TExcelFrame() {
  // What follows the book goes before it: the formula bar, which ends an
  // edit when its field loses the focus, and the view, which detaches itself
  // from the book it shows.
  delete tbControl;
  // takeCentralWidget hands the view back and delete ends it now; left as a child, it would be
  // deleted only by the QMainWindow base destructor, after the member FBook is gone.
  delete takeCentralWidget();
}

// ---- construction ----

void TExcelFrame::CreateMenus() {
  // setNativeMenuBar(false) keeps the bar a widget inside the window, which the main window can
  // then place, instead of a platform menu bar.
  tbMenu = new QMenuBar(this);
  tbMenu->setNativeMenuBar(false);
  setMenuWidget(tbMenu);

  // Each menu is stored at its TFrameMenu index, so that Menu() can hand it to other files, and is
  // hidden while it holds no visible item.
  auto addMenu = [this](TFrameMenu id, const QString& title) {
    QMenu* menu = tbMenu->addMenu(title);
    FMenus[static_cast<int>(id)] = menu;
    TMenuVisibility::Follow(menu);
    return menu;
  };
  QMenu* file = addMenu(TFrameMenu::File, tr("&File"));
  addMenu(TFrameMenu::Edit, tr("&Edit"));
  addMenu(TFrameMenu::Insert, tr("&Insert"));
  addMenu(TFrameMenu::Format, tr("F&ormat"));
  QMenu* help = addMenu(TFrameMenu::Help, tr("&Help"));

  miFileNew = file->addAction(ProgramIcon(TProgramIcon::New), tr("New"));
  miFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(miFileNew, &QAction::triggered, this, &TExcelFrame::miFileNewClick);

  miFileOpen = file->addAction(ProgramIcon(TProgramIcon::Open), tr("Open..."));
  miFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(miFileOpen, &QAction::triggered, this, &TExcelFrame::miFileOpenClick);

  miFileSave = file->addAction(ProgramIcon(TProgramIcon::Save), tr("Save"));
  miFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // Save asks for a name only when the book has no file; Save As always asks.
  connect(miFileSave, &QAction::triggered, this, [this] { SaveDocument(false); });

  miFileSaveAs = file->addAction(tr("Save As.."));
  connect(miFileSaveAs, &QAction::triggered, this, [this] { SaveDocument(true); });

  miExit = file->addAction(tr("Exit"));
  // Alt+X as the program always had it, and the desktop's own Quit key.
  miExit->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(QKeySequence::Quit)});

  // Everything after this separator is a recent-file item that BuildMruList removes and rebuilds,
  // so no other item may be added after it.
  miMruSep = file->addSeparator();

  miHelpAbout = help->addAction(tr("About"));
}

void TExcelFrame::CreateStandardToolbar() {
  tbStandard = addToolBar(tr("Standard"));
  tbStandard->setObjectName(QStringLiteral("tbStandard"));
  tbStandard->setIconSize(QSize(24, 24));
  tbStandard->setMovable(false);
  tbStandard->setFloatable(false);
  // Each later group starts with a separator that shows once the group has an item.
  for (int group = 1; group < kStandardGroupCount; ++group) {
    // Index 0 gets no separator and stays null; each separator stays hidden until
    // AddStandardAction puts an item in its group.
    FStandardGroupStarts[group] = tbStandard->addSeparator();
    FStandardGroupStarts[group]->setVisible(false);
  }
  // Only the File group is filled here; the other groups wait for the command objects.
  for (QAction* action : {miFileNew, miFileOpen, miFileSave})
    AddStandardAction(TStandardGroup::File, action);
}

QMenu* TExcelFrame::Menu(TFrameMenu menu) const { return FMenus[static_cast<int>(menu)]; }

void TExcelFrame::AddStandardAction(TStandardGroup group, QAction* action) {
  const int index = static_cast<int>(group);
  // An item goes before the next group's separator, that is, at the end of its own group; Qt's
  // insertAction appends when that is null, as for the last group. Example: a Clipboard item
  // (index 2) goes before FStandardGroupStarts[3], the History separator.
  QAction* before = index + 1 < kStandardGroupCount ? FStandardGroupStarts[index + 1] : nullptr;
  tbStandard->insertAction(before, action);
  if (FStandardGroupStarts[index]) FStandardGroupStarts[index]->setVisible(true);
}

void TExcelFrame::SetGridContextMenu(QMenu* menu) {
  // Kept so that AttachBook can give the same menu to every later view.
  FGridContextMenu = menu;
  FGridView->SetContextMenu(menu);
}

void TExcelFrame::BindBook(TcxCustomSpreadSheetBook& book) {
  // A new selection or the end of an edit refreshes the controls at once.
  book.OnSetSelection = [this](TcxCustomSpreadSheetBook&, TcxSSBookSheet&) { UpdateControls(); };
  book.OnEndEdit = [this](TcxSSBookSheet&) { UpdateControls(); };
  // Undo, redo and the commands that record steps may change the first cell
  // without selecting anew; one refresh follows however many steps a command records.
  book.OnHistoryChanged = [this](TcxCustomSpreadSheetBook&) { UpdateControlsLater(); };
  // Another page keeps its own selection, which may equal this one's.
  book.OnActiveSheetChanging = [this](TcxCustomSpreadSheetBook&, std::int32_t, bool&) {
    UpdateControlsLater();
  };
  book.OnModifiedChanged = [this](TcxCustomSpreadSheetBook& changed) {
    // Only the modified mark changes; window() is the top-level window, whose title holds the [*]
    // placeholder that SetCaption sets.
    window()->setWindowModified(changed.DocumentModified());
  };
}

void TExcelFrame::AttachBook(std::unique_ptr<TcxSpreadSheetBook> book) {
  // Focus is read from the old view before it is replaced, so a load started from the grid gives
  // the focus to the new grid.
  const bool hadFocus = FGridView && FGridView->hasFocus();
  // The new view is built on the new book while FBook still holds the old one.
  auto* view = new TcxSSGridView(*book);
  // The stored context menu carries over; it is null until SetGridContextMenu is called.
  view->SetContextMenu(FGridContextMenu);
  // The view's request to end edits is passed on as the frame's own EditsEnding signal.
  connect(view, &TcxSSGridView::EditsEnding, this, &TExcelFrame::EditsEnding);
  BindBook(*book);
  // The old view detaches from the old book, so it goes before the book.
  delete takeCentralWidget();
  setCentralWidget(view);
  // The layout would show the view only later, and a hidden widget cannot take the focus.
  view->show();
  setFocusProxy(view);
  FGridView = view;
  // Assigning FBook destroys the previous book only now, after its view was deleted above.
  FBook = std::move(book);
  if (hadFocus) view->setFocus();
}

// ---- state shown ----

void TExcelFrame::SetCaption() {
  // The [*] placeholder lets setWindowModified show the modified mark; completeBaseName drops only
  // the last extension, so "/data/Book1.xls" gives the program name, " - Book1" and the
  // placeholder.
  const QString title = QCoreApplication::applicationName();
  window()->setWindowTitle(
      FFileName.isEmpty() ? title + QStringLiteral("[*]")
                          : title + QStringLiteral(" - ") + QFileInfo(FFileName).completeBaseName() +
                                QStringLiteral("[*]"));
}

void TExcelFrame::UpdateControls() {
  window()->setWindowModified(FBook->DocumentModified());
  emit ControlsUpdate();
}

void TExcelFrame::UpdateControlsLater() {
  // Many history or page changes during one command queue one refresh; the flag is cleared before
  // that refresh runs, so a change made during it queues another.
  if (FControlsUpdatePending) return;
  FControlsUpdatePending = true;
  // A queued call is posted to the event loop and runs only after the handlers now running have
  // returned.
  QMetaObject::invokeMethod(
      this,
      [this] {
        FControlsUpdatePending = false;
        UpdateControls();
      },
      Qt::QueuedConnection);
}

void TExcelFrame::RunBusy(TcxCustomSpreadSheetBook& book, const QString& status,
                          const std::function<void()>& work) {
  FBusy = true;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  emit StatusMessage(status);
  emit ProgressChanged(0);
  QElapsedTimer sinceEvents;
  sinceEvents.start();
  // sinceEvents lives on this stack frame and is captured by reference, so the handler must be
  // removed before RunBusy returns; the TFinally below does that.
  book.OnProgress = [this, &sinceEvents](TcxCustomSpreadSheetBook&, std::int32_t percent) {
    emit ProgressChanged(percent);
    // Keeps the window painted; the user's input waits until the work is done.
    if (sinceEvents.elapsed() >= 50) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      sinceEvents.restart();
    }
  };
  // TFinally runs when RunBusy leaves, whether work returns or throws, so the handler, cursor and
  // busy flag are restored either way.
  TFinally done([this, &book] {
    book.OnProgress = nullptr;
    emit ProgressChanged(-1);
    QGuiApplication::restoreOverrideCursor();
    FBusy = false;
  });
  work();
}

// ---- documents ----

bool TExcelFrame::LoadFile(const QString& fileName) {
  // The absolute path is what FFileName and the recent files store, so a file opened by a relative
  // name matches the same file opened by its full path.
  const QString path = QFileInfo(fileName).absoluteFilePath();
  const QString name = QFileInfo(path).fileName();
  auto loaded = std::make_unique<TcxSpreadSheetBook>();
  // The fresh book takes the current book's format settings before it loads.
  loaded->SetFormatSettings(FBook->FormatSettings());
  QString failure;
  bool unnamedFunctions = false;
  RunBusy(*loaded, tr("Opening %1...").arg(name), [&] {
    try {
      loaded->LoadFromFile(LocalPath(path));
    } catch (const ESpreadSheetError& error) {
      // Functions the file cannot name leave their cells with a message, but
      // the workbook is there.
      if (error.Message() == ResString(TResString::sStreamHasUnknownFunction))
        unnamedFunctions = true;
      else
        failure = Text(error.Message());
    } catch (const std::exception& error) {
      // Any other std::exception, from the engine or not, becomes the failure text.
      failure = ExceptionText(error);
    }
  });
  // An unknown-function message alone leaves failure empty, so the loaded book is still attached.
  if (!failure.isEmpty()) {
    emit StatusMessage(tr("Could not open %1").arg(name));
    QMessageBox::critical(this, QCoreApplication::applicationName(),
                          tr("Could not open the file\n%1\n\n%2").arg(path, failure));
    return false;
  }
  // From here the load has worked: the new book and view replace the old ones, and the name,
  // folder and caption follow.
  AttachBook(std::move(loaded));
  FFileName = path;
  FLastFolder = QFileInfo(path).absolutePath();
  FNoName = false;
  SetCaption();
  UpdateControls();
  RememberRecentFile(path);
  // The status line shows the function warning instead of the Opened line when there is one.
  const QString warning = FunctionWarning(*FBook, path, unnamedFunctions);
  emit StatusMessage(warning.isEmpty() ? tr("Opened %1").arg(name) : warning);
  // Emitted last, once Book() and GridView() already return the new objects.
  emit BookReplaced();
  return true;
}

bool TExcelFrame::OpenFile(const QString& fileName) {
  // Cancel or a failed save stops the open before anything is loaded.
  if (!CheckModify()) return false;
  return LoadFile(fileName);
}

bool TExcelFrame::CheckModify() {
  // A cell being edited is entered first: the question is about it too.
  FBook->DeactivateEditor();
  // An unmodified book goes on without a question.
  if (!FBook->DocumentModified()) return true;
  switch (QMessageBox::warning(this, QCoreApplication::applicationName(),
                               tr("The book has been modified.\nDo you want to save changes?"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                               QMessageBox::Yes)) {
    // Yes saves under the current name, asking for one if needed, and goes on only if the save
    // worked; Cancel, Escape or closing the box all give false.
    case QMessageBox::Yes: return SaveDocument(false);
    case QMessageBox::No: return true;
    default: return false;
  }
}

QString TExcelFrame::DialogFolder() const {
  const QFileInfo document(FFileName);
  // A "BookN.xls" name from New has no folder and is not absolute, so the last folder or the home
  // folder is used instead.
  if (!FFileName.isEmpty() && document.isAbsolute()) return document.absolutePath();
  return FLastFolder.isEmpty() ? QDir::homePath() : FLastFolder;
}

QString TExcelFrame::AskSaveFileName() {
  QFileDialog dialog(this, tr("Save As"), DialogFolder(), tr("Excel files (*.xls);;Any files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without extension is saved as an .xls file; an existing
  // file is replaced only when the user confirms it.
  dialog.setDefaultSuffix(QStringLiteral("xls"));
  // Preselects the current name, for instance "Book2.xls" after the second New.
  if (!FFileName.isEmpty()) dialog.selectFile(QFileInfo(FFileName).fileName());
  if (dialog.exec() != QDialog::Accepted) return {};
  // value(0) gives an empty string if no file came back, which the caller treats as cancelled.
  return dialog.selectedFiles().value(0);
}

bool TExcelFrame::SaveDocument(bool asNew) {
  // Ends an open edit so that the text being typed is saved too.
  FBook->DeactivateEditor();
  QString target = FFileName;
  // A New book already has a name but no file, so FNoName makes plain Save ask as well.
  if (asNew || FNoName || FFileName.isEmpty()) {
    target = AskSaveFileName();
    if (target.isEmpty()) return false;
  }
  // The absolute target is what FFileName and the recent files keep.
  target = QFileInfo(target).absoluteFilePath();
  const QString name = QFileInfo(target).fileName();
  QString failure;
  // A failed save leaves FFileName, FNoName and the caption as they were.
  RunBusy(*FBook, tr("Saving %1...").arg(name), [&] {
    try {
      FBook->SaveToFile(LocalPath(target));
    } catch (const std::exception& error) {
      failure = ExceptionText(error);
    }
  });
  if (!failure.isEmpty()) {
    emit StatusMessage(tr("Could not save %1").arg(name));
    QMessageBox::critical(this, QCoreApplication::applicationName(),
                          tr("Could not save the file\n%1\n\n%2").arg(target, failure));
    return false;
  }
  FFileName = target;
  FLastFolder = QFileInfo(target).absolutePath();
  FNoName = false;
  SetCaption();
  UpdateControls();
  RememberRecentFile(target);
  emit StatusMessage(tr("Saved %1").arg(name));
  return true;
}

void TExcelFrame::miFileNewClick() {
  if (!CheckModify()) return;
  // New reuses the current book and view instead of attaching new ones.
  FBook->ClearAll();
  FNoName = true;
  // The counter only grows: the first New gives Book1.xls, the next Book2.xls, even if neither was
  // saved.
  FFileName = QStringLiteral("Book%1.xls").arg(++FNewBookCounter);
  FBook->AddSheetPage();
  // The book is marked unmodified after it is set up, so closing it at once asks nothing.
  FBook->SetDocumentModified(false);
  SetCaption();
  UpdateControls();
}

void TExcelFrame::miFileOpenClick() {
  // The question about changes comes before the file dialog; cancelling the dialog leaves the
  // current book open.
  if (!CheckModify()) return;
  QFileDialog dialog(this, tr("Open file"), DialogFolder(), tr("Excel files (*.xls);;Any files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted) return;
  // LoadFile shows its own message on failure, so the result is not needed here.
  LoadFile(dialog.selectedFiles().value(0));
}

// ---- recent files ----

void TExcelFrame::RememberRecentFile(const QString& fileName) {
  // The file moves to the front of the stored list, then the menu is rebuilt from the list just
  // written.
  WriteRecentFiles(WithRecentFileFirst(ReadRecentFiles(), fileName));
  BuildMruList();
}

void TExcelFrame::BuildMruList() {
  const QStringList files = ReadRecentFiles();
  WriteRecentFiles(files);
  QMenu* file = Menu(TFrameMenu::File);
  const QList<QAction*> actions = file->actions();
  // An item may be the one whose click is running: it goes once the click is over.
  for (qsizetype i = actions.indexOf(miMruSep) + 1; i < actions.size(); ++i) {
    file->removeAction(actions[i]);
    actions[i]->deleteLater();
  }
  for (const QString& entry : files) {
    QAction* item = file->addAction(RecentFileCaption(entry));
    // Each item captures its own path by value, so a click opens the entry it shows.
    connect(item, &QAction::triggered, this, [this, entry] { miMruClick(entry); });
  }
}

void TExcelFrame::miMruClick(const QString& fileName) {
  // A file that is gone is dropped from the stored list and the menu rebuilt; the clicked item
  // itself is deleted later, as BuildMruList arranges.
  if (!QFileInfo::exists(fileName)) {
    QStringList files = ReadRecentFiles();
    files.removeAll(fileName);
    WriteRecentFiles(files);
    BuildMruList();
    QMessageBox::warning(this, QCoreApplication::applicationName(),
                         tr("The file\n%1\nno longer exists. It has been removed from the list "
                            "of recent files.")
                             .arg(fileName));
    return;
  }
  // OpenFile asks about unsaved changes before it loads.
  OpenFile(fileName);
}

} // namespace tabulora
