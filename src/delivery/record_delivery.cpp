/*
 * Runs delivery in two halves: RecordDelivery on the GUI thread creates a DeliveryWorker, moves it
 * to its own thread and hands it each rowsStored call as a queued call, while take keeps the
 * worker's last reported state for the getters. The worker's begin lists the record files and sets
 * up two timers: the periodic check pings or reconnects the server and marks every file dirty, and
 * stored marks one file dirty and arms a zero-delay shot. Both end in deliverDirty, which passes
 * the dirty files, oldest first, to deliverFile; deliverFile sends the rows past each mark in
 * batches and moves the mark after each commit. report emits stateChanged only when something
 * changed. A null m_checkTimer means begin has not run or finish has run, and every worker slot
 * then does nothing.
 */
#include "delivery/record_delivery.h"

#include "common/part_file.h"
#include "delivery/delivery_worker.h"
#include "delivery/server_tables.h"
#include "records/data_module.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcDelivery, "loadmon.delivery")

namespace delivery {

namespace {

// Rows per server transaction; a batch shorter than this means the file is used up, so no further
// query is made.
constexpr int kBatchRows = 500;

QString errorText(const QSqlError &error)
{
    return error.text().trimmed();
}

// Null for a name that no table has; stored then ignores the call.
const records::Table *tableNamed(const QString &name)
{
    for (const records::Table *table : records::allTables()) {
        if (table->name == name)
            return table;
    }
    return nullptr;
}

QString markPath(const QString &path)
{
    return path + QStringLiteral(".delivered");
}

// The mark of the file with identity `fileId`: the last row the server holds, 0 when there is no
// mark or it belongs to an earlier file of that name.
qint64 readMark(const QString &path, const QString &fileId)
{
    QFile file(markPath(path));
    // No mark file gives 0, so delivery starts at the first row (AUTOINC > 0).
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A mark of another identity belongs to an earlier file of that name, so the rows are sent
    // again from the start.
    if (lines.size() < 2 || QString::fromUtf8(lines.at(0).trimmed()) != fileId)
        return 0;
    bool ok = false;
    const qint64 row = lines.at(1).trimmed().toLongLong(&ok);
    // Text that is not a number, and any row at or below 0, counts as no mark.
    return ok && row > 0 ? row : 0;
}

bool writeMark(const QString &path, const QString &fileId, qint64 row, QString *why)
{
    // The mark holds two lines, "<identity>\n1500\n", and it is replaced only through commit.
    partfile::PartFile file(markPath(path));
    if (!file.open(why))
        return false;
    file.device().write(fileId.toUtf8() + '\n' + QByteArray::number(row) + '\n');
    return file.commit(why);
}

// The row's local time stamp ("yyyy-MM-dd hh:mm:ss", the station's local time) with its offset.
QVariant recordedAt(const QString &stamp)
{
    QDateTime time = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A stamp that does not parse is sent as a null text value.
    if (!time.isValid())
        return QVariant(QMetaType::fromType<QString>());
    // Fixing the time at its own offset makes the ISO text carry that offset, such as +02:00,
    // instead of none.
    time = time.toOffsetFromUtc(time.offsetFromUtc());
    return time.toString(Qt::ISODate);
}

} // namespace

// ---- RecordDelivery (GUI thread) ----------------------------------------------------------------

RecordDelivery::RecordDelivery(const ServerSettings &settings, const QString &programFolder, QObject *parent)
    : QObject(parent), m_settings(settings), m_folder(programFolder)
{
    // The worker emits ServerState across threads, and the queued call to take needs the type
    // registered.
    qRegisterMetaType<delivery::ServerState>();
    m_thread.setObjectName(QStringLiteral("RecordDelivery"));
}

RecordDelivery::~RecordDelivery()
{
    // Null when start was never called, so there is no thread to stop.
    if (m_worker != nullptr) {
        // Set before the blocking call, so a catch-up running in deliverDirty returns between
        // batches and finish runs without waiting for the whole backlog.
        m_worker->requestStop();
        // The connections go on the thread that made them, before its loop ends.
        QMetaObject::invokeMethod(m_worker, &DeliveryWorker::finish, Qt::BlockingQueuedConnection);
        // The thread is stopped and joined before the worker is deleted, so nothing of it runs any
        // longer.
        m_thread.quit();
        m_thread.wait();
        delete m_worker;
    }
}

void RecordDelivery::start()
{
    // A second start does nothing.
    if (m_worker != nullptr)
        return;
    m_worker = new DeliveryWorker(m_settings, m_folder, m_checkMs);
    // Moved before the thread starts, so begin, and the timers it makes, run on the worker's
    // thread.
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &DeliveryWorker::stateChanged, this, &RecordDelivery::take);
    connect(m_worker, &DeliveryWorker::delivered, this, &RecordDelivery::delivered);
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, &DeliveryWorker::begin, Qt::QueuedConnection);
}

