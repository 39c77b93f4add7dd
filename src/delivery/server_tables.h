#pragma once
// The records server's tables: loadmon_test_results for the automatic test's results and
// loadmon_battery_samples for the battery samples. Each holds the local table's columns (named in
// lower case, texts exactly as stored) and, first, where the row comes from:
//
//     station        the station's name
//     database_name  the local record file's name (the operator's database name)
//     file_id        the local file's identity (a file made anew has a new one)
//     local_id       the row's number in its local file
//     run_id         the run the row belongs to
//     recorded_at    the row's time stamp with the station's time zone
//     delivered_at   when the server took it
//
// (station, database_name, file_id, local_id) is unique: a row delivered again is no new row.
// recorded_at and station are indexed for the queries by date and by station.

#include "records/record_tables.h"

#include <QStringList>

namespace delivery {

// The server table of a local table.
QString serverTable(const records::Table &table);
// The local table's columns as the server names them, in the same order.
QStringList serverColumns(const records::Table &table);
// The statements that make the server's tables and indexes when they are missing.
QStringList createStatements();
// The insert of one row, its values bound in the order: station, database_name, file_id, local_id,
// run_id, recorded_at (an ISO 8601 text with its offset, or null), then the local columns.
QString insertStatement(const records::Table &table);

} // namespace delivery
