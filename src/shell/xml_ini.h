#pragma once
// The desktop settings store: a small XML file (Desktop.XML) read once at
// start and written once when the main window closes. It is a tree of keys;
// each key is an element with an ordered set of named string values (its
// attributes), child keys and an optional text. Keys and comments the program
// does not use stay in the tree and are written back unchanged.
//
// The file, as Flush writes it: the XML declaration, one comment line naming
// the writer, then every key one element per line, indented by two blanks per
// level, lines ended by CR LF, in UTF-8 (the declaration names no encoding,
// which XML reads as UTF-8, so any path survives the round trip).

#include <QString>

#include <memory>
#include <stdexcept>

namespace tabulora {

// A value was read or written with no key open ("Open key before writing").
class EXmlIniError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TXMLIniNode;

class TXMLIni {
public:
  // Loads the file when it exists; a missing file or one that is not
  // well-formed XML starts an empty tree. The current key is the root.
  explicit TXMLIni(QString fileName);
  ~TXMLIni();
  TXMLIni(const TXMLIni&) = delete;
  TXMLIni& operator=(const TXMLIni&) = delete;

  const QString& FileName() const { return FFileName; }

  // Moves the current key along a path of names separated by "\": from the
  // root, or from the current key when the path starts with "\". Names are
  // compared case-insensitively; a missing key is appended when canCreate,
  // otherwise no key is current afterwards and the result is false.
  bool OpenKey(const QString& key, bool canCreate);

  // Values of the current key; EXmlIniError when the current key is the root
  // or none. A missing or empty value reads as the default, as does an
  // integer value that is not a decimal number.
  QString ReadString(const QString& name, const QString& defaultValue) const;
  int ReadInteger(const QString& name, int defaultValue) const;
  // A new value is added after the key's other values.
  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, int value);

  // The whole file as Flush writes it.
  QByteArray FileBytes() const;
  // Writes the file (creating its folder), replacing it only once the new
  // content is complete. False when it could not be written.
  bool Flush() const;

private:
  TXMLIniNode& CurrentForValues() const;

  QString FFileName;
  std::unique_ptr<TXMLIniNode> FRoot;
  TXMLIniNode* FCurrent;
};

} // namespace tabulora
