/*
 * Keeps a settings file as an in-memory tree of TXMLIniNode keys and comments. The constructor
 * parses the file with a small hand-written reader, and OpenKey moves a current-key pointer
 * through the tree. The value methods work on that key's ordered name-value pairs, and Flush
 * serialises the whole tree back through WriteNode. Any parse failure empties the tree rather than
 * keeping part of it.
 */
#include "shell/xml_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <utility>
#include <vector>

namespace tabulora {

// One key or comment of the tree; the root key is not written itself, only its children.
struct TXMLIniNode {
  enum class TKind { Key, Comment };

  TKind Kind = TKind::Key;
  QString Name;  // the element's name, or the text of a comment
  // Attribute pairs in file order; lookups scan them in order, and a rewrite keeps each value in
  // its place.
  std::vector<std::pair<QString, QString>> Values;
  QString Text;
  std::vector<std::unique_ptr<TXMLIniNode>> Children;

  static std::unique_ptr<TXMLIniNode> Key(QString name) {
    auto node = std::make_unique<TXMLIniNode>();
    node->Name = std::move(name);
    return node;
  }
};

namespace {

// The comment line naming the writer; a file that holds it already does not
// get it twice.
const char* const kWriterComment = " Tabulora desktop settings, written by its XML settings store ";

const char* const kNoKeyOpen = "Open key before writing";

// Thrown anywhere in the reader and caught only by the TXMLIni constructor.
class EMalformedXml : public std::exception {};

// Reads the elements, texts and comments of a settings file. Anything it does
// not understand makes the whole file count as damaged.
class TXmlIniReader {
public:
  explicit TXmlIniReader(const QString& text) : FText(text) {}

  void ReadInto(TXMLIniNode& root) {
    ReadContent(root, true);
    if (FPos < FText.size()) throw EMalformedXml();
  }

private:
  bool At(QStringView token) const { return QStringView(FText).mid(FPos).startsWith(token); }

