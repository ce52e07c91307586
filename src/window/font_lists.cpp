/*
 * Gives the font family names and the point sizes of a face as text lists, drawn from Qt's font
 * database.
 */
#include "window/font_lists.h"

#include <QFontDatabase>
#include <QRegularExpression>

#include <algorithm>

namespace tabulora {

QStringList FontFamilyNames() {
  // Removes a trailing bracketed part and the spaces before it, so that one family offered by two
  // foundries shows once after the sort and removeDuplicates.
  static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
  QStringList names;
  for (QString family : QFontDatabase::families()) names.append(family.remove(foundry));
  names.sort(Qt::CaseInsensitive);
  names.removeDuplicates();
  return names;
}

QStringList FontSizeList(const QString& faceName) {
  static const QStringList kStandardSizes = {
      QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
      QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
      QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
      QStringLiteral("28"), QStringLiteral("36")};
  // An empty or unknown face, compared case-insensitively, gives no sizes.
  if (faceName.isEmpty() || !FontFamilyNames().contains(faceName, Qt::CaseInsensitive)) return {};
  // Scalable faces get the fixed list; any other face gets only its own sizes, sorted and without
  // repeats.
  if (QFontDatabase::isSmoothlyScalable(faceName)) return kStandardSizes;
  QList<int> sizes = QFontDatabase::pointSizes(faceName);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  QStringList list;
  for (const int size : sizes) list.append(QString::number(size));
  return list;
}

} // namespace tabulora
