#pragma once
// The number and date conventions of the desktop's locale for the books of
// the program: the engine's conventions for the system locale's name
// (en-US, de-DE, en-GB), en-US for any other.

#include "platform/format_settings.h"

namespace tabulora {

const TFormatSettings& DesktopFormatSettings();

} // namespace tabulora
