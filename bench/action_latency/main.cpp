// From an operator's action to its first frame on the wire: the real main window (offscreen)
// against the simulated load at 9600 baud, polling, clicked between the CC and CV modes. Each click
// is timed from the mouse press to the moment the first frame that is not a poll is handed to the
// port; the clicks come at varying points of the poll cycle.
//
// One line per figure:
//   clicks=<n>   latency_ms_p50=<x>   latency_ms_p99=<x>   latency_ms_max=<x>   missed=<n>
// Goal: p99 at most one poll answer's wire time plus 10 ms (about 40 ms at 9600 baud), missed=0.
//
// usage: bench_action_latency [--clicks N] (default 120)

#include "app/main_form.h"
#include "link/frames.h"
#include "link/request_engine.h"
#include "loadsim_process.h"
#include "program_objects.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = std::size_t(std::min<double>(double(v.size() - 1), p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption clicksOption(QStringLiteral("clicks"), QStringLiteral("How many mode clicks."),
                                          QStringLiteral("clicks"), QStringLiteral("120"));
    parser.addOption(clicksOption);
    parser.addHelpOption();
    parser.process(app);
    const int clicks = std::max(1, parser.value(clicksOption).toInt());

    LoadSimProcess sim;
    if (!sim.start({"--baud", "9600"})) {
        std::fprintf(stderr, "loadsim did not start\n");
        return 1;
    }
    ProgramObjects program(
        QStringLiteral("[SystemPara]\nCommPort=%1\nCommBaud=9600\nOperationMode=2\nCC_MAX=30\nCV_MAX=150\n")
            .arg(sim.path()));
    TMainForm window(*program.context);
    window.show();
    if (!QTest::qWaitFor([&] { return program.engine->isPolling(); }, 15000)) {
        std::fprintf(stderr, "the program did not connect\n");
        return 1;
    }
    QTest::qWait(500);

    const QList<QByteArray> polls{frame::readUI(1), frame::readFaultState(1), frame::readBatteryCapacity(1)};
    QElapsedTimer clock;
    bool waiting = false;
    std::vector<double> latencies;
    QObject::connect(program.engine.get(), &RequestEngine::requestSent, [&](const QByteArray &frame) {
        if (!waiting || polls.contains(frame))
            return;
        waiting = false;
        latencies.push_back(double(clock.nsecsElapsed()) / 1e6);
    });
    int missed = 0;
    for (int i = 0; i < clicks; ++i) {
        const char *name = i % 2 == 0 ? "ImageOperationModeCV" : "ImageOperationModeCC";
        QWidget *button = window.findChild<QWidget *>(QLatin1String(name));
        if (button == nullptr) {
            std::fprintf(stderr, "no %s\n", name);
            return 1;
        }
        // Where a person's click lands: whatever lies on top at the button's centre.
        const QPoint centre = button->mapTo(&window, button->rect().center());
        QWidget *target = window.childAt(centre);
        if (target == nullptr)
            target = button;
        waiting = true;
        clock.start();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, centre));
        if (!QTest::qWaitFor([&] { return !waiting; }, 2000))
            ++missed;
        waiting = false;
        // The next click comes at another point of the poll cycle.
        QTest::qWait(250 + (i * 37) % 100);
    }
    std::printf("clicks=%d\n", clicks);
    std::printf("latency_ms_p50=%.1f\n", percentile(latencies, 0.50));
    std::printf("latency_ms_p99=%.1f\n", percentile(latencies, 0.99));
    std::printf("latency_ms_max=%.1f\n",
                latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
    std::printf("missed=%d\n", missed);
    return missed == 0 ? 0 : 2;
}
