// A day of samples in every plot of the program, and the share of the GUI thread polling takes.
//
// The day: 8.64 million answers (24 hours at 100 a second; --samples N for another count) are emitted
// through the link's measurement signal into the real main window, as the receive path does, with the
// run's clock stepped 10 ms per answer. Then, one line per figure:
//   all_plots.bytes_per_answer=<x>   resident memory (VmRSS) growth over the feed, per answer, for the
//                                    front panel's two trend plots and the plot window together
//   front_panel.replot_ms_newest_100s=<median> (and _max)  the front panel's V/R/P plot, tracking
//   plot_window.replot_ms_whole_day=<median> (and _max)    the plot window (voltage, resistance and
//                                    power shown) fitted to the whole day, redrawn with rpImmediateRefresh
//   plot_window.replot_ms_newest_100s=<median> (and _max)  the same window tracking the newest 100 s
//   plot_window.save_s=<x>           the day saved as a plot file (all four channels): wall time, the
//                                    GUI thread's CPU time (save_cpu_s), the resident memory the save
//                                    added (save_resident_growth_bytes) and the file's size
// Goals: at most 40 bytes per answer; the whole day within 16 ms, the newest 100 s within 5 ms.
//
// Then the share of one core the GUI thread uses while the main window polls loadsim at 115200 baud
// for --cpu-seconds (default 20), shown on an offscreen screen:
//   gui_cpu_share_115200_percent=<x>   polls_per_s=<y>
// Goal: under 5 %.
//
// usage: bench_plot_memory_and_replot [--samples N] [--runs R] [--only day|cpu] [--cpu-seconds S]
//                                     [--show LANGUAGE]
// --show 0 (Chinese) or 1 (English): on the real screen, feeds the day, then leaves the main window
// and the plot window (voltage, resistance and power, the whole day in view, the X-Y cursor on) open
// in that language until closed, to look at what was measured.

#include "app/main_form.h"
#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "panel/front_panel.h"
#include "plot/display_plot_form.h"
#include "plot/plot_cursors.h"
#include "plot/plot_toolbar.h"
#include "plot/trend_plot.h"
#include "samples/sample_store.h"
#include "setpoint/operator_set_point.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// The bench's own wait: the event loop runs for `ms`, the engine's timers and the port with it.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// One measured reading of the load, as the link reports it.
struct Sample
{
    double voltage;
    double current;
    double resistance;
    double power;
};

// A battery-like discharge with ripple and noise, so every pixel column holds a spread of values.
Sample sampleAt(double t)
{
    static unsigned long long noise = 0x9E3779B97F4A7C15ull;
    noise = noise * 6364136223846793005ull + 1442695040888963407ull;
    const double jitter = double(noise >> 11) / double(1ull << 53) - 0.5;
    const double v = 12.6 - 2.0 * (t / 86400.0) + 0.05 * std::sin(t * 0.7) + 0.01 * jitter;
    const double i = 2.0 + 0.5 * std::sin(t * 0.001) + 0.02 * jitter;
    const double r = i >= 0.0001 ? v / i : 0.0;
    return {v, i, r, v * i};
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QTextStream in(&status);
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        if (line.startsWith(QLatin1String("VmRSS:")))
            return line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty)
                .section(QLatin1Char(' '), 0, 0)
                .toLong();
    }
    return -1;
}