  void Expect(QStringView token) {
    if (!At(token)) throw EMalformedXml();
    FPos += token.size();
  }

  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos].isSpace()) ++FPos;
  }

  // Everything up to the terminator, which is consumed.
  QString Until(QStringView terminator) {
    // A missing terminator means the file ended inside a construct, and the file then counts as
    // damaged.
    const qsizetype end = FText.indexOf(terminator, FPos);
    if (end < 0) throw EMalformedXml();
    QString result = FText.mid(FPos, end - FPos);
    FPos = end + terminator.size();
    return result;
  }

  // Letters, digits and "_-.:" make up element and attribute names; a name must have at least one
  // character.
  static bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':';
  }

  QString Name() {
    const qsizetype start = FPos;
    while (FPos < FText.size() && IsNameChar(FText[FPos])) ++FPos;
    if (FPos == start) throw EMalformedXml();
    return FText.mid(start, FPos - start);
  }

  // Accepts the five named entities and decimal or "#x" hexadecimal character references; "&#x41;"
  // gives "A", while "&#X41;", "&#0;" or any other entity makes the file damaged.
  static QString Unescape(const QString& raw) {
    if (!raw.contains(u'&')) return raw;
    QString result;
    qsizetype pos = 0;
    while (pos < raw.size()) {
      if (raw[pos] != u'&') {
        result += raw[pos++];
        continue;
      }
      const qsizetype end = raw.indexOf(u';', pos);
      if (end < 0) throw EMalformedXml();
      const QString entity = raw.mid(pos + 1, end - pos - 1);
      if (entity == u"amp") result += u'&';
      else if (entity == u"lt") result += u'<';
      else if (entity == u"gt") result += u'>';
      else if (entity == u"quot") result += u'"';
      else if (entity == u"apos") result += u'\'';
      else if (entity.startsWith(u'#')) {
        bool ok = false;
        const uint code = entity.startsWith(u"#x") ? entity.mid(2).toUInt(&ok, 16)
                                                     : entity.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF) throw EMalformedXml();
        const char32_t character = code;
        result += QString::fromUcs4(&character, 1);
      } else {
        throw EMalformedXml();
      }
      pos = end + 1;
    }
    return result;
  }

  // Children, comments and the text of one element, up to its end tag (or to
  // the end of the file for the root).
  void ReadContent(TXMLIniNode& parent, bool isRoot) {
    // Text around child elements is gathered into one string and set once the element ends.
    QString text;
    while (FPos < FText.size()) {
      if (At(u"</")) {
        if (isRoot) throw EMalformedXml();
        break;
      }
      if (At(u"<?")) {
        Until(u"?>");
      } else if (At(u"<!--")) {
        FPos += 4;
        auto comment = std::make_unique<TXMLIniNode>();
        comment->Kind = TXMLIniNode::TKind::Comment;
        // Comment text is kept verbatim, blanks included, so it is written back as read.
        comment->Name = Until(u"-->");
        parent.Children.push_back(std::move(comment));
      } else if (At(u"<!")) {
        // A DOCTYPE or similar declaration is skipped up to its first ">".
        Until(u">");
      } else if (At(u"<")) {
        ++FPos;
        parent.Children.push_back(ReadElement());
      } else {
        const qsizetype next = FText.indexOf(u'<', FPos);
        const qsizetype end = next < 0 ? FText.size() : next;
        text += FText.mid(FPos, end - FPos);
        FPos = end;
      }
    }
    const QString trimmed = text.trimmed();
    if (isRoot) {
      if (!trimmed.isEmpty()) throw EMalformedXml();
    } else {
      // Text is trimmed before entities are resolved, so blanks written as references survive.
      parent.Text = Unescape(trimmed);
    }
  }

  std::unique_ptr<TXMLIniNode> ReadElement() {
    auto node = TXMLIniNode::Key(Name());
    for (;;) {
      SkipBlanks();
      if (At(u"/>")) {
        FPos += 2;
        return node;
      }
      if (At(u">")) {
        ++FPos;
        break;
      }
      QString name = Name();
      SkipBlanks();
      Expect(u"=");
      SkipBlanks();
      // Values may use either quote; the value runs to the next quote of the same kind.
      if (FPos >= FText.size() || (FText[FPos] != u'"' && FText[FPos] != u'\'')) throw EMalformedXml();
      const QChar quote = FText[FPos++];
      node->Values.emplace_back(std::move(name), Unescape(Until(QStringView(&quote, 1))));
    }
    ReadContent(*node, false);
    Expect(u"</");
    if (Name() != node->Name) throw EMalformedXml();
    SkipBlanks();
    Expect(u">");
    return node;
  }

  const QString& FText;
  qsizetype FPos = 0;
};

// A file of an older writer may not be UTF-8: its bytes are then taken one
// character each.
QString DecodeSettingsFile(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  // Any invalid UTF-8 sequence sends the whole file through Latin-1, one character per byte.
  if (decoder.hasError()) return QString::fromLatin1(bytes);
  // A byte order mark would otherwise count as text outside any element and make the file damaged.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

// Apostrophes are left as they are, since values are written inside double quotes.
QString Escape(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&': result += QLatin1String("&amp;"); break;
      case u'<': result += QLatin1String("&lt;"); break;
      case u'>': result += QLatin1String("&gt;"); break;
      case u'"': result += QLatin1String("&quot;"); break;
      default: result += c;
    }
  }
  return result;
}

void WriteNode(const TXMLIniNode& node, int level, QString& out) {
  const QString indent(level * 2, u' ');
  if (node.Kind == TXMLIniNode::TKind::Comment) {
    // The writer comment directly under the root is left out because FileBytes writes it fresh; a
    // copy deeper in the tree is kept.
    if (level == 1 && node.Name.trimmed() == QString::fromLatin1(kWriterComment).trimmed()) return;
    out += indent + QStringLiteral("<!--") + node.Name + QStringLiteral("-->\r\n");
    return;
  }
  out += indent + u'<' + node.Name;
  for (const auto& [name, value] : node.Values) {
    // Empty values are not written; on reading they come back as missing, which ReadString treats
    // the same as empty.
    if (!value.isEmpty()) out += u' ' + name + QStringLiteral("=\"") + Escape(value) + u'"';
  }
  if (!node.Children.empty()) {
    out += node.Values.empty() ? QStringLiteral(">\r\n") : QStringLiteral(" >\r\n");
    for (const auto& child : node.Children) WriteNode(*child, level + 1, out);
    out += indent + QStringLiteral("</") + node.Name + QStringLiteral(">\r\n");
  } else if (!node.Text.isEmpty()) {
    out += u'>' + Escape(node.Text) + QStringLiteral("</") + node.Name + QStringLiteral(">\r\n");
  } else {
    out += QStringLiteral(" />\r\n");
  }
}

} // namespace

