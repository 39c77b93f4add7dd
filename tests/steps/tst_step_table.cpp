// Step tables: the model's batch spread, row operations and step-count change at both limits,
// batch fill and clear, the typed-cell rule; and the grid on a real QTableWidget: fixed header
// row and step column, popup menu, typing limit and the operator-only editing-done report.

#include "steps/step_grid.h"
#include "steps/step_table_model.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

class TestStepTable : public QObject
{
    Q_OBJECT

private slots:
    void spread_data();
    void spread();
    void spreadDownwardMatchesUpward_data();
    void spreadDownwardMatchesUpward();
    void rowOperations_data();
    void rowOperations();
    void fillAndClear_data();
    void fillAndClear();
    void normaliseNumberCell_data();
    void normaliseNumberCell();

    void gridFixedRowAndColumn();
    void gridPopupMenu_data();
    void gridPopupMenu();
    void gridMenuTexts_data();
    void gridMenuTexts();
    void gridTypingCutAtMaxLength();
    void gridEditingDoneForOperatorOnly();
};

namespace {

// "a1" .. "an": the column 1 texts of a marked table of n steps; column 2 holds "b1" .. "bn".
QStringList marks(int steps, int from = 1)
{
    QStringList texts;
    for (int step = from; step < from + steps; ++step)
        texts.append(QStringLiteral("a%1").arg(step));
    return texts;
}

void mark(StepTableModel &model, int steps)
{
    model.setStepCount(steps);
    for (int step = 1; step <= steps; ++step) {
        model.setCell(step, 1, QStringLiteral("a%1").arg(step));
        model.setCell(step, 2, QStringLiteral("b%1").arg(step));
    }
}

// Runs "add", "insert <step>", "delete <step>", "deleteAll" or "count <steps>".
void apply(StepTableModel &model, const QString &operation)
{
    const QStringList words = operation.split(u' ');
    const int argument = words.size() > 1 ? words.at(1).toInt() : 0;
    if (words.at(0) == u"add")
        model.addRow();
    else if (words.at(0) == u"insert")
        model.insertRow(argument);
    else if (words.at(0) == u"delete")
        model.deleteRow(argument);
    else if (words.at(0) == u"deleteAll")
        model.deleteAll();
    else if (words.at(0) == u"count")
        model.setStepCount(argument);
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + operation));
}

QStringList gridColumn(const QTableWidget &table, int column)
{
    QStringList texts;
    for (int row = 1; row < table.rowCount(); ++row)
        texts.append(table.item(row, column)->text());
    return texts;
}

// The program page's table: two data columns, popup menu named after AdvStringGridProgram.
struct ProgramGrid
{
    explicit ProgramGrid(int steps)
    {
        table.setObjectName(QStringLiteral("AdvStringGridProgram"));
        mark(model, steps);
        grid = new StepGrid(&table, &model);
        grid->setHeaderTexts(
            {QStringLiteral("Step"), QStringLiteral("Set Value(V)"), QStringLiteral("Delay(S)")});
        grid->setMaxTypedLength(9);
    }

    QAction *action(const char *name)
    {
        return table.findChild<QAction *>(QStringLiteral("PopupMenuAdvStringGridProgram") +
                                          QLatin1String(name));
    }

    // Opens the in-place editor of a cell, types `text` and commits it with Return.
    void type(int row, int column, const QString &text)
    {
        table.setCurrentCell(row, column);
        table.editItem(table.item(row, column));
        auto *editor = table.findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!table.findChild<QLineEdit *>() || !table.findChild<QLineEdit *>()->isVisible());
    }

    StepTableModel model{2};
    QTableWidget table;
    StepGrid *grid;
};

} // namespace

void TestStepTable::spread_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("vFrom");
    QTest::addColumn<double>("vTo");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("1 .. 2 over steps 1 .. 5")
        << 5 << 1 << 5 << 1.0 << 2.0 << "." << QStringList{"1.000", "1.250", "1.500", "1.750", "2.000"};
    QTest::newRow("one step writes vFrom")
        << 6 << 5 << 5 << 3.0 << 8.0 << "." << QStringList{"", "", "", "", "3.000", ""};
    QTest::newRow("downwards: vFrom at the higher step")
        << 10 << 9 << 3 << 7.0 << 1.0 << "."
        << QStringList{"", "", "1.000", "2.000", "3.000", "4.000", "5.000", "6.000", "7.000", ""};
    QTest::newRow("comma separator") << 3 << 1 << 3 << 0.5 << 1.5 << ","
                                     << QStringList{"0,500", "1,000", "1,500"};
    // vFrom + (vTo - vFrom) at the last step is 5.70949..., which would show 5.709.
    QTest::newRow("last step exactly vTo")
        << 6 << 1 << 6 << 24.8247 << 5.7095 << "."
        << QStringList{"24.825", "21.002", "17.179", "13.356", "9.533", "5.710"};
    QTest::newRow("range beyond the table writes the steps it has")
        << 3 << 2 << 5 << 0.0 << 3.0 << "." << QStringList{"", "0.000", "1.000"};
    QTest::newRow("negative values stay")
        << 3 << 1 << 3 << -1.0 << 1.0 << "." << QStringList{"-1.000", "0.000", "1.000"};
}

