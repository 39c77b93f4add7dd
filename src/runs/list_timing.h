#pragma once
// The list program's rules: how long each step is held, which step comes next and when it is due.
// ListRun steps every list by them, the program page's and loadctl's alike, so a list is held,
// ordered and timed the same wherever it runs.

#include <cstdint>

namespace listrun {

// The shortest hold of a step: a step held 0.05 s, or whose hold holds no number, lasts this long.
inline constexpr int kMinHoldMs = 100;
// From the start of a run to the write of its first step.
inline constexpr int kFirstStepMs = 200;

// The hold a step asks for, from its hold time in seconds: whole milliseconds, truncated, within
// 0 .. the longest interval a timer takes.
int holdMsOf(double seconds);
// How long a step is held before the next one is written: its hold, never less than kMinHoldMs.
int heldMs(int holdMs);

// What a running list writes at a tick of its clock.
struct Turn
{
    int step;       // the step whose value is written
    bool finishing; // the run's closing write: the last step's value once more, then the end
};

// The turn when `current` is the step due (first .. last, or last + 1 once the last step is
// through): the step itself; after the last one the first again in a loop, otherwise the last
// step's value written once more, one hold after it, which ends the run.
Turn turnAt(int current, int first, int last, bool loop);

// When the steps of a run are due, in milliseconds on the run's own clock (0 at its start). Step k
// is due at the first step's time plus the holds of the steps before it, so the time a write takes
// comes out of the hold that follows it and a list lasts what its holds add up to: at 9600 baud a
// write takes some 80 ms, which would otherwise stretch a list of 0.1 s holds by 80 %.
// A step that goes out late is caught up by the steps after it (none goes out before the previous
// write is through). A step that goes out only once the next one is due already (the line was held
// by someone else, the load was slow to answer, or the write takes longer than the hold) has fallen
// a whole step behind: catching up would leave it no hold at all, so it is held in full from the
// end of its write and the steps after it follow from there.
class Timeline
{
public:
    explicit Timeline(std::int64_t firstDueMs = kFirstStepMs) : m_dueMs(firstDueMs) {}

    // When the step to write next is due.
    std::int64_t dueMs() const { return m_dueMs; }
    // The step that was due went out at `startMs`, its write was through at `endMs`, and it is
    // held `heldMs` (heldMs()). Returns how long from `endMs` the next step waits: 0 for at once.
    int stepWritten(std::int64_t startMs, std::int64_t endMs, int heldMs);

private:
    std::int64_t m_dueMs;
};

} // namespace listrun
