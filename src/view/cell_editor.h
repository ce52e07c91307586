#pragma once
// The in-place editor of the grid: a frameless text field over the edited
// cell. It knows nothing of the book; it tells the grid how the user ends
// the edit. Enter, Tab and their Shift forms commit and name the direction
// to move in; Escape cancels; Alt+Enter puts a line break into the text.
// An edit started by typing also commits on the arrow keys (and moves),
// while an edit opened with F2 or a double-click moves the caret with them.

#include <QPlainTextEdit>

namespace tabulora {

// Where the active cell goes when an edit is committed.
enum class TcxSSEditExit { eeStay, eeDown, eeUp, eeRight, eeLeft };

// How the edit began: by typing (arrows commit) or on the cell's text (arrows move the caret).
enum class TcxSSEditMode { emTyping, emText };

class TcxSSCellEditor : public QPlainTextEdit {
  Q_OBJECT

public:
  explicit TcxSSCellEditor(QWidget* parent);

  void SetMode(TcxSSEditMode mode) { FMode = mode; }
  TcxSSEditMode Mode() const { return FMode; }
  // The width and height the text needs in pixels, margins included.
  QSize TextExtent() const;

signals:
  void commitRequested(tabulora::TcxSSEditExit exit);
  void cancelRequested();
  // The focus went elsewhere (not to a popup or another window): the edit ends.
  void focusLeft();

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  TcxSSEditMode FMode = TcxSSEditMode::emTyping;
};

} // namespace tabulora
