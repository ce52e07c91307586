#include "window/formula_bar.h"

#include "model/book.h"
#include "model/cell_object.h"
#include "platform/resource_strings.h"
#include "platform/scope_exit.h"
#include "view/grid_view.h"
#include "window/engine_command.h"
#include "window/excel_frame.h"
#include "window/program_icons.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace tabulora {

namespace {

QString Text(const std::u16string& text) { return QString::fromStdU16String(text); }

// A line edit's text, changed only when it differs, so that an unchanged
// text keeps the cursor and selection where the user has them.
void ShowText(QLineEdit& edit, const QString& text) {
  if (edit.text() == text) return;
  edit.setText(text);
  edit.setCursorPosition(0);
}

} // namespace

TFormulaBar::TFormulaBar(TExcelFrame& frame) : QToolBar(tr("Formula bar"), &frame), FFrame(frame) {
  setObjectName(QStringLiteral("tbControl"));
  setIconSize(QSize(16, 16));
  setMovable(false);
  setFloatable(false);

  edPos = new QLineEdit(this);
  edPos->setObjectName(QStringLiteral("edPos"));
  edPos->setReadOnly(true);
  // At least the width the name box always had, and room for the name of
  // a whole column in the desktop's font.
  edPos->setFixedWidth(std::max(69, edPos->fontMetrics().horizontalAdvance(QStringLiteral("AA1 x AA65536")) + 12));
  addWidget(edPos);

  auto* blank = new QWidget(this);
  blank->setFixedWidth(6);
  addWidget(blank);

  Label1 = new QLabel(tr("F(x) "), this);
  QFont labelFont(QStringLiteral("Tahoma"));
  labelFont.setPixelSize(13);
  labelFont.setBold(true);
  labelFont.setItalic(true);
  Label1->setFont(labelFont);
  addWidget(Label1);

  edCellText = new QLineEdit(this);
  edCellText->setObjectName(QStringLiteral("edCellText"));
  // The field takes the width the bar has beside its other controls.
  edCellText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  edCellText->installEventFilter(this);
  addWidget(edCellText);
  connect(edCellText, &QLineEdit::textEdited, this, &TFormulaBar::edCellTextChange);
  connect(edCellText, &QLineEdit::returnPressed, this, &TFormulaBar::miCellTextOKClick);

  miCellTextOK = addAction(ProgramIcon(TProgramIcon::Ok), tr("Enter"));
  miCellTextCancel = addAction(ProgramIcon(TProgramIcon::Cancel), tr("Cancel"));
  miCellTextOK->setEnabled(false);
  miCellTextCancel->setEnabled(false);
  connect(miCellTextOK, &QAction::triggered, this, &TFormulaBar::miCellTextOKClick);
  connect(miCellTextCancel, &QAction::triggered, this, &TFormulaBar::miCellTextCancelClick);

  connect(&frame, &TExcelFrame::ControlsUpdate, this, &TFormulaBar::UpdateControls);
  // The book an edit wrote into is gone with its view.
  connect(&frame, &TExcelFrame::BookReplaced, this, [this] { FEdit.reset(); });
  connect(&frame, &TExcelFrame::EditsEnding, this, [this] { EndEdit(TEditEnd::Commit); });

  frame.addToolBarBreak();
  frame.addToolBar(this);
}

bool TFormulaBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edCellText) return QToolBar::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn:
      edCellTextEnter();
      break;
    case QEvent::FocusOut: {
      // The field's own context menu leaves the edit going.
      const QWidget* popup = QApplication::activePopupWidget();
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason && popup &&
          popup->parentWidget() == edCellText)
        break;
      edCellTextExit();
      break;
    }
    case QEvent::ShortcutOverride:
      // Escape belongs to the field while it has the focus.
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) event->accept();
      break;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        miCellTextCancelClick();
        return true;
      }
      break;
    default:
      break;
  }
  return QToolBar::eventFilter(watched, event);
}

// ---- showing ----

