#pragma once
// The printed report of a query: a centred bold title, then a cross-tab of the listed records on A4
// pages with a margin of 10 mm and the page number centred at the foot of every page.
//
// The cross-tab is filled from the query's result as the window shows it. Samples: one row per
// record with the columns DateTime, Voltage(V), Current(A) and Capacity(AH); the key is never
// shown. Runs: the records of one run share their time stamp, so each run gets a heading row with
// its time stamp in the DateTime column, followed by one row per step numbered from 1 in that
// column, with the mode, set value, measured item, actual value, limits and verdict beside it (the
// hold time is left out). Column titles are English in both languages.

#include "query/query_config.h"

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

#include <functional>

namespace query {

// A query's result as the database returned it: the field names in the order of the result, and
// every record's fields as text in that order.
struct RecordSet
{
    QStringList fields;
    QList<QStringList> rows;
};

struct CrossTab
{
    QStringList columns;      // in the order they first got a cell
    QList<QStringList> cells; // one list per row, one text per column (empty where no cell)

    // The text at (row, column title); empty when there is none.
    QString cell(int row, const QString &column) const;
    void add(int row, const QString &column, const QString &text);
};

CrossTab fillCrossTab(ReportKind kind, const RecordSet &records);

// Told before each page is printed how many are done; false stops the report (a cancel).
using PageGoOn = std::function<bool(int pagesDone, int pages)>;

// Prints the report on `printer` (A4 portrait, 10 mm margins are set here): the title on the first
// page, then the table with its column titles at the head of every page, cells centred in frames. False when
// the printer could not be started or `goOn` stopped it. Uses no widget: a PDF may be made on a worker.
bool printReport(QPrinter &printer, const QString &title, const CrossTab &table, const PageGoOn &goOn = {});

// Writes the report as a PDF file to `path`, through its part file: a failed or stopped report
// leaves the previous file as it was.
bool writeReportPdf(const QString &path, const QString &title, const CrossTab &table, QString *error,
                    const PageGoOn &goOn = {});

} // namespace query
