/*
 * Binds a QTableWidget to a StepTableModel: row 0 and column 0 become fixed cells, every other
 * cell holds one model text, and the popup menu calls the model's row operations. Typed text flows
 * from the delegate's commit through itemChanged into setCell and then out as editingDone. Model
 * changes come back through stepCountChanged and cellsChanged, which rebuild or rewrite items with
 * the table's signals blocked, so they never reach the model again. keepCurrentOnData keeps the
 * current cell on a data cell for selectedStep.
 */
#include "steps/step_grid.h"

#include "common/language.h"
#include "common/texts.h"
#include "steps/step_table_model.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <functional>

namespace {

// The popup menu, in menu order: the name each action's objectName ends with, and its texts.
struct PopupEntry
{
    const char *name;
    const char *english; // the source text of the StepGrid translation context
};

// This order must match the operations array in the constructor, because both the connections and
// ChangeLanguage pair each action with its entry by index.
constexpr PopupEntry kPopupEntries[] = {
    {"AddClick", QT_TRANSLATE_NOOP("StepGrid", "Add A Row(&X)")},
    {"InsertClick", QT_TRANSLATE_NOOP("StepGrid", "Insert A Row(&Y)")},
    {"DeleteClick", QT_TRANSLATE_NOOP("StepGrid", "Delete A Row(&Z)")},
    {"DeleteAllClick", QT_TRANSLATE_NOOP("StepGrid", "Delete All Rows(&A)")},
};

// The last entry stands apart, behind a separator.
constexpr int kEntriesBeforeSeparator = 3;

} // namespace

// The in-place editor: a centred line edit that takes at most the grid's number of characters,
// and the report of every commit, changed or not.
class StepGrid::CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(std::function<void(int, int)> committed, QObject *parent)
        : QStyledItemDelegate(parent), m_committed(std::move(committed))
    {
    }

    // Read only when an editor is created, so a new limit applies from the next edit on;
    // setMaxTypedLength keeps it at least 1.
    int maxLength = 32767;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(maxLength);
        return edit;
    }

    // The base class writes the editor's text into the item, which reaches the model through
    // itemChanged and onItemChanged. The report is sent after that, whether or not the text
    // differed.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QStyledItemDelegate::setModelData(editor, model, index);
        m_committed(index.row(), index.column());
    }

private:
    std::function<void(int, int)> m_committed;
};

StepGrid::StepGrid(QTableWidget *table, StepTableModel *model, QObject *parent)
    : QObject(parent ? parent : table), m_table(table), m_model(model), m_menu(new QMenu(table))
{
    for (int column = 1; column <= m_model->dataColumns(); ++column)
        m_typedColumns.append(column);

    m_delegate = new CellDelegate([this](int row, int column) { emit editingDone(row, column); }, this);
    m_table->setItemDelegate(m_delegate);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);

    {
        const QSignalBlocker blocker(m_table);
        m_table->clear();
        m_table->setColumnCount(m_model->dataColumns() + 1);
        m_table->setRowCount(1);
        for (int column = 0; column < m_table->columnCount(); ++column)
            m_table->setItem(0, column, fixedItem(QString()));
    }
    // Adds the step rows below the header: rowCount is 1 here, so rows 1 .. stepCount are created
    // from the model's texts.
    onStepCountChanged(m_model->stepCount());
    m_table->setCurrentCell(1, 1);

    m_menu->setObjectName(QStringLiteral("PopupMenu") + m_table->objectName());
    const std::function<void()> operations[] = {
        [this] { m_model->addRow(); },
        [this] { m_model->insertRow(selectedStep()); },
        [this] { m_model->deleteRow(selectedStep()); },
        [this] { m_model->deleteAll(); },
    };
    for (int i = 0; i < static_cast<int>(std::size(kPopupEntries)); ++i) {
        if (i == kEntriesBeforeSeparator)
            m_menu->addSeparator();
        QAction *action = m_menu->addAction(QString());
        action->setObjectName(m_menu->objectName() + QLatin1String(kPopupEntries[i].name));
        connect(action, &QAction::triggered, this, operations[i]);
    }
    // The actions were added with empty texts, so this fills them; until it runs the menu items
    // would be blank.
    ChangeLanguage(LangChinese);

    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &StepGrid::showPopupMenu);
    connect(m_table, &QTableWidget::itemChanged, this, &StepGrid::onItemChanged);
    connect(m_table, &QTableWidget::currentCellChanged, this, &StepGrid::keepCurrentOnData);
    connect(m_model, &StepTableModel::stepCountChanged, this, &StepGrid::onStepCountChanged);
    connect(m_model, &StepTableModel::cellsChanged, this, &StepGrid::onCellsChanged);
}

// Header and step-number cells are enabled but neither selectable nor editable, and are shaded
// with the palette's button brush.
QTableWidgetItem *StepGrid::fixedItem(const QString &text) const
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(m_table->palette().button());
    return item;
}