void TFormulaBar::UpdateControls() {
  const TcxSpreadSheetBook& book = FFrame.Book();
  if (book.PageCount() == 0) {
    edPos->clear();
    if (!IsEditing()) edCellText->clear();
    return;
  }
  const TcxSSBookSheet& sheet = book.ActiveSheet();
  const TRect selection = sheet.SelectionRect();
  ShowText(*edPos, Text(book.CellsNameByRef(book.ActivePage(), selection, true)));
  edPos->setToolTip(edPos->text());
  if (IsEditing()) return;
  ShowText(*edCellText, Text(sheet.DataStorage().GetCellEditText(selection.Left, selection.Top)));
  // A cell the book refuses to change cannot be typed into here either.
  edCellText->setReadOnly(IsCellLocked(book, sheet, selection.Left, selection.Top));
}

void TFormulaBar::FocusGrid() { FFrame.GridView().setFocus(Qt::OtherFocusReason); }

// ---- editing ----

void TFormulaBar::edCellTextEnter() {
  miCellTextOK->setEnabled(true);
  miCellTextCancel->setEnabled(true);
  if (IsEditing()) return;
  const TcxSpreadSheetBook& book = FFrame.Book();
  if (book.PageCount() == 0) return;
  const TRect selection = book.SelectionRect();
  FLastCellText = Text(book.ActiveSheet().DataStorage().GetCellEditText(selection.Left, selection.Top));
}

void TFormulaBar::BeginEdit() {
  TcxSpreadSheetBook& book = FFrame.Book();
  TcxSSBookSheet& sheet = book.ActiveSheet();
  const TRect selection = sheet.SelectionRect();
  FLastCellText = Text(sheet.DataStorage().GetCellEditText(selection.Left, selection.Top));
  const bool wasModified = book.DocumentModified();
  const bool grouped = book.History().StartComplexAction(ResString(TResString::sHistChangeCells));
  FEdit = TEdit{&book, &sheet, selection.Left, selection.Top, grouped, wasModified};
}

bool TFormulaBar::EditTargetAlive(const TEdit& edit) const {
  return edit.Book == &FFrame.Book() && edit.Book->IndexOfSheet(*edit.Sheet) >= 0;
}

void TFormulaBar::edCellTextChange(const QString& text) {
  if (FFrame.Book().PageCount() == 0) return;
  if (!IsEditing()) BeginEdit();
  if (!EditTargetAlive(*FEdit)) {
    FEdit.reset();
    return;
  }
  const TEdit& edit = *FEdit;
  RunEngineCommand(window(), [&] {
    edit.Sheet->GetCellObject(edit.Col, edit.Row)->SetCellText(text.toStdU16String(), false);
  });
}

void TFormulaBar::EndEdit(TEditEnd how) {
  if (!IsEditing()) return;
  // Taken first: whatever ending the edit sets off (focus moves, messages)
  // finds no edit left to end.
  const TEdit edit = *FEdit;
  FEdit.reset();
  if (!EditTargetAlive(edit)) return;
  TcxCustomSpreadSheetBook& book = *edit.Book;
  IcxSSHistory& history = book.History();
  const std::u16string text = edCellText->text().toStdU16String();
  RunEngineCommand(window(), [&] {
    if (how == TEditEnd::Commit && text != FLastCellText.toStdU16String()) {
      TFinally closeGroup([&] {
        if (edit.Grouped) history.StopComplexAction();
      });
      edit.Sheet->GetCellObject(edit.Col, edit.Row)->SetText(text);
      return;
    }
    // Cancelled, or back at the text it started with: the cell as it was.
    if (edit.Grouped) {
      history.CancelComplexAction();
      if (!edit.WasModified) book.SetDocumentModified(false);
    } else {
      // Nothing was recorded to take back: the old text is entered again.
      edit.Sheet->GetCellObject(edit.Col, edit.Row)->SetText(FLastCellText.toStdU16String());
    }
  });
  book.UpdateControl();
}

void TFormulaBar::edCellTextExit() {
  miCellTextOK->setEnabled(false);
  miCellTextCancel->setEnabled(false);
  EndEdit(TEditEnd::Commit);
  FFrame.UpdateControls();
}

void TFormulaBar::miCellTextOKClick() {
  EndEdit(TEditEnd::Commit);
  FocusGrid();
  edCellTextExit();
}

void TFormulaBar::miCellTextCancelClick() {
  EndEdit(TEditEnd::Cancel);
  FocusGrid();
  edCellTextExit();
}

} // namespace tabulora