void RecordDelivery::rowsStored(const QString &tableName, const QString &path)
{
    if (m_worker == nullptr)
        return;
    // The strings are copied into the lambda, and the queued call runs stored on the worker's
    // thread.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, tableName, path] { worker->stored(tableName, path); },
        Qt::QueuedConnection);
}

void RecordDelivery::take(ServerState state, qint64 waiting, const QString &why)
{
    m_state = state;
    m_waiting = waiting;
    m_why = why;
    emit stateChanged(state, waiting, why);
}

// ---- DeliveryWorker (its own thread) -------------------------------------------------------------

DeliveryWorker::DeliveryWorker(const ServerSettings &settings, const QString &programFolder, int checkMs)
    : m_settings(settings), m_folder(programFolder), m_checkMs(checkMs)
{
    // The worker's address makes its connection names unique, so two workers never share a named
    // Qt connection.
    const QString id = QString::number(quintptr(this), 16);
    m_serverName = QStringLiteral("loadmon_delivery_server_") + id;
    m_localName = QStringLiteral("loadmon_delivery_local_") + id;
}

DeliveryWorker::~DeliveryWorker() = default;

void DeliveryWorker::begin()
{
    m_checkTimer = new QTimer(this);
    m_checkTimer->setInterval(m_checkMs);
    connect(m_checkTimer, &QTimer::timeout, this, &DeliveryWorker::check);
    m_soon = new QTimer(this);
    m_soon->setSingleShot(true);
    // A burst of stored calls folds into one deliverDirty, which runs when the event loop is next
    // free.
    m_soon->setInterval(0);
    connect(m_soon, &QTimer::timeout, this, &DeliveryWorker::deliverDirty);
    // A station started again catches up on whatever its files hold past their marks.
    for (const records::Table *table : records::allTables()) {
        // Every *.mdb found starts dirty with nothing counted, so the first check delivers and
        // counts what lies past each mark.
        const QDir dir(QDir(m_folder).filePath(table->folder));
        const QFileInfoList found =
            dir.entryInfoList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Time | QDir::Reversed);
        for (const QFileInfo &info : found)
            m_files.insert(info.absoluteFilePath(), LocalFile{table, 0, true});
    }
    // Only registers the connections; the server is opened in connectServer and each local file in
    // deliverFile.
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_serverName);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_localName);
    m_checkTimer->start();
    // The first check runs at once, not after one interval.
    check();
}

void DeliveryWorker::finish()
{
    if (m_checkTimer == nullptr)
        return;
    m_checkTimer->stop();
    m_soon->stop();
    for (const QString &name : {m_serverName, m_localName}) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The timers are children of the worker and go with it; the null pointer marks the worker
    // finished.
    m_checkTimer = nullptr;
}

void DeliveryWorker::stored(const QString &tableName, const QString &path)
{
    const records::Table *table = tableNamed(tableName);
    if (table == nullptr || m_checkTimer == nullptr)
        return;
    // The absolute path matches the keys made in begin, so one file is never listed twice.
    const QString key = QFileInfo(path).absoluteFilePath();
    // Adds a file made after start.
    LocalFile &file = m_files[key];
    file.table = table;
    file.dirty = true;
    // An armed shot is left running, so more stores do not put it off.
    if (!m_soon->isActive())
        m_soon->start();
}

