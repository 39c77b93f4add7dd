/*
 * Defines the two record tables as function-local statics, built once on first call, so the
 * pointers allTables hands out stay valid until exit. createStatements turns a table into the SQL
 * that makes its empty database. The remaining helpers serve the callers that store records and
 * name database files: a sortable time stamp, and checks on a name the operator typed.
 */
#include "records/record_tables.h"

#include <QDateTime>

namespace records {

const Table &testTable()
{
    static const Table table{QStringLiteral("TestGoNG"),
                             QStringLiteral("Test"),
                             QStringLiteral("testdb.dll"),
                             {QStringLiteral("DateTimeStr"), QStringLiteral("TestMode"),
                              QStringLiteral("SetValue"), QStringLiteral("TestOption"),
                              QStringLiteral("RealValue"), QStringLiteral("MaxValue"),
                              QStringLiteral("MinValue"), QStringLiteral("Delay"), QStringLiteral("Pass")}};
    return table;
}

const Table &batteryTable()
{
    static const Table table{QStringLiteral("TestBattery"),
                             QStringLiteral("Battery"),
                             QStringLiteral("battdb.dll"),
                             {QStringLiteral("DateTimeStr"), QStringLiteral("ReadVoltage"),
                              QStringLiteral("ReadCurrent"), QStringLiteral("Capacity")}};
    return table;
}

QList<const Table *> allTables()
{
    return {&testTable(), &batteryTable()};
}

QStringList createStatements(const Table &table)
{
    // The key comes first and every listed column follows as TEXT in table.columns order: the
    // battery table gives "TestBattery (AUTOINC INTEGER PRIMARY KEY AUTOINCREMENT, DateTimeStr
    // TEXT, ReadVoltage TEXT, ReadCurrent TEXT, Capacity TEXT)".
    QStringList columns{QStringLiteral("AUTOINC INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const QString &column : table.columns)
        columns.append(column + QStringLiteral(" TEXT"));
    // The index names DateTimeStr, so every table must list that column.
    return {QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, columns.join(QStringLiteral(", "))),
            QStringLiteral("CREATE INDEX %1_DateTimeStr ON %1 (DateTimeStr)").arg(table.name)};
}

QString timeStamp()
{
    // Fixed-width, zero-padded fields make text order match time order.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString trimmedName(const QString &typed, const QString &fallback)
{
    const QString name = typed.trimmed();
    return name.isEmpty() ? fallback : name;
}

bool usableName(const QString &name)
{
    // ".." is refused anywhere in the name, so "a..b" fails too.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // Tabs, newlines and other control characters are refused.
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace records