// The whole program: a main window whose link reports every sample.
class Program
{
public:
    // `language`: 0 Chinese, 1 English, -1 as the system's locale says.
    explicit Program(const QString &port, int language = -1)
        : m_params(m_dir.filePath(QStringLiteral("syscfg.ini")), QStringLiteral(".")), m_engine(m_load)
    {
        QFile ini(m_params.iniPath());
        QString text = QStringLiteral("[SystemPara]\nCommPort=%1\nCommBaud=115200\n").arg(port);
        if (language >= 0)
            text += QStringLiteral("AutoDetectLanguage=0\nManualLanguage=%1\n").arg(language);
        if (ini.open(QIODevice::WriteOnly))
            ini.write(text.toUtf8());
        ini.close();
        m_window = std::make_unique<TMainForm>(m_context);
    }
    TMainForm &window() { return *m_window; }
    RequestEngine &engine() { return m_engine; }

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/lmXXXXXX")};
    ParameterFile m_params;
    LoadState m_load;
    Session m_session;
    ScriptedDialogs m_dialogs;
    RequestEngine m_engine;
    SetValueWriter m_writer{m_engine, m_load,
                            [this](int mode) { return m_params.systemPara().maximumOf(mode); }};
    OperatorSetPoint m_setPoint{m_load, m_engine, m_writer, m_session};
    AppContext m_context{m_params, m_load, m_engine, m_dialogs, m_session, m_writer, m_setPoint};
    std::unique_ptr<TMainForm> m_window;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Timing
{
    double median;
    double max;
};

Timing replotTimes(QCustomPlot &plot, int runs)
{
    plot.replot(QCustomPlot::rpImmediateRefresh); // the first draw fills caches; not counted
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void print(const char *name, const Timing &t)
{
    std::printf("%s=%.2f\n%s_max=%.2f\n", name, t.median, name, t.max);
    std::fflush(stdout);
}

void feedDay(Program &program, long long answers, qint64 &nowMs)
{
    RequestEngine &engine = program.engine();
    for (long long n = 0; n < answers; ++n) {
        nowMs = n * 10;
        const Sample s = sampleAt(double(nowMs) / 1000.0);
        emit engine.measurementsDecoded(s.voltage, s.current, s.resistance, s.power);
    }
}

int showDay(long long answers, int language)
{
    Program program(QStringLiteral("/dev/null/no-port"), language);
    TDisplayPlotForm &window = program.window().frontPanel().plotWindow();
    qint64 nowMs = 0;
    window.samples()->setReplayClock([&nowMs] { return nowMs; });
    feedDay(program, answers, nowMs);
    program.window().show();
    window.setDisplayPlotSource(DisplayPlotSource::VoltageResistancePower);
    window.show();
    window.plot().cursors().setPosition(PlotCursors::XYValue, 0, 0.62);
    window.toolbar().showCursor(PlotCursors::XYValue);
    window.plot().zoomToFit();
    return QApplication::exec();
}

void measureDay(long long answers, int runs)
{
    Program program(QStringLiteral("/dev/null/no-port"));
    FrontPanel &panel = program.window().frontPanel();
    TDisplayPlotForm &window = panel.plotWindow();
    qint64 nowMs = 0;
    window.samples()->setReplayClock([&nowMs] { return nowMs; });
    QApplication::processEvents();

    const long before = residentKiB();
    feedDay(program, answers, nowMs);
    const long after = residentKiB();
    std::printf("answers=%lld\n", answers);
    std::printf("all_plots.bytes_per_answer=%.1f\n", double(after - before) * 1024.0 / double(answers));
    std::fflush(stdout);

    program.window().show();
    QApplication::processEvents();
    TrendPlot &front = panel.iPlotVRP();
    front.refresh(QCustomPlot::rpImmediateRefresh);
    print("front_panel.replot_ms_newest_100s", replotTimes(front, runs));

    window.setDisplayPlotSource(DisplayPlotSource::VoltageResistancePower);
    window.show();
    QApplication::processEvents();
    TrendPlot &plot = window.plot();
    plot.zoomToFit();
    plot.refresh(QCustomPlot::rpImmediateRefresh);
    print("plot_window.replot_ms_whole_day", replotTimes(plot, runs));
    plot.resumeTracking();
    plot.refresh(QCustomPlot::rpImmediateRefresh);
    print("plot_window.replot_ms_newest_100s", replotTimes(plot, runs));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("day.plt"));
    const long beforeSave = residentKiB();
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuSeconds();
    QString error;
    if (!window.savePlotFile(path, &error))
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
    std::printf("plot_window.save_s=%.2f\n", double(timer.nsecsElapsed()) / 1e9);
    std::printf("plot_window.save_cpu_s=%.2f\n", threadCpuSeconds() - cpuBefore);
    std::printf("plot_window.save_resident_growth_bytes=%ld\n", (residentKiB() - beforeSave) * 1024);
    std::printf("plot_window.save_file_bytes=%lld\n", static_cast<long long>(QFileInfo(path).size()));
    std::fflush(stdout);
    window.hide();
    program.window().close();
}

void measureCpuShare(int seconds)
{
    QProcess sim;
    sim.setProgram(QApplication::applicationDirPath() + QStringLiteral("/loadsim"));
    sim.setArguments({QStringLiteral("--baud"), QStringLiteral("115200")});
    sim.start();
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "loadsim did not start\n");
        return;
    }
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, &sim, [&sim] { sim.readAllStandardOutput(); });

    Program program(path);
    program.window().show();
    RequestEngine &engine = program.engine();
    for (int i = 0; i < 100 && !engine.isPolling(); ++i)
        runEventsFor(50);
    if (!engine.isPolling()) {
        std::fprintf(stderr, "the main window did not connect to loadsim\n");
        return;
    }
    long long answers = 0;
    QObject::connect(&engine, &RequestEngine::answerAccepted, [&answers] { ++answers; });
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuSeconds();
    runEventsFor(seconds * 1000);
    const double cpu = threadCpuSeconds() - cpuBefore;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    std::printf("gui_cpu_share_115200_percent=%.1f\n", 100.0 * cpu / elapsed);
    std::printf("polls_per_s=%.1f\n", double(answers) / elapsed);
    std::fflush(stdout);
    program.window().close();
    sim.terminate();
    sim.waitForFinished(3000);
}

} // namespace

int main(int argc, char **argv)
{
    int show = -1;
    for (int a = 1; a + 1 < argc; ++a) {
        if (QByteArray(argv[a]) == "--show")
            show = QByteArray(argv[a + 1]).toInt() == 0 ? 0 : 1;
    }
    if (show < 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    long long samples = 8'640'000;
    int runs = 10;
    QString only;
    int cpuSeconds = 20;
    const QStringList args = QApplication::arguments();
    for (int a = 1; a + 1 < args.size(); a += 2) {
        if (args[a] == QLatin1String("--samples"))
            samples = std::max(1LL, args[a + 1].toLongLong());
        else if (args[a] == QLatin1String("--runs"))
            runs = std::max(1, args[a + 1].toInt());
        else if (args[a] == QLatin1String("--only"))
            only = args[a + 1];
        else if (args[a] == QLatin1String("--cpu-seconds"))
            cpuSeconds = std::max(1, args[a + 1].toInt());
    }

    if (show >= 0)
        return showDay(samples, show);
    if (only.isEmpty() || only == QLatin1String("day"))
        measureDay(samples, runs);
    if (only.isEmpty() || only == QLatin1String("cpu"))
        measureCpuShare(cpuSeconds);
    return 0;
}