Qt::ItemFlags StepGrid::dataFlags(int column) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_typedColumns.contains(column))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Out-of-range columns are ignored; the blocker keeps the text change from reaching any
// itemChanged listener.
void StepGrid::setHeaderText(int column, const QString &text)
{
    if (column < 0 || column >= m_table->columnCount())
        return;
    const QSignalBlocker blocker(m_table);
    m_table->item(0, column)->setText(text);
}

void StepGrid::setHeaderTexts(const QStringList &texts)
{
    for (int column = 0; column < texts.size(); ++column)
        setHeaderText(column, texts.at(column));
}

QString StepGrid::headerText(int column) const
{
    const QTableWidgetItem *item = m_table->item(0, column);
    return item ? item->text() : QString();
}

void StepGrid::setColumnWidths(const QList<int> &widths)
{
    for (int column = 0; column < std::min(static_cast<int>(widths.size()), m_table->columnCount()); ++column)
        m_table->setColumnWidth(column, widths.at(column));
}

void StepGrid::setMaxTypedLength(int characters)
{
    m_delegate->maxLength = std::max(characters, 1);
}

// Existing data items get their new flags here; rows added later take them from dataFlags in
// onStepCountChanged. Row 0 and column 0 keep their fixed flags.
void StepGrid::setTypedColumns(const QList<int> &columns)
{
    m_typedColumns = columns;
    const QSignalBlocker blocker(m_table);
    for (int row = 1; row < m_table->rowCount(); ++row) {
        for (int column = 1; column < m_table->columnCount(); ++column)
            m_table->item(row, column)->setFlags(dataFlags(column));
    }
}

// Separators are skipped, so `entry` counts only actions and indexes kPopupEntries in menu order.
void StepGrid::ChangeLanguage(int language)
{
    const QList<QAction *> actions = m_menu->actions();
    int entry = 0;
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        action->setText(TextsIn(language).translate("StepGrid", kPopupEntries[entry].english));
        ++entry;
    }
}

// currentRow is -1 with no current cell and 0 on the header row; both give step 1.
int StepGrid::selectedStep() const
{
    return std::clamp(m_table->currentRow(), 1, m_model->stepCount());
}

// A current column of 0 or -1 becomes column 1, so the selection lands on a data cell.
void StepGrid::selectStep(int step)
{
    if (step < 1 || step > m_model->stepCount())
        return;
    m_table->setCurrentCell(step, std::max(m_table->currentColumn(), 1));
}

// setRowCount drops or adds rows at the end, and only the added rows get items: going from 3 to 5
// steps (4 rows to 6) fills rows 4 and 5. Rows that stay keep their items, and cellsChanged
// rewrites any whose texts moved.
void StepGrid::onStepCountChanged(int steps)
{
    const QSignalBlocker blocker(m_table);
    const int oldRows = m_table->rowCount();
    m_table->setRowCount(steps + 1);
    for (int row = oldRows; row <= steps; ++row) {
        m_table->setItem(row, 0, fixedItem(QString::number(row)));
        for (int column = 1; column < m_table->columnCount(); ++column) {
            auto *item = new QTableWidgetItem(m_model->cell(row, column));
            item->setFlags(dataFlags(column));
            item->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(row, column, item);
        }
    }
}

// Only texts change here, and rows past the table are skipped. insertRow and deleteRow emit the
// new count before cellsChanged, so the rows exist when they are rewritten.
void StepGrid::onCellsChanged(int fromStep, int toStep)
{
    const QSignalBlocker blocker(m_table);
    for (int row = fromStep; row <= toStep && row < m_table->rowCount(); ++row) {
        for (int column = 1; column < m_table->columnCount(); ++column)
            m_table->item(row, column)->setText(m_model->cell(row, column));
    }
}

void StepGrid::keepCurrentOnData(int row, int column, int previousRow, int previousColumn)
{
    // A click or an arrow key must not make a header or step-number cell the selected one: the
    // row operations and the runs take their step from it.
    if (row < 0 || (row >= 1 && column >= 1))
        return;
    // Returns to the previous data cell if it still exists; otherwise moves to the nearest data
    // cell, so a click on header cell (0, 3) with no previous cell lands on (1, 3). The nested
    // setCurrentCell re-enters this slot on a data cell and returns at once.
    if (previousRow >= 1 && previousColumn >= 1 && previousRow < m_table->rowCount())
        m_table->setCurrentCell(previousRow, previousColumn);
    else
        m_table->setCurrentCell(std::max(row, 1), std::max(column, 1));
}

// Fixed cells are never written to the model; grid row r is step r and grid column c is data
// column c.
void StepGrid::onItemChanged(QTableWidgetItem *item)
{
    if (item->row() >= 1 && item->column() >= 1)
        m_model->setCell(item->row(), item->column(), item->text());
}

void StepGrid::showPopupMenu(const QPoint &at)
{
    m_menu->popup(m_table->viewport()->mapToGlobal(at));
}
