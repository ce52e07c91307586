#pragma once
// The per-user settings store in place of the registry's current-user hive:
// QSettings of organisation "Quillmark", application "Tabulora" (on Linux
// ~/.config/Quillmark/Tabulora.conf) holds the same key paths, value names
// and formats as the registry would, with "\" between key names:
//   Quillmark\Tabulora\MainForm         Rect "[left,top,width,height]", Maximize
//   Software\Quillmark\Tabulora\MruList "0" .. "n-1", the recent files
// One object is made for each use and dropped at once; writes reach the file
// when it is destroyed.

#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace tabulora {

class TxRegistry {
public:
  TxRegistry();

  // Makes a key current: a path below the hive's root, or below the current
  // key when it starts with "\". A key holding no values does not exist;
  // canCreate false fails on such a key.
  bool OpenKey(const QString& key, bool canCreate);
  void CloseKey() { FCurrentKey.clear(); }
  bool KeyExists(const QString& key) const;
  // The current key's path, "\"-separated, without a trailing "\".
  const QString& CurrentPath() const { return FCurrentKey; }

  bool ValueExists(const QString& name) const;
  QString ReadString(const QString& name) const;
  void WriteString(const QString& name, const QString& value);
  // Stored as the registry stores booleans: 1 or 0.
  bool ReadBool(const QString& name, bool defaultValue) const;
  void WriteBool(const QString& name, bool value);

  // A string list kept as the subkey Name of the current key, one value per
  // entry named "0", "1", "2" ... in order. Reading stops at the first
  // missing number. Writing replaces the whole subkey with the first count
  // entries (all of them when count is -1).
  QStringList ReadList(const QString& name) const;
  void WriteList(const QString& name, const QStringList& list, int count = -1);

  // A rectangle stored as "[left,top,width,height]". Reading accepts any of
  // "([{" and ")]}" around the numbers and blanks beside them; a number that
  // is missing or does not convert keeps the default's.
  QRect ReadRect(const QString& name, const QRect& defaultValue) const;
  void WriteRect(const QString& name, const QRect& rect);

private:
  QString SettingsKey(const QString& name) const;

  mutable QSettings FSettings;
  QString FCurrentKey;
};

// The parsing rule of ReadRect, on the stored text.
QRect ParseRectText(const QString& text, const QRect& defaultValue);
QString RectText(const QRect& rect);

} // namespace tabulora
