#pragma once
// The tables of the record databases. Each record database is an SQLite file named after the
// operator's database name with the extension .mdb, in a folder of its own beside the program's
// parameter file, made on first use by copying an empty template that the build puts beside the
// executable. The first column of every table is the key the database numbers itself (AUTOINC),
// the second the time stamp DateTimeStr ("yyyy-MM-dd hh:mm:ss", compared as text, indexed); the
// rest hold texts exactly as the program formatted them.

#include <QString>
#include <QStringList>

namespace records {

struct Table
{
    QString name;         // TestGoNG
    QString folder;       // Test: the folder of its files, beside the parameter file
    QString templateFile; // testdb.dll: the empty database copied on first use of a name
    QStringList columns;  // after AUTOINC, DateTimeStr first
};

// The automatic test's results: one record per measured step.
const Table &testTable();
// The battery discharge's samples: one record per save period.
const Table &batteryTable();

// The tables whose templates the build makes.
QList<const Table *> allTables();

// The statements that make an empty database of `table`.
QStringList createStatements(const Table &table);

// "yyyy-MM-dd hh:mm:ss" of the local time now.
QString timeStamp();

// A database name as the operator typed it, made usable: trimmed, and "fallback" when empty.
QString trimmedName(const QString &typed, const QString &fallback);
// True when `name` names a file inside the table's folder: no path separator, no "..", no control
// character, not empty.
bool usableName(const QString &name);

} // namespace records
