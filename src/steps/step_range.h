#pragma once
// The batch range of a step page: the two combos "Begin Step" and "End Step" that list the steps
// 1 .. n of the table, reset to the whole table at every change of the step count, and read back
// as integers for a batch set or clear.

class Dialogs;
class QComboBox;

// Both combos hold "first" .. "last"; the first combo selects the first step, the second the last.
void fillStepRange(QComboBox *from, QComboBox *to, int first, int last);

// The integer a range combo shows; when its text is none, the conversion error is reported and
// false returned.
bool readRangeStep(QComboBox *combo, Dialogs &dialogs, int *step);
