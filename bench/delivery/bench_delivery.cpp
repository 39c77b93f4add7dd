// bench_delivery [--stations N] [--minutes M] [--outage-s S]
//
// N station processes (default 20), each with its own record folder, store a 10-step automatic-test
// run every second for M minutes (default 10) through the records library as the test page does,
// and deliver them to one PostgreSQL server of the bench's own. The server is stopped for S seconds
// (default 30) and started again twice, at a third and at two thirds of the run. At the end every
// station waits until nothing is left to deliver. Printed, one line per figure: rows made, rows on
// the server, duplicates and missing rows, the longest catch-up after a restart (from the restart
// until every station has nothing waiting), the p99 delivery delay of the runs stored while the
// server was up, the longest stall of a station's event loop, and the longest local store of a run
// (wall time, and the part of it the station's thread was on a core).

#include "delivery/record_delivery.h"
#include "pg_server.h"
#include "records/data_module.h"
#include "records/record_tables.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The CPU time the calling thread has had, in ms: beside the wall time of a piece of work, it tells
// the work from the wait for a core.
qint64 threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

QString argument(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

// ---- one station --------------------------------------------------------------------------------

int runStation(const QStringList &args)
{
    const QString folder = argument(args, QStringLiteral("--folder"), {});
    const int seconds = argument(args, QStringLiteral("--seconds"), QStringLiteral("60")).toInt();
    delivery::ServerSettings settings;
    settings.Enabled = true;
    settings.Host = argument(args, QStringLiteral("--host"), {});
    settings.Port = argument(args, QStringLiteral("--port"), QStringLiteral("0")).toInt();
    settings.Database = argument(args, QStringLiteral("--database"), {});
    settings.User = argument(args, QStringLiteral("--user"), {});
    settings.Station = argument(args, QStringLiteral("--name"), {});

    QTextStream out(stdout);
    TDataModule1 module(folder);
    delivery::RecordDelivery delivery(settings, folder);
    QObject::connect(&module, &TDataModule1::rowsStored, &delivery, &delivery::RecordDelivery::rowsStored);

    // The last row of each run and when it was stored; a run is delivered when the server holds it.
    QMap<qint64, qint64> pending; // last row -> stored at
    QList<QPair<qint64, qint64>> delays;
    QObject::connect(&delivery, &delivery::RecordDelivery::delivered, [&](const QString &, qint64 row) {
        const qint64 t = now();
        while (!pending.isEmpty() && pending.firstKey() <= row) {
            delays.append({pending.first(), t - pending.first()});
            pending.erase(pending.begin());
        }
    });
    bool wasOffline = false;
    bool producing = true;
    QObject::connect(&delivery, &delivery::RecordDelivery::stateChanged,
                     [&](delivery::ServerState state, qint64 waiting, const QString &) {
                         if (state == delivery::ServerState::Offline && !wasOffline) {
                             wasOffline = true;
                             out << "offline " << now() << Qt::endl;
                         } else if (state == delivery::ServerState::Online && waiting == 0 && wasOffline) {
                             wasOffline = false;
                             out << "drained " << now() << Qt::endl;
                         }
                         if (!producing && state == delivery::ServerState::Online && waiting == 0)
                             QCoreApplication::quit();
                     });

    // The event loop's stalls: a 10 ms timer that should fire every 10 ms.
    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart() - 10); });

    int runNumber = 0;
    qint64 lastRow = 0;
    qint64 made = 0;
    QTimer runs;
    runs.setInterval(1000);
    qint64 longestStore = 0;
    qint64 longestStoreCpu = 0; // the CPU time the GUI thread spent in that store
    QObject::connect(&runs, &QTimer::timeout, [&] {
        QElapsedTimer storing;
        storing.start();
        const qint64 cpuBefore = threadCpuMs();
        if (!module.openDatabase(records::testTable(), QStringLiteral("Line")).ok)
            return;
        ++runNumber;
        const QString stamp = records::timeStamp();
        QList<QStringList> rows;
        for (int step = 1; step <= 10; ++step)
            rows.append({stamp, QStringLiteral("CC"), QStringLiteral("%1.%2").arg(runNumber).arg(step),
                         QStringLiteral("V"), QStringLiteral("1.2345"), QStringLiteral("2.000"),
                         QStringLiteral("0.000"), QStringLiteral("0.100"), QStringLiteral("Pass")});
        QString error;
        if (module.appendRows(records::testTable(), rows, &error)) {
            made += rows.size();
            lastRow += rows.size();
            pending.insert(lastRow, now());
        }
        module.closeDatabase(records::testTable());
        const qint64 took = storing.elapsed();
        if (took > longestStore) {
            longestStore = took;
            longestStoreCpu = threadCpuMs() - cpuBefore;
        }
    });
    QTimer::singleShot(seconds * 1000, [&] {
        runs.stop();
        producing = false;
        if (delivery.state() == delivery::ServerState::Online && delivery.waiting() == 0 && pending.isEmpty())
            QCoreApplication::quit();
    });
    // Whatever happens, the station ends two minutes after its last run.
    QTimer::singleShot((seconds + 120) * 1000, [] { QCoreApplication::quit(); });

    delivery.start();
    sinceTick.start();
    ticker.start();
    runs.start();
    QCoreApplication::exec();
    ticker.stop();
    out << "made " << made << Qt::endl;
    out << "stall " << longestStall << Qt::endl;
    out << "store " << longestStore << " " << longestStoreCpu << Qt::endl;
    for (const auto &d : std::as_const(delays))
        out << "delay " << d.first << ' ' << d.second << Qt::endl;
    return 0;
}