void TestStepTable::spread()
{
    QFETCH(int, steps);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, vFrom);
    QFETCH(double, vTo);
    QFETCH(QString, decimal);
    QFETCH(QStringList, expected);

    StepTableModel model(2);
    model.setStepCount(steps);
    model.setCell(1, 2, QStringLiteral("kept"));
    QSignalSpy changed(&model, &StepTableModel::cellsChanged);
    model.batchSpread(1, from, to, vFrom, vTo, decimal);

    QCOMPARE(model.columnTexts(1), expected);
    QCOMPARE(model.cell(1, 2), QStringLiteral("kept"));
    QCOMPARE(changed.size(), 1);
}

void TestStepTable::spreadDownwardMatchesUpward_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<double>("atLow");
    QTest::addColumn<double>("atHigh");

    QTest::newRow("3 .. 9") << 3 << 9 << 2.0 << 11.0;
    // Values for which the two directions of the plain formula round step 5 apart.
    QTest::newRow("3 .. 8, rounding edge") << 3 << 8 << 0.5489 << 9.2979;
    QTest::newRow("1 .. 7, rounding edge") << 1 << 7 << 3.8281 << 14.8957;
    QTest::newRow("whole table") << 1 << 200 << 0.1 << 0.7;
}

void TestStepTable::spreadDownwardMatchesUpward()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(double, atLow);
    QFETCH(double, atHigh);

    StepTableModel upward(1);
    StepTableModel downward(1);
    upward.setStepCount(200);
    downward.setStepCount(200);
    upward.batchSpread(1, low, high, atLow, atHigh, QStringLiteral("."));
    downward.batchSpread(1, high, low, atHigh, atLow, QStringLiteral("."));

    QCOMPARE(downward.columnTexts(1), upward.columnTexts(1));
    QCOMPARE(upward.cell(low, 1), StepTableModel::formatNumber(atLow, QStringLiteral(".")));
    QCOMPARE(upward.cell(high, 1), StepTableModel::formatNumber(atHigh, QStringLiteral(".")));
}

void TestStepTable::rowOperations_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("expected"); // column 1 afterwards; column 2 follows it
    QTest::addColumn<int>("resets");           // batch range resets reported

    QTest::newRow("add at 1") << 1 << QStringList{"add"} << QStringList{"a1", ""} << 1;
    QTest::newRow("add at 200 changes nothing") << 200 << QStringList{"add"} << marks(200) << 0;
    QTest::newRow("insert at 200 changes nothing") << 200 << QStringList{"insert 5"} << marks(200) << 0;
    QTest::newRow("insert in the middle")
        << 3 << QStringList{"insert 2"} << QStringList{"a1", "", "a2", "a3"} << 1;
    QTest::newRow("insert before the only step")
        << 1 << QStringList{"insert 1"} << QStringList{"", "a1"} << 1;
    QTest::newRow("insert at the last step")
        << 3 << QStringList{"insert 3"} << QStringList{"a1", "a2", "", "a3"} << 1;
    QTest::newRow("insert at 199 reaches 200")
        << 199 << QStringList{"insert 199"} << marks(198) + QStringList{"", "a199"} << 1;
    QTest::newRow("insert outside the table") << 3 << QStringList{"insert 4"} << marks(3) << 0;
    QTest::newRow("delete at 1 empties the step") << 1 << QStringList{"delete 1"} << QStringList{""} << 0;
    QTest::newRow("delete in the middle") << 3 << QStringList{"delete 2"} << QStringList{"a1", "a3"} << 1;
    QTest::newRow("delete the first") << 3 << QStringList{"delete 1"} << QStringList{"a2", "a3"} << 1;
    QTest::newRow("delete the last") << 3 << QStringList{"delete 3"} << QStringList{"a1", "a2"} << 1;
    QTest::newRow("delete at 200") << 200 << QStringList{"delete 1"} << marks(199, 2) << 1;
    QTest::newRow("delete outside the table") << 3 << QStringList{"delete 0"} << marks(3) << 0;
    QTest::newRow("delete all") << 5 << QStringList{"deleteAll"} << QStringList{""} << 1;
    QTest::newRow("delete all at 1 empties the step")
        << 1 << QStringList{"deleteAll"} << QStringList{""} << 0;
    QTest::newRow("count grows with empty steps")
        << 3 << QStringList{"count 5"} << QStringList{"a1", "a2", "a3", "", ""} << 1;
    QTest::newRow("count shrinks") << 5 << QStringList{"count 2"} << QStringList{"a1", "a2"} << 1;
    QTest::newRow("cut steps are gone")
        << 5 << QStringList{"count 2", "count 4"} << QStringList{"a1", "a2", "", ""} << 2;
    QTest::newRow("same count reports nothing") << 3 << QStringList{"count 3"} << marks(3) << 0;
    QTest::newRow("count below 1 is 1") << 3 << QStringList{"count 0"} << QStringList{"a1"} << 1;
    QTest::newRow("count above 200 is 200")
        << 3 << QStringList{"count 250"} << marks(3) + QStringList(197, QString()) << 1;
}

