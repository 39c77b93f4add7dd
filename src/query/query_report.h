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
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QImage;
class QPrinter;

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

struct ReportLayout;

// The report laid out on its A4 pages once, for looking at page by page: making it measures every
// cell (a day of samples takes a moment, so it is made on a worker); a page's picture is then drawn
// from its own rows only. Read-only once made, so it may be shared between threads.
class ReportDocument
{
public:
    // `goOn` is asked now and then while the cells are measured; when it says no, the document has
    // no pages.
    ReportDocument(const QString &title, const CrossTab &table, const std::function<bool()> &goOn = {});

    // 0 when the layout was stopped.
    int pageCount() const;
    // Page `page` (from 0), the whole sheet with its margins, `width` pixels wide on white; a null
    // image for a page that is not there.
    QImage pageImage(int page, int width) const;
    // The whole sheet, in the pixels of the layout.
    QSize sheetSize() const { return m_sheet; }

private:
    QString m_title;
    CrossTab m_table;
    std::shared_ptr<const ReportLayout> m_layout;
    QSize m_sheet;   // the sheet, in the layout's pixels
    QPoint m_origin; // the printable part's corner on the sheet
    int m_resolution = 0;
};

} // namespace query
