/*
 * Maps registry-style key paths onto one QSettings store. Backslash-separated key names become
 * slash-separated groups, and each value name is joined to the current key that OpenKey set, or to
 * the root when none is set. Lists and rectangles are kept as plain string values under those
 * paths.
 */
#include "shell/registry.h"

#include <array>

namespace tabulora {

namespace {

// "A\B\C" -> "A/B/C" with empty names dropped.
QString SettingsPath(const QString& registryPath) {
  return registryPath.split(u'\\', Qt::SkipEmptyParts).join(u'/');
}

// Parent "A/B" and child "\C\" give "A/B/C"; an empty side drops out, so no leading or doubled
// slash appears.
QString JoinKeys(const QString& parent, const QString& child) {
  const QString childPath = SettingsPath(child);
  if (parent.isEmpty()) return childPath;
  if (childPath.isEmpty()) return parent;
  return parent + u'/' + childPath;
}

} // namespace

TxRegistry::TxRegistry() : FSettings(QStringLiteral("Quillmark"), QStringLiteral("Tabulora")) {}

bool TxRegistry::KeyExists(const QString& key) const {
  const QString path = SettingsPath(key);
  if (path.isEmpty()) return true;
  FSettings.beginGroup(path);
  // allKeys includes nested groups, so a key holding only subkeys counts as existing.
  const bool exists = !FSettings.allKeys().isEmpty();
  FSettings.endGroup();
  return exists;
}

bool TxRegistry::OpenKey(const QString& key, bool canCreate) {
  // Current "A/B" with "\C" gives "A/B/C"; without the leading backslash the path starts again at
  // the root.
  const QString path = key.startsWith(u'\\') ? JoinKeys(FCurrentKey, key) : SettingsPath(key);
  if (!canCreate && !KeyExists(path)) return false;
  FCurrentKey = path;
  return true;
}

QString TxRegistry::SettingsKey(const QString& name) const { return JoinKeys(FCurrentKey, name); }

bool TxRegistry::ValueExists(const QString& name) const {
  return FSettings.contains(SettingsKey(name));
}

QString TxRegistry::ReadString(const QString& name) const {
  return FSettings.value(SettingsKey(name)).toString();
}

void TxRegistry::WriteString(const QString& name, const QString& value) {
  FSettings.setValue(SettingsKey(name), value);
}

bool TxRegistry::ReadBool(const QString& name, bool defaultValue) const {
  const QVariant value = FSettings.value(SettingsKey(name));
  return value.isValid() ? value.toBool() : defaultValue;
}

void TxRegistry::WriteBool(const QString& name, bool value) {
  FSettings.setValue(SettingsKey(name), value ? 1 : 0);
}

QStringList TxRegistry::ReadList(const QString& name) const {
  QStringList list;
  const QString listKey = SettingsKey(name);
  // Reading stops at the first missing number, so entries after a gap are not read.
  for (int n = 0;; ++n) {
    const QVariant value = FSettings.value(listKey + u'/' + QString::number(n));
    if (!value.isValid()) break;
    list.append(value.toString());
  }
  return list;
}

void TxRegistry::WriteList(const QString& name, const QStringList& list, int count) {
  const QString listKey = SettingsKey(name);
  // Removing the subkey first drops stale entries: three names written over five would otherwise
  // leave "3" and "4" to be read back.
  FSettings.remove(listKey);
  // Any negative count writes every entry; a count above the list size is cut to it.
  const qsizetype written = count < 0 ? list.size() : std::min<qsizetype>(count, list.size());
  for (qsizetype n = 0; n < written; ++n)
    FSettings.setValue(listKey + u'/' + QString::number(n), list[n]);
}

QRect TxRegistry::ReadRect(const QString& name, const QRect& defaultValue) const {
  const QString text = ReadString(name);
  // An empty or missing value parses the default's own text, which gives the default back.
  return ParseRectText(text.isEmpty() ? RectText(defaultValue) : text, defaultValue);
}

void TxRegistry::WriteRect(const QString& name, const QRect& rect) {
  WriteString(name, RectText(rect));
}

QRect ParseRectText(const QString& text, const QRect& defaultValue) {
  std::array<int, 4> numbers{defaultValue.left(), defaultValue.top(), defaultValue.width(),
                             defaultValue.height()};
  QString inner = text;
  // The brackets need not match: "(1,2,3,4]" is accepted.
  if (inner.size() >= 2 && QStringLiteral("([{").contains(inner.front()) &&
      QStringLiteral(")]}").contains(inner.back()))
    inner = inner.mid(1, inner.size() - 2);
  // The fourth field is everything after the third comma.
  const QStringList fields = inner.split(u',');
  for (qsizetype i = 0; i < std::min<qsizetype>(fields.size(), 4); ++i) {
    // Extra commas stay in the fourth field: "[1,2,3,4,5]" gives "4,5", which fails to convert and
    // keeps the default height.
    const QString field =
        i < 3 ? fields[i].trimmed() : fields.mid(3).join(u',').trimmed();
    bool ok = false;
    // Only the first ten characters convert; "[ 10, 20 ,x,40]" over default (0,0,100,50) gives
    // (10,20,100,40).
    const int value = field.left(10).toInt(&ok, 10);
    if (ok) numbers[static_cast<std::size_t>(i)] = value;
  }
  return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QString RectText(const QRect& rect) {
  return QStringLiteral("[%1,%2,%3,%4]")
      .arg(rect.left())
      .arg(rect.top())
      .arg(rect.width())
      .arg(rect.height());
}

} // namespace tabulora