void DeliveryWorker::check()
{
    if (m_checkTimer == nullptr || m_stopping)
        return;
    if (m_online) {
        // An idle connection to a server that went away is only found out by using it.
        QSqlQuery ping(QSqlDatabase::database(m_serverName, false));
        if (!ping.exec(QStringLiteral("SELECT 1")))
            dropServer(errorText(ping.lastError()));
    }
    // While offline, each check tries to connect again.
    if (!m_online)
        connectServer();
    // Every file once more: rows a failed batch left behind, and the count of what is waiting.
    for (LocalFile &file : m_files)
        file.dirty = true;
    deliverDirty();
}

bool DeliveryWorker::connectServer()
{
    QSqlDatabase db = QSqlDatabase::database(m_serverName, false);
    if (db.isOpen())
        db.close();
    m_settings.apply(db);
    if (!db.open()) {
        dropServer(errorText(db.lastError()));
        return false;
    }
    // The tables are made by the first station that finds them missing; the lock keeps two stations
    // from making them at once.
    QSqlQuery query(db);
    // The advisory lock is transaction-scoped and is freed by commit or rollback; every station
    // uses the same key, so only they exclude each other.
    bool ok = db.transaction() && query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7262834190)"));
    // After the first failure the remaining statements are skipped.
    for (const QString &statement : createStatements()) {
        if (ok)
            ok = query.exec(statement);
    }
    if (!ok || !db.commit()) {
        // The failed statement's error is preferred; otherwise the error of the transaction or of
        // the commit.
        const QString why = errorText(query.lastError().isValid() ? query.lastError() : db.lastError());
        db.rollback();
        dropServer(why);
        return false;
    }
    // Logged only when going from offline to online.
    if (!m_online)
        qCInfo(lcDelivery).noquote() << "the records server is online; station" << m_settings.stationName();
    m_online = true;
    m_why.clear();
    return true;
}

void DeliveryWorker::dropServer(const QString &why)
{
    // Warns when going offline, before the first report, or when the reason changes, so a long
    // outage with one reason logs once.
    if (m_online || !m_reported || why != m_why)
        qCWarning(lcDelivery).noquote() << "the records server is offline:" << why;
    m_online = false;
    m_why = why;
    QSqlDatabase db = QSqlDatabase::database(m_serverName, false);
    if (db.isOpen())
        db.close();
}

void DeliveryWorker::deliverDirty()
{
    if (m_checkTimer == nullptr)
        return;
    // Oldest files first: the order of their last change.
    QList<QPair<QDateTime, QString>> order;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (it->dirty)
            order.append({QFileInfo(it.key()).lastModified(), it.key()});
    }
    // Pairs sort by time of last change and, on a tie, by path.
    std::sort(order.begin(), order.end());
    for (const auto &entry : order) {
        if (m_stopping)
            return;
        auto it = m_files.find(entry.second);
        if (it == m_files.end())
            continue;
        // A file gone from disk leaves the list, and its waiting rows leave the sum.
        if (!QFileInfo::exists(entry.second)) {
            m_files.erase(it);
            continue;
        }
        // Cleared first and set again only on a server failure; m_online is read per file, so
        // after one failure the remaining files are only counted.
        it->dirty = false;
        if (!deliverFile(entry.second, *it, m_online))
            it->dirty = true;
    }
    report();
}

