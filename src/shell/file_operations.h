#pragma once
// Copy, Move and Delete of the files selected in the folder tree. Copy and
// Move ask for the target folder and, for each file whose name is taken
// there, whether to replace it; Delete asks once, naming the files, and moves
// them to the desktop's trash. Every failure is shown at the end with the
// file and the reason.

#include <QStringList>

class QWidget;

namespace tabulora {

// The kinds in the numbering of the shell's file operation.
enum class TFileOperationKind { foCopy = 0, foDelete = 1, foMove = 2 };

// Nothing happens without files, and nothing when the user cancels the
// folder dialog or the confirmation.
void RunFileOperation(QWidget* parent, TFileOperationKind kind, const QStringList& files);

} // namespace tabulora
