/*
 * Maps each TProgramIcon to a desktop theme name and a bundled file stem through one table indexed
 * by the enum. BundledIcon registers the compiled-in resources on its first call, then gives a
 * QIcon one bundled file per size. ProgramIcon asks the desktop theme for the name and falls back
 * to that bundled icon. It returns the bundled icon directly when the table has no theme name for
 * the id.
 */
#include "window/program_icons.h"

#include <QString>

#include <array>

// The pictures are compiled into the library from resources/icons.qrc; a
// static library needs its resources registered by hand, outside any namespace.
static void RegisterBundledIcons() { Q_INIT_RESOURCE(icons); }

namespace tabulora {

namespace {

struct TIconSource {
  const char* ThemeName;  // empty: the freedesktop naming has no such icon
  const char* FileName;   // resources/icons/<FileName>-<size>.png
};

// Sized by TProgramIcon::Count and indexed by the enum value, so the rows must stay in the enum's
// order; for example AutoSum, value 11, is the row with an empty theme name and the stem
// "autosum".
constexpr std::array<TIconSource, static_cast<std::size_t>(TProgramIcon::Count)> kSources = {{
    {"document-new", "new"},
    {"document-open", "open"},
    {"document-save", "save"},
    {"document-print", "print"},
    {"document-print-preview", "preview"},
    {"edit-cut", "cut"},
    {"edit-copy", "copy"},
    {"edit-paste", "paste"},
    {"edit-delete", "delete"},
    {"edit-undo", "undo"},
    {"edit-redo", "redo"},
    {"", "autosum"},
    {"view-sort-ascending", "sort-ascending"},
    {"view-sort-descending", "sort-descending"},
    {"format-text-bold", "bold"},
    {"format-text-italic", "italic"},
    {"format-text-underline", "underline"},
    {"format-text-strikethrough", "strikeout"},
    {"format-justify-left", "align-left"},
    {"format-justify-center", "align-center"},
    {"format-justify-right", "align-right"},
    {"", "merge"},
    {"", "split"},
    {"", "fill"},
    {"", "ok"},
    {"", "cancel"},
    {"", "file-copy"},
    {"", "file-move"},
    {"", "file-delete"},
    {"", "tabulora"},
}};

// Each size adds its own file, and QIcon picks the closest one when a size is asked for.
constexpr int kBundledSizes[] = {16, 24, 32, 48};

// id must be below Count; Count itself would index one past the table.
const TIconSource& Source(TProgramIcon id) { return kSources[static_cast<std::size_t>(id)]; }

} // namespace

QIcon BundledIcon(TProgramIcon id) {
  // A function-local static is initialised only once, so the resources are registered on the first
  // call, before any ":/icons" path is read.
  static const bool registered = (RegisterBundledIcons(), true);
  (void)registered;
  QIcon icon;
  for (const int size : kBundledSizes)
    icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(Source(id).FileName)).arg(size),
                 QSize(size, size));
  return icon;
}

QIcon ProgramIcon(TProgramIcon id) {
  const char* themeName = Source(id).ThemeName;
  // An empty theme name skips the theme lookup.
  if (*themeName == 0) return BundledIcon(id);
  // fromTheme returns the fallback when no theme is set or the theme lacks the name.
  return QIcon::fromTheme(QLatin1String(themeName), BundledIcon(id));
}

} // namespace tabulora
