#pragma once
// StepGrid: a step table as the operator sees it, a QTableWidget that shows a StepTableModel.
//
// The page creates the table and names it (AdvStringGridProgram, AdvStringGridTest); the grid
// dresses it as the system's step tables look: row 0 a fixed header row and column 0 a fixed
// column of step numbers 1 .. n, both real cells that can be neither edited nor selected (the
// table's own headers are hidden), so that row r is step r. Every cell is centred; at most the
// given number of characters can be typed into a cell.
//
// The grid keeps the table in step with the model both ways: a cell the operator commits is
// written into the model and reported by editingDone(row, column), the page's EditingDone
// handler; when the model changes (row operations, batch set and clear, a rewritten cell) the
// grid rewrites the cells with the table's signals blocked, so no handler fires for a change the
// operator did not make.
//
// The popup menu of the table is named "PopupMenu" followed by the table's objectName
// (PopupMenuAdvStringGridProgram); its actions are named after the menu followed by AddClick,
// InsertClick, DeleteClick and DeleteAllClick (PopupMenuAdvStringGridProgramAddClick ...). They
// add a step at the end, insert an empty step at the selected row, delete the selected step and
// delete all steps, through the model. Both the menu and the table are found by these names.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QMenu;
class QTableWidget;
class QTableWidgetItem;
class StepTableModel;

class StepGrid : public QObject
{
    Q_OBJECT

public:
    // `table` gets model->dataColumns() + 1 columns and a row per step below the header row. The
    // grid is a child of the table unless `parent` is given; the model outlives both.
    StepGrid(QTableWidget *table, StepTableModel *model, QObject *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    StepTableModel *model() const { return m_model; }
    QMenu *popupMenu() const { return m_menu; }

    // Header row texts, column 0 first, in the language current when the page sets them.
    void setHeaderText(int column, const QString &text);
    void setHeaderTexts(const QStringList &texts);
    QString headerText(int column) const;
    // Column widths in pixels, column 0 first.
    void setColumnWidths(const QList<int> &widths);
    // The most characters that can be typed into a cell (9 on the program page).
    void setMaxTypedLength(int characters);
    // The data columns the operator may type into; all of them until the page says otherwise.
    // The others stay selectable, for a page that fills them by other means.
    void setTypedColumns(const QList<int> &columns);
    // Texts of the popup menu: 0 Chinese, 1 English.
    void ChangeLanguage(int language);

    // The step of the table's selected row, held within 1 .. the number of steps.
    int selectedStep() const;
    // Selects `step`, keeping the selected column when it is a data column.
    void selectStep(int step);

signals:
    // The operator committed a typed cell (grid row and column); sent also when the text stayed
    // the same, never for a change made by the model.
    void editingDone(int row, int column);

private:
    void onStepCountChanged(int steps);
    void onCellsChanged(int fromStep, int toStep);
    void onItemChanged(QTableWidgetItem *item);
    void keepCurrentOnData(int row, int column, int previousRow, int previousColumn);
    void showPopupMenu(const QPoint &at);
    QTableWidgetItem *fixedItem(const QString &text) const;
    Qt::ItemFlags dataFlags(int column) const;

    QTableWidget *m_table;
    StepTableModel *m_model;
    QMenu *m_menu;
    QList<int> m_typedColumns;
    class CellDelegate;
    CellDelegate *m_delegate;
};
