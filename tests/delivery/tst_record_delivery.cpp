// Delivery of the stored records to a real PostgreSQL server of the test's own: every row once with
// its station, file, row number, run and time; a resend that adds nothing; catching up after the
// server was away (also while the station was idle) and after the station was started again; and a
// record file deleted and made anew, whose rows are new rows on the server.

#include "delivery/record_delivery.h"
#include "delivery/server_settings.h"
#include "pg_server.h"
#include "records/data_module.h"
#include "records/record_tables.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using delivery::RecordDelivery;
using delivery::ServerState;

namespace {

QStringList testRow(const QString &stamp, int step)
{
    return {stamp,
            QStringLiteral("CC"),
            QStringLiteral("%1.000").arg(step),
            QStringLiteral("V"),
            QStringLiteral("1.2345"),
            QStringLiteral("2.000"),
            QStringLiteral("0.000"),
            QStringLiteral("0.500"),
            step % 3 == 0 ? QStringLiteral("Fail") : QStringLiteral("Pass")};
}

} // namespace

class TestRecordDelivery : public QObject
{
    Q_OBJECT

    PgServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_stationNumber = 0;
    QString m_station;

    delivery::ServerSettings settings() const { return m_server.settings(m_station); }

    std::unique_ptr<RecordDelivery> station(TDataModule1 *module = nullptr)
    {
        auto delivery = std::make_unique<RecordDelivery>(settings(), m_dir->path());
        delivery->setCheckInterval(200);
        if (module != nullptr)
            connect(module, &TDataModule1::rowsStored, delivery.get(), &RecordDelivery::rowsStored);
        delivery->start();
        return delivery;
    }

    // Stores one automatic-test run of `steps` steps into the file `name`, as the test page does.
    void storeRun(TDataModule1 &module, const QString &name, int steps)
    {
        QVERIFY(module.openDatabase(records::testTable(), name).ok);
        QList<QStringList> rows;
        const QString stamp = records::timeStamp();
        for (int k = 1; k <= steps; ++k)
            rows.append(testRow(stamp, k));
        QString error;
        QVERIFY2(module.appendRows(records::testTable(), rows, &error), qPrintable(error));
        module.closeDatabase(records::testTable());
    }

    // One value of the server, through a connection of the test's own.
    QVariant serverValue(const QString &sql)
    {
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("check"));
            db.setHostName(m_server.socketFolder());
            db.setPort(m_server.port());
            db.setDatabaseName(m_server.database());
            db.setUserName(m_server.user());
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(sql) && query.next())
                    value = query.value(0);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return value;
    }

    qint64 serverRows(const QString &table = QStringLiteral("loadmon_test_results"))
    {
        const QVariant v =
            serverValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE station = '%2'").arg(table, m_station));
        return v.isValid() ? v.toLongLong() : -1;
    }

