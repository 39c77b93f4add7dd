// A long list-program run against the simulated load: 200 steps of 100 ms in the loop option,
// run by the real main window (offscreen) for the given time, then checked from the load's log.
// Every step's set-value write must reach the load, in order, wrapping from step 200 to step 1,
// and the run must take the time its holds add up to: from the first write to the last,
// planned_s is the sum of the holds between them, measured_s what the load's log shows.
//
// One line per figure:
//   steps_written=<n>   loops=<n>   out_of_order=<n>   polls_between_steps_median=<n>
//   hold_ms_min=<x>   hold_ms_median=<x>   hold_ms_max=<x>   (from one write to the next)
//   planned_s=<x>   measured_s=<x>   duration_ratio=<measured / planned>
// Goal: out_of_order=0 (a step missing, repeated or late counts), duration_ratio below 1.01.
//
// usage: bench_program_loop [--minutes M] (default 10) [--baud B] (default 115200)

#include "app/main_form.h"
#include "link/frames.h"
#include "loadsim_process.h"
#include "program_objects.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSteps = 200;
constexpr int kHoldMs = 100;

// The set value of step n: distinct for every step, exact in single precision to the thousandth.
double stepValue(int n)
{
    return n * 0.01;
}

QString programIni(const QString &port, int baud)
{
    QString ini = QStringLiteral("[SystemPara]\nCommPort=%1\nCommBaud=%2\nOperationMode=2\nCC_MAX=30\n"
                                 "[ProgramPara]\nRunListModeIndex=2\nCC_ProgramStepTotalIndex=%3\n")
                      .arg(port)
                      .arg(baud)
                      .arg(kSteps - 1);
    for (int n = 1; n <= kSteps; ++n)
        ini += QStringLiteral("CC_GrdSet%1=%2\nCC_GrdDelay%1=%3\n")
                   .arg(n)
                   .arg(stepValue(n), 0, 'f', 3)
                   .arg(kHoldMs / 1000.0, 0, 'f', 3);
    return ini;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption minutesOption(QStringLiteral("minutes"),
                                           QStringLiteral("How long the loop runs."),
                                           QStringLiteral("minutes"), QStringLiteral("10"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QStringLiteral("The line's baud rate."),
                                        QStringLiteral("baud"), QStringLiteral("115200"));
    parser.addOption(minutesOption);
    parser.addOption(baudOption);
    parser.addHelpOption();
    parser.process(app);
    const double minutes = parser.value(minutesOption).toDouble();
    const int baud = parser.value(baudOption).toInt();

    LoadSimProcess sim;
    if (!sim.start({"--baud", QString::number(baud)})) {
        std::fprintf(stderr, "loadsim did not start\n");
        return 1;
    }
    ProgramObjects program(programIni(sim.path(), baud));
    TMainForm window(*program.context);
    if (!QTest::qWaitFor([&] { return program.engine->isPolling(); }, 10000)) {
        std::fprintf(stderr, "the program did not connect\n");
        return 1;
    }
    window.findChild<QRadioButton *>(QStringLiteral("RadioButtonProgramRunOption3"))->click();
    sim.clearLog();
    window.findChild<QPushButton *>(QStringLiteral("ButtonProgramRun"))->click();
    QTest::qWait(int(minutes * 60'000));
    window.findChild<QPushButton *>(QStringLiteral("ButtonProgramStop"))->click();
    QTest::qWait(300);

    // The writes of the set current, in the order the load received them, and the polls between.
    std::vector<double> values;
    std::vector<qint64> times;
    std::vector<int> pollsBetween;
    int polls = 0;
    for (const SimLine &line : sim.lines(QStringLiteral("RX"))) {
        if (line.bytes.startsWith(QByteArray::fromHex("01100a01000204")) && line.bytes.size() == 13) {
            const auto b = [&](int i) { return quint8(line.bytes.at(i)); };
            values.push_back(double(ConvByteToSingle(b(7), b(8), b(9), b(10))));
            times.push_back(line.us);
            pollsBetween.push_back(polls);
            polls = 0;
        } else {
            ++polls;
        }
    }
    int outOfOrder = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int expected = int(i % kSteps) + 1;
        if (std::abs(values[i] - stepValue(expected)) > 0.0005)
            ++outOfOrder;
    }
    std::vector<double> holds;
    for (std::size_t i = 1; i < times.size(); ++i)
        holds.push_back(double(times[i] - times[i - 1]) / 1000.0);
    std::vector<double> pollCounts(pollsBetween.begin(), pollsBetween.end());
    std::printf("steps_written=%zu\n", values.size());
    std::printf("loops=%.2f\n", double(values.size()) / kSteps);
    std::printf("out_of_order=%d\n", outOfOrder);
    std::printf("polls_between_steps_median=%.0f\n", median(pollCounts));
    std::printf("hold_ms_min=%.1f\n", holds.empty() ? 0.0 : *std::min_element(holds.begin(), holds.end()));
    std::printf("hold_ms_median=%.1f\n", median(holds));
    std::printf("hold_ms_max=%.1f\n", holds.empty() ? 0.0 : *std::max_element(holds.begin(), holds.end()));
    // From the first write to the last: the holds of every step but the last.
    const double planned = times.size() < 2 ? 0.0 : double(times.size() - 1) * kHoldMs / 1000.0;
    const double measured = times.size() < 2 ? 0.0 : double(times.back() - times.front()) / 1e6;
    std::printf("planned_s=%.3f\n", planned);
    std::printf("measured_s=%.3f\n", measured);
    std::printf("duration_ratio=%.4f\n", planned > 0 ? measured / planned : 0.0);
    return outOfOrder == 0 && !values.empty() ? 0 : 2;
}
