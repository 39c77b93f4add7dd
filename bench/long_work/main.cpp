// Long work beside the link: the real main window polls the simulated load at 9600 baud while each
// long operation runs on a day-sized (or million-row) input, once the old way (on the GUI thread, as
// the program did before these operations moved to a worker) and once as the window runs it now.
// One line per operation and way:
//   op=<name> way=<gui|worker> wall_ms=<x> max_poll_gap_ms=<y> max_stall_ms=<z> [rows=<n>]
// max_poll_gap_ms: the longest time between two requests the load received (its log's stamps);
// max_stall_ms: the longest a 10 ms timer of the GUI thread was late. An idle line comes first: the
// poll's own gap at this rate, with nothing else running.
// Goal for the worker way: gap and stall at most 100 ms.
//
// usage: bench_long_work [--samples N] (plot samples, default 8,640,000: a day at 100 a second)
//                        [--rows N] (record rows for query and exports, default 1,000,000)
//                        [--report-rows N] (rows of the report, default 86,400: a day at one a second)
//                        [--doc-rows N] (rows of the document export, default 20,000)
//                        [--only plot|records]

#include "loadsim_process.h"
#include "panel/front_panel.h"
#include "plot/display_plot_form.h"
#include "plot/trend_plot.h"
#include "program_fixture.h"
#include "query/query_form.h"
#include "query/report_preview.h"
#include "records/data_module.h"
#include "records/record_tables.h"
#include "work/long_work.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimeEdit>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// The longest lateness of a 10 ms timer on the GUI thread.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_max = qMax(m_max, double(now - m_last) / 1e6 - 10.0);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    void reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_max = 0;
    }
    double max()
    {
        // A stall still under way counts up to now.
        return qMax(m_max, double(m_clock.nsecsElapsed() - m_last) / 1e6 - 10.0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_max = 0;
};

// From the last request before the operation began (index `from`) on.
double maxGapMs(const LoadSimProcess &sim, qsizetype from)
{
    const QList<SimLine> reads = sim.lines(QStringLiteral("RX")).mid(from);
    double gap = 0;
    for (qsizetype i = 1; i < reads.size(); ++i)
        gap = qMax(gap, double(reads.at(i).us - reads.at(i - 1).us) / 1000.0);
    if (qEnvironmentVariableIsSet("BENCH_DEBUG"))
        std::printf("  %lld reads from %lld to %lld us\n", qint64(reads.size()),
                    reads.isEmpty() ? 0 : reads.first().us, reads.isEmpty() ? 0 : reads.last().us);
    return gap;
}

// Runs the event loop as the program's own would: asleep until an event comes (the stall watch's
// 10 ms timer wakes it at the latest), never spinning, so the GUI thread takes no more of the
// machine's cores from the worker than the program does.
void waitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        waitForEvents();
}

struct Bench
{
    LoadSimProcess &sim;
    StallWatch &stall;

