/*
 * Stores the steps as a list of text rows: step s is at index s - 1, column c at index c - 1, each
 * row is dataColumns long, and there is always at least one row. Every mutator writes the rows
 * first and then emits. Count changes send stepCountChanged and batchRangeReset through
 * countChanged; text changes send cellsChanged for the touched steps, so StepGrid can resize
 * before it rewrites. Batch operations take their ends in either order and clip the range to the
 * table.
 */
#include "steps/step_table_model.h"

#include "config/decimal_rules.h"

#include <algorithm>

StepTableModel::StepTableModel(int dataColumns, QObject *parent, int maxSteps)
    : QObject(parent), m_dataColumns(std::max(dataColumns, 1)), m_maxSteps(std::max(maxSteps, 1))
{
    m_rows.append(emptyRow());
}

QStringList StepTableModel::emptyRow() const
{
    QStringList row;
    // resize fills the list with empty strings, so a new row is dataColumns empty cells.
    row.resize(m_dataColumns);
    return row;
}

bool StepTableModel::holds(int step, int column) const
{
    return step >= 1 && step <= stepCount() && column >= 1 && column <= m_dataColumns;
}

QString StepTableModel::cell(int step, int column) const
{
    return holds(step, column) ? m_rows.at(step - 1).at(column - 1) : QString();
}

void StepTableModel::setCell(int step, int column, const QString &text)
{
    if (!holds(step, column))
        return;
    m_rows[step - 1][column - 1] = text;
    emit cellsChanged(step, step);
}

QStringList StepTableModel::columnTexts(int column) const
{
    QStringList texts;
    for (int step = 1; step <= stepCount(); ++step)
        texts.append(cell(step, column));
    return texts;
}

void StepTableModel::setColumnTexts(int column, const QStringList &texts)
{
    // The shorter of list and table wins: 3 texts into 5 steps write steps 1 .. 3. An empty list
    // writes nothing and emits nothing.
    const int last = std::min(stepCount(), static_cast<int>(texts.size()));
    if (column < 1 || column > m_dataColumns || last < 1)
        return;
    for (int step = 1; step <= last; ++step)
        m_rows[step - 1][column - 1] = texts.at(step - 1);
    emit cellsChanged(1, last);
}

void StepTableModel::resize(int steps)
{
    while (stepCount() > steps)
        m_rows.removeLast();
    while (stepCount() < steps)
        m_rows.append(emptyRow());
}

void StepTableModel::countChanged()
{
    emit stepCountChanged(stepCount());
    emit batchRangeReset(1, stepCount());
}

void StepTableModel::setStepCount(int steps)
{
    steps = std::clamp(steps, 1, m_maxSteps);
    // An unchanged count emits nothing, so the range combos are not reset.
    if (steps == stepCount())
        return;
    resize(steps);
    countChanged();
}

void StepTableModel::addRow()
{
    setStepCount(stepCount() + 1);
}

void StepTableModel::insertRow(int step)
{
    // Emits the new count first so the grid adds its last row; then cellsChanged from `step` on
    // rewrites the rows that moved down.
    if (stepCount() >= m_maxSteps || step < 1 || step > stepCount())
        return;
    m_rows.insert(step - 1, emptyRow());
    countChanged();
    emit cellsChanged(step, stepCount());
}

void StepTableModel::deleteRow(int step)
{
    if (step < 1 || step > stepCount())
        return;
    if (stepCount() == 1) {
        m_rows[0] = emptyRow();
        emit cellsChanged(1, 1);
        return;
    }
    m_rows.removeAt(step - 1);
    countChanged();
    // Deleting the last step leaves no rows after it to rewrite.
    if (step <= stepCount())
        emit cellsChanged(step, stepCount());
}

void StepTableModel::deleteAll()
{
    setStepCount(1);
    // setStepCount(1) keeps step 1's old texts, and does nothing at all when there is already one
    // step, so step 1 is emptied here.
    m_rows[0] = emptyRow();
    emit cellsChanged(1, 1);
}

void StepTableModel::batchSpread(int column, int fromStep, int toStep, double vFrom, double vTo,
                                 const QString &decimal)
{
    if (column < 1 || column > m_dataColumns)
        return;
    // Spread from the lower step whichever way the range was given, so that a range given
    // downwards yields the very same cells as the upward one with the values exchanged.
    const int low = std::min(fromStep, toStep);
    const int high = std::max(fromStep, toStep);
    const double atLow = fromStep <= toStep ? vFrom : vTo;
    const double atHigh = fromStep <= toStep ? vTo : vFrom;
    const int first = std::max(low, 1);
    // The range is clipped to the table, but the spread still uses the unclipped ends: 1 .. 10
    // from 0 to 9 on a 5-step table writes 0 .. 4.
    const int last = std::min(high, stepCount());
    if (first > last)
        return;
    for (int step = first; step <= last; ++step) {
        double value = atLow;
        // The ends are assigned rather than computed, so rounding cannot move them. For steps 2 ..
        // 4 from 0 to 1, step 3 gets 0 + 1 * 1 / 2 = 0.5.
        if (step == high && high != low)
            value = atHigh;
        else if (step != low)
            value = atLow + (atHigh - atLow) * (step - low) / (high - low);
        m_rows[step - 1][column - 1] = formatNumber(value, decimal);
    }
    emit cellsChanged(first, last);
}

void StepTableModel::batchFill(int column, int fromStep, int toStep, const QString &text)
{
    const int first = std::max(std::min(fromStep, toStep), 1);
    const int last = std::min(std::max(fromStep, toStep), stepCount());
    if (column < 1 || column > m_dataColumns || first > last)
        return;
    for (int step = first; step <= last; ++step)
        m_rows[step - 1][column - 1] = text;
    emit cellsChanged(first, last);
}

void StepTableModel::batchClear(const QList<int> &columns, int fromStep, int toStep)
{
    const int first = std::max(std::min(fromStep, toStep), 1);
    const int last = std::min(std::max(fromStep, toStep), stepCount());
    if (first > last)
        return;
    for (int step = first; step <= last; ++step) {
        for (const int column : columns) {
            if (column >= 1 && column <= m_dataColumns)
                m_rows[step - 1][column - 1].clear();
        }
    }
    emit cellsChanged(first, last);
}

QString StepTableModel::formatNumber(double value, const QString &decimal, int decimals)
{
    QString text = QString::asprintf("%.*f", decimals, value);
    // A value that rounds to zero from below would show "-0.000".
    if (text.startsWith(u'-') &&
        std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) { return c == u'0' || c == u'.'; }))
        text.remove(0, 1);
    // An empty separator falls back to "."; with "," the value 2.5 gives "2,500".
    return text.replace(u'.', decimal.isEmpty() ? QStringLiteral(".") : decimal);
}

QString StepTableModel::normaliseNumberCell(const QString &text, const QString &decimal,
                                            NegativeCells negative)
{
    double value = DecimalRules(decimal).NumberFromText(text);
    if (negative == NegativeCells::BecomeZero && value < 0)
        value = 0;
    return formatNumber(value, decimal);
}
