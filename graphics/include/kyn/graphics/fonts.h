// The installed screen fonts, as the system's font configuration lists them.
#pragma once

#include "kyn/platform/string.h"
#include "kyn/platform/types.h"

namespace kyn {

// The family names of the installed fonts, sorted, each once.
TStrArray ScreenFontNames();

// True when the font the configuration picks for the family Name is stored
// in the TrueType format.
bool FontFormatIsTrueType(const String& Name);

}  // namespace kyn
