/*
 * Runs Copy, Move or Delete on a list of files as one modal session that collects failures instead
 * of stopping at them. RunFileOperation builds a TFileOperation for a single run. Run asks once
 * (for a target folder, or for confirmation on Delete), then processes each file. Each failure
 * appends a "file: reason" line to FFailures, and all of them are shown together in one warning at
 * the end. Copies are written to a temporary file beside the target and renamed over it, and moves
 * fall back to that copy when a rename crosses file systems.
 */
#include "shell/file_operations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace tabulora {

namespace {

// Goes through QFile::encodeName so that std::filesystem gets the same local 8-bit bytes Qt itself
// uses for the name.
std::filesystem::path LocalPath(const QString& fileName) {
  return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

QString ErrorText(const std::error_code& error) { return QString::fromLocal8Bit(error.message()); }

class TFileOperation {
  Q_DECLARE_TR_FUNCTIONS(tabulora::TFileOperation)

public:
  TFileOperation(QWidget* parent, TFileOperationKind kind) : FParent(parent), FKind(kind) {}

  void Run(const QStringList& files) {
    if (FKind == TFileOperationKind::foDelete) {
      if (!ConfirmDelete(files)) return;
      for (const QString& file : files) Delete(file);
    } else {
      // files is never empty here, because RunFileOperation returns before Run on an empty list,
      // so front is valid. The dialog opens in the first file's folder.
      const QString folder = AskFolder(files.front());
      if (folder.isEmpty()) return;
      for (const QString& file : files) {
        // A Cancel in the replace question stops the remaining files; failures recorded so far are
        // still shown.
        if (!Transfer(file, folder)) break;
      }
    }
    ShowFailures();
  }

private:
  enum class TClash { Replace, Skip, Cancel };

  QString Title() const {
    switch (FKind) {
      case TFileOperationKind::foCopy: return tr("Copy");
      case TFileOperationKind::foMove: return tr("Move");
      case TFileOperationKind::foDelete: break;
    }
    // Reached for foDelete, and also for any kind value outside the listed enumerators.
    return tr("Delete");
  }

  QString AskFolder(const QString& firstFile) const {
    QFileDialog dialog(FParent, Title(), QFileInfo(firstFile).absolutePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
  }

  bool ConfirmDelete(const QStringList& files) const {
    constexpr qsizetype kNamesShown = 10;
    QStringList names;
    // At most ten names are listed: with 13 files the list shows ten names, then "and 3 more
    // file(s)".
    for (qsizetype i = 0; i < std::min(files.size(), kNamesShown); ++i) names.append(files[i]);
    if (files.size() > kNamesShown) names.append(tr("and %n more file(s)", nullptr,
                                                    static_cast<int>(files.size() - kNamesShown)));
    return QMessageBox::question(FParent, Title(),
                                 tr("Move these files to the trash?\n\n%1").arg(names.join(u'\n')),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  }

  TClash AskReplace(const QString& target) const {
    switch (QMessageBox::question(
        FParent, Title(), tr("The file\n%1\nalready exists. Do you want to replace it?").arg(target),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No)) {
      case QMessageBox::Yes: return TClash::Replace;
      case QMessageBox::No: return TClash::Skip;
      // Cancel, and any answer other than Yes or No, ends the whole run.
      default: return TClash::Cancel;
    }
  }

  void Fail(const QString& file, const QString& reason) {
    FFailures.append(tr("%1: %2").arg(file, reason));
  }

  // A copy goes to a temporary file beside the target first and replaces the
  // target only when complete, so a failed copy never costs the old file.
  bool CopyReplacing(const QString& source, const QString& target) {
    const QString temp = target + QStringLiteral(".~tabulora-copy");
    // A temporary file left over from an earlier failed run would make QFile::copy fail, since
    // QFile::copy does not overwrite an existing file.
    QFile::remove(temp);
    QFile file(source);
    if (!file.copy(temp)) {
      Fail(source, file.errorString());
      return false;
    }
    std::error_code error;
    // std::filesystem::rename replaces an existing target, which QFile::rename would refuse to do.
    std::filesystem::rename(LocalPath(temp), LocalPath(target), error);
    if (error) {
      QFile::remove(temp);
      Fail(source, ErrorText(error));
      return false;
    }
    return true;
  }

  // False when the user cancelled the rest of the files.
  bool Transfer(const QString& source, const QString& folder) {
    const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
    const QFileInfo targetInfo(target);
    if (targetInfo.exists()) {
      // Source and target resolve to the same file, so there is nothing to replace. The file is
      // recorded as a failure and the run goes on.
      if (targetInfo.canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        Fail(source, tr("the file is already in this folder"));
        return true;
      }
      switch (AskReplace(target)) {
        case TClash::Replace: break;
        case TClash::Skip: return true;
        case TClash::Cancel: return false;
      }
    }
    if (FKind == TFileOperationKind::foCopy) {
      // A failed copy is already recorded in FFailures, and the next file is still processed.
      CopyReplacing(source, target);
      return true;
    }
    std::error_code error;
    std::filesystem::rename(LocalPath(source), LocalPath(target), error);
    if (error == std::errc::cross_device_link) {
      // Another file system: copy, then remove the original.
      if (CopyReplacing(source, target) && !QFile::remove(source))
        Fail(source, tr("copied, but the original could not be removed"));
    } else if (error) {
      Fail(source, ErrorText(error));
    }
    return true;
  }

  void Delete(const QString& fileName) {
    // The trash lives in the user's data folder, which a fresh account may
    // not have yet.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(fileName);
    if (!file.moveToTrash()) {
      Fail(fileName, file.errorString());
      return;
    }
    // Finding no trash folder, Qt 6.4 puts the file below the current
    // folder instead: it goes back where it was.
    if (QFileInfo(file.fileName()).isRelative()) {
      const QString trashed = file.fileName();
      QFile::rename(trashed, fileName);
      // Also removes the matching entry under info/, which is relative to the current folder just
      // like the misplaced file name.
      QFile::remove(QStringLiteral("info/") + QFileInfo(trashed).fileName() +
                    QStringLiteral(".trashinfo"));
      Fail(fileName, tr("there is no trash folder for it"));
    }
  }

  void ShowFailures() const {
    if (FFailures.isEmpty()) return;
    QMessageBox::warning(FParent, Title(),
                         tr("Some files could not be processed:\n\n%1").arg(FFailures.join(u'\n')));
  }

  QWidget* FParent;
  TFileOperationKind FKind;
  QStringList FFailures;
};

} // namespace

void RunFileOperation(QWidget* parent, TFileOperationKind kind, const QStringList& files) {
  if (files.isEmpty()) return;
  TFileOperation(parent, kind).Run(files);
}

} // namespace tabulora
