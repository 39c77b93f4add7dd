// The records server in the status bar: nothing while it is off; its state and the rows waiting, in
// both languages, while a real server of the test's own comes and goes under a storing station.

#include "app/records_server_status.h"
#include "common/language.h"
#include "pg_server.h"
#include "records/data_module.h"
#include "records/record_tables.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Two tests of RecordsServerStatus over a TDataModule1 in a temporary folder: one with delivery
// switched off, one against a PgServer that the test starts, stops and starts again.
class TestRecordsServerStatus : public QObject
{
    Q_OBJECT

private slots:
    void offShowsNothingAndConnectsNowhere()
    {
        QTemporaryDir dir;
        TDataModule1 data(dir.path());
        RecordsServerStatus status(data);
        delivery::ServerSettings settings;
        settings.Host = QStringLiteral("/nonexistent");
        // Apart from Host, the settings keep their defaults; applying them must create no delivery
        // and leave the status text empty.
        status.apply(settings);
        QVERIFY(status.delivery() == nullptr);
        QVERIFY(status.text().isEmpty());

        // A record file stored into holds its own table and nothing of the server's.
        QVERIFY(TDataModule1::writeTemplate(dir.filePath(QStringLiteral("testdb.dll")), records::testTable(),
                                            nullptr));
        QVERIFY(data.openDatabase(records::testTable(), QStringLiteral("Line")).ok);
        QString error;
        QVERIFY2(data.appendRows(records::testTable(),
                                 {{records::timeStamp(), QStringLiteral("CC"), QStringLiteral("1.000"),
                                   QStringLiteral("V"), QStringLiteral("1.0000"), QStringLiteral("2.000"),
                                   QStringLiteral("0.500"), QStringLiteral("PASS")}},
                                 &error),
                 qPrintable(error));
        data.closeDatabase(records::testTable());
        QStringList tables;
        {
            // The handle and its query live only inside this block, so both are gone before
            // removeDatabase; removing a connection that is still in use makes Qt warn.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
            db.setDatabaseName(data.databasePath(records::testTable(), QStringLiteral("Line")));
            QVERIFY(db.open());
            QSqlQuery query(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), db);
            while (query.next())
                tables << query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        // sqlite_sequence is the table SQLite adds for an AUTOINCREMENT key, so these two names
        // mean the store added nothing of the server's.
        QCOMPARE(tables, (QStringList{records::testTable().name, QStringLiteral("sqlite_sequence")}));
    }

    void showsTheStateAndTheRowsWaiting()
    {
        // Without PostgreSQL binaries there is no server to start, so the test is skipped rather
        // than failed.
        if (PgServer::binFolder().isEmpty())
            QSKIP("PostgreSQL is not installed (scripts/deps installs it)");
        PgServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        QTemporaryDir dir;
        QVERIFY(TDataModule1::writeTemplate(dir.filePath(QStringLiteral("testdb.dll")), records::testTable(),
                                            nullptr));
        TDataModule1 data(dir.path());
        RecordsServerStatus status(data);
        status.ChangeLanguage(LangEnglish);
        status.apply(server.settings());
        QVERIFY(status.delivery() != nullptr);
        // The status changes asynchronously, so the text is polled for up to 10 s rather than
        // compared once.
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("Server: online"), 10000);

        // The server goes away while the station is idle; the check notices, the runs stored meanwhile wait.
        QVERIFY2(server.stop(), qPrintable(server.error()));
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("Server: offline, 0 waiting"), 10000);
        // The tooltip carries the connection error, while the text shows only the state and the
        // count.
        QTRY_VERIFY_WITH_TIMEOUT(status.toolTip().contains(QLatin1String("No such file")), 10000);
        QVERIFY(data.openDatabase(records::testTable(), QStringLiteral("Line")).ok);
        QList<QStringList> rows;
        // Four rows stored while offline; the status must count them once the file is closed.
        for (int k = 0; k < 4; ++k)
            rows.append({records::timeStamp(), QStringLiteral("CC"), QStringLiteral("1.000"),
                         QStringLiteral("V"), QStringLiteral("1.0000"), QStringLiteral("2.000"),
                         QStringLiteral("0.000"), QStringLiteral("0.100"), QStringLiteral("Pass")});
        QVERIFY(data.appendRows(records::testTable(), rows, nullptr));
        data.closeDatabase(records::testTable());
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("Server: offline, 4 waiting"), 10000);
        status.ChangeLanguage(LangChinese);
        // QCOMPARE, not a timed retry: the language change redraws the text at once with the same
        // count of 4.
        QCOMPARE(status.text(), QStringLiteral("服务器：离线，待传 4"));

        QVERIFY2(server.start(), qPrintable(server.error()));
        // Reconnecting gets a longer timeout, 15 s, than the earlier waits.
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("服务器：在线"), 15000);
        // Once back online, the four rows stored while offline are expected to have left the
        // queue, so waiting() reads 0.
        QCOMPARE(status.delivery()->waiting(), qint64(0));
    }
};

QTEST_MAIN(TestRecordsServerStatus)
#include "tst_records_server_status.moc"
