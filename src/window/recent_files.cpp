/*
 * Keeps the recent-files list through TxRegistry under one fixed key, with the ordering rules in
 * helpers that touch no storage.
 */
#include "window/recent_files.h"

#include "shell/registry.h"

namespace tabulora {

namespace {

const QString kApplicationKey = QStringLiteral("Software\\Quillmark\\Tabulora\\");
const QString kMruList = QStringLiteral("MruList");

} // namespace

QStringList ReadRecentFiles() {
  TxRegistry registry;
  registry.OpenKey(kApplicationKey, true);
  return registry.ReadList(kMruList);
}

void WriteRecentFiles(const QStringList& files) {
  TxRegistry registry;
  registry.OpenKey(kApplicationKey, true);
  registry.WriteList(kMruList, files);
}

QStringList WithRecentFileFirst(QStringList files, const QString& fileName) {
  // Removing before prepending keeps each path once; for example, [a, b, c] with b gives [b, a,
  // c], and the loop then cuts the list to kMaxRecentFiles.
  files.removeAll(fileName);
  files.prepend(fileName);
  while (files.size() > kMaxRecentFiles) files.removeLast();
  return files;
}

QString RecentFileCaption(const QString& fileName) {
  QString caption = fileName;
  // For example, "R&D.xls" becomes "R&&D.xls", which the menu shows as "R&D.xls".
  return caption.replace(u'&', QStringLiteral("&&"));
}

} // namespace tabulora
