/*
 * Puts the engine's named formats and text on the Qt clipboard and reads them back, each format
 * under a MIME type derived from its name. Every write builds a fresh QMimeData, optionally seeded
 * with the program's own previous data, and hands it to the clipboard. The handed-over object is
 * remembered in FOwnData, so a later adding write can tell whether the clipboard still holds it.
 */
#include "view/qt_clipboard.h"

#include "view/qt_text_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tabulora {

QString TQtClipboard::MimeTypeOfFormat(std::u16string_view AFormat) {
  // "Cellvane 1.0" -> application/x-tabulora-cellvane-1.0, "Tabulora
  // literal texts 1.0" -> application/x-tabulora-literal-texts-1.0.
  const QString prefix = QStringLiteral("application/x-tabulora-");
  QString name;
  // Letters, digits and dots are kept; any run of other characters becomes one dash, so "My format
  // 2" gives "my-format-2".
  for (const QChar c : ToQString(AFormat).toLower()) {
    if (c.isLetterOrNumber() || c == u'.')
      name += c;
    else if (!name.endsWith(u'-'))
      name += u'-';
  }
  const QString ownName = QStringLiteral("tabulora-");
  // Only one leading "tabulora-" is dropped, so the prefix is not doubled.
  if (name.startsWith(ownName)) name.remove(0, ownName.size());
  return prefix + name;
}

QMimeData* TQtClipboard::NewClipboardData(TClipboardWrite AWrite) const {
  auto* data = new QMimeData;
  // Only what the program itself put there is added to: copying another
  // program's data into ours would take it over.
  const QMimeData* current = QGuiApplication::clipboard()->mimeData();
  // FOwnData is a QPointer, so it reads null once the clipboard has deleted that object.
  if (AWrite == TClipboardWrite::cwAdd && current != nullptr && current == FOwnData) {
    // Copying every format first lets SetFormatData and then SetUnicodeText with cwAdd leave both
    // on one object.
    for (const QString& format : current->formats()) data->setData(format, current->data(format));
  }
  return data;
}

void TQtClipboard::Put(QMimeData* AData) {
  // Remembered before handing over, so the next adding write recognises this object.
  FOwnData = AData;
  QGuiApplication::clipboard()->setMimeData(AData);
}

void TQtClipboard::SetFormatData(std::u16string_view AFormat, const TClipboardBytes& AData,
                                 TClipboardWrite AWrite) {
  QMimeData* data = NewClipboardData(AWrite);
  data->setData(MimeTypeOfFormat(AFormat),
                QByteArray(reinterpret_cast<const char*>(AData.data()),
                           static_cast<qsizetype>(AData.size())));
  Put(data);
}

TClipboardBytes TQtClipboard::FormatData(std::u16string_view AFormat) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return {};
  // A format that is absent yields an empty array, so the result is then empty bytes.
  const QByteArray bytes = data->data(MimeTypeOfFormat(AFormat));
  return TClipboardBytes(bytes.begin(), bytes.end());
}

void TQtClipboard::SetUnicodeText(std::u16string_view AText, TClipboardWrite AWrite) {
  QMimeData* data = NewClipboardData(AWrite);
  data->setText(ToQString(AText));
  Put(data);
}

std::u16string TQtClipboard::UnicodeText() {
  return FromQString(QGuiApplication::clipboard()->text());
}

} // namespace tabulora
