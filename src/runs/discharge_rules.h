#pragma once
// The rules of a battery discharge, as plain functions of numbers: the test's parameters, the
// current and hold time a step applies, the end condition and the run-time read-out. The battery
// window and loadctl take their numbers from different places (cells and fields, a command line)
// and apply them by these rules.

#include <QList>
#include <QString>

namespace discharge {

// Which end condition the test watches: EndConditionIndex.
enum EndCondition : int { EndSafeVoltage = 0, EndRunTime = 1, EndCapacity = 2 };

// Why a discharge ended.
enum class EndReason {
    None,               // still running, or never started
    SafeVoltageReached, // the voltage fell to the safe voltage
    TimeUp,             // the run time passed
    CapacityReached,    // the discharged capacity reached the set one
    StoppedByOperator,  // Stop, or an interrupt of the command line
    LinkLost,           // the load stopped answering or its port failed
    ProtectionTripped,  // a protection of the load tripped (over-current, -voltage, -power, -temperature,
                        // reverse voltage)
    ReadsFailed,        // the capacity could not be read several times in a row: the end conditions
                        // were no longer watched
};

// The reason in the operator's words, Chinese (language 0) or English (any other).
QString endReasonText(EndReason reason, int language);
// The reason as a fixed word for files and scripts: "safe-voltage", "time", "capacity",
// "stopped", "link-lost", "protection", "read-failed", "" while none.
QString endReasonKey(EndReason reason);

// The test's parameters; the names are the keys of its parameter section.
struct DischargePara
{
    int EndConditionIndex = EndSafeVoltage; // 0 safe voltage, 1 run time, 2 capacity
    double SafeVoltage = 0;                 // V
    int RunTimeH = 0;                       // 0 .. 99
    int RunTimeM = 0;                       // 0 .. 59
    int RunTimeS = 0;                       // 0 .. 59
    double RunCapacity = 0;                 // AH
    bool CheckTestRepeat = true;            // restart the list at step 1 after the last step
    // Further end conditions watched besides EndConditionIndex, as bits (1 << index): the battery
    // window watches one; loadctl always watches the safe voltage and adds time or capacity.
    unsigned alsoWatched = 0;

    int TotalRunSeconds() const { return RunTimeH * 3600 + RunTimeM * 60 + RunTimeS; }
};

// One row of the discharge list as numbers: the step current in A and its hold time in s.
struct DischargeStep
{
    double current = 0;
    double holdSeconds = 0;
};

// The current a step applies: a negative one is 0, one above ccMax is ccMax.
double stepCurrent(double current, double ccMax);
// The hold of a step in ms: trunc(seconds × 1000 + 0.5), never below kMinHoldMs.
inline constexpr int kMinHoldMs = 100;
int stepHoldMs(double seconds);

// The step current of list row `row` (1-based): 0 outside the list, else stepCurrent.
double GetTestCurrent(const QList<DischargeStep> &steps, int row, double ccMax);
// The hold of list row `row` in ms: kMinHoldMs outside the list, else stepHoldMs.
int GetTestDelayTime(const QList<DischargeStep> &steps, int row);

// The step after `current` when its hold is over, or 0 when the current step stays: a list of
// one step keeps it; after the last step the list starts again at 1 when it repeats.
int nextStep(int current, int stepCount, bool repeat);

// What the end-condition check decides from the last readings: the reason to stop, or None.
// Safe voltage ends at measV ≤ SafeVoltage + 0.0001; run time once more than TotalRunSeconds
// have passed (strictly); capacity once battCapacity ≥ RunCapacity. Any other index checks
// nothing. EndConditionIndex is checked first, then the conditions alsoWatched in index order.
EndReason endConditionMet(const DischargePara &para, double measV, double elapsedSeconds,
                          double battCapacity);

// The voltage the load is given as its own end voltage at the start (its battery voltage
// register): the safe voltage when the test watches it, so a load left alone (the PC gone, asleep
// or cut off) stops at the same voltage by itself; 0, no end of the load's own, otherwise.
double loadEndVoltage(const DischargePara &para);

// The run-time read-out "HH:MM:SS" of whole seconds; the hours grow beyond two digits.
QString runTimeText(qint64 seconds);

} // namespace discharge
