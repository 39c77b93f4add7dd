/*
 * Builds the shared step-page controls on a panel, names them, registers the label and button
 * texts with NamedTexts, and links the count combo, the model and the range combos. The page calls
 * takeChosenCount when its count combo changes. The model then emits stepCountChanged, which
 * showStepCount echoes back into the combo with its signals blocked, and batchRangeReset, which
 * refills the range combos.
 */
#include "steps/step_table_parts.h"

#include "steps/step_grid.h"
#include "steps/step_range.h"
#include "steps/step_table_model.h"
#include "widgets/named_texts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <cmath>
#include <utility>

StepTableParts::StepTableParts(QWidget *panel, const Names &names, int dataColumns, NamedTexts &texts,
                               std::function<double(const QString &)> number, QObject *parent)
    : QObject(parent), m_number(std::move(number))
{
    m_countRow = new QHBoxLayout;
    m_countRow->addWidget(label(panel, names.countLabel, texts));
    m_stepTotal = new QComboBox(panel);
    m_stepTotal->setObjectName(QLatin1String(names.countCombo));
    // Item n sits at index n - 1, which showStepCount relies on; the first item added becomes
    // current, matching the model's single step.
    for (int n = 1; n <= StepTableModel::kMaxSteps; ++n)
        m_stepTotal->addItem(QString::number(n));
    m_stepTotal->setMaxVisibleItems(20);
    m_countRow->addWidget(m_stepTotal, 1);

    m_table = new QTableWidget(panel);
    m_table->setObjectName(QLatin1String(names.table));
    m_model = new StepTableModel(dataColumns, this);
    // No parent is passed, so the grid becomes a child of the table.
    m_grid = new StepGrid(m_table, m_model);
    m_table->verticalHeader()->setMinimumSectionSize(16);
    m_table->verticalHeader()->setDefaultSectionSize(20);

    m_rangeRow = new QHBoxLayout;
    m_stepFrom = new QComboBox(panel);
    m_stepFrom->setObjectName(QLatin1String(names.fromCombo));
    m_stepTo = new QComboBox(panel);
    m_stepTo->setObjectName(QLatin1String(names.toCombo));
    m_rangeRow->addWidget(label(panel, names.fromLabel, texts));
    m_rangeRow->addWidget(m_stepFrom, 1);
    m_rangeRow->addWidget(label(panel, names.toLabel, texts));
    m_rangeRow->addWidget(m_stepTo, 1);

    m_batchButtons = new QHBoxLayout;
    m_batchButtons->setSpacing(3);
    for (auto [button, name] :
         {std::pair{&m_batchSet, names.batchSet}, std::pair{&m_batchClear, names.batchClear}}) {
        *button = new QPushButton(panel);
        (*button)->setObjectName(QLatin1String(name));
        (*button)->setFocusPolicy(Qt::NoFocus);
        texts.add(*button, name);
        m_batchButtons->addWidget(*button);
    }

    // The row operations change the count through the model: the combo only shows it; every change
    // of the count resets the range to the whole table.
    connect(m_model, &StepTableModel::stepCountChanged, this, &StepTableParts::showStepCount);
    connect(m_model, &StepTableModel::batchRangeReset, this,
            [this](int first, int last) { fillStepRange(m_stepFrom, m_stepTo, first, last); });
    // The model emits nothing when it is built, so the range is set here for its one step.
    fillStepRange(m_stepFrom, m_stepTo, 1, 1);
}

QLabel *StepTableParts::label(QWidget *panel, const char *name, NamedTexts &texts)
{
    auto *l = new QLabel(panel);
    l->setObjectName(QLatin1String(name));
    texts.add(l, name);
    return l;
}

void StepTableParts::takeChosenCount()
{
    // The number read is truncated toward zero and the model clamps it to 1 .. maxSteps, so a
    // reading of 12.7 gives 12 steps.
    m_model->setStepCount(int(std::trunc(m_number(m_stepTotal->currentText()))));
}

void StepTableParts::showStepCount(int steps)
{
    // Blocked so the page's count handler does not run and call takeChosenCount again.
    const QSignalBlocker blocker(m_stepTotal);
    m_stepTotal->setCurrentIndex(steps - 1);
}

bool StepTableParts::readRange(Dialogs &dialogs, int *from, int *to) const
{
    // When the first combo fails the second is not read, so at most one error is reported.
    return readRangeStep(m_stepFrom, dialogs, from) && readRangeStep(m_stepTo, dialogs, to);
}
