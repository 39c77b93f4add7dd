/*
 * Turns a step's table texts into what a test run needs: a mode number, the reading to compare,
 * the pass check, and the hold and first-poll times in milliseconds.
 */
#include "autotest/test_steps.h"

#include "common/shared_functions.h"
#include "link/load_state.h"
#include "listrun/list_run.h"

#include <algorithm>

namespace autotest {

// Case is ignored. Any text other than SHORT, CC, CR or CW, an empty one included, gives CV, and
// SHORT gives 0.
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

// As with the mode, case is ignored, and any item other than C, R or W reads the voltage.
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

int runHoldMs(double seconds)
{
    // A run holds its steps as the list program does.
    return listrun::heldMs(listrun::holdMsOf(seconds));
}

int singleStepHoldMs(double seconds)
{
    return std::max(listrun::holdMsOf(seconds), kSingleStepMinHoldMs);
}

// A hold of 1000 ms polls first after 100 ms, a hold of 300 ms after 150 ms, and a hold of 200 ms
// after 100 ms.
int firstPollMs(int holdMs)
{
    return holdMs > 300 ? 100 : holdMs / 2;
}

} // namespace autotest
