/*
 * Extends QPlainTextEdit into the grid's in-place editor: key and focus events become
 * commitRequested, cancelRequested and focusLeft signals, and TextExtent measures the text so the
 * caller can size the field. event catches Tab and Backtab before the widget uses them to move the
 * focus. keyPressEvent then decides by FMode whether arrow keys commit or move the caret.
 */
#include "view/cell_editor.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>

namespace tabulora {

TcxSSCellEditor::TcxSSCellEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No wrapping, so each text block is one line and TextExtent can measure blocks as lines.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(false);
  document()->setDocumentMargin(1);
}

QSize TcxSSCellEditor::TextExtent() const {
  const QFontMetrics metrics(font());
  int width = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    width = std::max(width, metrics.horizontalAdvance(block.text()));
  const int lines = std::max(document()->blockCount(), 1);
  const int margin = 2 * static_cast<int>(document()->documentMargin()) + 4;
  // Both sides add twice the document margin plus 4 (6 with the margin of 1 set in the
  // constructor); the width adds one average character more.
  return {width + margin + metrics.averageCharWidth(), lines * metrics.lineSpacing() + margin};
}

bool TcxSSCellEditor::event(QEvent* event) {
  // Tab ends the edit instead of moving the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Returning true keeps the base class from handling the key as a focus change.
      keyPressEvent(key);
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

void TcxSSCellEditor::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool shift = modifiers == Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Any combination holding Alt inserts a line break instead of committing.
      if (modifiers & Qt::AltModifier) {
        insertPlainText(QStringLiteral("\n"));
      } else {
        emit commitRequested(shift ? TcxSSEditExit::eeUp : TcxSSEditExit::eeDown);
      }
      return;
    case Qt::Key_Tab: emit commitRequested(TcxSSEditExit::eeRight); return;
    case Qt::Key_Backtab: emit commitRequested(TcxSSEditExit::eeLeft); return;
    case Qt::Key_Escape: emit cancelRequested(); return;
    default: break;
  }
  // With any modifier, or in text mode, arrows go to the base class and move the caret.
  if (FMode == TcxSSEditMode::emTyping && modifiers == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Up: emit commitRequested(TcxSSEditExit::eeUp); return;
      case Qt::Key_Down: emit commitRequested(TcxSSEditExit::eeDown); return;
      case Qt::Key_Left: emit commitRequested(TcxSSEditExit::eeLeft); return;
      case Qt::Key_Right: emit commitRequested(TcxSSEditExit::eeRight); return;
      default: break;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TcxSSCellEditor::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
    emit focusLeft();
}

} // namespace tabulora
