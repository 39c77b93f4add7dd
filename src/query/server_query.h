#pragma once
// The query windows' rows from the records server: the same table's rows of every station (or of
// one), by the time they were recorded, with the station as a column of their own.

#include "query/query_config.h"

#include <QDateTime>
#include <QStringList>

namespace query {

// `local` with the station's column after the row number: the grid of the server's rows.
QueryConfig serverConfig(const QueryConfig &local);

// The select of the server's rows of `config`'s table recorded from `begin` to `end` (both bound as
// texts with their offsets, both ends included), and of one station when `oneStation` (bound third).
// Its fields carry the local names (AUTOINC is the row's number in its local file), Station last.
QString serverStatement(const QueryConfig &config, bool oneStation);
// The bound value of a window's date and time: the local time with its offset.
QString serverBound(const QDateTime &local);
// The stations that have rows in the table of `config`.
QString serverStationsStatement(const QueryConfig &config);

} // namespace query
