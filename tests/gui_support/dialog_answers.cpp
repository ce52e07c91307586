#include "gui_support/dialog_answers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

namespace tabulora::testing {

namespace {
// The newest answers object answers; older ones wait until it is gone.
TDialogAnswers* GCurrent = nullptr;
} // namespace

TDialogAnswers::TDialogAnswers() : FPrevious(GCurrent) {
  GCurrent = this;
  QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
  FTimer.start(5);
}

TDialogAnswers::~TDialogAnswers() {
  FTimer.stop();
  GCurrent = FPrevious;
}

TDialogAnswers& TDialogAnswers::Then(TAnswer answer) {
  FAnswers.push_back(std::move(answer));
  return *this;
}

void TDialogAnswers::Poll() {
  if (GCurrent != this) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && !modal->isVisible()) modal = nullptr;
  // A dialog is answered each time it becomes the active one: again when a
  // nested dialog that its answer opened has closed.
  if (modal == FLastSeen) return;
  FLastSeen = modal;
  if (!modal) return;
  if (FAnswers.empty()) {
    const auto* box = qobject_cast<QMessageBox*>(modal);
    FUnexpected.append(modal->windowTitle() + QStringLiteral(": ") + (box ? box->text() : QString()));
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    return;
  }
  // Answered from a timer of its own: an answer may open a nested dialog,
  // and Qt does not fire the polling timer again while its slot runs.
  QTimer::singleShot(0, modal, [answer = std::move(FAnswers.front()), modal] { answer(modal); });
  FAnswers.pop_front();
}

TDialogAnswers::TAnswer PressButton(QMessageBox::StandardButton button, QString* text) {
  return [button, text](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box) {
      if (auto* other = qobject_cast<QDialog*>(dialog)) other->reject();
      if (text) *text = QStringLiteral("<not a message box: %1>").arg(dialog->windowTitle());
      return;
    }
    if (text) *text = box->text();
    box->button(button)->click();
  };
}

TDialogAnswers::TAnswer ChooseFile(const QString& path) {
  return [path](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (!files) {
      if (auto* other = qobject_cast<QDialog*>(dialog)) other->reject();
      return;
    }
    // Chosen as typed into the name field, with nothing selected in the
    // list, so that the dialog's own checks (default suffix, overwrite
    // question) apply to exactly this name.
    files->selectFile(path);
    for (QAbstractItemView* view : files->findChildren<QAbstractItemView*>())
      if (view->selectionModel()) view->selectionModel()->clearSelection();
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
  };
}

TDialogAnswers::TAnswer Cancel(QString* title) {
  return [title](QWidget* dialog) {
    if (title) *title = dialog->windowTitle();
    if (auto* box = qobject_cast<QDialog*>(dialog)) box->reject();
  };
}

} // namespace tabulora::testing
