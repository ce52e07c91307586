/*
 * Shows the file system as a sorted, single-column tree of folders and .xls/.xlsx files over a
 * QFileSystemModel, with an icon provider that decides icons from the path alone. BrowseTo expands
 * to a path and remembers it. The model's load, insert and layout signals then keep that item
 * scrolled into view until a mouse, key or wheel event clears the remembered path. A selection of
 * exactly one row is reported through ItemSelected.
 */
#include "shell/shell_tree.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyle>

namespace tabulora {

namespace {

// Folders and workbooks are all the tree shows, so their icons need no look
// at a file's content (which the default provider reads to learn its type,
// and which a named pipe would never deliver).
class TShellTreeIcons : public QAbstractFileIconProvider {
public:
  // Each icon takes the desktop theme's icon and falls back to the style's standard one when the
  // theme has none.
  TShellTreeIcons()
      : FFolder(QIcon::fromTheme(QStringLiteral("folder"),
                                 QApplication::style()->standardIcon(QStyle::SP_DirIcon))),
        FWorkbook(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet"),
                                   QApplication::style()->standardIcon(QStyle::SP_FileIcon))),
        FDrive(QIcon::fromTheme(QStringLiteral("drive-harddisk"),
                                QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon))) {}

  QIcon icon(IconType type) const override {
    switch (type) {
      case Folder: return FFolder;
      case Drive:
      // Drives and the computer node share the disk icon; every other type gets the workbook icon.
      case Computer: return FDrive;
      default: return FWorkbook;
    }
  }
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return FDrive;
    return info.isDir() ? FFolder : FWorkbook;
  }
  QString type(const QFileInfo& info) const override {
    return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("Workbook");
  }

private:
  QIcon FFolder, FWorkbook, FDrive;
};

} // namespace

TShellTree::TShellTree(QWidget* parent)
    : QTreeView(parent), FModel(new QFileSystemModel(this)),
      FIcons(std::make_unique<TShellTreeIcons>()) {
  // The model does not take the provider over; FIcons owns it, which is why the destructor deletes
  // the model first.
  FModel->setIconProvider(FIcons.get());
  // AllDirs lists folders whatever the name filters say, so only files are held to *.xls and
  // *.xlsx.
  FModel->setFilter(QDir::AllDirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot);
  // Name filters of QFileSystemModel ignore case unless told otherwise, and
  // hide (rather than grey out) what they do not let through.
  FModel->setNameFilters({QStringLiteral("*.xls"), QStringLiteral("*.xlsx")});
  FModel->setNameFilterDisables(false);
  FModel->setRootPath(QString());
  setModel(FModel);

  for (int column = 1; column < FModel->columnCount(); ++column) hideColumn(column);
  header()->hide();
  setSortingEnabled(true);
  sortByColumn(0, Qt::AscendingOrder);
  // Each of these may move rows above the browsed item, so each one scrolls back to it.
  connect(FModel, &QFileSystemModel::directoryLoaded, this, &TShellTree::RevealBrowsedItem);
  connect(FModel, &QFileSystemModel::rowsInserted, this, &TShellTree::RevealBrowsedItem);
  connect(FModel, &QFileSystemModel::layoutChanged, this, &TShellTree::RevealBrowsedItem);
  setFrameShape(QFrame::NoFrame);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(false);
  setAcceptDrops(false);
}

// The model goes before the icon provider it uses.
TShellTree::~TShellTree() { delete FModel; }

QString TShellTree::SelectedPath() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? FModel->filePath(current) : QString();
}

QStringList TShellTree::SelectedFiles() const {
  QStringList files;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    if (!FModel->isDir(index)) files.append(FModel->filePath(index));
  }
  return files;
}

bool TShellTree::BrowseTo(const QString& path) {
  const QModelIndex index = FModel->index(path);
  if (!index.isValid()) return false;
  // Every ancestor is expanded, so each folder on the way is open before the item is selected.
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) expand(parent);
  setCurrentIndex(index);
  scrollTo(index);
  // The model's own spelling of the path is kept, so the later comparison with SelectedPath
  // matches.
  FBrowsedPath = FModel->filePath(index);
  return true;
}

void TShellTree::RevealBrowsedItem() {
  if (FBrowsedPath.isEmpty()) return;
  // Once the focus has moved elsewhere the browse is over, and later model signals leave the view
  // alone.
  if (SelectedPath() == FBrowsedPath)
    scrollTo(currentIndex());
  else
    FBrowsedPath.clear();
}

void TShellTree::mousePressEvent(QMouseEvent* event) {
  // A user action ends the browse, so model updates no longer pull the view back.
  FBrowsedPath.clear();
  QTreeView::mousePressEvent(event);
}

void TShellTree::keyPressEvent(QKeyEvent* event) {
  FBrowsedPath.clear();
  QTreeView::keyPressEvent(event);
}

void TShellTree::wheelEvent(QWheelEvent* event) {
  FBrowsedPath.clear();
  QTreeView::wheelEvent(event);
}

void TShellTree::FocusFirstItem() {
  if (currentIndex().isValid()) return;
  const QModelIndex first = FModel->index(0, 0, rootIndex());
  if (first.isValid()) setCurrentIndex(first);
}

void TShellTree::selectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
  QTreeView::selectionChanged(selected, deselected);
  const QModelIndexList rows = selectionModel()->selectedRows();
  // Several rows or none emit nothing.
  if (rows.size() == 1) emit ItemSelected(FModel->filePath(rows.front()));
}

} // namespace tabulora
