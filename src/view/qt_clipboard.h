#pragma once
// The engine's clipboard service on the desktop clipboard (QClipboard), so
// that cells travel between running instances of the program and to and
// from other programs: each named format of the engine goes under a MIME
// type of its own ("Cellvane 1.0" as application/x-tabulora-cellvane-1.0),
// the Unicode text as text/plain. Needs a QGuiApplication.

#include "platform/clipboard.h"

#include <QMimeData>
#include <QPointer>
#include <QString>

namespace tabulora {

class TQtClipboard : public IClipboard {
public:
  // The MIME type under which a named format of the engine travels.
  static QString MimeTypeOfFormat(std::u16string_view AFormat);

  void SetFormatData(std::u16string_view AFormat, const TClipboardBytes& AData,
                     TClipboardWrite AWrite) override;
  TClipboardBytes FormatData(std::u16string_view AFormat) override;
  void SetUnicodeText(std::u16string_view AText, TClipboardWrite AWrite) override;
  std::u16string UnicodeText() override;

private:
  // A new data object: empty, or when adding a copy of what the program put
  // on the clipboard last, if it is still there.
  QMimeData* NewClipboardData(TClipboardWrite AWrite) const;
  // Hands the data to the clipboard, which owns it from then on.
  void Put(QMimeData* AData);

  QPointer<QMimeData> FOwnData;
};

} // namespace tabulora