private slots:
    void initTestCase()
    {
        if (PgServer::binFolder().isEmpty())
            QSKIP("PostgreSQL is not installed (scripts/deps installs it)");
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }

    void init()
    {
        if (!m_server.running())
            QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        for (const records::Table *table : records::allTables()) {
            QString error;
            QVERIFY2(TDataModule1::writeTemplate(m_dir->filePath(table->templateFile), *table, &error),
                     qPrintable(error));
        }
        m_station = QStringLiteral("station-%1").arg(++m_stationNumber);
    }

    void deliversEveryRowWithItsOrigin()
    {
        TDataModule1 module(m_dir->path());
        auto delivery = station(&module);
        storeRun(module, QStringLiteral("Line1"), 3);
        storeRun(module, QStringLiteral("Line1"), 2);
        QVERIFY(module.openDatabase(records::batteryTable(), QStringLiteral("Cell7")).ok);
        QString error;
        QVERIFY(module.appendRows(records::batteryTable(),
                                  {{QStringLiteral("2026-12-13 08:00:00"), QStringLiteral("12.0000"),
                                    QStringLiteral("2.0000"), QStringLiteral("0.00010")},
                                   {QStringLiteral("2026-12-13 08:00:01"), QStringLiteral("11.9000"),
                                    QStringLiteral("2.0000"), QStringLiteral("0.00066")}},
                                  &error));
        module.closeDatabase(records::batteryTable());

        QTRY_COMPARE_WITH_TIMEOUT(serverRows(), qint64(5), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverRows(QStringLiteral("loadmon_battery_samples")), qint64(2), 10000);
        QTRY_COMPARE(delivery->state(), ServerState::Online);
        QTRY_COMPARE(delivery->waiting(), qint64(0));

        // Each run has an id of its own, shared by its rows; the rows keep their numbers and texts.
        QCOMPARE(serverValue(
                     QStringLiteral("SELECT string_agg(local_id::text || ':' || setvalue || ':' || pass, ',' "
                                    "ORDER BY local_id) FROM loadmon_test_results WHERE station = '%1' "
                                    "AND database_name = 'Line1'")
                         .arg(m_station))
                     .toString(),
                 QStringLiteral("1:1.000:Pass,2:2.000:Pass,3:3.000:Fail,4:1.000:Pass,5:2.000:Pass"));
        QCOMPARE(serverValue(QStringLiteral("SELECT COUNT(DISTINCT run_id) FROM loadmon_test_results WHERE "
                                            "station = '%1' AND run_id <> ''")
                                 .arg(m_station))
                     .toInt(),
                 2);
        QCOMPARE(serverValue(QStringLiteral("SELECT COUNT(DISTINCT run_id) FROM loadmon_test_results WHERE "
                                            "station = '%1' AND local_id <= 3")
                                 .arg(m_station))
                     .toInt(),
                 1);
        // The time stamp is the station's local time with its offset: the same instant.
        const QDateTime local = QDateTime::fromString(QStringLiteral("2026-12-13 08:00:01"),
                                                      QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QCOMPARE(serverValue(QStringLiteral("SELECT EXTRACT(EPOCH FROM recorded_at)::bigint FROM "
                                            "loadmon_battery_samples WHERE station = '%1' AND local_id = 2")
                                 .arg(m_station))
                     .toLongLong(),
                 local.toSecsSinceEpoch());
        QCOMPARE(
            serverValue(QStringLiteral("SELECT capacity FROM loadmon_battery_samples WHERE station = '%1' "
                                       "AND local_id = 2")
                            .arg(m_station))
                .toString(),
            QStringLiteral("0.00066"));
        // The mark beside the file names the file's identity and the last delivered row.
        QFile mark(module.databasePath(records::testTable(), QStringLiteral("Line1")) +
                   QStringLiteral(".delivered"));
        QVERIFY(mark.open(QIODevice::ReadOnly));
        QCOMPARE(mark.readAll().split('\n').value(1), QByteArray("5"));
    }

    void resendingAddsNothing()
    {
        TDataModule1 module(m_dir->path());
        {
            auto delivery = station(&module);
            storeRun(module, QStringLiteral("Again"), 4);
            QTRY_COMPARE_WITH_TIMEOUT(serverRows(), qint64(4), 10000);
            QTRY_COMPARE(delivery->waiting(), qint64(0));
        }
        // The mark lost (as after a crash between the server's commit and the mark's write): the
        // rows go again, and the server keeps one of each.
        const QString markFile =
            module.databasePath(records::testTable(), QStringLiteral("Again")) + QStringLiteral(".delivered");
        QVERIFY(QFile::remove(markFile));
        auto delivery = station(&module);
        QSignalSpy delivered(delivery.get(), &RecordDelivery::delivered);
        QTRY_VERIFY_WITH_TIMEOUT(!delivered.isEmpty(), 10000);
        QCOMPARE(delivered.last().at(1).toLongLong(), qint64(4));
        QCOMPARE(serverRows(), qint64(4));
        QVERIFY(QFile::exists(markFile));
        storeRun(module, QStringLiteral("Again"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(serverRows(), qint64(5), 10000);
    }

    void catchesUpAfterTheServerWasAway()
    {
        TDataModule1 module(m_dir->path());
        auto delivery = station(&module);
        storeRun(module, QStringLiteral("Outage"), 2);
        QTRY_COMPARE_WITH_TIMEOUT(serverRows(), qint64(2), 10000);
        QTRY_COMPARE(delivery->state(), ServerState::Online);

        // Gone while the station is idle: the periodic check finds it out without a record to send.
        QVERIFY2(m_server.stop(), qPrintable(m_server.error()));
        QTRY_COMPARE_WITH_TIMEOUT(delivery->state(), ServerState::Offline, 10000);
        QVERIFY(!delivery->lastError().isEmpty());
        // The station goes on storing; the rows wait.
        for (int run = 0; run < 3; ++run)
            storeRun(module, QStringLiteral("Outage"), 10);
        QTRY_COMPARE(delivery->waiting(), qint64(30));
        QCOMPARE(delivery->state(), ServerState::Offline);

        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        QTRY_COMPARE_WITH_TIMEOUT(serverRows(), qint64(32), 10000);
        QTRY_COMPARE(delivery->waiting(), qint64(0));
        QCOMPARE(delivery->state(), ServerState::Online);
        // Oldest first: the server took them in the order of the file.
        QCOMPARE(
            serverValue(QStringLiteral("SELECT bool_and(ordered) FROM (SELECT local_id > lag(local_id, 1, 0) "
                                       "OVER (ORDER BY id) AS ordered FROM loadmon_test_results WHERE "
                                       "station = '%1') o")
                            .arg(m_station))
                .toBool(),
            true);
    }

    void catchesUpAfterTheStationStartsAgain()
    {
        TDataModule1 module(m_dir->path());
        {
            auto delivery = station(&module);
            storeRun(module, QStringLiteral("Restart"), 3);
            QTRY_COMPARE_WITH_TIMEOUT(serverRows(), qint64(3), 10000);
            QTRY_COMPARE(delivery->waiting(), qint64(0));
            QVERIFY2(m_server.stop(), qPrintable(m_server.error()));
            storeRun(module, QStringLiteral("Restart"), 5);
            QTRY_COMPARE(delivery->waiting(), qint64(5));
        }
        // The station is off; it stores nothing for the server, but its files keep the rows.
        storeRun(module, QStringLiteral("Restart"), 4);
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        QCOMPARE(serverRows(), qint64(3));

        auto delivery = station(&module);
        QTRY_COMPARE_WITH_TIMEOUT(serverRows(), qint64(12), 10000);
        QTRY_COMPARE(delivery->waiting(), qint64(0));
        QCOMPARE(serverValue(QStringLiteral("SELECT COUNT(DISTINCT local_id) FROM loadmon_test_results WHERE "
                                            "station = '%1'")
                                 .arg(m_station))
                     .toInt(),
                 12);
    }

    void aFileMadeAnewIsDeliveredAgain()
    {
        TDataModule1 module(m_dir->path());
        auto delivery = station(&module);
        storeRun(module, QStringLiteral("Remade"), 3);
        QTRY_COMPARE_WITH_TIMEOUT(serverRows(), qint64(3), 10000);
        // The operator deletes the file; its next run makes it anew from the template, numbering
        // its rows from 1 again, beside the old file's mark.
        const QString path = module.databasePath(records::testTable(), QStringLiteral("Remade"));
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        QVERIFY(QFile::exists(path + QStringLiteral(".delivered")));
        storeRun(module, QStringLiteral("Remade"), 2);
        QTRY_COMPARE_WITH_TIMEOUT(serverRows(), qint64(5), 10000);
        QCOMPARE(serverValue(QStringLiteral("SELECT COUNT(DISTINCT file_id) FROM loadmon_test_results WHERE "
                                            "station = '%1'")
                                 .arg(m_station))
                     .toInt(),
                 2);
        QTRY_COMPARE(delivery->waiting(), qint64(0));
    }

    void aServerThatIsNotThereLeavesTheRowsWaiting()
    {
        // Nothing listens on this socket: the station stores as ever, and counts what waits.
        TDataModule1 module(m_dir->path());
        delivery::ServerSettings s = settings();
        s.Host = m_dir->path();
        RecordDelivery delivery(s, m_dir->path());
        delivery.setCheckInterval(200);
        connect(&module, &TDataModule1::rowsStored, &delivery, &RecordDelivery::rowsStored);
        delivery.start();
        storeRun(module, QStringLiteral("Nowhere"), 7);
        QTRY_COMPARE(delivery.waiting(), qint64(7));
        QCOMPARE(delivery.state(), ServerState::Offline);
        QCOMPARE(serverRows(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestRecordDelivery)
#include "tst_record_delivery.moc"
