/*
 * Fills and reads the two batch range combos of a step page.
 */
#include "steps/step_range.h"

#include "common/dialogs.h"

#include <QComboBox>
#include <QSignalBlocker>

void fillStepRange(QComboBox *from, QComboBox *to, int first, int last)
{
    // Signals are blocked while the lists are rebuilt; the final index changes run unblocked.
    for (QComboBox *combo : {from, to}) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (int step = first; step <= last; ++step)
            combo->addItem(QString::number(step));
    }
    from->setCurrentIndex(0);
    to->setCurrentIndex(to->count() - 1);
}

bool readRangeStep(QComboBox *combo, Dialogs &dialogs, int *step)
{
    bool ok = false;
    const QString shown = combo->currentText();
    *step = shown.trimmed().toInt(&ok);
    if (!ok)
        MyErrorProc(dialogs, QStringLiteral("'%1' is not a valid integer value").arg(shown));
    return ok;
}