void TestStepTable::rowOperations()
{
    QFETCH(int, steps);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, expected);
    QFETCH(int, resets);

    StepTableModel model(2);
    mark(model, steps);
    QSignalSpy rangeReset(&model, &StepTableModel::batchRangeReset);
    QSignalSpy countChanged(&model, &StepTableModel::stepCountChanged);
    for (const QString &operation : operations)
        apply(model, operation);

    QCOMPARE(model.stepCount(), expected.size());
    QCOMPARE(model.columnTexts(1), expected);
    QStringList second = expected;
    second.replaceInStrings(QStringLiteral("a"), QStringLiteral("b"));
    QCOMPARE(model.columnTexts(2), second);
    QCOMPARE(rangeReset.size(), resets);
    QCOMPARE(countChanged.size(), resets);
    if (resets > 0) {
        QCOMPARE(rangeReset.last(), (QVariantList{1, model.stepCount()}));
        QCOMPARE(countChanged.last(), QVariantList{model.stepCount()});
    }
}

void TestStepTable::fillAndClear_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");

    QTest::newRow("fill 2 .. 4") << "fill" << 2 << 4 << QStringList{"a1", "a2", "a3", "a4", "a5"}
                                 << QStringList{"b1", "1.000", "1.000", "1.000", "b5"};
    QTest::newRow("fill 4 .. 2") << "fill" << 4 << 2 << QStringList{"a1", "a2", "a3", "a4", "a5"}
                                 << QStringList{"b1", "1.000", "1.000", "1.000", "b5"};
    QTest::newRow("clear 2 .. 3") << "clear" << 2 << 3 << QStringList{"a1", "", "", "a4", "a5"}
                                  << QStringList{"b1", "", "", "b4", "b5"};
    QTest::newRow("clear 5 .. 1") << "clear" << 5 << 1 << QStringList(5, QString())
                                  << QStringList(5, QString());
    QTest::newRow("clear one step") << "clear" << 3 << 3 << QStringList{"a1", "a2", "", "a4", "a5"}
                                    << QStringList{"b1", "b2", "", "b4", "b5"};
    QTest::newRow("clear column 1 only") << "clear1" << 1 << 2 << QStringList{"", "", "a3", "a4", "a5"}
                                         << QStringList{"b1", "b2", "b3", "b4", "b5"};
}

void TestStepTable::fillAndClear()
{
    QFETCH(QString, operation);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);

    StepTableModel model(2);
    mark(model, 5);
    if (operation == u"fill")
        model.batchFill(2, from, to, QStringLiteral("1.000"));
    else if (operation == u"clear")
        model.batchClear({1, 2}, from, to);
    else
        model.batchClear({1}, from, to);

    QCOMPARE(model.columnTexts(1), first);
    QCOMPARE(model.columnTexts(2), second);
    QCOMPARE(model.stepCount(), 5);
}

