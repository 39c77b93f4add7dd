#pragma once
// The per-mode tables of the quick-set page have four slots, CV, CC, CR, CW, indexed by the
// program's mode code 1..4 less one; their keys in syscfg.ini start with these prefixes.

#include "link/set_value_writer.h"

#include <QString>

namespace quick {

inline constexpr int kModeCount = 4;

// "CV", "CC", "CR", "CW" for the slot 0..3.
inline QString modePrefix(int slot)
{
    return QLatin1String(modes::kModes[std::size_t(slot)].name);
}

// The slot of a mode code; a code outside 1..4 is taken as CC, as the parameter file reads it.
inline int modeSlot(int mode)
{
    return mode >= 1 && mode <= kModeCount ? mode - 1 : 1;
}

} // namespace quick
