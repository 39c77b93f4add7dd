#include "query/query_config.h"

#include "common/language.h"

namespace query {

namespace {

QString pick(int language, const QString &chinese, const QString &english)
{
    return language == LangChinese ? chinese : english;
}

} // namespace

QString QueryConfig::caption(int language) const
{
    return pick(language, captionChinese, captionEnglish);
}

QString QueryConfig::recordTitle(int language) const
{
    return pick(language, recordTitleChinese, recordTitleEnglish);
}

QString QueryConfig::header(int column, int language) const
{
    const GridColumn &c = columns.at(column);
    return pick(language, c.headerChinese, c.headerEnglish);
}

int QueryConfig::width(int column, int language) const
{
    const GridColumn &c = columns.at(column);
    return language == LangChinese ? c.widthChinese : c.widthEnglish;
}

QString QueryConfig::deleteRowsQuestion(int language) const
{
    return pick(language, deleteRowsChinese, deleteRowsEnglish);
}

QString QueryConfig::deleteFileQuestion(int language) const
{
    return pick(language, deleteFileChinese, deleteFileEnglish);
}

const QueryConfig &batteryQuery()
{
    static const QueryConfig config = [] {
        QueryConfig c;
        c.table = &records::batteryTable();
        c.captionChinese = QStringLiteral("电池测试查询打印");
        c.captionEnglish = QStringLiteral("Battery Test Query and Report");
        c.columns = {
            {QStringLiteral("序号"), QStringLiteral("No."), 50, 50, QString(), true},
            {QStringLiteral("日期"), QStringLiteral("DateTime"), 165, 165, QStringLiteral("DateTimeStr")},
            {QStringLiteral("电压(V)"), QStringLiteral("Voltage(V)"), 110, 110, QStringLiteral("ReadVoltage"),
             true},
            {QStringLiteral("电流(A)"), QStringLiteral("Current(A)"), 110, 110, QStringLiteral("ReadCurrent"),
             true},
            {QStringLiteral("容量(AH)"), QStringLiteral("Capacity(AH)"), 110, 110, QStringLiteral("Capacity"),
             true},
            {QString(), QString(), 0, 0, QStringLiteral("AUTOINC")},
        };
        c.orderBy = QStringLiteral("AUTOINC");
        c.reportTitle = QStringLiteral("BATTERY TEST SAMPLE DATA REPORT");
        c.reportKind = ReportKind::Samples;
        c.exportBaseName = QStringLiteral("BatteryTest");
        c.recordTitleChinese = QStringLiteral("电池测试记录");
        c.recordTitleEnglish = QStringLiteral("BatteryTest Record");
        c.landscapeDocument = false;
        c.deleteRowsChinese = QStringLiteral("删除电池测试数据不可恢复！\r\n是否继续？");
        c.deleteRowsEnglish =
            QStringLiteral("The deleted battery test data cannot be recovered.\r\nDo you want to continue?");
        c.deleteFileChinese = QStringLiteral("删除电池测试表文件不可恢复！\r\n是否继续？");
        c.deleteFileEnglish =
            QStringLiteral("The deleted battery test file cannot be recovered.\r\nDo you want to continue?");
        return c;
    }();
    return config;
}

const QueryConfig &autoTestQuery()
{
    static const QueryConfig config = [] {
        QueryConfig c;
        c.table = &records::testTable();
        c.captionChinese = QStringLiteral("查询打印");
        c.captionEnglish = QStringLiteral("Query and Report");
        c.columns = {
            {QStringLiteral("序号"), QStringLiteral("No."), 30, 30, QString(), true},
            {QStringLiteral("日期"), QStringLiteral("DateTime"), 120, 120, QStringLiteral("DateTimeStr")},
            {QStringLiteral("工作模式"), QStringLiteral("Test Mode"), 60, 60, QStringLiteral("TestMode")},
            {QStringLiteral("设置值"), QStringLiteral("Set Value"), 60, 60, QStringLiteral("SetValue"), true},
            {QStringLiteral("测量项"), QStringLiteral("Meas. Item"), 60, 60, QStringLiteral("TestOption")},
            {QStringLiteral("实际值"), QStringLiteral("Actual Value"), 60, 66, QStringLiteral("RealValue"),
             true},
            {QStringLiteral("最大值"), QStringLiteral("Max"), 60, 60, QStringLiteral("MaxValue"), true},
            {QStringLiteral("最小值"), QStringLiteral("Min"), 60, 60, QStringLiteral("MinValue"), true},
            {QStringLiteral("延时(S)"), QStringLiteral("Delay(S)"), 60, 57, QStringLiteral("Delay"), true},
            {QStringLiteral("通过"), QStringLiteral("Pass"), 60, 57, QStringLiteral("Pass")},
            {QString(), QString(), 0, 0, QStringLiteral("AUTOINC")},
        };
        // Newest run first, the steps of a run in the order they were stored.
        c.orderBy = QStringLiteral("DateTimeStr desc,AUTOINC");
        c.reportTitle = QStringLiteral("GoNG DATA REPORT");
        c.reportKind = ReportKind::Runs;
        c.exportBaseName = QStringLiteral("AutoTest");
        c.recordTitleChinese = QStringLiteral("自动测试记录");
        c.recordTitleEnglish = QStringLiteral("AutoTest Record");
        c.landscapeDocument = true;
        c.deleteRowsChinese = QStringLiteral("删除自动测试数据不可恢复！\r\n是否继续？");
        c.deleteRowsEnglish =
            QStringLiteral("The deleted autotest data cannot be recovered.\r\nDo you want to continue?");
        c.deleteFileChinese = QStringLiteral("删除自动测试表文件不可恢复！\r\n是否继续？");
        c.deleteFileEnglish =
            QStringLiteral("The deleted autotest file cannot be recovered.\r\nDo you want to continue?");
        return c;
    }();
    return config;
}

} // namespace query
