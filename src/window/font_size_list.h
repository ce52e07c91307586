#pragma once
// The sizes the formatting toolbar's size box lists for a font name.

#include <QStringList>

namespace tabulora {

// The standard sizes "8" ... "36" for a scalable font; for a bitmap font the
// point sizes it is made in, ascending; nothing for a name no installed font
// family has (a partly typed name, for instance).
QStringList FontSizeList(const QString& faceName);

} // namespace tabulora
