#pragma once
// Every icon of the program in one place: the desktop theme's icon where the
// freedesktop naming has one, else (and on a bare machine without a theme)
// the bundled picture compiled into the program.

#include <QIcon>

namespace tabulora {

enum class TProgramIcon {
  New, Open, Save, Print, Preview,
  Cut, Copy, Paste, Delete, Undo, Redo,
  AutoSum, SortAscending, SortDescending,
  Bold, Italic, Underline, Strikeout,
  AlignLeft, AlignCenter, AlignRight, Merge, Split,
  Fill, Ok, Cancel,
  FileCopy, FileMove, FileDelete,
  Application,
  Count
};

QIcon ProgramIcon(TProgramIcon id);

// The bundled picture alone, without the theme (the window icon and tests).
QIcon BundledIcon(TProgramIcon id);

} // namespace tabulora