    // `run` starts the operation; `busy` tells whether it still runs (the old way: never, it blocked).
    void measure(const char *op, const char *way, const std::function<void()> &run,
                 const std::function<bool()> &busy = {}, const QString &extra = {})
    {
        pump(300);
        const qsizetype from = qMax<qsizetype>(0, sim.lines(QStringLiteral("RX")).size() - 1);
        stall.reset();
        QElapsedTimer t;
        t.start();
        run();
        while (busy && busy())
            waitForEvents();
        const double wall = double(t.nsecsElapsed()) / 1e6;
        const double stalled = stall.max();
        pump(300); // the poll's answer to what the operation held back reaches the log
        std::printf("op=%s way=%s wall_ms=%.0f max_poll_gap_ms=%.0f max_stall_ms=%.0f%s\n", op, way, wall,
                    maxGapMs(sim, from), stalled, qPrintable(extra));
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"samples", "plot samples", "N", "8640000"},
                       {"rows", "record rows", "N", "1000000"},
                       {"report-rows", "report rows", "N", "86400"},
                       {"doc-rows", "document rows", "N", "20000"},
                       {"only", "plot or records", "WHAT"}});
    parser.process(app);
    const qint64 samples = parser.value("samples").toLongLong();
    const int rows = parser.value("rows").toInt();
    const int reportRows = parser.value("report-rows").toInt();
    const int docRows = parser.value("doc-rows").toInt();
    const QString only = parser.value("only");

    LoadSimProcess sim;
    if (!sim.start({"--baud", "9600"})) {
        std::fprintf(stderr, "loadsim did not start\n");
        return 1;
    }
    Program program(
        iniFor(sim.path()).replace(QStringLiteral("CommBaud=115200"), QStringLiteral("CommBaud=9600")));
    TMainForm &window = program.window();
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (!program.engine->isPolling() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!program.engine->isPolling()) {
        std::fprintf(stderr, "the main window did not connect to loadsim\n");
        return 1;
    }
    StallWatch stall;
    Bench bench{sim, stall};
    bench.measure("idle", "-", [] { pump(3000); });

    if (only.isEmpty() || only == QLatin1String("plot")) {
        TDisplayPlotForm &plot = window.frontPanel().plotWindow();
        QElapsedTimer fill;
        fill.start();
        for (qint64 i = 0; i < samples; ++i)
            plot.addSample(double(i) * 0.01, 12.0 + double(i % 1000) * 1e-3, 1.5, 8.0, 18.0);
        std::printf("plot samples=%lld fed in %.1f s\n", samples, double(fill.elapsed()) / 1000.0);
        plot.show();
        const QString path = program.dir->filePath(QStringLiteral("day.plt"));
        const auto running = [&plot] { return work::LongWork::running(&plot) != nullptr; };
        const auto click = [&plot](const char *name) {
            plot.findChild<QAbstractButton *>(QLatin1String(name))->click();
        };
        bench.measure("plot_save", "gui", [&] { plot.savePlotFile(path); });
        program.dialogs.fileAnswers = {path};
        bench.measure(
            "plot_save", "worker", [&] { click("ImageSave"); }, running,
            QStringLiteral(" file_bytes=%1").arg(QFileInfo(path).size()));
        bench.measure("plot_open", "gui", [&] { plot.loadPlotFile(path); });
        program.dialogs.fileAnswers = {path};
        bench.measure(
            "plot_open", "worker", [&] { click("ImageOpen"); }, running);
        plot.hide();
    }

    if (only.isEmpty() || only == QLatin1String("records")) {
        TDataModule1 data(program.dir->path());
        const records::Table &table = records::batteryTable();
        QString why;
        if (!TDataModule1::writeTemplate(program.dir->filePath(table.templateFile), table, &why) ||
            !data.openDatabase(table, QStringLiteral("Million")).ok) {
            std::fprintf(stderr, "record file: %s\n", qPrintable(why));
            return 1;
        }
        const QDateTime start(QDate::currentDate(), QTime(0, 0, 0));
        for (int done = 0; done < rows;) {
            QList<QStringList> chunk;
            const int n = qMin(50000, rows - done);
            for (int i = 0; i < n; ++i) {
                const int second = done + i;
                chunk.append({start.addMSecs(qint64(second) * 86400000 / qMax(1, rows))
                                  .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                              QString::number(13.0 - second * 1e-6, 'f', 4), QStringLiteral("2.0000"),
                              QString::number(second * 2.0 / 3600.0, 'f', 5)});
            }
            if (!data.appendRows(table, chunk, &why)) {
                std::fprintf(stderr, "append: %s\n", qPrintable(why));
                return 1;
            }
            done += n;
        }
        data.closeDatabase(table);
        TQueryBattTestForm form(*program.context, data);
        form.timer()->stop();
        form.setFileOpener([](const QString &) { return true; });
        form.show();
        const auto running = [&form] { return work::LongWork::running(&form) != nullptr; };
        const QString rowText = QStringLiteral(" rows=%1");
        {
            QElapsedTimer first;
            double firstRows = -1;
            bench.measure(
                "query", "worker",
                [&] {
                    first.start();
                    form.Timer1Timer();
                },
                [&] {
                    if (firstRows < 0 && !form.gridText(0, 1).isEmpty())
                        firstRows = double(first.nsecsElapsed()) / 1e6;
                    return running();
                });
            std::printf("query listed %d rows, the first shown after %.0f ms\n", form.gridRowCount(),
                        firstRows);
        }
        for (const char *extension : {"xls", "csv"}) {
            const QString target = form.exportPath(QLatin1String(extension));
            const QByteArray name = QByteArray("export_") + extension;
            bench.measure(name.constData(), "gui", [&] {
                const query::ExportTable t = form.exportTable();
                if (QLatin1String(extension) == QLatin1String("xls"))
                    query::writeSpreadsheet(target, QStringLiteral("Sheet"), t, &why);
                else
                    query::writeCsv(target, u',', t, &why);
            });
            bench.measure(
                name.constData(), "worker",
                [&] {
                    if (QLatin1String(extension) == QLatin1String("xls"))
                        form.ButtonSaveToXLSClick();
                    else
                        form.ButtonSaveToCSVClick();
                },
                running, rowText.arg(form.gridRowCount()));
        }
        // The document and the report on fewer rows: the end of the range.
        const auto listLast = [&](int n) {
            form.beginDate()->setDate(start.date());
            form.beginTime()->setTime(start.addMSecs(qint64(rows - n) * 86400000 / qMax(1, rows)).time());
            form.Timer1Timer();
            while (running())
                waitForEvents();
        };
        listLast(docRows);
        bench.measure(
            "export_doc", "gui",
            [&] {
                query::writeDocument(form.exportPath(QStringLiteral("doc")), QStringLiteral("Doc"),
                                     form.exportTable(), &why);
            },
            {}, rowText.arg(form.gridRowCount()));
        bench.measure(
            "export_doc", "worker", [&] { form.ButtonSaveToDOCClick(); }, running,
            rowText.arg(form.gridRowCount()));
        listLast(reportRows);
        const QString pdf = program.dir->filePath(QStringLiteral("report.pdf"));
        bench.measure(
            "report_pdf", "gui", [&] { form.saveReportPdf(pdf, &why); }, {},
            rowText.arg(form.gridRowCount()));
        program.dialogs.fileAnswers = {pdf};
        bench.measure(
            "report_pdf", "worker", [&] { form.ButtonSaveToPDFClick(); }, running,
            rowText.arg(form.gridRowCount()));
        // The preview: Qt's preview widget painting every page on the GUI thread (the old way), and
        // the window's own preview, laid out on a worker, until its first page shows.
        bench.measure(
            "report_preview", "gui",
            [&] {
                QPrinter printer(QPrinter::HighResolution);
                QPrintPreviewWidget preview(&printer);
                const query::CrossTab report = form.crossTab();
                QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter *target) {
                    query::printReport(*target, form.config().reportTitle, report);
                });
                preview.updatePreview();
            },
            {}, rowText.arg(form.gridRowCount()));
        const auto previewShown = [&form] {
            auto *preview = form.findChild<query::ReportPreview *>();
            return preview != nullptr && preview->isVisible();
        };
        bench.measure(
            "report_preview", "worker", [&] { form.ButtonPreviewClick(); },
            [&] { return running() || !previewShown(); }, rowText.arg(form.gridRowCount()));
        if (auto *preview = form.findChild<query::ReportPreview *>())
            preview->close();
        form.hide();
    }
    return 0;
}
