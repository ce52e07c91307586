#include "shell/shell_tree.h"

#include <QFileSystemModel>
#include <QHeaderView>

namespace tabulora {

TShellTree::TShellTree(QWidget* parent) : QTreeView(parent), FModel(new QFileSystemModel(this)) {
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
  setFrameShape(QFrame::NoFrame);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(false);
  setAcceptDrops(false);
}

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
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) expand(parent);
  setCurrentIndex(index);
  scrollTo(index);
  return true;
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
  if (rows.size() == 1) emit ItemSelected(FModel->filePath(rows.front()));
}

} // namespace tabulora
