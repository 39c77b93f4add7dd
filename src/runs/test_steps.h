#pragma once
// What a step of the automatic test means for the load: the setting its mode text asks for, the
// quantity its item text measures, its pass rule and its hold times. Plain functions of the
// table's texts, shared by the run, the single step and the saving of results.

#include <QList>
#include <QString>

struct LoadState;

namespace autotest {

// The table's columns (column 0 holds the step numbers).
enum Column : int {
    ColMode = 1,
    ColSet = 2,
    ColItem = 3,
    ColActual = 4,
    ColMax = 5,
    ColMin = 6,
    ColDelay = 7,
    ColPass = 8,
};
inline constexpr int kDataColumns = 8;

// The mode texts of column 1 and of the batch mode, in the order of the batch mode's list; the
// item texts of column 3 likewise.
inline constexpr const char *kModeTexts[] = {"CV", "CC", "CR", "CW", "SHORT"};
inline constexpr const char *kItemTexts[] = {"V", "C", "R", "W"};
inline constexpr int kShortIndex = 4;

// The load's operation mode (1 CV .. 4 CW) a mode text sets, 0 for "SHORT"; any other text, an
// empty one included, sets CV. Upper or lower case alike.
int modeOfText(const QString &modeText);
// A mode text the table offers (upper or lower case alike): a blank or unknown one is no mode, and a
// run or step with such a row is refused before any frame.
bool isModeText(const QString &modeText);

// The measured value an item text picks from the load's readings: "C" current, "R" resistance,
// "W" power, anything else voltage.
double measuredValue(const QString &itemText, const LoadState &load);

// Both limits inclusive, in either order.
bool passes(double max, double min, double value);

// A reading as the table shows it, to four decimals. The load reports single-precision floats, so
// 12.1 A arrives as 12.1000004: a step is judged on what the operator sees, and a reading shown
// equal to a limit is within it.
double shownReading(double value);

// The hold of a step in a run (at least 100 ms, as a list program step) and as a single step (at
// least 300 ms): the hold time in seconds cut to whole milliseconds; a hold beyond what a timer
// takes is held as long as it can be.
inline constexpr int kSingleStepMinHoldMs = 300;
int runHoldMs(double seconds);
int singleStepHoldMs(double seconds);
// After a step's setting the next poll comes this soon, so the reading at the end of a short hold
// is fresh.
int firstPollMs(int holdMs);

// Step numbers as a verdict names them: ascending, ", " between them, three or more in a row as
// "first-last" ("2, 5, 7-9").
QString stepList(QList<int> steps);

} // namespace autotest
