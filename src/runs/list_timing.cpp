#include "runs/list_timing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace listrun {

int holdMsOf(double seconds)
{
    const double ms = std::trunc(seconds * 1000.0);
    if (!(ms > 0)) // also a hold that is no number
        return 0;
    // A hold beyond what the clock takes is held as long as it can.
    return int(std::min(ms, double(std::numeric_limits<int>::max())));
}

int heldMs(int holdMs)
{
    return std::max(holdMs, kMinHoldMs);
}

Turn turnAt(int current, int first, int last, bool loop)
{
    if (current <= last)
        return {current, false};
    return loop ? Turn{first, false} : Turn{last, true};
}

int Timeline::stepWritten(std::int64_t startMs, std::int64_t endMs, int heldMs)
{
    const std::int64_t next = m_dueMs + heldMs;
    // A whole step behind: the late step keeps its hold, the timeline moves with it.
    m_dueMs = startMs >= next ? endMs + heldMs : next;
    const std::int64_t wait = m_dueMs - endMs;
    return int(std::clamp<std::int64_t>(wait, 0, std::numeric_limits<int>::max()));
}

} // namespace listrun