TXMLIni::TXMLIni(QString fileName)
    : FFileName(std::move(fileName)), FRoot(TXMLIniNode::Key(QStringLiteral("Root"))),
      FCurrent(FRoot.get()) {
  QFile file(FFileName);
  // A file that cannot be opened for reading leaves the empty tree.
  if (!file.open(QIODevice::ReadOnly)) return;
  const QString text = DecodeSettingsFile(file.readAll());
  try {
    TXmlIniReader(text).ReadInto(*FRoot);
  } catch (const EMalformedXml&) {
    // A damaged file gives the defaults; the next Flush writes a sound one.
    FRoot->Children.clear();
  }
}

TXMLIni::~TXMLIni() = default;

bool TXMLIni::OpenKey(const QString& key, bool canCreate) {
  // After a failed OpenKey no key is current, so even a path starting with "\" starts from the
  // root.
  TXMLIniNode* node = key.startsWith(u'\\') && FCurrent ? FCurrent : FRoot.get();
  // Empty names are skipped, so "A\\B" equals "A\B", "" selects the root and "\" keeps the current
  // key.
  for (const QString& part : key.split(u'\\', Qt::SkipEmptyParts)) {
    TXMLIniNode* found = nullptr;
    for (const auto& child : node->Children) {
      if (child->Kind == TXMLIniNode::TKind::Key &&
          child->Name.compare(part, Qt::CaseInsensitive) == 0) {
        found = child.get();
        break;
      }
    }
    if (!found) {
      if (!canCreate) {
        // No key is created on this path when canCreate is false. Reads and writes then throw
        // until a later OpenKey succeeds.
        FCurrent = nullptr;
        return false;
      }
      node->Children.push_back(TXMLIniNode::Key(part));
      found = node->Children.back().get();
    }
    node = found;
  }
  FCurrent = node;
  return true;
}

TXMLIniNode& TXMLIni::CurrentForValues() const {
  // Values live only on keys below the root, as WriteNode is never called for the root itself.
  if (!FCurrent || FCurrent == FRoot.get()) throw EXmlIniError(kNoKeyOpen);
  return *FCurrent;
}

QString TXMLIni::ReadString(const QString& name, const QString& defaultValue) const {
  for (const auto& [valueName, value] : CurrentForValues().Values) {
    if (valueName == name) return value.isEmpty() ? defaultValue : value;
  }
  return defaultValue;
}

int TXMLIni::ReadInteger(const QString& name, int defaultValue) const {
  bool ok = false;
  // Text such as "12abc" does not convert and reads as the default.
  const int value = ReadString(name, QString()).toInt(&ok, 10);
  return ok ? value : defaultValue;
}

void TXMLIni::WriteString(const QString& name, const QString& value) {
  TXMLIniNode& node = CurrentForValues();
  for (auto& [valueName, stored] : node.Values) {
    if (valueName == name) {
      // An existing value is replaced where it stands, which keeps the order of the file.
      stored = value;
      return;
    }
  }
  node.Values.emplace_back(name, value);
}

void TXMLIni::WriteInteger(const QString& name, int value) {
  WriteString(name, QString::number(value));
}

QByteArray TXMLIni::FileBytes() const {
  QString out = QStringLiteral("<?xml version=\"1.0\"?>\r\n<!--") +
                QString::fromLatin1(kWriterComment) + QStringLiteral("-->\r\n");
  for (const auto& child : FRoot->Children) WriteNode(*child, 1, out);
  return out.toUtf8();
}

bool TXMLIni::Flush() const {
  const QFileInfo info(FFileName);
  if (!QDir().mkpath(info.absolutePath())) return false;
  // QSaveFile writes to a temporary file and replaces the target only on commit, which reports any
  // write failure; otherwise the old file stays.
  QSaveFile file(FFileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(FileBytes());
  return file.commit();
}

} // namespace tabulora
