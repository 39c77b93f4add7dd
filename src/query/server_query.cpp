/*
 * Builds the SQL for the query windows' server rows. serverConfig adds the Station column to the
 * grid. serverStatement selects a table's rows between two bound times, and for one station when
 * asked, renaming each server column to its local name. serverBound formats the bound times, and
 * serverStationsStatement lists the stations.
 */
#include "query/server_query.h"

#include "delivery/server_tables.h"

namespace query {

QueryConfig serverConfig(const QueryConfig &local)
{
    QueryConfig config = local;
    // The column is inserted at index 1, so the first column stays first.
    config.columns.insert(
        1, GridColumn{QT_TRANSLATE_NOOP("Query", "Station"), 90, 90, QStringLiteral("Station")});
    return config;
}

QString serverStatement(const QueryConfig &config, bool oneStation)
{
    const records::Table &table = *config.table;
    const QStringList server = delivery::serverColumns(table);
    QStringList fields{QStringLiteral("local_id AS \"AUTOINC\"")};
    // server.at(i) is paired with table.columns.at(i) by position, so serverColumns must give one
    // name for each local column, in the same order.
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        fields.append(QStringLiteral("%1 AS \"%2\"").arg(server.at(i), table.columns.at(i)));
    fields.append(QStringLiteral("station AS \"Station\""));
    // The newest run first where the local window lists so, else oldest first; a station's rows in
    // the order it stored them.
    const QString order = config.orderBy.startsWith(QLatin1String("DateTimeStr desc"))
                              ? QStringLiteral("recorded_at DESC, station, database_name, file_id, local_id")
                              : QStringLiteral("recorded_at, station, database_name, file_id, local_id");
    // The placeholders are bound in order: begin, end, and then the station when oneStation is
    // set.
    return QStringLiteral("SELECT %1 FROM %2 WHERE recorded_at >= CAST(? AS timestamptz) AND recorded_at <= "
                          "CAST(? AS timestamptz)%3 ORDER BY %4")
        .arg(fields.join(QStringLiteral(", ")), delivery::serverTable(table),
             oneStation ? QStringLiteral(" AND station = ?") : QString(), order);
}

QString serverBound(const QDateTime &local)
{
    // Converting to the value's own offset makes the ISO text end with that offset, so the
    // timestamptz cast reads the same instant whatever the server's zone.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QString serverStationsStatement(const QueryConfig &config)
{
    // DISTINCT together with ORDER BY lists each station once, sorted by name.
    return QStringLiteral("SELECT DISTINCT station FROM %1 ORDER BY station")
        .arg(delivery::serverTable(*config.table));
}

} // namespace query
