// Fills a battery record file with a million samples, one per second over about twelve days, then
// times what the battery query window does with it: the query of one day (86 400 rows) and of the
// whole range, each with the grid filled, the first paint of the grid, the report of one hour as a
// PDF, and the one-day query once more without the time stamp's index for comparison.
//
// bench_query [rows]   (default 1000000)

#include "program_objects.h"
#include "query/query_form.h"
#include "records/data_module.h"
#include "work/long_work.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPixmap>
#include <QSqlQuery>
#include <QTableView>
#include <QTimeEdit>
#include <cstdio>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    ProgramObjects objects{QString()};
    TDataModule1 data(objects.dir->path());
    const records::Table &table = records::batteryTable();
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0, 0));

    // The program's template beside the parameter file.
    QString why;
    if (!TDataModule1::writeTemplate(objects.dir->filePath(table.templateFile), table, &why)) {
        std::fprintf(stderr, "template: %s\n", qPrintable(why));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const TDataModule1::Opened opened = data.openDatabase(table, QStringLiteral("Million"));
    if (!opened.ok) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(opened.why));
        return 1;
    }
    constexpr int kChunk = 50000;
    for (int done = 0; done < total;) {
        QList<QStringList> rows;
        const int n = qMin(kChunk, total - done);
        rows.reserve(n);
        for (int i = 0; i < n; ++i) {
            const int second = done + i;
            rows.append({start.addSecs(second).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                         QString::number(13.0 - second * 1e-6, 'f', 4), QStringLiteral("2.0000"),
                         QString::number(second * 2.0 / 3600.0, 'f', 5)});
        }
        if (!data.appendRows(table, rows, &why)) {
            std::fprintf(stderr, "append: %s\n", qPrintable(why));
            return 1;
        }
        done += n;
    }
    data.closeDatabase(table);
    std::printf("fill %d rows: %.0f ms\n", total, msSince(timer));

    TQueryBattTestForm form(*objects.context, data);
    form.timer()->stop();
    form.show();
    const QDate day = start.date().addDays(5);
    const auto query = [&](const char *what, QDate from, QDate to) {
        form.beginDate()->setDate(from);
        form.endDate()->setDate(to);
        QElapsedTimer t;
        t.start();
        form.Timer1Timer(); // file list, then the query, whose rows fill the grid as they come
        double firstRows = -1;
        while (work::LongWork::running(&form) != nullptr) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (firstRows < 0 && form.gridText(0, 1).size() > 0)
                firstRows = msSince(t);
        }
        const double queried = msSince(t);
        t.restart();
        const QPixmap shown = form.grid()->grab();
        const double painted = msSince(t);
        Q_UNUSED(shown);
        std::printf(
            "%s: %d rows, first rows shown %.0f ms, query and grid fill %.0f ms, grid paint %.1f ms\n", what,
            form.gridRowCount(), firstRows, queried, painted);
    };
    {
        // The database alone: the same statement, every field read, nothing kept.
        QElapsedTimer t;
        t.start();
        if (!data.openExisting(table, opened.path).ok)
            return 1;
        QSqlQuery raw(data.connection(table));
        raw.setForwardOnly(true);
        raw.prepare(QStringLiteral(
            "select * from TestBattery where DateTimeStr>=? and DateTimeStr<=? order by AUTOINC"));
        raw.addBindValue(day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        raw.addBindValue(day.toString(QStringLiteral("yyyy-MM-dd 23:59:59")));
        raw.exec();
        int n = 0;
        qsizetype chars = 0;
        while (raw.next()) {
            for (int f = 0; f < 5; ++f)
                chars += raw.value(f).toString().size();
            ++n;
        }
        std::printf("one day, statement alone: %d rows, %.0f ms\n", n, msSince(t));
    }
    query("one day", day, day);
    query("one day again", day, day);
    query("whole range", start.date(), start.date().addDays(30));

    {
        // The report of one hour's samples as a PDF.
        form.beginDate()->setDate(day);
        form.endDate()->setDate(day);
        form.beginTime()->setTime(QTime(8, 0, 0));
        form.endTime()->setTime(QTime(8, 59, 59));
        form.Timer1Timer();
        while (work::LongWork::running(&form) != nullptr)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer t;
        t.start();
        QString error;
        const bool written = form.saveReportPdf(objects.dir->filePath(QStringLiteral("hour.pdf")), &error);
        std::printf("report of one hour: %d rows, PDF %s in %.0f ms\n", form.gridRowCount(),
                    written ? "written" : "failed", msSince(t));
        form.beginTime()->setTime(QTime(0, 0, 0));
        form.endTime()->setTime(QTime(23, 59, 59));
    }

    {
        QSqlQuery plan(data.connection(table));
        plan.exec(QStringLiteral("EXPLAIN QUERY PLAN select * from TestBattery where DateTimeStr>='a' and "
                                 "DateTimeStr<='b' order by AUTOINC"));
        while (plan.next())
            std::printf("plan: %s\n", qPrintable(plan.value(3).toString()));
        QSqlQuery drop(data.connection(table));
        drop.exec(QStringLiteral("DROP INDEX TestBattery_DateTimeStr"));
    }
    query("one day without the index", day, day);
    return 0;
}
