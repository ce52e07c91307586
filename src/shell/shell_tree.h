#pragma once
// The folder tree of the main window: the file system's folders and the
// workbook files in them (.xls and .xlsx, the extension compared without
// regard to case). Other files, archives among them, are not listed. The
// model reads folders and works out the expand marks off the GUI thread.

#include <QStringList>
#include <QTreeView>

#include <memory>

class QAbstractFileIconProvider;
class QFileSystemModel;

namespace tabulora {

class TShellTree : public QTreeView {
  Q_OBJECT

public:
  explicit TShellTree(QWidget* parent = nullptr);
  ~TShellTree() override;

  QFileSystemModel& Model() const { return *FModel; }

  // The full path of the focused item; empty when there is none.
  QString SelectedPath() const;
  // The files (not folders) among the selected items.
  QStringList SelectedFiles() const;
  // Expands the tree down to the item of the path, selects it and scrolls it
  // into view, again once its folder has been read; false when the path
  // names nothing the tree shows.
  bool BrowseTo(const QString& path);
  // Selects the first item when no item is focused.
  void FocusFirstItem();

signals:
  // The selection became one item (several selected items are meant for the
  // file commands and open nothing).
  void ItemSelected(const QString& path);

protected:
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
  // Keeps the item BrowseTo selected in view while the model reads and sorts
  // the folders on its way (rows arrive above it then), until the user acts.
  void RevealBrowsedItem();
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

  QFileSystemModel* FModel;
  QString FBrowsedPath;
  std::unique_ptr<QAbstractFileIconProvider> FIcons;
};

} // namespace tabulora
