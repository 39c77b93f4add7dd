// Memory per stored sample and full-view replot time of the plots that keep a whole run.
//
// For each plot below: resident memory (VmRSS) before and after feeding it N samples (default 3
// million, about 17 hours at 50 answers a second), divided by N; then the plot is shown offscreen,
// fitted to all its data, and replotted several times with rpImmediateRefresh. One line per figure:
//   <plot>.bytes_per_sample=<x>   <plot>.bytes_per_point=<x / points stored per sample>
//   <plot>.replot_ms=<median>   <plot>.replot_ms_max=<slowest>
// Goals: at most 80 bytes per sample for the plot window, replot at most 50 ms.
//
// all_plots is the whole program: the main window's two trend plots and the plot window, fed
// through the link's measurement signal as every answer is; its bytes per sample are per answer
// (eight stored points: current on the front, voltage, resistance and power on the front, all
// four in the plot window).
//
// Then the share of one core the GUI thread uses while the main window polls loadsim at
// 115200 baud for a few seconds, shown on an offscreen screen:
//   gui_cpu_share_115200_percent=<x>   polls_per_s=<y>
// Goal: under 10 %.
//
// usage: bench_plot_memory_and_replot [--samples N] [--runs R] [--only NAME] [--cpu-seconds S]
//
// Another plot is measured by adding a PlotSubject to subjects(): how to make it, feed it one
// sample, and show it fitted to its data.

#include "app/main_form.h"
#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "panel/front_panel.h"
#include "plot/display_plot_form.h"
#include "plot/trend_plot.h"

#include <QProcess>
#include <QTemporaryDir>
#include <ctime>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One measured reading of the load, as the link reports it.
struct Sample
{
    double seconds;
    double voltage;
    double current;
    double resistance;
    double power;
};

// A battery-like discharge with ripple and noise, so adaptive sampling sees realistic data.
Sample sampleAt(long long index)
{
    static unsigned long long noise = 0x9E3779B97F4A7C15ull;
    noise = noise * 6364136223846793005ull + 1442695040888963407ull;
    const double jitter = double(noise >> 11) / double(1ull << 53) - 0.5;
    const double t = double(index) * 0.02;
    const double v = 12.6 - 2.0 * (t / 60000.0) + 0.05 * std::sin(t * 0.7) + 0.01 * jitter;
    const double i = 2.0 + 0.5 * std::sin(t * 0.01) + 0.02 * jitter;
    const double r = i >= 0.0001 ? v / i : 0.0;
    return {t, v, i, r, v * i};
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

// A plot that keeps a whole run.
class PlotSubject
{
public:
    virtual ~PlotSubject() = default;
    virtual void feed(const Sample &sample) = 0;
    // How many plotted points one sample adds.
    virtual int pointsPerSample() const = 0;
    // Shows the plot with all its data in view and returns the widget to replot.
    virtual QCustomPlot &showFitted() = 0;
};

// The plot window opened from the V/R/P plot: three of its four channels drawn.
class PlotWindowSubject : public PlotSubject
{
public:
    PlotWindowSubject() : m_form(m_dialogs, 1) {}
    void feed(const Sample &s) override
    {
        m_form.addSample(s.seconds, s.voltage, s.current, s.resistance, s.power);
    }
    int pointsPerSample() const override { return TDisplayPlotForm::ChannelCount; }
    QCustomPlot &showFitted() override
    {
        m_form.setDisplayPlotSource(DisplayPlotSource::VoltageResistancePower);
        m_form.show();
        QApplication::processEvents();
        m_form.plot().zoomToFit();
        return m_form.plot();
    }

private:
    ScriptedDialogs m_dialogs;
    TDisplayPlotForm m_form;
};

// The whole program's plots: a main window whose link reports every sample.
class Program
{
public:
    explicit Program(const QString &port)
        : m_params(m_dir.filePath(QStringLiteral("syscfg.ini")), QStringLiteral(".")), m_engine(m_load)
    {
        QFile ini(m_params.iniPath());
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QStringLiteral("[SystemPara]\nCommPort=%1\nCommBaud=115200\n").arg(port).toUtf8());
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
    AppContext m_context{m_params, m_load, m_engine, m_dialogs, m_session, m_writer};
    std::unique_ptr<TMainForm> m_window;
};

class AllPlotsSubject : public PlotSubject
{
public:
    AllPlotsSubject() : m_program(QStringLiteral("/dev/null/no-port")) {}
    void feed(const Sample &s) override
    {
        emit m_program.engine().measurementsDecoded(s.voltage, s.current, s.resistance, s.power);
    }
    // Current on the front, voltage, resistance and power on the front, all four in the window.
    int pointsPerSample() const override { return 1 + 3 + TDisplayPlotForm::ChannelCount; }
    QCustomPlot &showFitted() override
    {
        m_program.window().show();
        QApplication::processEvents();
        TrendPlot &plot = m_program.window().frontPanel().iPlotVRP();
        plot.zoomToFit();
        return plot;
    }

private:
    Program m_program;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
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
        engine.WaitPumping(50);
    if (!engine.isPolling()) {
        std::fprintf(stderr, "the main window did not connect to loadsim\n");
        return;
    }
    long long answers = 0;
    QObject::connect(&engine, &RequestEngine::answerAccepted, [&answers] { ++answers; });
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuSeconds();
    engine.WaitPumping(seconds * 1000);
    const double cpu = threadCpuSeconds() - cpuBefore;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    std::printf("gui_cpu_share_115200_percent=%.1f\n", 100.0 * cpu / elapsed);
    std::printf("polls_per_s=%.1f\n", double(answers) / elapsed);
    std::fflush(stdout);
    program.window().close();
    sim.terminate();
    sim.waitForFinished(3000);
}

struct SubjectKind
{
    const char *name;
    std::function<std::unique_ptr<PlotSubject>()> make;
};

std::vector<SubjectKind> subjects()
{
    return {
        {"plot_window", [] { return std::make_unique<PlotWindowSubject>(); }},
        {"all_plots", [] { return std::make_unique<AllPlotsSubject>(); }},
    };
}

void measure(const SubjectKind &kind, long long samples, int runs)
{
    // Built before the first reading, so only the samples count.
    std::unique_ptr<PlotSubject> subject = kind.make();
    QApplication::processEvents();
    const long before = residentKiB();
    for (long long n = 0; n < samples; ++n)
        subject->feed(sampleAt(n));
    const long after = residentKiB();
    const double perSample = double(after - before) * 1024.0 / double(samples);
    std::printf("%s.bytes_per_sample=%.1f\n", kind.name, perSample);
    std::printf("%s.bytes_per_point=%.1f\n", kind.name, perSample / subject->pointsPerSample());
    std::fflush(stdout);

    QCustomPlot &plot = subject->showFitted();
    plot.replot(QCustomPlot::rpImmediateRefresh); // first draw fills caches; not counted
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s.replot_ms=%.1f\n", kind.name, times[times.size() / 2]);
    std::printf("%s.replot_ms_max=%.1f\n", kind.name, times.back());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    long long samples = 3'000'000;
    int runs = 10;
    QString only;
    int cpuSeconds = 5;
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

    for (const SubjectKind &kind : subjects()) {
        if (only.isEmpty() || only == QLatin1String(kind.name))
            measure(kind, samples, runs);
    }
    if (only.isEmpty() || only == QLatin1String("cpu"))
        measureCpuShare(cpuSeconds);
    return 0;
}
