#pragma once
// The frame's printing commands: File > Preview, File > Print (Ctrl+P),
// which sends the whole book to the default printer without a dialog, and
// File > Export as PDF..., which writes the same pages to a file the user
// chooses; Print and Preview are on the Standard toolbar too.
//
// Nothing fails in silence: a printer that cannot print, a file that cannot
// be written and a machine without a printer are told in a message (Print
// then offers to save a PDF instead). Long jobs show their progress and can
// be cancelled.

#include "window/book_printer.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QPagedPaintDevice;

namespace tabulora {

class TExcelFrame;

class TPrintCommands : public QObject {
  Q_OBJECT

public:
  // Adds the commands to the File menu (before Exit) and the toolbar.
  explicit TPrintCommands(TExcelFrame& frame);

  QAction* miFilePreview;
  QAction* miFilePrint;
  QAction* miFileExportPdf;

  // Writes the book's pages to a PDF file, replacing it only once the new
  // file is complete; false, after a message, when it failed.
  bool ExportPdf(const QString& fileName);

private:
  void miPreviewClick();
  void miPrintClick();
  void miExportPdfClick();

  // Ends an open edit (its text is printed too); false, after a message,
  // when the book has nothing to print.
  bool PrepareBook();
  // Prints on a device with a progress dialog that shows on long jobs;
  // ACancel runs when the user cancels it.
  TPrintOutcome PrintWithProgress(QPagedPaintDevice& device, const std::function<void()>& ACancel);
  QString AskPdfFileName();
  // The document's name without folder and extension, for titles.
  QString DocumentTitle() const;
  void ShowFailure(QWidget* parent, const QString& text);

  TExcelFrame& FFrame;
};

} // namespace tabulora