bool DeliveryWorker::deliverFile(const QString &path, LocalFile &file, bool online)
{
    const records::Table &table = *file.table;
    QSqlDatabase local = QSqlDatabase::database(m_localName, false);
    // One local connection serves every file, switched to each path in turn.
    local.setDatabaseName(path);
    // Read-only, and it waits up to 2000 ms for a writer's lock.
    local.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!local.open()) {
        qCWarning(lcDelivery).noquote() << "cannot read" << path << errorText(local.lastError());
        // An unreadable file is no server failure: it stays clean until the next check marks every
        // file dirty.
        return true;
    }
    bool serverOk = true;
    {
        QSqlQuery query(local);
        // A file the program never stored to since it knows the server has no identity: it holds
        // no row of this station to deliver.
        QString fileId;
        if (query.exec(QStringLiteral("SELECT FileId FROM %1 LIMIT 1").arg(TDataModule1::fileTable())) &&
            query.next())
            fileId = query.value(0).toString();
        query.finish();
        if (fileId.isEmpty()) {
            file.waiting = 0;
            local.close();
            return true;
        }
        qint64 mark = readMark(path, fileId);
        // "Test/a1.mdb" gives "a1".
        const QString databaseName = QFileInfo(path).completeBaseName();
        const QString station = m_settings.stationName();
        QStringList columns;
        for (const QString &column : table.columns)
            columns.append(u't' + QStringLiteral(".") + column);
        // The subquery takes the run with the greatest FirstRow at or before the row: with runs at
        // 1 and 40, row 57 belongs to the run starting at 40.
        const QString select =
            QStringLiteral(
                "SELECT t.AUTOINC, (SELECT r.RunId FROM %1 r WHERE r.FirstRow <= t.AUTOINC ORDER BY "
                "r.FirstRow DESC LIMIT 1), %2 FROM %3 t WHERE t.AUTOINC > ? ORDER BY t.AUTOINC LIMIT %4")
                .arg(TDataModule1::runTable(), columns.join(u','), table.name)
                .arg(kBatchRows);
        QSqlDatabase server = QSqlDatabase::database(m_serverName, false);
        // When offline the loop is skipped and only the waiting rows are counted.
        while (online && serverOk && !m_stopping) {
            QList<QVariantList> rows;
            query.prepare(select);
            query.bindValue(0, mark);
            if (!query.exec()) {
                qCWarning(lcDelivery).noquote() << "cannot read" << path << errorText(query.lastError());
                break;
            }
            while (query.next()) {
                QVariantList row;
                // Each row holds AUTOINC, RunId, then the table's columns in order.
                for (int i = 0; i < 2 + int(table.columns.size()); ++i)
                    row.append(query.value(i));
                rows.append(row);
            }
            query.finish();
            if (rows.isEmpty())
                break;
            QString why;
            QSqlQuery insert(server);
            bool ok = server.transaction() && insert.prepare(insertStatement(table));
            for (qsizetype k = 0; ok && k < rows.size(); ++k) {
                const QVariantList &row = rows.at(k);
                insert.bindValue(0, station);
                insert.bindValue(1, databaseName);
                insert.bindValue(2, fileId);
                insert.bindValue(3, row.at(0).toLongLong());
                insert.bindValue(4, row.at(1).toString());
                // The table's first column is read as the time stamp; it is also sent as text at
                // 6.
                insert.bindValue(5, recordedAt(row.at(2).toString()));
                for (int i = 0; i < int(table.columns.size()); ++i)
                    insert.bindValue(6 + i, row.at(2 + i).toString());
                ok = insert.exec();
            }
            if (!ok)
                why = errorText(insert.lastError().isValid() ? insert.lastError() : server.lastError());
            insert.finish();
            if (ok && !server.commit()) {
                ok = false;
                why = errorText(server.lastError());
            }
            if (!ok) {
                server.rollback();
                dropServer(why);
                serverOk = false;
                break;
            }
            // The mark moves only after the commit; when writing it fails, the next pass reads the
            // older mark and sends those rows again.
            mark = rows.last().at(0).toLongLong();
            if (!writeMark(path, fileId, mark, &why))
                qCWarning(lcDelivery).noquote()
                    << "the delivered mark of" << path << "cannot be written:" << why;
            emit delivered(path, mark);
            // 1200 rows go as 500, 500 and 200, and the short batch ends the loop.
            if (rows.size() < kBatchRows)
                break;
        }
        // Counted online or not, so waiting tells how many rows lie past the mark; a failed count
        // keeps the earlier number.
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE AUTOINC > ?").arg(table.name));
        query.bindValue(0, mark);
        if (query.exec() && query.next())
            file.waiting = query.value(0).toLongLong();
        query.finish();
    }
    local.close();
    // Only a server failure returns false; a local read error still returns true.
    return serverOk;
}

void DeliveryWorker::report()
{
    qint64 waiting = 0;
    for (const LocalFile &file : std::as_const(m_files))
        waiting += file.waiting;
    const ServerState state = m_online ? ServerState::Online : ServerState::Offline;
    // Nothing is emitted when state and count are the same and, while offline, the reason is too.
    if (m_reported && state == m_state && waiting == m_waiting && (m_online || m_why == m_whyReported))
        return;
    m_reported = true;
    m_state = state;
    m_waiting = waiting;
    m_whyReported = m_why;
    emit stateChanged(state, waiting, m_online ? QString() : m_why);
}

} // namespace delivery
