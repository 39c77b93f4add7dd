#include "records/data_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcRecords, "loadmon.records")

namespace {

QString lastError(const QSqlError &error)
{
    return error.text().trimmed();
}

// Which of the two record kinds `table` is: 0 the automatic test, 1 the battery samples.
int tableIndex(const records::Table &table)
{
    return &table == &records::testTable() ? 0 : 1;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A copy takes its source's permissions: a record file gets those of a file the program makes,
// read and write as far as the umask allows, and always for its owner.
void followUmask(const QString &path)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), (0666 & ~mask) | 0600);
}

} // namespace

TDataModule1::TDataModule1(const QString &programFolder, QObject *parent)
    : QObject(parent), m_folder(QDir(programFolder).absolutePath())
{
    setObjectName(QStringLiteral("DataModule1"));
    if (QSqlDatabase::contains(connectionName(records::testTable())))
        m_suffix = QStringLiteral("_%1").arg(quintptr(this), 0, 16);
    for (const records::Table *table : records::allTables())
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName(*table));
}

TDataModule1::~TDataModule1()
{
    for (const records::Table *table : records::allTables()) {
        const QString name = connectionName(*table);
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QString TDataModule1::connectionName(const records::Table &table) const
{
    const QString base = &table == &records::testTable() ? QStringLiteral("ADOConnectionTest")
                                                         : QStringLiteral("ADOConnectionBattery");
    return base + m_suffix;
}

QSqlDatabase TDataModule1::connection(const records::Table &table) const
{
    return QSqlDatabase::database(connectionName(table), false);
}

QSqlDatabase TDataModule1::ADOConnectionTest() const
{
    return connection(records::testTable());
}

QSqlQuery TDataModule1::RecordQuery() const
{
    return QSqlQuery(ADOConnectionTest());
}

QSqlDatabase TDataModule1::ADOConnectionBattery() const
{
    return connection(records::batteryTable());
}

QSqlQuery TDataModule1::RecordBatteryQuery() const
{
    return QSqlQuery(ADOConnectionBattery());
}

QString TDataModule1::databasePath(const records::Table &table, const QString &name) const
{
    return QDir(m_folder).filePath(table.folder + u'/' + name + QStringLiteral(".mdb"));
}

TDataModule1::Opened TDataModule1::openDatabase(const records::Table &table, const QString &name)
{
    closeDatabase(table);
    Opened result;
    if (!records::usableName(name)) {
        result.why = QStringLiteral("'%1' is no file name inside the folder %2").arg(name, table.folder);
        return result;
    }
    QDir(m_folder).mkpath(table.folder);
    const QString path = databasePath(table, name);
    if (!QFileInfo::exists(path)) {
        const QString source = QDir(m_folder).filePath(table.templateFile);
        if (!QFile::copy(source, path)) {
            result.path = path;
            result.why = QStringLiteral("the template %1 could not be copied to %2").arg(source, path);
            return result;
        }
        // A template installed read-only must not make a read-only record file.
        followUmask(path);
    }
    return open(table, path, true);
}

TDataModule1::Opened TDataModule1::openExisting(const records::Table &table, const QString &path)
{
    closeDatabase(table);
    if (!QFileInfo(path).isFile())
        return {false, path, QStringLiteral("%1 does not exist").arg(path)};
    return open(table, path, false);
}

TDataModule1::Opened TDataModule1::open(const records::Table &table, const QString &path, bool writeAheadLog)
{
    Opened result{false, path, {}};
    QSqlDatabase db = connection(table);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        result.why = lastError(db.lastError());
        return result;
    }
    // Only reads until the file is known to be ours: a file that is no database, or another
    // database, is closed again unchanged.
    QSqlQuery columns(db);
    QStringList found;
    if (columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table.name))) {
        while (columns.next())
            found.append(columns.value(1).toString());
    } else {
        result.why = lastError(columns.lastError());
    }
    columns.finish();
    QStringList expected{QStringLiteral("AUTOINC")};
    expected += table.columns;
    if (found != expected) {
        if (result.why.isEmpty())
            result.why = found.isEmpty() ? QStringLiteral("%1 holds no table %2").arg(path, table.name)
                                         : QStringLiteral("the table %1 in %2 has the columns %3")
                                               .arg(table.name, path, found.join(u','));
        db.close();
        return result;
    }
    QSqlQuery pragma(db);
    if ((writeAheadLog && !pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) ||
        !pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
        result.why = lastError(pragma.lastError());
        db.close();
        return result;
    }
    if (writeAheadLog && !prepareForStoring(db, table, &result.why)) {
        db.close();
        return result;
    }
    result.ok = true;
    return result;
}