void TestStepTable::normaliseNumberCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<bool>("negativeStays");
    QTest::addColumn<QString>("expected");

    QTest::newRow("negative becomes 0") << "-3"
                                        << "." << false << "0.000";
    QTest::newRow("unit cut off") << "2.5V"
                                  << "." << false << "2.500";
    QTest::newRow("empty") << ""
                           << "." << false << "0.000";
    QTest::newRow("no number") << "abc"
                               << "." << false << "0.000";
    QTest::newRow("garbage inside") << "1.2x3"
                                    << "." << false << "0.000";
    QTest::newRow("separator last") << "7."
                                    << "." << false << "7.000";
    QTest::newRow("rounded to 3 places") << "1.23456"
                                         << "." << false << "1.235";
    QTest::newRow("exponent") << "1E3"
                              << "." << false << "1000.000";
    QTest::newRow("comma system") << "2,5"
                                  << "," << false << "2,500";
    QTest::newRow("comma system, unit cut off") << "2,5A"
                                                << "," << false << "2,500";
    QTest::newRow("point on a comma system") << "2.5"
                                             << "," << false << "0,000";
    QTest::newRow("negative zero") << "-0"
                                   << "." << false << "0.000";
    QTest::newRow("negative stays on the test page") << "-3"
                                                     << "." << true << "-3.000";
    QTest::newRow("tiny negative shows 0") << "-0.0001"
                                           << "." << true << "0.000";
}

void TestStepTable::normaliseNumberCell()
{
    QFETCH(QString, text);
    QFETCH(QString, decimal);
    QFETCH(bool, negativeStays);
    QFETCH(QString, expected);

    QCOMPARE(StepTableModel::normaliseNumberCell(
                 text, decimal, negativeStays ? NegativeCells::Stay : NegativeCells::BecomeZero),
             expected);
}

void TestStepTable::gridFixedRowAndColumn()
{
    ProgramGrid program(3);
    QTableWidget &table = program.table;
    program.grid->setTypedColumns({2});

    QVERIFY(table.horizontalHeader()->isHidden());
    QVERIFY(table.verticalHeader()->isHidden());
    QCOMPARE(table.columnCount(), 3);
    QCOMPARE(table.rowCount(), 4);
    QStringList header;
    for (int column = 0; column < 3; ++column)
        header.append(table.item(0, column)->text());
    QCOMPARE(header, (QStringList{"Step", "Set Value(V)", "Delay(S)"}));
    QCOMPARE(gridColumn(table, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(gridColumn(table, 1), marks(3));

    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem *item = table.item(row, column);
            QCOMPARE(Qt::Alignment(item->textAlignment()), Qt::AlignCenter);
            const bool fixed = row == 0 || column == 0;
            QCOMPARE(bool(item->flags() & Qt::ItemIsSelectable), !fixed);
            QCOMPARE(bool(item->flags() & Qt::ItemIsEditable), !fixed && column == 2);
        }
    }

    program.model.setStepCount(5);
    QCOMPARE(gridColumn(table, 0), (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(gridColumn(table, 1), marks(3) + QStringList(2, QString()));
    QVERIFY(table.item(5, 2)->flags() & Qt::ItemIsEditable);
    QVERIFY(!(table.item(5, 1)->flags() & Qt::ItemIsEditable));
    QVERIFY(!(table.item(5, 0)->flags() & Qt::ItemIsSelectable));

    // Neither a click nor a key makes a fixed cell the selected one.
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.setCurrentCell(2, 1);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(table.item(0, 2)).center());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(table.item(4, 0)).center());
    QCOMPARE(table.currentRow(), 2);
    QCOMPARE(table.currentColumn(), 1);
    table.setCurrentCell(1, 2);
    QTest::keyClick(&table, Qt::Key_Up);
    QTest::keyClick(&table, Qt::Key_Home);
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(table.currentColumn(), 2);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(table.item(4, 1)).center());
    QCOMPARE(program.grid->selectedStep(), 4);

    program.model.setStepCount(2);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(gridColumn(table, 0), (QStringList{"1", "2"}));
    QCOMPARE(table.item(0, 2)->text(), QStringLiteral("Delay(S)"));
}

void TestStepTable::gridPopupMenu_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected"); // column 1 afterwards

    QTest::newRow("add") << 3 << 2 << "AddClick" << QStringList{"a1", "a2", "a3", ""};
    QTest::newRow("insert at the selected row")
        << 4 << 3 << "InsertClick" << QStringList{"a1", "a2", "", "a3", "a4"};
    QTest::newRow("insert at 200") << 200 << 3 << "InsertClick" << marks(200);
    QTest::newRow("delete the selected row") << 4 << 2 << "DeleteClick" << QStringList{"a1", "a3", "a4"};
    QTest::newRow("delete the only row") << 1 << 1 << "DeleteClick" << QStringList{""};
    QTest::newRow("delete all") << 4 << 2 << "DeleteAllClick" << QStringList{""};
}

