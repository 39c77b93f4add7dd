/*
 * Pure functions of numbers with no shared state. They cover the end reasons as text, clamping a
 * step's current and hold, moving to the next step, the end-condition check and the run-time
 * read-out. Out-of-range input falls back to a fixed value rather than failing: 0 A, kMinHoldMs,
 * step 0 or EndReason::None.
 */
#include "runs/discharge_rules.h"

#include "common/texts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace discharge {

QString endReasonText(EndReason reason, int language)
{
    const TextsIn in(language);
    switch (reason) {
    case EndReason::None:
        return {};
    case EndReason::SafeVoltageReached:
        return in.translate("Discharge", "safe voltage reached");
    case EndReason::TimeUp:
        return in.translate("Discharge", "time up");
    case EndReason::CapacityReached:
        return in.translate("Discharge", "capacity reached");
    case EndReason::StoppedByOperator:
        return in.translate("Discharge", "stopped by the operator");
    case EndReason::LinkLost:
        return in.translate("Discharge", "link lost");
    case EndReason::ProtectionTripped:
        return in.translate("Discharge", "protection tripped");
    case EndReason::ReadsFailed:
        return in.translate("Discharge", "the capacity could not be read");
    }
    // Reached only for a value outside the enum's listed reasons.
    return {};
}

QString endReasonKey(EndReason reason)
{
    switch (reason) {
    case EndReason::None:
        return {};
    case EndReason::SafeVoltageReached:
        return QStringLiteral("safe-voltage");
    case EndReason::TimeUp:
        return QStringLiteral("time");
    case EndReason::CapacityReached:
        return QStringLiteral("capacity");
    case EndReason::StoppedByOperator:
        return QStringLiteral("stopped");
    case EndReason::LinkLost:
        return QStringLiteral("link-lost");
    case EndReason::ProtectionTripped:
        return QStringLiteral("protection");
    case EndReason::ReadsFailed:
        return QStringLiteral("read-failed");
    }
    return {};
}

double stepCurrent(double current, double ccMax)
{
    // A NaN fails the comparison and also gives 0; with ccMax 3, a current of 5 gives 3, and a
    // negative ccMax gives 0.
    if (!(current > 0)) // negative, or no number at all
        return 0.0;
    return current > ccMax ? std::max(0.0, ccMax) : current;
}

int stepHoldMs(double seconds)
{
    // Rounds half up: 0.25 s gives 250.5, truncated to 250 ms; 0.05 s gives 50, raised to 100.
    const double ms = std::trunc(seconds * 1000.0 + 0.5);
    if (!(ms >= kMinHoldMs)) // also a hold that is no number
        return kMinHoldMs;
    // The clamp keeps a huge or infinite hold from overflowing the conversion to int.
    return int(std::min(ms, double(std::numeric_limits<int>::max())));
}

double GetTestCurrent(const QList<DischargeStep> &steps, int row, double ccMax)
{
    // Rows are 1-based: row 0, or a row past the end, gives 0 A.
    if (row < 1 || row > steps.size())
        return 0.0;
    return stepCurrent(steps.at(row - 1).current, ccMax);
}

int GetTestDelayTime(const QList<DischargeStep> &steps, int row)
{
    if (row < 1 || row > steps.size())
        return kMinHoldMs;
    return stepHoldMs(steps.at(row - 1).holdSeconds);
}

int nextStep(int current, int stepCount, bool repeat)
{
    // With 3 steps: 1→2, 2→3, and 3→1 when it repeats, otherwise 0. A one-step list always gives
    // 0.
    if (stepCount < 2)
        return 0;
    if (current < stepCount)
        return current + 1;
    if (current == stepCount && repeat)
        return 1;
    return 0;
}

namespace {

EndReason checkOne(int index, const DischargePara &para, double measV, double elapsedSeconds,
                   double battCapacity)
{
    switch (index) {
    case EndSafeVoltage:
        // The test goes on only while the voltage is above the safe voltage and its margin.
        return para.SafeVoltage + 0.0001 < measV ? EndReason::None : EndReason::SafeVoltageReached;
    case EndRunTime:
        // At exactly the set run time the test still runs.
        return elapsedSeconds > double(para.TotalRunSeconds()) ? EndReason::TimeUp : EndReason::None;
    case EndCapacity:
        return battCapacity >= para.RunCapacity ? EndReason::CapacityReached : EndReason::None;
    default:
        return EndReason::None;
    }
}

} // namespace

EndReason endConditionMet(const DischargePara &para, double measV, double elapsedSeconds, double battCapacity)
{
    // The main condition is tried first, so its reason wins when several hold. The loop stops at
    // the first reason found.
    EndReason reason = checkOne(para.EndConditionIndex, para, measV, elapsedSeconds, battCapacity);
    for (int index = EndSafeVoltage; index <= EndCapacity && reason == EndReason::None; ++index) {
        // Bits above EndCapacity are never looked at.
        if ((para.alsoWatched & (1u << index)) != 0)
            reason = checkOne(index, para, measV, elapsedSeconds, battCapacity);
    }
    return reason;
}

double loadEndVoltage(const DischargePara &para)
{
    const bool watched =
        para.EndConditionIndex == EndSafeVoltage || (para.alsoWatched & (1u << EndSafeVoltage)) != 0;
    // A safe voltage of 0 or below gives 0, so the load has no end of its own.
    return watched && para.SafeVoltage > 0 ? para.SafeVoltage : 0.0;
}

QString runTimeText(qint64 seconds)
{
    // Negative input reads 00:00:00. For example, 3725 s gives 01:02:05.
    const qint64 s = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) % 60, 2, 10, QLatin1Char('0'));
}

} // namespace discharge
