/*
 * Plain functions that turn a test row's texts and times into what a run needs: a mode number, a
 * picked reading, a pass check, a displayed reading, hold times, an early poll delay, and a
 * verdict's step list.
 */
#include "runs/test_steps.h"

#include "common/shared_functions.h"
#include "link/load_state.h"
#include "runs/list_timing.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace autotest {

// Matching ignores case; an unknown or empty text falls through to CV.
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

bool isModeText(const QString &modeText)
{
    const QString mode = modeText.toUpper();
    return std::any_of(std::begin(kModeTexts), std::end(kModeTexts),
                       [&mode](const char *text) { return mode == QLatin1String(text); });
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

double shownReading(double value)
{
    return QString::number(value, 'f', 4).toDouble();
}

// For example, 0.05 s becomes 50 ms, then rises to the 100 ms floor.
int runHoldMs(double seconds)
{
    // A run holds its steps as the list program does.
    return listrun::heldMs(listrun::holdMsOf(seconds));
}

// Unlike runHoldMs, the floor here is 300 ms, so 0.1 s is held 300 ms.
int singleStepHoldMs(double seconds)
{
    return std::max(listrun::holdMsOf(seconds), kSingleStepMinHoldMs);
}

int firstPollMs(int holdMs)
{
    // For example, a 300 ms hold polls after 150 ms, and a 400 ms hold after 100 ms.
    return holdMs > 300 ? 100 : holdMs / 2;
}

QString stepList(QList<int> steps)
{
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    QStringList parts;
    for (qsizetype i = 0; i < steps.size();) {
        qsizetype last = i;
        while (last + 1 < steps.size() && steps.at(last + 1) == steps.at(last) + 1)
            ++last;
        // Only a run of three or more numbers collapses, so 3 and 4 stay "3, 4". For example, {9,
        // 7, 2, 8, 5, 7} becomes "2, 5, 7-9".
        if (last - i >= 2) {
            parts.append(QStringLiteral("%1-%2").arg(steps.at(i)).arg(steps.at(last)));
        } else {
            for (qsizetype k = i; k <= last; ++k)
                parts.append(QString::number(steps.at(k)));
        }
        i = last + 1;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace autotest
