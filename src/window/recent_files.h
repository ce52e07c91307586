#pragma once
// The recent-files list of the File menu, kept in the per-user settings
// store as the list MruList of the key "Software\Quillmark\Tabulora\":
// at most ten full paths, the newest first, each path once.

#include <QString>
#include <QStringList>

namespace tabulora {

inline constexpr int kMaxRecentFiles = 10;

QStringList ReadRecentFiles();
// Replaces the stored list by exactly these entries, numbered from 0.
void WriteRecentFiles(const QStringList& files);

// The list with fileName first, its older entry dropped, cut to the limit.
QStringList WithRecentFileFirst(QStringList files, const QString& fileName);

// The menu caption of an entry: "&" is the menu's mnemonic mark, so it is
// doubled to show the path as it is.
QString RecentFileCaption(const QString& fileName);

} // namespace tabulora
