#pragma once
// StepTableParts: what the list program's page and the automatic test's page share, built once:
// the step-count row (its label and the combo of 1 .. 200 steps), the step table with its model
// and grid, the batch range row ("Begin Step" and "End Step" with their combos) and the batch Set
// and Clear buttons. The model follows the count combo; the combo and the range follow the model
// (the row operations change the count too). Each page names the controls, places the rows and
// keeps its own handlers, which call these parts.

#include <QObject>

#include <functional>

class Dialogs;
class NamedTexts;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;
class StepGrid;
class StepTableModel;

class StepTableParts : public QObject
{
    Q_OBJECT

public:
    // The objectNames of the parts; the labels' and buttons' names are also their texts' names.
    struct Names
    {
        const char *countLabel;
        const char *countCombo;
        const char *table;
        const char *fromLabel;
        const char *fromCombo;
        const char *toLabel;
        const char *toCombo;
        const char *batchSet;
        const char *batchClear;
    };

    // The parts on `panel` for `dataColumns` columns beside the step numbers; `number` reads a
    // combo's text as the parameter file reads numbers.
    StepTableParts(QWidget *panel, const Names &names, int dataColumns, NamedTexts &texts,
                   std::function<double(const QString &)> number, QObject *parent);

    QHBoxLayout *countRow() const { return m_countRow; }
    QHBoxLayout *rangeRow() const { return m_rangeRow; }
    // The batch Set and Clear buttons side by side.
    QHBoxLayout *batchButtons() const { return m_batchButtons; }

    QComboBox *stepTotal() const { return m_stepTotal; }
    QTableWidget *table() const { return m_table; }
    StepTableModel *model() const { return m_model; }
    StepGrid *grid() const { return m_grid; }
    QComboBox *stepFrom() const { return m_stepFrom; }
    QComboBox *stepTo() const { return m_stepTo; }
    QPushButton *batchSet() const { return m_batchSet; }
    QPushButton *batchClear() const { return m_batchClear; }

    // The count combo's choice into the model (the page's step-count handler).
    void takeChosenCount();
    // The batch range; false, with the conversion error reported, when a combo holds no integer.
    bool readRange(Dialogs &dialogs, int *from, int *to) const;

private:
    QLabel *label(QWidget *panel, const char *name, NamedTexts &texts);
    void showStepCount(int steps);

    std::function<double(const QString &)> m_number;
    QHBoxLayout *m_countRow;
    QHBoxLayout *m_rangeRow;
    QHBoxLayout *m_batchButtons;
    QComboBox *m_stepTotal;
    QTableWidget *m_table;
    StepTableModel *m_model;
    StepGrid *m_grid;
    QComboBox *m_stepFrom;
    QComboBox *m_stepTo;
    QPushButton *m_batchSet;
    QPushButton *m_batchClear;
};