void TestStepTable::gridPopupMenu()
{
    QFETCH(int, steps);
    QFETCH(int, selected);
    QFETCH(QString, action);
    QFETCH(QStringList, expected);

    ProgramGrid program(steps);
    QCOMPARE(program.grid->popupMenu()->objectName(), QStringLiteral("PopupMenuAdvStringGridProgram"));
    program.table.setCurrentCell(selected, 1);
    QCOMPARE(program.grid->selectedStep(), selected);
    QSignalSpy edited(program.grid, &StepGrid::editingDone);
    QSignalSpy itemChanged(&program.table, &QTableWidget::itemChanged);

    QAction *item = program.action(qPrintable(action));
    QVERIFY(item);
    item->trigger();

    QCOMPARE(program.model.columnTexts(1), expected);
    QCOMPARE(gridColumn(program.table, 1), expected);
    QStringList second = expected;
    QCOMPARE(gridColumn(program.table, 2), second.replaceInStrings(QStringLiteral("a"), QStringLiteral("b")));
    QStringList numbers;
    for (int step = 1; step <= int(expected.size()); ++step)
        numbers.append(QString::number(step));
    QCOMPARE(gridColumn(program.table, 0), numbers);
    QCOMPARE(edited.size(), 0);
    QCOMPARE(itemChanged.size(), 0);
}

void TestStepTable::gridMenuTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // menu order, "-" for the separator

    QTest::newRow("Chinese") << 0
                             << QStringList{"增加行(&X)", "插入行(&Y)", "删除行(&Z)", "-", "删除所有行(&A)"};
    QTest::newRow("English") << 1
                             << QStringList{"Add A Row(&X)", "Insert A Row(&Y)", "Delete A Row(&Z)", "-",
                                            "Delete All Rows(&A)"};
}

void TestStepTable::gridMenuTexts()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);

    ProgramGrid program(1);
    program.grid->ChangeLanguage(1 - language);
    program.grid->ChangeLanguage(language);
    QStringList shown;
    for (const QAction *action : program.grid->popupMenu()->actions())
        shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(shown, texts);
    QCOMPARE(program.grid->popupMenu()->actions().at(4)->objectName(),
             QStringLiteral("PopupMenuAdvStringGridProgramDeleteAllClick"));
}

void TestStepTable::gridTypingCutAtMaxLength()
{
    ProgramGrid program(2);
    program.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.table));
    QSignalSpy edited(program.grid, &StepGrid::editingDone);

    program.type(2, 1, QStringLiteral("1234567890.5"));

    QCOMPARE(program.model.cell(2, 1), QStringLiteral("123456789"));
    QCOMPARE(program.table.item(2, 1)->text(), QStringLiteral("123456789"));
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.at(0), (QVariantList{2, 1}));
}

void TestStepTable::gridEditingDoneForOperatorOnly()
{
    ProgramGrid program(3);
    program.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program.table));
    // The page's EditingDone handler: rewrites the typed number as the system shows it.
    QSignalSpy edited(program.grid, &StepGrid::editingDone);
    connect(program.grid, &StepGrid::editingDone, program.grid, [&program](int row, int column) {
        program.model.setCell(row, column,
                              StepTableModel::normaliseNumberCell(program.model.cell(row, column), "."));
    });

    program.model.setCell(1, 1, QStringLiteral("4"));
    program.model.batchSpread(2, 1, 3, 1.0, 2.0, QStringLiteral("."));
    program.model.insertRow(2);
    program.model.batchClear({1}, 3, 3);
    program.grid->setHeaderText(1, QStringLiteral("Set Value(A)"));
    QCOMPARE(edited.size(), 0);
    QCOMPARE(gridColumn(program.table, 1), (QStringList{"4", "", "", "a3"}));
    QCOMPARE(gridColumn(program.table, 2), (QStringList{"1.000", "", "1.500", "2.000"}));

    program.type(3, 1, QStringLiteral("2.5V"));
    QCOMPARE(edited.size(), 1);
    QCOMPARE(program.model.cell(3, 1), QStringLiteral("2.500"));
    QCOMPARE(program.table.item(3, 1)->text(), QStringLiteral("2.500"));

    // A commit of the text already shown is an edit all the same: the stored "4" becomes "4.000".
    program.table.setCurrentCell(1, 1);
    program.table.editItem(program.table.item(1, 1));
    auto *editor = program.table.findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(edited.size(), 2);
    QCOMPARE(edited.last(), (QVariantList{1, 1}));
    QCOMPARE(program.table.item(1, 1)->text(), QStringLiteral("4.000"));
}

QTEST_MAIN(TestStepTable)
#include "tst_step_table.moc"
