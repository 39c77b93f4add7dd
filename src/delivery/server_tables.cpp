#include "delivery/server_tables.h"

namespace delivery {

QString serverTable(const records::Table &table)
{
    return &table == &records::testTable() ? QStringLiteral("loadmon_test_results")
                                           : QStringLiteral("loadmon_battery_samples");
}

QStringList serverColumns(const records::Table &table)
{
    QStringList columns;
    for (const QString &column : table.columns)
        columns.append(column.toLower());
    return columns;
}

QStringList createStatements()
{
    QStringList statements;
    for (const records::Table *table : records::allTables()) {
        const QString name = serverTable(*table);
        QStringList columns;
        for (const QString &column : serverColumns(*table))
            columns.append(column + QStringLiteral(" text"));
        statements.append(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id bigserial PRIMARY KEY, station text NOT NULL, "
                           "database_name text NOT NULL, file_id text NOT NULL, local_id bigint NOT NULL, "
                           "run_id text, recorded_at timestamptz, "
                           "delivered_at timestamptz NOT NULL DEFAULT clock_timestamp(), %2, "
                           "UNIQUE (station, database_name, file_id, local_id))")
                .arg(name, columns.join(QStringLiteral(", "))));
        statements.append(
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1_recorded_at ON %1 (recorded_at)").arg(name));
        statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_station ON %1 (station)").arg(name));
    }
    return statements;
}

QString insertStatement(const records::Table &table)
{
    QStringList marks;
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral(
               "INSERT INTO %1 (station, database_name, file_id, local_id, run_id, recorded_at, %2) "
               "VALUES (?, ?, ?, ?, ?, CAST(? AS timestamptz), %3) ON CONFLICT DO NOTHING")
        .arg(serverTable(table), serverColumns(table).join(QStringLiteral(", ")), marks.join(u','));
}

} // namespace delivery
