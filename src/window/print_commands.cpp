/*
 * Adds Preview, Print and Export as PDF to the frame's File menu and runs each one through
 * TBookPrinter. Every command starts with PrepareBook, which ends a cell edit and stops with a
 * message when the book lays out no pages. Printing and export both go through PrintWithProgress,
 * which shows a modal progress dialog and a wait cursor while the pages are printed, and turns a
 * cancel into the device's own ACancel call. Failures are shown in a critical message box and
 * successes as a status message of the frame.
 */
#include "window/print_commands.h"

#include "model/book.h"
#include "platform/scope_exit.h"
#include "view/grid_view.h"
#include "window/excel_frame.h"
#include "window/program_icons.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QSaveFile>

namespace tabulora {

TPrintCommands::TPrintCommands(TExcelFrame& frame) : QObject(&frame), FFrame(frame) {
  setObjectName(QStringLiteral("PrintCommands"));
  QMenu* file = FFrame.Menu(TFrameMenu::File);

  miFilePreview = new QAction(ProgramIcon(TProgramIcon::Preview), tr("Preview"), this);
  connect(miFilePreview, &QAction::triggered, this, &TPrintCommands::miPreviewClick);

  miFilePrint = new QAction(ProgramIcon(TProgramIcon::Print), tr("Print"), this);
  miFilePrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(miFilePrint, &QAction::triggered, this, &TPrintCommands::miPrintClick);

  miFileExportPdf = new QAction(tr("Export as PDF..."), this);
  connect(miFileExportPdf, &QAction::triggered, this, &TPrintCommands::miExportPdfClick);

  // The three actions go in before Exit, in this order; Print and Preview also join the frame's
  // standard print group.
  file->insertActions(FFrame.miExit, {miFilePreview, miFilePrint, miFileExportPdf});
  for (QAction* action : {miFilePrint, miFilePreview}) FFrame.AddStandardAction(TStandardGroup::Print, action);
}

// ---- commands ----

void TPrintCommands::miPreviewClick() {
  if (!PrepareBook()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(TBookPrinter::DefaultPageLayout());
  printer.setDocName(DocumentTitle());
  QPrintPreviewDialog preview(&printer, &FFrame);
  // The preview paints again after each change of its page setup, and
  // prints through here as well.
  connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [this, &preview](QPrinter* target) {
    // Either a failed print or a printer left in its error state is reported, over the preview
    // rather than over the frame.
    if (TBookPrinter(FFrame.Book()).Print(*target) == TPrintOutcome::poFailed ||
        target->printerState() == QPrinter::Error)
      ShowFailure(&preview, tr("The pages could not be printed on %1.").arg(target->printerName()));
  });
  preview.exec();
}

void TPrintCommands::miPrintClick() {
  if (!PrepareBook()) return;
  const QPrinterInfo device = QPrinterInfo::defaultPrinter();
  // Without a default printer the user is offered the PDF export instead; answering No ends the
  // command.
  if (device.isNull()) {
    if (QMessageBox::question(&FFrame, QApplication::applicationDisplayName(),
                              tr("There is no printer on this computer.\nDo you want to save the book as a "
                                 "PDF file instead?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes)
      miExportPdfClick();
    return;
  }
  // The default printer with its paper, without a print dialog.
  QPrinter printer(device, QPrinter::HighResolution);
  printer.setPageLayout(TBookPrinter::DefaultPageLayout());
  printer.setDocName(DocumentTitle());
  // A cancel calls abort() on the printer, which stops its print job.
  const TPrintOutcome outcome = PrintWithProgress(printer, [&printer] { printer.abort(); });
  if (outcome == TPrintOutcome::poCancelled) return;
  if (outcome == TPrintOutcome::poFailed || printer.printerState() == QPrinter::Error) {
    ShowFailure(&FFrame, tr("The book could not be printed on %1.").arg(device.printerName()));
    return;
  }
  emit FFrame.StatusMessage(tr("Sent %1 to %2").arg(DocumentTitle(), device.printerName()));
}

void TPrintCommands::miExportPdfClick() {
  if (!PrepareBook()) return;
  const QString fileName = AskPdfFileName();
  if (!fileName.isEmpty()) ExportPdf(fileName);
}

bool TPrintCommands::ExportPdf(const QString& fileName) {
  const QString path = QFileInfo(fileName).absoluteFilePath();
  QSaveFile file(path);
  TPrintOutcome outcome = TPrintOutcome::poFailed;
  if (file.open(QIODevice::WriteOnly)) {
    // The writer finishes the file when its painter ends, before the commit.
    QPdfWriter writer(&file);
    writer.setPageLayout(TBookPrinter::DefaultPageLayout());
    writer.setTitle(DocumentTitle());
    writer.setCreator(QApplication::applicationDisplayName());
    // The PDF writer needs no cancel action of its own, since a cancel only leaves the save file
    // uncommitted.
    outcome = PrintWithProgress(writer, [] {});
  }
  // Left uncommitted, the new file is dropped and an old one stays.
  if (outcome == TPrintOutcome::poCancelled) return false;
  // A file that could not be opened also ends here, because the outcome stays poFailed, and
  // errorString says why.
  if (outcome == TPrintOutcome::poFailed || !file.commit()) {
    ShowFailure(&FFrame, tr("Could not write the file\n%1\n\n%2").arg(path, file.errorString()));
    return false;
  }
  emit FFrame.StatusMessage(tr("Saved %1").arg(QFileInfo(path).fileName()));
  return true;
}

// ---- helpers ----

bool TPrintCommands::PrepareBook() {
  FFrame.GridView().DeactivateEditor();
  if (!TBookPrinter(FFrame.Book()).LayoutPages(TBookPrinter::DefaultPageLayout()).empty()) return true;
  QMessageBox::information(&FFrame, QApplication::applicationDisplayName(),
                           tr("There is nothing to print: the visible sheets of the book are empty."));
  return false;
}

TPrintOutcome TPrintCommands::PrintWithProgress(QPagedPaintDevice& device, const std::function<void()>& ACancel) {
  QProgressDialog progress(&FFrame);
  progress.setWindowModality(Qt::WindowModal);
  progress.setCancelButtonText(tr("Cancel"));
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // TFinally restores the cursor on every way out, an exception from Print included.
  TFinally restoreCursor([] { QGuiApplication::restoreOverrideCursor(); });
  // For page 3 of 10 the label reads "Page 3 of 10..." and the bar stands at 2 of 10; returning
  // false tells Print to stop.
  return TBookPrinter(FFrame.Book()).Print(device, [&](int page, int count) {
    progress.setMaximum(count);
    progress.setLabelText(tr("Page %1 of %2...").arg(page).arg(count));
    progress.setValue(page - 1);
    if (!progress.wasCanceled()) return true;
    ACancel();
    return false;
  });
}

QString TPrintCommands::AskPdfFileName() {
  const QFileInfo document(FFrame.FileName());
  // A book whose file name is not an absolute path starts the dialog in the home folder.
  const QString folder = document.isAbsolute() ? document.absolutePath() : QDir::homePath();
  QFileDialog dialog(&FFrame, tr("Export as PDF"), folder, tr("PDF files (*.pdf);;Any files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  dialog.selectFile(DocumentTitle() + QStringLiteral(".pdf"));
  if (dialog.exec() != QDialog::Accepted) return {};
  // value(0) gives an empty string when no file is selected, which miExportPdfClick takes as
  // nothing to export.
  return dialog.selectedFiles().value(0);
}

QString TPrintCommands::DocumentTitle() const {
  // completeBaseName keeps the inner dots, so "a.b.xls" gives "a.b"; with no base name the title
  // is "Book".
  const QString name = QFileInfo(FFrame.FileName()).completeBaseName();
  return name.isEmpty() ? tr("Book") : name;
}

void TPrintCommands::ShowFailure(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

} // namespace tabulora
