#pragma once
// The lists of the formatting toolbar's font boxes: the installed font
// families, and the sizes listed for a font name.

#include <QStringList>

namespace tabulora {

// The installed font families by their plain names, sorted, each once (a
// family several foundries make is one name, without the foundry Qt adds in
// brackets: cells and files name fonts by family alone).
QStringList FontFamilyNames();

// The standard sizes "8" ... "36" for a scalable font; for a bitmap font the
// point sizes it is made in, ascending; nothing for a name no installed font
// family has (a partly typed name, for instance).
QStringList FontSizeList(const QString& faceName);

} // namespace tabulora
