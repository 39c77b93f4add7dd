#pragma once
// The per-mode tables of the quick-set page have four slots, CV, CC, CR, CW, indexed by the
// program's mode code 1..4 less one; their keys in syscfg.ini start with these prefixes.

#include <QString>

namespace quick {

inline constexpr int kModeCount = 4;

// "CV", "CC", "CR", "CW" for the slot 0..3.
inline QString modePrefix(int slot)
{
    static const char *const prefixes[kModeCount] = {"CV", "CC", "CR", "CW"};
    return QLatin1String(prefixes[slot]);
}

// The slot of a mode code; a code outside 1..4 is taken as CC, as the parameter file reads it.
inline int modeSlot(int mode)
{
    return mode >= 1 && mode <= kModeCount ? mode - 1 : 1;
}

} // namespace quick
