#pragma once
// How a list program runs, without widgets: how long each step is held and which step comes
// next. The program page runs its step table by these rules and loadctl runs a list file by
// them, so a list is held and ordered alike wherever it runs. Each step is written through the
// SetValueWriter from inside a hold on the line; its hold counts from that write.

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

} // namespace listrun
