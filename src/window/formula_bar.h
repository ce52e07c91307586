#pragma once
// The formula bar, the third toolbar row of the spreadsheet frame: the name
// of the selection and the edit text of its first (top-left) cell, which the
// user can edit here instead of in the grid.
//
// While the user types, the cell holds the typed characters as plain text,
// so the grid shows them at once. Enter, OK or leaving the field enters the
// text by the typing rules (numbers, dates and formulas are recognised);
// Escape or Cancel puts the cell back exactly as it was. The whole edit, from
// the first keystroke to its end, is one "Change cells" undo step, and an
// edit that ends with the text it started with writes nothing: a string from
// a file such as "00123" does not turn into a number by passing through.

#include <QString>
#include <QToolBar>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;

namespace tabulora {

class TExcelFrame;
class TcxCustomSpreadSheetBook;
class TcxSSBookSheet;

class TFormulaBar : public QToolBar {
  Q_OBJECT

public:
  // Joins the frame as a toolbar row of its own below the others.
  explicit TFormulaBar(TExcelFrame& frame);

  // Shows the selection's name and the first cell's text (part of the
  // frame's UpdateControls). The text of an edit in progress stays.
  void UpdateControls();
  // An edit is in progress: its cell holds the typed text.
  bool IsEditing() const { return FEdit.has_value(); }

  QLineEdit* edPos;       // the selection's name, read-only
  QLabel* Label1;         // "F(x) "
  QLineEdit* edCellText;  // the first cell's text
  QAction* miCellTextOK;
  QAction* miCellTextCancel;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The cell an edit writes into, fixed at its first change.
  struct TEdit {
    TcxCustomSpreadSheetBook* Book;
    TcxSSBookSheet* Sheet;
    std::int32_t Col;
    std::int32_t Row;
    bool Grouped;      // the edit's undo group is open in the history
    bool WasModified;  // the book's modified flag when the edit began
  };
  enum class TEditEnd { Commit, Cancel };

  void edCellTextEnter();
  void edCellTextChange(const QString& text);
  void edCellTextExit();
  void miCellTextOKClick();
  void miCellTextCancelClick();

  void BeginEdit();
  // Ends the edit in progress: enters the field's text, or puts the cell back.
  void EndEdit(TEditEnd how);
  // The edit's sheet is still a page of the frame's book.
  bool EditTargetAlive(const TEdit& edit) const;
  void FocusGrid();

  TExcelFrame& FFrame;
  std::optional<TEdit> FEdit;
  // The cell's text when the field got the focus or the edit began.
  QString FLastCellText;
};

} // namespace tabulora
