// Polling throughput against the simulated load, compared with what the wire allows.
//
// For each baud rate: starts loadsim, lets the request engine poll it for a few seconds and
// counts the accepted answers. The wire limit is one 8-character request and one 13-character
// answer of 10 bits each plus two silences (3.5 characters, 1.75 ms above 19200 baud).
// Each rate is measured twice: loadsim paced as a serial line (lines `baud=B polls_per_s=...`)
// and unpaced, answering at once as a load behind a USB or network serial port does (lines
// `baud=B polls_per_s_unpaced=...`, against the same wire limit).
//
// usage: bench_poll_throughput [--seconds N] [--loadsim PATH]

#include "link/load_state.h"
#include "link/request_engine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <cstdio>

namespace {

// The bench's own wait: the event loop runs for `ms`, the engine's timers and the port with it.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double wireLimitPerSecond(int baud)
{
    const double charSeconds = 10.0 / baud;
    const double silence = baud > 19200 ? 0.00175 : 3.5 * charSeconds;
    return 1.0 / ((8 + 13) * charSeconds + 2 * silence);
}

bool measure(const QString &loadsim, int baud, bool unpaced, int seconds)
{
    QProcess sim;
    sim.setProgram(loadsim);
    QStringList arguments{QStringLiteral("--baud"), QString::number(baud)};
    if (unpaced)
        arguments << QStringLiteral("--unpaced");
    sim.setArguments(arguments);
    sim.start();
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "loadsim did not start: %s\n", qPrintable(sim.errorString()));
        return false;
    }
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    // The log is not needed here: drop it as it comes so the pipe never fills.
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, &sim, [&sim] { sim.readAllStandardOutput(); });

    LoadState load;
    RequestEngine engine(load);
    if (!engine.openPort(path, baud, 0)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    qint64 answers = 0;
    QObject::connect(&engine, &RequestEngine::answerAccepted, [&answers] { ++answers; });

    // Let the first answer settle the link before counting.
    engine.startPolling();
    runEventsFor(300);
    answers = 0;
    QElapsedTimer clock;
    clock.start();
    runEventsFor(seconds * 1000);
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    engine.stopPolling();
    engine.closePort();
    sim.terminate();
    sim.waitForFinished(3000);

    const double rate = double(answers) / elapsed;
    const double limit = wireLimitPerSecond(baud);
    const char *suffix = unpaced ? "_unpaced" : "";
    std::printf("baud=%d polls_per_s%s=%.2f wire_limit_per_s=%.2f ratio%s=%.3f\n", baud, suffix, rate, limit,
                suffix, rate / limit);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("Seconds per baud rate and pacing."),
                                           QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption simOption(QStringLiteral("loadsim"), QStringLiteral("The simulated load."),
                                       QStringLiteral("PATH"),
                                       QCoreApplication::applicationDirPath() + QStringLiteral("/loadsim"));
    parser.addOption(secondsOption);
    parser.addOption(simOption);
    parser.process(app);

    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    for (int baud : {9600, 115200}) {
        for (bool unpaced : {false, true}) {
            if (!measure(parser.value(simOption), baud, unpaced, seconds))
                return 1;
        }
    }
    return 0;
}
