#include "autotest/test_steps.h"

#include "common/shared_functions.h"
#include "link/load_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace autotest {

int modeOfText(const QString &modeText)
{
    const QString mode = modeText.toUpper();
    if (mode == QLatin1String("SHORT"))
        return 0;
    if (mode == QLatin1String("CC"))
        return ModeCC;
    if (mode == QLatin1String("CR"))
        return ModeCR;
    if (mode == QLatin1String("CW"))
        return ModeCW;
    return ModeCV;
}

double measuredValue(const QString &itemText, const LoadState &load)
{
    const QString item = itemText.toUpper();
    if (item == QLatin1String("C"))
        return load.measI;
    if (item == QLatin1String("R"))
        return load.measR;
    if (item == QLatin1String("W"))
        return load.measP;
    return load.measV;
}

bool passes(double max, double min, double value)
{
    return IsBetween(max, min, value);
}

namespace {

int holdMs(double seconds, int minimum)
{
    const double ms = std::trunc(seconds * 1000.0);
    if (!(ms > minimum)) // NaN too
        return minimum;
    return int(std::min(ms, double(std::numeric_limits<int>::max())));
}

} // namespace

int runHoldMs(double seconds)
{
    return holdMs(seconds, 100);
}

int singleStepHoldMs(double seconds)
{
    return holdMs(seconds, 300);
}

int firstPollMs(int holdMs)
{
    return holdMs > 300 ? 100 : holdMs / 2;
}

} // namespace autotest
