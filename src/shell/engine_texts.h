#pragma once
// The engine's user-visible texts (messages, history descriptions, the
// boolean and error words, the default sheet name) in the translation
// catalogues: at start each is replaced by its translation for the user
// interface language.

#include "platform/resource_strings.h"

#include <QString>

namespace tabulora {

// The English text the catalogues translate for an entry of the engine's table.
QString EngineTextSource(TResString id);

// Sets every entry of the engine's table to the installed catalogues'
// translation of its text (the English text where there is none).
void TranslateEngineTexts();

} // namespace tabulora
