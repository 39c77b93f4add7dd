#pragma once
// StepTableModel: the steps of a list program or of an automatic test, as the tables show them.
//
// A table holds 1 .. 200 steps; each step is a row of texts, one per data column, stored exactly
// as shown and turned into numbers only when a step runs. Steps and columns are numbered as on
// the page: step 1 is the first step (grid row 1), column 1 the first data column; the fixed
// column 0 with the step numbers is not stored. The model owns the row operations of the popup
// menu, the step-count change and the batch set and clear, so that both pages edit their tables
// by the same rules. It knows no widgets: StepGrid shows it in a table and follows its signals.
// The battery list is given room for more steps than the two pages' tables.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// What a cell edit does with a negative number: the program page shows 0, the test page keeps
// the sign (a lower limit may be below zero).
enum class NegativeCells { BecomeZero, Stay };

class StepTableModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxSteps = 200;

    // One empty step of `dataColumns` data columns (at least 1), room for `maxSteps` (at least 1).
    explicit StepTableModel(int dataColumns, QObject *parent = nullptr, int maxSteps = kMaxSteps);

    int maxSteps() const { return m_maxSteps; }

    int dataColumns() const { return m_dataColumns; }
    int stepCount() const { return static_cast<int>(m_rows.size()); }

    // The text of `column` (1 .. dataColumns) of `step` (1 .. stepCount); empty outside the table.
    QString cell(int step, int column) const;
    // Cells outside the table are ignored.
    void setCell(int step, int column, const QString &text);
    // The texts of a column, step 1 first.
    QStringList columnTexts(int column) const;
    // Writes the texts of a column from step 1 on, as far as both the list and the table reach;
    // steps beyond the list keep their text.
    void setColumnTexts(int column, const QStringList &texts);

    // The step-count change: held within 1 .. maxSteps(); steps that remain keep their texts,
    // added steps are empty, cut steps are gone.
    void setStepCount(int steps);
    // One empty step at the end; nothing at maxSteps().
    void addRow();
    // An empty step at `step`, which with the steps after it moves down by one; nothing at
    // maxSteps() or for a step outside the table.
    void insertRow(int step);
    // Removes `step`, moving the steps after it up; the only step of the table is emptied
    // instead and stays.
    void deleteRow(int step);
    // One empty step.
    void deleteAll();

    // Batch set of numbers: every step from `fromStep` to `toStep` (either order, both included)
    // gets in `column` the value spread linearly from vFrom at fromStep to vTo at toStep, formatted
    // "%.3f" with `decimal`. Both ends are exact, and a range given downwards writes the same cells
    // as the same range given upwards with the values exchanged; a range of one step writes vFrom.
    void batchSpread(int column, int fromStep, int toStep, double vFrom, double vTo, const QString &decimal);
    // Batch set of one text (a hold time, a mode or a measured item) into `column` of every step
    // from `fromStep` to `toStep`, either order.
    void batchFill(int column, int fromStep, int toStep, const QString &text);
    // Batch clear: the given columns of every step from `fromStep` to `toStep`, either order,
    // become empty.
    void batchClear(const QList<int> &columns, int fromStep, int toStep);

    // `value` with `decimals` places and `decimal` as separator ("%.3f" by default); -0 shows as 0.
    static QString formatNumber(double value, const QString &decimal, int decimals = 3);
    // The text a typed number cell is rewritten to: the number in `text` (trailing characters that
    // are neither digits nor "." cut off, converted with the system separator `decimal`; an empty
    // or unconvertible text gives 0), a negative number 0 unless `negative` says it stays,
    // formatted "%.3f" ("2.5V" gives "2.500", "-3" gives "0.000", "abc" gives "0.000").
    static QString normaliseNumberCell(const QString &text, const QString &decimal,
                                       NegativeCells negative = NegativeCells::BecomeZero);

signals:
    // The number of steps changed (to `steps`).
    void stepCountChanged(int steps);
    // Every change of the step count sets the batch range back to the whole table: the range
    // combos follow this.
    void batchRangeReset(int firstStep, int lastStep);
    // Texts of the steps fromStep .. toStep (fromStep <= toStep) changed.
    void cellsChanged(int fromStep, int toStep);

private:
    bool holds(int step, int column) const;
    QStringList emptyRow() const;
    void resize(int steps);
    void countChanged();

    int m_dataColumns;
    int m_maxSteps;
    QList<QStringList> m_rows;
};
