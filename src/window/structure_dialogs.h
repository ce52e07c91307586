#pragma once
// The three small dialogs of the edit and structure commands, on one base:
// the cells dialog of Insert Cell.. and Delete..., the size dialog of Row
// Height... and Column Width..., and the sheet list of Sheet Show. Each is
// created when its command runs, shown modally and freed afterwards.

#include "model/model_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace tabulora {

class TcxCustomSpreadSheetBook;

// The dialog base: a window of fixed size, centred on the window of its
// parent, with the dialog's own controls above the buttons OK (the default
// button) and Cancel (Escape).
class TcmExcelDialog : public QDialog {
  Q_OBJECT

public:
  explicit TcmExcelDialog(QWidget* parent);

  QPushButton* bnOK;
  QPushButton* bnCancel;

protected:
  // Where a dialog puts its controls.
  QVBoxLayout* Body() const { return FBody; }
  // Shows the dialog modally; true when it was closed with OK.
  bool RunModal();

private:
  QVBoxLayout* FBody;
};

// Insert Cell.. and Delete...: how the cells next to the selection make room
// or close the gap. Shifting sideways is chosen when the dialog opens.
class TModifyCellsForm : public TcmExcelDialog {
  Q_OBJECT

public:
  explicit TModifyCellsForm(QWidget* parent);

  // Shows the texts of the mode (from the engine's message table) and the
  // dialog; true when confirmed, the choice is then in Modify().
  bool Execute(TcxSSModifyType AModifySheet);

  // The checked choice: the buttons are read in the order shift sideways,
  // shift vertically, entire rows; entire columns when none of them is checked.
  TcxSSCellsModify Modify() const;
  // Both shift values check the sideways button (as the dialog has always done).
  void SetModify(TcxSSCellsModify AValue);

  QLabel* lbOp;
  QRadioButton* rbShiftCol;
  QRadioButton* rbShiftRow;
  QRadioButton* rbRow;
  QRadioButton* rbCol;
};

// Row Height... and Column Width...: one size in pixels.
class TResizeCellsForm : public TcmExcelDialog {
  Q_OBJECT

public:
  explicit TResizeCellsForm(QWidget* parent);

  // Window caption ACaption, label ACaption + ":", the spin box at ASize;
  // after OK ASize holds the entered size and the result is true, after
  // Cancel ASize is unchanged.
  bool Execute(const QString& ACaption, std::int32_t& ASize);

  // The largest size a column or row can take in a book.
  static constexpr std::int32_t kMaxSize = 32767;

  QLabel* lbSizeCaption;
  QSpinBox* edSize;
};

// Which pages the sheet list offers.
enum class TPopulateType { ptAll, ptVisible, ptInvisible };

// A page chosen in the sheet list.
struct TSheetListEntry {
  QString Caption;
  std::int32_t PageIndex = -1;
  bool operator==(const TSheetListEntry&) const = default;
};

// Sheet Show: the pages to choose from, several at once. OK is enabled only
// while the list holds an entry.
class TSheetListForm : public TcmExcelDialog {
  Q_OBJECT

public:
  explicit TSheetListForm(QWidget* parent);

  // Lists the captions of the pages APopulate admits, shows the dialog and
  // puts the selected entries into AChosen from top to bottom (after OK and
  // after Cancel alike); true when it was closed with OK.
  bool Execute(const TcxCustomSpreadSheetBook& ABook, TPopulateType APopulate,
               std::vector<TSheetListEntry>& AChosen);

  QListWidget* Box;
};

} // namespace tabulora
