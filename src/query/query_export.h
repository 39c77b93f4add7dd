#pragma once
// The exports of a query's grid: every grid row under the header row, every column but the hidden
// key. Each file is written beside its final name first (its .part file) and put in place only when
// complete, so a failed or cancelled export leaves the previous one as it was. The writers use no
// widget and may run on a worker thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace query {

// Told the rows written so far, every few thousand; false stops the export (a cancel), which then
// fails with nothing put in place.
using KeepGoing = std::function<bool(qsizetype rowsWritten)>;

struct ExportTable
{
    QStringList headers;
    QList<int> widths;                     // grid widths in pixels, one per header
    QList<bool> numeric;                   // per header: the column holds numbers (missing: text)
    QString decimal = QStringLiteral("."); // the separator the grid's numbers are written with
    QList<QStringList> rows;
};

// The number in a cell of a numeric column, written with `decimal` as its separator ("12,5000"
// where the separator is ","), and how many decimals it shows; false for any other text (a date,
// "PASS", an empty cell, a number with another separator).
bool cellNumber(const QString &text, const QString &decimal, double *value, int *decimals);

// An Office Open XML workbook (xlsx content, whatever the file's extension) with one sheet named
// `sheetName`. A cell of a numeric column that holds a number is a number, shown with the decimals
// the grid shows ("0.000", "0.0000" …), so a sum or a chart of it computes; every other cell is text.
bool writeSpreadsheet(const QString &path, const QString &sheetName, const ExportTable &table, QString *error,
                      const KeepGoing &keepGoing = {});

// An OpenDocument text (whatever the extension): `title` as a bold 18 pt paragraph, then the table,
// its first two columns 40 and 110 points wide. The document writer keeps no page orientation, so a
// landscape page is not recorded in the file.
bool writeDocument(const QString &path, const QString &title, const ExportTable &table, QString *error,
                   const KeepGoing &keepGoing = {});

// UTF-8 with a byte order mark; `separator` between fields; a field holding the separator, a quote
// or a line break is quoted with its quotes doubled; lines end with CR LF.
bool writeCsv(const QString &path, QChar separator, const ExportTable &table, QString *error,
              const KeepGoing &keepGoing = {});

// ";" where the decimal separator is ",", otherwise ",".
QChar csvSeparator(const QString &decimalSeparator);

} // namespace query
