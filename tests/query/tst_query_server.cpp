// The query window listing the records server's rows: two stations deliver their runs to a real
// PostgreSQL server of the test's own, and the window lists them for all stations or one, with the
// station as a column, for its report and exports; with the server off it offers only local files.

#include "common/language.h"
#include "delivery/record_delivery.h"
#include "person_click.h"
#include "pg_server.h"
#include "program_objects.h"
#include "query/query_export.h"
#include "query/query_form.h"
#include "records/data_module.h"
#include "work/long_work.h"

#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds one stored step of a run from its time and set value. Every other field is fixed, so the
// runs differ only in time and set value, and the set value is what the grid's column 4 is checked
// against below.
QStringList step(const QString &when, const QString &setValue)
{
    return {when,
            QStringLiteral("CC"),
            setValue,
            QStringLiteral("V"),
            QStringLiteral("1.0000"),
            QStringLiteral("2.000"),
            QStringLiteral("0.500"),
            QStringLiteral("0.300"),
            QStringLiteral("PASS")};
}

void waitForTheWork(QWidget &window)
{
    // Polls for up to 30 s until no long work is registered for the window. A failed QVERIFY here
    // returns only from this helper, so the calling test goes on after recording the failure.
    QVERIFY(QTest::qWaitFor([&window] { return work::LongWork::running(&window) == nullptr; }, 30000));
}

} // namespace

class TestQueryServer : public QObject
{
    Q_OBJECT

    PgServer m_server;

    // The records server section of the program's settings, pointing at this test's own server.
    // The Host is the server's socket folder, and Enabled is written as 1 or 0, which decides
    // whether the window offers the server as a source at all.
    QString serverSection(bool enabled) const
    {
        return QStringLiteral("[RecordsServer]\nEnabled=%1\nHost=%2\nPort=%3\nDatabase=%4\nUser=%5\n")
            .arg(enabled ? 1 : 0)
            .arg(m_server.socketFolder())
            .arg(m_server.port())
            .arg(m_server.database(), m_server.user());
    }

    // A station of its own folder storing `runs` (time, set values) and delivering them.
    void deliver(const QString &station, const QList<QPair<QString, QStringList>> &runs)
    {
        // Each call gets a fresh temporary folder that is removed when the call returns, so the
        // two deliveries for lineB share no files, only the server.
        QTemporaryDir dir;
        // Every table's template file has to exist before the module opens the folder; a template
        // that cannot be written fails the call before any run is stored.
        for (const records::Table *table : records::allTables())
            QVERIFY(TDataModule1::writeTemplate(dir.filePath(table->templateFile), *table, nullptr));
        TDataModule1 module(dir.path());
        delivery::RecordDelivery delivery(m_server.settings(station), dir.path());
        // The delivery checks for new rows every 200 ms, which keeps the wait below short.
        delivery.setCheckInterval(200);
        // Each append the module stores is announced to the delivery through this connection. The
        // connection is made before start() and before any rows are appended.
        connect(&module, &TDataModule1::rowsStored, &delivery, &delivery::RecordDelivery::rowsStored);
        delivery.start();
        qint64 rows = 0;
        // Each run is opened, appended as one block of steps, and closed again. `rows` sums the
        // steps of all runs, for example 3 + 3 = 6 for lineA.
        for (const auto &run : runs) {
            QVERIFY(module.openDatabase(records::testTable(), QStringLiteral("Line")).ok);
            QList<QStringList> steps;
            for (const QString &value : run.second)
                steps.append(step(run.first, value));
            QVERIFY(module.appendRows(records::testTable(), steps, nullptr));
            module.closeDatabase(records::testTable());
            rows += steps.size();
        }
        qint64 delivered = 0;
        // The delivery reports a running row number, and the last one reported is kept.
        connect(&delivery, &delivery::RecordDelivery::delivered, this,
                [&delivered](const QString &, qint64 row) { delivered = row; });
        // Waits up to 15 s until the reported number equals all the rows stored in this call.
        QTRY_COMPARE_WITH_TIMEOUT(delivered, rows, 15000);
    }

private slots:
    void initTestCase()
    {
        // The whole test is skipped, not failed, where no PostgreSQL binaries are found.
        if (PgServer::binFolder().isEmpty())
            QSKIP("PostgreSQL is not installed (scripts/deps installs it)");
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        // Today's date with a trailing space, so a time can be appended to it to form a full time
        // stamp.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd "));
        // Today's nine rows come from lineA at 09:00 and 11:00 and from lineB at 10:00. Newest
        // first, that gives lineA 11:00 (4, 5, 6), then lineB 10:00 (7, 8, 9), then lineA 09:00
        // (1, 2, 3), the order checked by the first test.
        deliver(QStringLiteral("lineA"), {{today + QStringLiteral("09:00:00"), {"1.000", "2.000", "3.000"}},
                                          {today + QStringLiteral("11:00:00"), {"4.000", "5.000", "6.000"}}});
        deliver(QStringLiteral("lineB"), {{today + QStringLiteral("10:00:00"), {"7.000", "8.000", "9.000"}}});
        // Yesterday's run is outside the window's default range.
        deliver(QStringLiteral("lineB"),
                {{QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd ")) +
                      QStringLiteral("10:00:00"),
                  {"0.500"}}});
    }

