#pragma once
// TDataModule1: the program's record database connections, created once after the main window and
// living until exit. ADOConnectionTest reaches the automatic test's results, ADOConnectionBattery
// the battery discharge's samples. Each is pointed at its file anew before every use, so nothing
// relies on where a previous user left it; queries (RecordQuery, RecordBatteryQuery) are made on
// the connection when needed.
//
// Opening a record database: the table's folder is made beside the program's parameter file; a
// name not used before gets its file as a copy of the table's template; the file must be an SQLite
// database holding the table with its columns, or it is refused and left exactly as it was (never
// made anew over the operator's file). A file opened for storing runs in write-ahead-log mode with
// full synchronisation, so a crash or a pulled plug never loses a record the program has stored.
// A new file's permissions are those the process's umask gives a file it makes, whatever the
// template's are.
// Values are always bound, never pasted into the statement.
//
// A file opened for storing also carries two small tables of the program's own beside the record
// table: LoadmonFile holds the file's identity, a random id made when the file is first stored to
// (a file deleted and made anew gets a new one), and LoadmonRun the first row of every run stored
// into it (one opening for storing is one run) with the run's random id. The records server's
// delivery reads them; the query windows and the column check leave them alone.

#include "records/record_tables.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

class TDataModule1 : public QObject
{
    Q_OBJECT

public:
    // `programFolder`: where the parameter file, the templates and the record folders are.
    explicit TDataModule1(const QString &programFolder, QObject *parent = nullptr);
    ~TDataModule1() override;

    QString programFolder() const { return m_folder; }
    // <program folder>/<table folder>/<name>.mdb
    QString databasePath(const records::Table &table, const QString &name) const;

    QSqlDatabase ADOConnectionTest() const;
    // A query on ADOConnectionTest.
    QSqlQuery RecordQuery() const;
    QSqlDatabase ADOConnectionBattery() const;
    QSqlQuery RecordBatteryQuery() const;
    // The connection of `table`.
    QSqlDatabase connection(const records::Table &table) const;

    struct Opened
    {
        bool ok = false;
        QString path;
        QString why; // for the log when not ok
    };
    // Prepares and opens the database of `name` for `table` on its connection (OpenTestDatabase).
    Opened openDatabase(const records::Table &table, const QString &name);
    // Opens an existing file as it is (no copy of the template, its journal mode left as it is,
    // so a read-only file can be viewed): the query windows' way.
    Opened openExisting(const records::Table &table, const QString &path);
    void closeDatabase(const records::Table &table);

    // Appends `rows` (values in the order of table.columns) to the open database of `table` in one
    // transaction: all of them or, with `error` set, none.
    bool appendRows(const records::Table &table, const QList<QStringList> &rows, QString *error);

    // Whether a record file opened for storing that lacks them is given its identity and run tables
    // (on, the default, while the records server is on). Off, such a file is stored into exactly as it
    // is; a file that has them keeps recording its runs.
    void setIdentifiesFiles(bool on) { m_identifiesFiles = on; }

    // The names of the program's own tables in a record file (see above).
    static QString fileTable() { return QStringLiteral("LoadmonFile"); }
    static QString runTable() { return QStringLiteral("LoadmonRun"); }

    // Writes an empty database of `table` to `path` (a template), replacing an older file only
    // once the new one is complete.
    static bool writeTemplate(const QString &path, const records::Table &table, QString *error);

signals:
    // Rows of `table` were committed to the file at `path` (after appendRows succeeded).
    void rowsStored(const QString &tableName, const QString &path);

private:
    // Makes the file identity and run tables of an open file for storing, and a new run id.
    bool prepareForStoring(QSqlDatabase &db, const records::Table &table, QString *why);

    QString connectionName(const records::Table &table) const;
    // `writeAheadLog`: the file is put into write-ahead-log mode, for storing records. Without
    // it the file is only read as it is (a query may still delete rows, in its journal mode).
    Opened open(const records::Table &table, const QString &path, bool writeAheadLog);

    QString m_folder;
    QString m_suffix; // keeps two modules of one process (tests) on separate connections
    // The run of each table's open file: its id, and whether its first row is recorded yet.
    QString m_runId[2];
    bool m_runRecorded[2] = {false, false};
    bool m_identifiesFiles = true;
};
