// A second running program for the clipboard tests of the grid view, run
// under xvfb-run on a real X display:
//   clipboard_peer copy   copies a block of cells (own format, literal
//                          texts, text) and serves the clipboard until it
//                          is ended
//   clipboard_peer text   puts only plain text on the clipboard, as another
//                          program would, and serves it likewise
//   clipboard_peer paste  pastes the clipboard at C3 of a new book and
//                          prints C3:D4, one cell a line: name, display text,
//                          kind, literal flag, fill colour index (or "none")
// "ready" on standard output tells that the clipboard is served.

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/platform_services.h"
#include "styles/cell_style.h"
#include "view/qt_clipboard.h"
#include "view/qt_text_measurer.h"
#include "view/qt_text_support.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <iostream>

using namespace tabulora;

namespace {

// Serves the clipboard until ended (a time limit in case nobody does).
int Serve(QApplication& app) {
  std::cout << "ready" << std::endl;
  QTimer::singleShot(60000, &app, &QApplication::quit);
  return app.exec();
}

int Copy(QApplication& app) {
  TcxSpreadSheetBook book;
  TcxSSBookSheet& sheet = book.ActiveSheet();
  sheet.GetCellObject(0, 0)->SetPlainText(u"00123");  // a string of a file: stays text
  sheet.GetCellObject(1, 0)->SetText(u"=1+2");
  sheet.GetCellObject(0, 1)->SetText(u"7");
  sheet.GetCellObject(0, 1)->Style().Brush().AssignInfo(fsSolid, 2, 2);
  sheet.GetCellObject(1, 1)->SetText(u"a b");
  sheet.Copy({0, 0, 1, 1}, false);
  return Serve(app);
}

int Text(QApplication& app) {
  QGuiApplication::clipboard()->setText(QStringLiteral("7\tx\r\n00123\t=1+2\r\n"));
  return Serve(app);
}

int Paste() {
  TcxSpreadSheetBook book;
  TcxSSBookSheet& sheet = book.ActiveSheet();
  sheet.Paste({2, 2});
  const TcxSSDataStorage& storage = sheet.DataStorage();
  for (std::int32_t row = 2; row <= 3; ++row) {
    for (std::int32_t col = 2; col <= 3; ++col) {
      TcxSSCellRec rec;
      storage.GetCellRec(col, row, rec);
      TcxSSColor color = 0;
      std::cout << char('A' + col) << row + 1 << '\t'
                << ToQString(storage.GetCellDisplayText(col, row, color)).toStdString() << '\t'
                << int(rec.DataType) << '\t' << rec.LiteralText << '\t';
      const TcxSSColor fill = rec.StylePtr->BrushBkColor;
      if (fill < kPaletteColorCount)
        std::cout << fill << '\n';
      else
        std::cout << "none\n";
    }
  }
  std::cout.flush();
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TQtTextMeasurer measurer;
  TScopedTextMeasurer measurerScope(measurer);
  TQtClipboard clipboard;
  TScopedClipboard clipboardScope(clipboard);
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "copy") == 0) return Copy(app);
  if (std::strcmp(mode, "text") == 0) return Text(app);
  if (std::strcmp(mode, "paste") == 0) return Paste();
  std::cerr << "usage: clipboard_peer copy|text|paste\n";
  return 1;
}
