/*
 * Supplies the two fixed query configurations and the accessors that turn their English source
 * texts into the language shown. Each configuration is built once, on the first call, by a lambda
 * that initializes a function-local static, and is returned by reference after that. The texts are
 * kept as untranslated source strings marked with QT_TRANSLATE_NOOP, so each accessor call
 * translates them into the language it is given.
 */
#include "query/query_config.h"

#include "common/language.h"
#include "common/texts.h"

#include <QCoreApplication>

namespace query {

namespace {

// A null source, such as the missing header of the hidden key column, gives an empty string
// instead of a translation lookup.
QString shown(int language, const char *source)
{
    return source == nullptr ? QString() : TextsIn(language).translate("Query", source);
}

} // namespace

QString QueryConfig::caption(int language) const
{
    return shown(language, captionText);
}

QString QueryConfig::recordTitle(int language) const
{
    return shown(language, recordTitleText);
}

QString QueryConfig::header(int column, int language) const
{
    // column must be a valid index into columns; at only asserts it in debug builds.
    return shown(language, columns.at(column).header);
}

int QueryConfig::width(int column, int language) const
{
    const GridColumn &c = columns.at(column);
    // Only LangChinese picks the Chinese width and every other language takes the English one; for
    // example, Actual Value is 60 in Chinese and 66 otherwise.
    return language == LangChinese ? c.widthChinese : c.widthEnglish;
}

QString QueryConfig::deleteRowsQuestion(int language) const
{
    return shown(language, deleteRowsText);
}

QString QueryConfig::deleteFileQuestion(int language) const
{
    return shown(language, deleteFileText);
}

const QueryConfig &batteryQuery()
{
    // Built the first time the function is called; C++ makes the initialization of this static
    // thread-safe.
    static const QueryConfig config = [] {
        QueryConfig c;
        c.table = &records::batteryTable();
        c.captionText = QT_TRANSLATE_NOOP("Query", "Battery Test Query and Report");
        // Each entry is header, Chinese width, English width, field and numeric; the last entry is
        // the AUTOINC key, with no header and zero widths.
        c.columns = {
            {QT_TRANSLATE_NOOP("Query", "No."), 50, 50, QString(), true},
            {QT_TRANSLATE_NOOP("Query", "DateTime"), 165, 165, QStringLiteral("DateTimeStr")},
            {QT_TRANSLATE_NOOP("Query", "Voltage(V)"), 110, 110, QStringLiteral("ReadVoltage"), true},
            {QT_TRANSLATE_NOOP("Query", "Current(A)"), 110, 110, QStringLiteral("ReadCurrent"), true},
            {QT_TRANSLATE_NOOP("Query", "Capacity(AH)"), 110, 110, QStringLiteral("Capacity"), true},
            {nullptr, 0, 0, QStringLiteral("AUTOINC")},
        };
        c.orderBy = QStringLiteral("AUTOINC");
        c.reportTitle = QStringLiteral("BATTERY TEST SAMPLE DATA REPORT");
        // One report row per record, unlike the grouped runs of autoTestQuery.
        c.reportKind = ReportKind::Samples;
        c.exportBaseName = QStringLiteral("BatteryTest");
        c.recordTitleText = QT_TRANSLATE_NOOP("Query", "BatteryTest Record");
        // Portrait, while the automatic test's ten visible columns use a landscape document.
        c.landscapeDocument = false;
        c.deleteRowsText = QT_TRANSLATE_NOOP(
            "Query", "The deleted battery test data cannot be recovered.\r\nDo you want to continue?");
        c.deleteFileText = QT_TRANSLATE_NOOP(
            "Query", "The deleted battery test file cannot be recovered.\r\nDo you want to continue?");
        return c;
    }();
    return config;
}

const QueryConfig &autoTestQuery()
{
    static const QueryConfig config = [] {
        QueryConfig c;
        // Same shape as batteryQuery but over testTable, with ten visible columns and reports
        // grouped by time stamp.
        c.table = &records::testTable();
        c.captionText = QT_TRANSLATE_NOOP("Query", "Query and Report");
        c.columns = {
            {QT_TRANSLATE_NOOP("Query", "No."), 30, 30, QString(), true},
            {QT_TRANSLATE_NOOP("Query", "DateTime"), 120, 120, QStringLiteral("DateTimeStr")},
            {QT_TRANSLATE_NOOP("Query", "Test Mode"), 60, 60, QStringLiteral("TestMode")},
            {QT_TRANSLATE_NOOP("Query", "Set Value"), 60, 60, QStringLiteral("SetValue"), true},
            {QT_TRANSLATE_NOOP("Query", "Meas. Item"), 60, 60, QStringLiteral("TestOption")},
            {QT_TRANSLATE_NOOP("Query", "Actual Value"), 60, 66, QStringLiteral("RealValue"), true},
            {QT_TRANSLATE_NOOP("Query", "Max"), 60, 60, QStringLiteral("MaxValue"), true},
            {QT_TRANSLATE_NOOP("Query", "Min"), 60, 60, QStringLiteral("MinValue"), true},
            {QT_TRANSLATE_NOOP("Query", "Delay(S)"), 60, 57, QStringLiteral("Delay"), true},
            {QT_TRANSLATE_NOOP("Query", "Pass"), 60, 57, QStringLiteral("Pass")},
            {nullptr, 0, 0, QStringLiteral("AUTOINC")},
        };
        // Newest run first, the steps of a run in the order they were stored.
        c.orderBy = QStringLiteral("DateTimeStr desc,AUTOINC");
        c.reportTitle = QStringLiteral("GoNG DATA REPORT");
        c.reportKind = ReportKind::Runs;
        c.exportBaseName = QStringLiteral("AutoTest");
        c.recordTitleText = QT_TRANSLATE_NOOP("Query", "AutoTest Record");
        c.landscapeDocument = true;
        c.deleteRowsText = QT_TRANSLATE_NOOP(
            "Query", "The deleted autotest data cannot be recovered.\r\nDo you want to continue?");
        c.deleteFileText = QT_TRANSLATE_NOOP(
            "Query", "The deleted autotest file cannot be recovered.\r\nDo you want to continue?");
        return c;
    }();
    return config;
}

} // namespace query