// ---- the line -----------------------------------------------------------------------------------

struct Station
{
    std::unique_ptr<QProcess> process;
    QByteArray output;
};

int runLine(const QStringList &args)
{
    const int stations = argument(args, QStringLiteral("--stations"), QStringLiteral("20")).toInt();
    const double minutes = argument(args, QStringLiteral("--minutes"), QStringLiteral("10")).toDouble();
    const int outageS = argument(args, QStringLiteral("--outage-s"), QStringLiteral("30")).toInt();
    const int seconds = int(minutes * 60);
    QTextStream out(stdout);

    PgServer server;
    if (!server.start()) {
        out << "error: " << server.error() << Qt::endl;
        return 1;
    }
    QTemporaryDir root;
    if (::geteuid() == 0)
        QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFileDevice::ExeOther);
    std::vector<Station> line(size_t(std::max(stations, 1)));
    for (int i = 0; i < int(line.size()); ++i) {
        const QString folder = root.filePath(QStringLiteral("station%1").arg(i + 1));
        QDir().mkpath(folder);
        for (const records::Table *table : records::allTables())
            TDataModule1::writeTemplate(QDir(folder).filePath(table->templateFile), *table, nullptr);
        line[size_t(i)].process = std::make_unique<QProcess>();
        line[size_t(i)].process->setProcessChannelMode(QProcess::SeparateChannels);
        line[size_t(i)].process->setStandardErrorFile(QProcess::nullDevice());
        line[size_t(i)].process->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--station"), QStringLiteral("--folder"), folder, QStringLiteral("--seconds"),
             QString::number(seconds), QStringLiteral("--name"), QStringLiteral("station%1").arg(i + 1),
             QStringLiteral("--host"), server.socketFolder(), QStringLiteral("--port"),
             QString::number(server.port()), QStringLiteral("--database"), server.database(),
             QStringLiteral("--user"), server.user()});
    }
    const qint64 begin = now();
    QList<QPair<qint64, qint64>> outages; // stopped at, started again at
    for (const double share : {1.0 / 3, 2.0 / 3}) {
        const qint64 at = begin + qint64(share * seconds * 1000);
        while (now() < at) {
            for (Station &s : line)
                s.output += s.process->readAllStandardOutput();
            QThread::msleep(200);
        }
        const qint64 stopped = now();
        if (!server.stop())
            out << "error: " << server.error() << Qt::endl;
        QThread::msleep(ulong(outageS) * 1000);
        if (!server.start()) {
            out << "error: " << server.error() << Qt::endl;
            return 1;
        }
        outages.append({stopped, now()});
    }
    for (Station &s : line) {
        s.process->waitForFinished((seconds + 300) * 1000);
        s.output += s.process->readAllStandardOutput();
    }

    qint64 made = 0;
    qint64 stall = 0;
    qint64 store = 0;    // the longest local store of a run (open, append, close) on the GUI thread
    qint64 storeCpu = 0; // of which the GUI thread was on a core
    QList<qint64> drained[2];
    QList<QPair<qint64, qint64>> delays;
    for (const Station &s : line) {
        QList<qint64> drainedAt;
        for (const QByteArray &l : s.output.split('\n')) {
            const QList<QByteArray> f = l.trimmed().split(' ');
            if (f.value(0) == "made")
                made += f.value(1).toLongLong();
            else if (f.value(0) == "stall")
                stall = std::max(stall, f.value(1).toLongLong());
            else if (f.value(0) == "store" && f.value(1).toLongLong() > store) {
                store = f.value(1).toLongLong();
                storeCpu = f.value(2).toLongLong();
            } else if (f.value(0) == "drained")
                drainedAt.append(f.value(1).toLongLong());
            else if (f.value(0) == "delay")
                delays.append({f.value(1).toLongLong(), f.value(2).toLongLong()});
        }
        for (int k = 0; k < 2; ++k) {
            // The first time the station had nothing waiting after the restart.
            for (const qint64 t : drainedAt) {
                if (t >= outages.value(k).second) {
                    drained[k].append(t - outages.value(k).second);
                    break;
                }
            }
        }
    }
    qint64 catchUp = 0;
    for (int k = 0; k < 2; ++k) {
        const qint64 longest =
            drained[k].isEmpty() ? -1 : *std::max_element(drained[k].begin(), drained[k].end());
        out << "catchup_after_restart_" << k + 1 << "_ms=" << longest << " (stations drained "
            << drained[k].size() << "/" << line.size() << ")" << Qt::endl;
        catchUp = std::max(catchUp, longest);
    }
    // The delays of runs stored while the server was up and the station had nothing left over.
    QList<qint64> upDelays;
    for (const auto &d : std::as_const(delays)) {
        bool during = false;
        for (int k = 0; k < 2; ++k)
            during = during || (d.first >= outages.value(k).first &&
                                d.first <= outages.value(k).second + (catchUp > 0 ? catchUp : 0));
        if (!during)
            upDelays.append(d.second);
    }
    std::sort(upDelays.begin(), upDelays.end());
    const qint64 p99 =
        upDelays.isEmpty() ? -1 : upDelays.at(std::min(upDelays.size() - 1, upDelays.size() * 99 / 100));

    qint64 onServer = -1;
    qint64 distinctRows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
        db.setHostName(server.socketFolder());
        db.setPort(server.port());
        db.setDatabaseName(server.database());
        db.setUserName(server.user());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral(
                    "SELECT COUNT(*), COUNT(DISTINCT (station, setvalue)) FROM loadmon_test_results")) &&
                q.next()) {
                onServer = q.value(0).toLongLong();
                distinctRows = q.value(1).toLongLong();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));

    out << "stations=" << line.size() << " minutes=" << minutes << " outage_s=" << outageS << Qt::endl;
    out << "rows_made=" << made << Qt::endl;
    out << "rows_on_server=" << onServer << Qt::endl;
    out << "duplicates=" << (onServer - distinctRows) << Qt::endl;
    out << "missing=" << (made - distinctRows) << Qt::endl;
    out << "longest_catchup_ms=" << catchUp << Qt::endl;
    out << "p99_delivery_delay_ms=" << p99 << " (runs " << upDelays.size() << ")" << Qt::endl;
    out << "longest_gui_stall_ms=" << stall << Qt::endl;
    out << "longest_local_store_ms=" << store << " (on a core " << storeCpu << " ms)" << Qt::endl;
    const bool goals =
        onServer == made && distinctRows == made && catchUp >= 0 && catchUp < 30000 && stall < 100;
    return goals ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--station")))
        return runStation(args);
    return runLine(args);
}
