/*
 * Builds the three dialogs on a shared base whose constructor places a body layout above an OK and
 * Cancel row. Each subclass's constructor adds its controls to Body(). Each Execute sets its texts
 * and runs RunModal, which calls exec(). It then reads the result back from the controls, which
 * stay alive until the dialog is freed. The cells dialog takes its texts from the engine's
 * resource strings through EngineText.
 */
#include "window/structure_dialogs.h"

#include "model/book.h"
#include "platform/resource_strings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tabulora {

namespace {

// The engine's strings are UTF-16, so they convert straight to QString.
QString EngineText(TResString id) { return QString::fromStdU16String(ResString(id)); }

} // namespace

// ---- the base ----

TcmExcelDialog::TcmExcelDialog(QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  // A fixed border: the dialog keeps the size its texts need.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  FBody = new QVBoxLayout;
  layout->addLayout(FBody);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  bnOK = new QPushButton(tr("&OK"), this);
  bnOK->setDefault(true);
  connect(bnOK, &QPushButton::clicked, this, &QDialog::accept);
  bnCancel = new QPushButton(tr("&Cancel"), this);
  // QDialog also calls reject on Escape, so Cancel and Escape both make RunModal return false.
  connect(bnCancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(bnOK);
  buttons->addWidget(bnCancel);
  layout->addLayout(buttons);
}

bool TcmExcelDialog::RunModal() { return exec() == QDialog::Accepted; }

// ---- cells dialog ----

TModifyCellsForm::TModifyCellsForm(QWidget* parent) : TcmExcelDialog(parent) {
  auto* heading = new QHBoxLayout;
  lbOp = new QLabel(this);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  heading->addWidget(lbOp);
  heading->addWidget(line, 1);
  Body()->addLayout(heading);

  rbShiftCol = new QRadioButton(this);
  rbShiftRow = new QRadioButton(this);
  rbRow = new QRadioButton(this);
  rbCol = new QRadioButton(this);
  // The four buttons share one parent, so they are auto-exclusive and exactly one stays checked
  // once the next line checks one.
  for (QRadioButton* button : {rbShiftCol, rbShiftRow, rbRow, rbCol}) Body()->addWidget(button);
  rbShiftCol->setChecked(true);
  rbShiftCol->setFocus();
}

bool TModifyCellsForm::Execute(TcxSSModifyType AModifySheet) {
  const bool insert = AModifySheet == mtInsert;
  setWindowTitle(EngineText(insert ? TResString::sModifyInsert : TResString::sModifyDelete));
  // Repeats the title that was just set from the mode.
  lbOp->setText(windowTitle());
  rbShiftCol->setText(EngineText(insert ? TResString::sShiftCellsRight : TResString::sShiftCellsLeft));
  rbShiftRow->setText(EngineText(insert ? TResString::sShiftCellsBottom : TResString::sShiftCellsTop));
  rbRow->setText(EngineText(TResString::sEntireRow));
  rbCol->setText(EngineText(TResString::sEntireColumn));
  // Replaces the base's translated button texts with the engine's texts.
  bnOK->setText(EngineText(TResString::sDialogOk));
  bnCancel->setText(EngineText(TResString::sDialogCancel));
  return RunModal();
}

TcxSSCellsModify TModifyCellsForm::Modify() const {
  if (rbShiftCol->isChecked()) return msShiftCol;
  if (rbShiftRow->isChecked()) return msShiftRow;
  if (rbRow->isChecked()) return msAllRow;
  return msAllCol;
}

void TModifyCellsForm::SetModify(TcxSSCellsModify AValue) {
  switch (AValue) {
    case msShiftCol:
    case msShiftRow: rbShiftCol->setChecked(true); break;
    case msAllCol: rbCol->setChecked(true); break;
    case msAllRow: rbRow->setChecked(true); break;
  }
}

// ---- size dialog ----

TResizeCellsForm::TResizeCellsForm(QWidget* parent) : TcmExcelDialog(parent) {
  auto* row = new QHBoxLayout;
  lbSizeCaption = new QLabel(this);
  edSize = new QSpinBox(this);
  // QSpinBox clamps setValue to this range, so Execute given 40000 shows 32767 and returns 32767
  // after OK.
  edSize->setRange(0, kMaxSize);
  lbSizeCaption->setBuddy(edSize);
  row->addWidget(lbSizeCaption);
  row->addWidget(edSize, 1);
  Body()->addLayout(row);
  edSize->setFocus();
}

bool TResizeCellsForm::Execute(const QString& ACaption, std::int32_t& ASize) {
  setWindowTitle(ACaption);
  lbSizeCaption->setText(ACaption + QStringLiteral(":"));
  edSize->setValue(ASize);
  // Typing replaces the size shown.
  edSize->selectAll();
  if (!RunModal()) return false;
  // ASize is written only on this path.
  ASize = edSize->value();
  return true;
}

// ---- sheet list ----

TSheetListForm::TSheetListForm(QWidget* parent) : TcmExcelDialog(parent) {
  // The form's name would be no title for the user.
  setWindowTitle(tr("Sheets"));
  Box = new QListWidget(this);
  // Extended selection lets Shift and Ctrl pick several pages at once.
  Box->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Box->setMinimumSize(260, 160);
  Body()->addWidget(Box);
}

bool TSheetListForm::Execute(const TcxCustomSpreadSheetBook& ABook, TPopulateType APopulate,
                             std::vector<TSheetListEntry>& AChosen) {
  // Updates stay off while the list is refilled, so it is not repainted for each item.
  Box->setUpdatesEnabled(false);
  Box->clear();
  for (std::int32_t page = 0; page < ABook.PageCount(); ++page) {
    const bool visible = ABook.PageVisible(page);
    if ((APopulate == TPopulateType::ptVisible && !visible) ||
        (APopulate == TPopulateType::ptInvisible && visible))
      continue;
    auto* item = new QListWidgetItem(QString::fromStdU16String(ABook.Pages(page).Caption()), Box);
    // The row number differs from the page number once pages are skipped. For example, with
    // ptInvisible and only pages 1 and 2 hidden, rows 0 and 1 carry pages 1 and 2.
    item->setData(Qt::UserRole, page);
  }
  Box->setUpdatesEnabled(true);
  // With an empty list only Cancel can close the dialog, so Execute returns false.
  bnOK->setEnabled(Box->count() > 0);
  if (Box->count() > 0) Box->setCurrentRow(0);
  Box->setFocus();

  const bool confirmed = RunModal();

  // AChosen is rebuilt whether or not the dialog was confirmed.
  AChosen.clear();
  for (int row = 0; row < Box->count(); ++row) {
    const QListWidgetItem* item = Box->item(row);
    if (item->isSelected()) AChosen.push_back({item->text(), item->data(Qt::UserRole).toInt()});
  }
  return confirmed;
}

} // namespace tabulora