    void listsTheServersRowsWithTheirStation()
    {
        ProgramObjects objects(serverSection(true));
        objects.session.Language = LangEnglish;
        // The local data module works on the program objects' own folder, which is where the
        // window lists its local files.
        TDataModule1 data(objects.dir->path());
        TQueryAutoTestForm form(*objects.context, data);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The window opens in local mode: the source list is shown, but the station list is hidden
        // until the server is chosen.
        waitForTheWork(form);
        QVERIFY(form.sourceList()->isVisible());
        QVERIFY(!form.stationList()->isVisible());

        // The operator picks the server as the source with the keyboard.
        form.sourceList()->setFocus();
        // One step down in the source list is the server entry. Choosing it switches the mode at
        // once and starts a query that the next wait lets finish.
        QTest::keyClick(form.sourceList(), Qt::Key_Down);
        QVERIFY(form.serverMode());
        waitForTheWork(form);
        QVERIFY(form.stationList()->isVisible());
        QVERIFY(!form.fileList()->isVisible());
        // Both delete buttons stay disabled while the server's rows are listed.
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("ButtonDelete"))->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("ButtonDeleteFile"))->isEnabled());

        // Newest run first, every station's, the station in the column after the number.
        QCOMPARE(form.gridRowCount(), 9);
        QCOMPARE(form.grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Station"));
        QStringList stations;
        QStringList values;
        for (int row = 0; row < 9; ++row) {
            stations.append(form.gridText(row, 1));
            values.append(form.gridText(row, 4));
        }
        // Within a run the steps keep their stored order; only whole runs are sorted newest first.
        QCOMPARE(stations, (QStringList{"lineA", "lineA", "lineA", "lineB", "lineB", "lineB", "lineA",
                                        "lineA", "lineA"}));
        QCOMPARE(values, (QStringList{"4.000", "5.000", "6.000", "7.000", "8.000", "9.000", "1.000", "2.000",
                                      "3.000"}));
        // The server grid has at least 12 columns, and column 11 is hidden from the operator.
        QVERIFY(form.grid()->isColumnHidden(11));
        // "All stations" plus lineA and lineB: lineB is listed once, although it delivered twice.
        QCOMPARE(form.stationList()->count(), 3);
        QCOMPARE(form.stationList()->itemText(0), QStringLiteral("All stations"));

        // The exports and the report take the station along.
        const query::ExportTable table = form.exportTable();
        QVERIFY2(table.headers.contains(QStringLiteral("Station")), qPrintable(table.headers.join(u'|')));
        // The exported rows carry the station as well; row 0 is the newest run, which is lineA's.
        QVERIFY(table.rows.value(0).contains(QStringLiteral("lineA")));
        const query::CrossTab report = form.crossTab();
        // The report's first cell is checked to contain the newest row's station.
        QVERIFY2(report.cells.value(0).value(0).contains(QLatin1String("lineA")),
                 qPrintable(report.cells.value(0).join(u'|')));

        // One station: chosen, then Query.
        form.stationList()->setCurrentIndex(form.stationList()->findText(QStringLiteral("lineB")));
        // Choosing the station alone does not query; the Query click does.
        personClick(form.findChild<QPushButton *>(QStringLiteral("ButtonQuery")));
        waitForTheWork(form);
        // Only lineB's run from today is listed, because yesterday's run lies outside the default
        // date range.
        QCOMPARE(form.gridRowCount(), 3);
        QCOMPARE(form.gridText(0, 1), QStringLiteral("lineB"));
        QCOMPARE(form.gridText(2, 4), QStringLiteral("9.000"));

        // Back to the local files: the local grid again, without a station column.
        QTest::keyClick(form.sourceList(), Qt::Key_Up);
        QVERIFY(!form.serverMode());
        waitForTheWork(form);
        // The local grid has 11 columns, one fewer than the server grid, because it has no station
        // column.
        QCOMPARE(form.grid()->model()->columnCount(), 11);
        // Deleting is enabled again once the local files are listed.
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("ButtonDelete"))->isEnabled());
    }

    void withTheServerOffOnlyLocalFiles()
    {
        // With Enabled=0 the source list stays hidden, and the window stays in local mode with the
        // local 11-column grid.
        ProgramObjects objects(serverSection(false));
        TDataModule1 data(objects.dir->path());
        TQueryAutoTestForm form(*objects.context, data);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        waitForTheWork(form);
        QVERIFY(!form.sourceList()->isVisible());
        QVERIFY(!form.serverMode());
        QCOMPARE(form.grid()->model()->columnCount(), 11);
    }
};

QTEST_MAIN(TestQueryServer)
#include "tst_query_server.moc"