bool TDataModule1::prepareForStoring(QSqlDatabase &db, const records::Table &table, QString *why)
{
    const int index = tableIndex(table);
    m_runId[index] = newId();
    m_runRecorded[index] = false;
    QSqlQuery query(db);
    // Made once per file: a file that has its identity and run table is only read.
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM %1, sqlite_master WHERE sqlite_master.name = '%2'")
                       .arg(fileTable(), runTable())) &&
        query.next() && query.value(0).toLongLong() > 0) {
        query.finish();
        return true;
    }
    query.finish();
    if (!m_identifiesFiles) {
        m_runId[index].clear();
        return true;
    }
    bool ok = db.transaction();
    ok = ok &&
         query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (FileId TEXT NOT NULL)").arg(fileTable()));
    ok = ok && query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (FirstRow INTEGER PRIMARY KEY, "
                                         "RunId TEXT NOT NULL)")
                              .arg(runTable()));
    ok = ok && query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(fileTable())) && query.next();
    if (ok && query.value(0).toLongLong() == 0) {
        query.finish();
        ok = query.prepare(QStringLiteral("INSERT INTO %1(FileId) VALUES(?)").arg(fileTable()));
        query.bindValue(0, newId());
        ok = ok && query.exec();
    }
    query.finish();
    if (ok && db.commit())
        return true;
    *why = lastError(query.lastError().isValid() ? query.lastError() : db.lastError());
    db.rollback();
    return false;
}

void TDataModule1::closeDatabase(const records::Table &table)
{
    QSqlDatabase db = connection(table);
    if (db.isOpen())
        db.close();
}

bool TDataModule1::appendRows(const records::Table &table, const QList<QStringList> &rows, QString *error)
{
    QSqlDatabase db = connection(table);
    const auto fail = [&](const QString &why) {
        if (error != nullptr)
            *error = why;
        qCWarning(lcRecords).noquote() << "saving into" << db.databaseName() << "failed:" << why;
        return false;
    };
    if (!db.isOpen())
        return fail(QStringLiteral("the database is not open"));
    if (!db.transaction())
        return fail(lastError(db.lastError()));
    QStringList marks;
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(table.name, table.columns.join(u','), marks.join(u',')))) {
        const QString why = lastError(insert.lastError());
        db.rollback();
        return fail(why);
    }
    qint64 firstRow = -1;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            insert.bindValue(int(i), row.value(i));
        if (!insert.exec()) {
            const QString why = lastError(insert.lastError());
            insert.finish();
            db.rollback();
            return fail(why);
        }
        if (firstRow < 0)
            firstRow = insert.lastInsertId().toLongLong();
    }
    insert.finish();
    const int index = tableIndex(table);
    // The run's first row, in the same transaction as the rows: a run's rows always know their run.
    const bool newRun = !m_runRecorded[index] && firstRow > 0 && !m_runId[index].isEmpty();
    if (newRun) {
        QSqlQuery run(db);
        run.prepare(QStringLiteral("INSERT INTO %1(FirstRow, RunId) VALUES(?, ?)").arg(runTable()));
        run.bindValue(0, firstRow);
        run.bindValue(1, m_runId[index]);
        if (!run.exec()) {
            const QString why = lastError(run.lastError());
            run.finish();
            db.rollback();
            return fail(why);
        }
    }
    if (!db.commit()) {
        const QString why = lastError(db.lastError());
        db.rollback();
        return fail(why);
    }
    if (newRun)
        m_runRecorded[index] = true;
    emit rowsStored(table.name, db.databaseName());
    return true;
}

bool TDataModule1::writeTemplate(const QString &path, const records::Table &table, QString *error)
{
    const QString partial = path + QStringLiteral(".part");
    const QString connection = QStringLiteral("template_%1").arg(table.name);
    QFile::remove(partial);
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(partial);
        if (!db.open()) {
            why = lastError(db.lastError());
        } else {
            QSqlQuery query(db);
            for (const QString &statement : records::createStatements(table)) {
                if (!query.exec(statement)) {
                    why = lastError(query.lastError());
                    break;
                }
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (why.isEmpty()) {
        QFile::remove(path);
        if (!QFile::rename(partial, path))
            why = QStringLiteral("%1 could not be written").arg(path);
    }
    if (!why.isEmpty()) {
        QFile::remove(partial);
        if (error != nullptr)
            *error = why;
        return false;
    }
    return true;
}
