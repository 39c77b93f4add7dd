#pragma once
// What tells the two record query windows apart: the table they read, their grid, the report's
// title and how its cross-tab is filled, the export names and the texts of their questions. One
// window implementation runs with either configuration.

#include "records/record_tables.h"

#include <QList>
#include <QString>

namespace query {

struct GridColumn
{
    const char *header =
        nullptr; // the English text of the translation context "Query"; none for a hidden column
    int widthChinese = 0;
    int widthEnglish = 0;
    QString field;        // empty for the row number column
    bool numeric = false; // its cells are numbers (written with the system's separator)
};

enum class ReportKind {
    Samples, // one report row per record
    Runs,    // records grouped by their time stamp: a heading row, then the steps numbered from 1
};

struct QueryConfig
{
    const records::Table *table = nullptr;
    // The texts, in English: the source texts of the translation context "Query".
    const char *captionText = nullptr;
    // The grid: the row number first, the key (AUTOINC, hidden) last.
    QList<GridColumn> columns;
    QString orderBy; // "AUTOINC" or "DateTimeStr desc,AUTOINC"
    QString reportTitle;
    ReportKind reportKind = ReportKind::Samples;
    QString exportBaseName;                // "BatteryTest": BatteryTest.xls, BatteryTest.doc, BatteryTest.csv
    const char *recordTitleText = nullptr; // sheet name and document title
    bool landscapeDocument = false;
    const char *deleteRowsText = nullptr;
    const char *deleteFileText = nullptr;

    QString caption(int language) const;
    QString recordTitle(int language) const;
    QString header(int column, int language) const;
    int width(int column, int language) const;
    QString deleteRowsQuestion(int language) const;
    QString deleteFileQuestion(int language) const;
};

// The battery discharge's samples (table TestBattery).
const QueryConfig &batteryQuery();
// The automatic test's results (table TestGoNG).
const QueryConfig &autoTestQuery();

} // namespace query
