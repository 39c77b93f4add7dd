// A fault soak: the real program (`loadmon` of this build, offscreen) against the simulated load for
// the given time, with the faults of the line rotating through the load's control FIFO and normal
// running between them. Every cycle the load's readings change.
//
// What is checked, from the program's frame trace (LOADMON_FRAME_TRACE) and the load's log:
//   - every answer the program took is one the load sent for a request with the same bytes, and the
//     reading the program made of it is the one in its bytes and one the load was told to show
//     (a wrong decode otherwise);
//   - after each fault ends the program is answering again ("Comm Sucessful") and polling: the time
//     from the end of the fault to the first accepted poll answer is its recovery time;
//   - the program never stops polling (the longest gap between two requests, outside the time the
//     load is killed); the window shares the poll's thread, so it is updated as long as this holds;
//   - resident memory grows by no more than what the plots store (the run's sample store, about 25
//     bytes a reading) plus a fixed allowance for the run; the CPU share stays below a generous bound;
//   - no sanitizer report from the program or the load, and the program ends cleanly on SIGTERM.
//
// One line per figure; the last one:
//   faults=N recovered=N wrong_decodes=N max_recovery_ms=X rss_growth_kb_per_h=Y
// Exit status 0 when every goal holds, 2 when one fails, 1 when the run could not be set up.
//
// usage: bench_soak [--minutes M] (default 60)

#include "link/frames.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Goals and bounds. The CPU bounds are generous: the machines this runs on are shared.
constexpr double kMaxRecoveryMs = 1000;
constexpr double kMaxPollGapMs = 1000;
#ifdef LOADMON_SOAK_SANITIZED
// AddressSanitizer keeps freed blocks in a quarantine (256 MB at most) before it reuses them, and the
// program runs several times slower: memory and CPU are bounded loosely, the report is what counts.
constexpr double kRssAllowanceKb = 300 * 1024;
constexpr double kMaxCpuPercent = 150;
#else
constexpr double kRssAllowanceKb = 16 * 1024;
constexpr double kMaxCpuPercent = 50;
#endif
// What the plots store per reading: every plot reads the run's one sample store, 24 bytes a sample
// (the time and four values) and about one more for its min/max envelopes. The store grows a chunk of
// 65,536 samples (about 1.6 MB) at a time, which the allowance above covers.
constexpr double kPlotBytesPerReading = 24 + 1;
constexpr int kRecoveryGiveUpMs = 10'000;
constexpr int kNormalMs = 2000;
constexpr int kFaultMs = 2500;

qint64 nowUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= ms)
            return false;
        pump(10);
    }
    return true;
}

QByteArray withCrc(QByteArray frame)
{
    const Crc crc = GetCRC(frame);
    frame.append(char(crc.low));
    frame.append(char(crc.high));
    return frame;
}

QString spaced(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QByteArray floatBytes(float v)
{
    const auto b = ConvSingleToByte(v);
    return QByteArray(reinterpret_cast<const char *>(b.data()), 4);
}

// Whether `answer` has the shape of the load's answer to `request`: the same slave and function
// (or its exception), the byte count a read asks for, the echo of a write.
bool answers(const QByteArray &request, const QByteArray &answer)
{
    if (request.size() < 8 || answer.size() < 5 || request.at(0) != answer.at(0))
        return false;
    const quint8 function = quint8(request.at(1));
    if (quint8(answer.at(1)) == (function | 0x80))
        return answer.size() == 5;
    if (quint8(answer.at(1)) != function)
        return false;
    const int quantity = (quint8(request.at(4)) << 8) | quint8(request.at(5));
    switch (function) {
    case 0x01:
    case 0x02:
        return quint8(answer.at(2)) == (quantity + 7) / 8 && answer.size() == 5 + (quantity + 7) / 8;
    case 0x03:
    case 0x04:
        return quint8(answer.at(2)) == 2 * quantity && answer.size() == 5 + 2 * quantity;
    default:
        return answer.size() == 8 && answer.left(6) == request.left(6);
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- the simulated load ---------------------------------------------------------------------------

class Load : public QObject
{
public:
    Load(QString program, QStringList arguments, const QProcessEnvironment &env)
        : m_program(std::move(program)), m_arguments(std::move(arguments))
    {
        m_process.setProcessEnvironment(env);
        connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { readOutput(); });
        connect(&m_process, &QProcess::readyReadStandardError, this,
                [this] { m_stderr += m_process.readAllStandardError(); });
    }
    ~Load() override { stop(); }

    bool start()
    {
        m_queue.clear();
        m_up = false;
        m_controlPath.clear();
        ++m_lifetime;
        m_process.start(m_program, m_arguments);
        return m_process.waitForStarted(5000) && pumpUntil([this] { return m_up; }, 10'000);
    }
    void kill()
    {
        m_process.kill(); // SIGKILL: the load vanishes without a word
        m_process.waitForFinished(5000);
        readOutput();
        m_stderr += m_process.readAllStandardError();
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
        readOutput();
        m_stderr += m_process.readAllStandardError();
    }
    int lifetime() const { return m_lifetime; }
    qint64 upAtUs() const { return m_upAtUs; }

    // Writes one console line to the control FIFO and waits for its acknowledgement.
    bool command(const QString &line)
    {
        const QByteArray text = line.toUtf8() + '\n';
        const int fd = ::open(QFile::encodeName(m_controlPath).constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        if (!written)
            return false;
        m_acked.clear();
        return pumpUntil([&] { return m_acked == line; }, 5000) && !m_refused;
    }

    // The (request, answer) pairs the load sent, per lifetime, as "<request hex> <answer hex>".
    const QHash<int, QSet<QByteArray>> &pairs() const { return m_pairs; }
    qint64 answersSent() const { return m_answersSent; }
    qint64 unpairedAnswers() const { return m_unpaired; }
    const QByteArray &errors() const { return m_stderr; }

private:
    void readOutput()
    {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype start = 0;
        for (qsizetype nl = m_buffer.indexOf('\n'); nl >= 0; nl = m_buffer.indexOf('\n', start)) {
            handle(m_buffer.mid(start, nl - start));
            start = nl + 1;
        }
        m_buffer.remove(0, start);
    }

    void handle(const QByteArray &line)
    {
        if (line.startsWith('/'))
            return; // the pseudo-terminal's path
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2)
            return;
        const QByteArray &kind = words.at(1);
        const QByteArray rest = line.mid(words.at(0).size() + kind.size() + 2);
        if (kind == "CONTROL") {
            m_controlPath = QString::fromLocal8Bit(rest);
            m_up = true;
            m_upAtUs = nowUs();
        } else if (kind == "RX") {
            m_queue.push_back(QByteArray::fromHex(rest));
        } else if (kind == "TX") {
            // The load answers its requests in order; one it left unanswered (silent) fits no later
            // answer of another shape and is passed over.
            const QByteArray answer = QByteArray::fromHex(rest);
            ++m_answersSent;
            while (!m_queue.empty() && !answers(m_queue.front(), answer))
                m_queue.pop_front();
            if (m_queue.empty()) {
                ++m_unpaired;
                return;
            }
            m_pairs[m_lifetime].insert(m_queue.front().toHex() + ' ' + answer.toHex());
            m_queue.pop_front();
        } else if (kind == "OK" || kind == "ERR") {
            m_refused = kind == "ERR";
            const qsizetype colon = rest.lastIndexOf(':');
            m_acked = QString::fromUtf8(m_refused && colon > 0 ? rest.left(colon) : rest);
            if (m_refused)
                std::fprintf(stderr, "loadsim refused: %s\n", line.constData());
        }
    }

    QString m_program;
    QStringList m_arguments;
    QProcess m_process;
    QByteArray m_buffer;
    QByteArray m_stderr;
    bool m_up = false;
    qint64 m_upAtUs = 0;
    QString m_controlPath;
    QString m_acked;
    bool m_refused = false;
    int m_lifetime = 0;
    std::deque<QByteArray> m_queue;
    QHash<int, QSet<QByteArray>> m_pairs;
    qint64 m_answersSent = 0;
    qint64 m_unpaired = 0;
};

// ---- the program's frame trace ----------------------------------------------------------------------

struct Reading
{
    float v;
    float i;
};

class TraceReader
{
public:
    explicit TraceReader(const QString &path) : m_file(path) {}

    // Reads the lines written since the last call.
    void read()
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
            return;
        m_buffer += m_file.readAll();
        qsizetype start = 0;
        for (qsizetype nl = m_buffer.indexOf('\n'); nl >= 0; nl = m_buffer.indexOf('\n', start)) {
            handle(m_buffer.mid(start, nl - start));
            start = nl + 1;
        }
        m_buffer.remove(0, start);
    }

    // The load was killed: the next port the program opens belongs to the load's next lifetime.
    void loadRestarting(int nextLifetime) { m_nextLifetime = nextLifetime; }
    void setLifetime(int lifetime) { m_lifetime = lifetime; }
    // While the load is away the program sends nothing: no gap is counted then.
    void setGapsCounted(bool counted)
    {
        m_gapsCounted = counted;
        m_lastTxUs = 0;
    }
    void addReading(Reading r) { m_readings.push_back(r); }
    // The program's connect sequence has read the model of the load in this lifetime.
    bool modelReadIn(int lifetime) const { return m_modelReadIn == lifetime; }
    // The run ends: a program that stopped sending shows as a gap up to now.
    void closeGap(qint64 us)
    {
        if (m_gapsCounted && m_lastTxUs > 0)
            maxPollGapMs = std::max(maxPollGapMs, double(us - m_lastTxUs) / 1000.0);
    }

    // The first accepted poll answer at or after `us`, if there was one yet.
    std::optional<qint64> firstPollAnswerSince(qint64 us) const
    {
        const auto it = std::lower_bound(m_pollAnswers.begin(), m_pollAnswers.end(), us);
        if (it == m_pollAnswers.end())
            return std::nullopt;
        return *it;
    }
    void forgetPollAnswersBefore(qint64 us)
    {
        const auto it = std::lower_bound(m_pollAnswers.begin(), m_pollAnswers.end(), us);
        m_pollAnswers.erase(m_pollAnswers.begin(), it);
    }

    // Counts the accepted answers the load did not send for that request.
    qint64 wrongAgainst(const QHash<int, QSet<QByteArray>> &sent, int lifetimeDone)
    {
        qint64 wrong = 0;
        for (auto it = m_accepted.begin(); it != m_accepted.end();) {
            if (it.key().first > lifetimeDone) {
                ++it;
                continue;
            }
            if (!sent.value(it.key().first).contains(it.key().second)) {
                wrong += it.value();
                std::fprintf(stderr, "wrong decode (load lifetime %d, %lld times): %s\n", it.key().first,
                             static_cast<long long>(it.value()), it.key().second.constData());
            }
            it = m_accepted.erase(it);
        }
        return wrong;
    }

    qint64 requests = 0;
    qint64 accepted = 0;
    qint64 readingsDecoded = 0;
    qint64 misread = 0; // a reading that is not what the answer's bytes say
    qint64 untold = 0;  // a reading the load was never told to show
    qint64 dropped = 0;
    qint64 timeouts = 0;
    qint64 portFailures = 0;
    qint64 opens = 0;
    qint64 commLost = 0;
    double maxPollGapMs = 0;

private:
    void handle(const QByteArray &line)
    {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() < 2)
            return;
        const qint64 t = w.at(0).toLongLong();
        const QByteArray &word = w.at(1);
        if (word == "TX" && w.size() >= 4) {
            ++requests;
            m_request = w.at(3);
            if (m_gapsCounted && m_lastTxUs > 0)
                maxPollGapMs = std::max(maxPollGapMs, double(t - m_lastTxUs) / 1000.0);
            m_lastTxUs = t;
        } else if (word == "RX" && w.size() >= 4) {
            ++accepted;
            if (w.at(2).toInt() == rkModeModelKind)
                m_modelReadIn = m_lifetime;
            m_answer = QByteArray::fromHex(w.at(3));
            ++m_accepted[{m_lifetime, m_request + ' ' + w.at(3)}];
            if (w.at(2).toInt() == rkMeasUIKind)
                m_pollAnswers.push_back(t);
        } else if (word == "DECODED" && w.size() >= 6 && w.at(2).toInt() == rkMeasUIKind) {
            ++readingsDecoded;
            checkReading(w.at(3).toDouble(), w.at(4).toDouble());
        } else if (word == "OPEN") {
            ++opens;
            if (m_nextLifetime > m_lifetime)
                m_lifetime = m_nextLifetime;
        } else if (word == "DROPPED") {
            ++dropped;
        } else if (word == "TIMEOUT") {
            ++timeouts;
        } else if (word == "PORTFAIL") {
            ++portFailures;
        } else if (word == "COMM" && w.size() >= 3 && w.at(2) == "lost") {
            ++commLost;
        }
    }

    void checkReading(double v, double i)
    {
        const auto b = [&](int k) { return quint8(m_answer.at(k)); };
        const bool bytesAgree = m_answer.size() == 13 &&
                                v == double(ConvByteToSingle(b(3), b(4), b(5), b(6))) &&
                                i == double(ConvByteToSingle(b(7), b(8), b(9), b(10)));
        const bool told = std::any_of(m_readings.begin(), m_readings.end(),
                                      [&](const Reading &r) { return float(v) == r.v && float(i) == r.i; });
        // A reading the load was not told comes from a frame it did not send: counted there.
        if (!told) {
            ++untold;
            std::fprintf(stderr, "reading not told: %.9g %.9g from %s\n", v, i,
                         m_answer.toHex(' ').constData());
        }
        if (!bytesAgree) {
            ++misread;
            std::fprintf(stderr, "misread: %.9g %.9g from %s\n", v, i, m_answer.toHex(' ').constData());
        }
    }

    static constexpr int rkModeModelKind = 1;
    static constexpr int rkMeasUIKind = 2;
    QFile m_file;
    QByteArray m_buffer;
    QByteArray m_request;
    QByteArray m_answer;
    int m_lifetime = 1;
    int m_nextLifetime = 1;
    int m_modelReadIn = 0; // the load lifetime in which the connect sequence last read the model
    bool m_gapsCounted = true;
    qint64 m_lastTxUs = 0;
    std::vector<Reading> m_readings;
    std::vector<qint64> m_pollAnswers;
    QHash<QPair<int, QByteArray>, qint64> m_accepted;
};

// ---- the program's resources --------------------------------------------------------------------------

struct Sample
{
    double hours;
    double rssKb;
    qint64 cpuTicks;
    qint64 readings;
};

std::optional<double> rssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return std::nullopt;
}

std::optional<qint64> cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The fields after the command name (which may hold spaces): utime and stime are 14th and 15th.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return std::nullopt;
    return f.at(11).toLongLong() + f.at(12).toLongLong();
}

// Least-squares slope of y over x.
double slope(const std::vector<double> &x, const std::vector<double> &y)
{
    const double n = double(x.size());
    if (x.size() < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        sx += x[k];
        sy += y[k];
        sxx += x[k] * x[k];
        sxy += x[k] * y[k];
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

int countReports(const QByteArray &text)
{
    int n = 0;
    for (const char *marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1))
            ++n;
    }
    return n;
}

// ---- the faults ---------------------------------------------------------------------------------------

struct Fault
{
    QString name;
    QStringList begin;  // sent when the fault starts
    QStringList repeat; // sent again every 200 ms while it lasts
    QStringList end;    // sent when it ends
    int killedMs = 0;   // the load is killed and started again after this long
    // Before that, a load with late answers is started and killed again while the program's
    // connect sequence reads it.
    bool duringConnect = false;
};

std::vector<Fault> faultList()
{
    // Another slave's answer of the shape the poll asks for, and a whole frame of our own slave
    // that answers no poll (the echo of a write): neither may ever be taken for a poll's answer.
    const QByteArray otherSlave = QByteArray::fromHex("070308") + floatBytes(77.5f) + floatBytes(7.75f);
    const QByteArray strayEcho = withCrc(QByteArray::fromHex("01050500ff00"));
    return {
        {QStringLiteral("corrupt"), {QStringLiteral("corrupt 40")}, {}, {QStringLiteral("corrupt 0")}},
        {QStringLiteral("drop"), {QStringLiteral("drop 40")}, {}, {QStringLiteral("drop 0")}},
        {QStringLiteral("split"), {QStringLiteral("split 3 2")}, {}, {QStringLiteral("split 1 0")}},
        {QStringLiteral("split_gaps"), {QStringLiteral("split 5 40")}, {}, {QStringLiteral("split 1 0")}},
        {QStringLiteral("garbage"), {}, {QStringLiteral("garbage 01 03 08 ff 00 13")}, {}},
        {QStringLiteral("silence"), {QStringLiteral("silent on")}, {}, {QStringLiteral("silent off")}},
        {QStringLiteral("delay"), {QStringLiteral("delay 200")}, {}, {QStringLiteral("delay 0")}},
        {QStringLiteral("delay_beyond_timeout"),
         {QStringLiteral("delay 450")},
         {},
         {QStringLiteral("delay 0")}},
        {QStringLiteral("leftover_frames"),
         {},
         {QStringLiteral("leftover ") + spaced(strayEcho),
          QStringLiteral("leftover ") + spaced(withCrc(otherSlave))},
         {}},
        {QStringLiteral("leftover_bytes"), {}, {QStringLiteral("leftover 01 03 08 41")}, {}},
        {QStringLiteral("foreign"), {QStringLiteral("foreign 7 on")}, {}, {QStringLiteral("foreign off")}},
        {QStringLiteral("inject"), {}, {QStringLiteral("inject ") + spaced(otherSlave)}, {}},
        {QStringLiteral("killed_load"), {}, {}, {}, 1500},
        {QStringLiteral("killed_load_quick"), {}, {}, {}, 200},
        {QStringLiteral("killed_while_connecting"), {}, {}, {}, 500, true},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption minutesOption(QStringLiteral("minutes"),
                                           QStringLiteral("How long the soak runs."),
                                           QStringLiteral("minutes"), QStringLiteral("60"));
    parser.addOption(minutesOption);
    parser.addHelpOption();
    parser.process(app);
    const double minutes = parser.value(minutesOption).toDouble();
    if (!(minutes > 0)) {
        std::fprintf(stderr, "bench_soak: --minutes must be a positive number\n");
        return 1;
    }

    // The program and the load of this build, beside this benchmark. The program keeps its settings
    // beside its executable: it runs as a hard link (or copy) in a folder of its own.
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir work(bin + QStringLiteral("/../soak-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "bench_soak: no working folder\n");
        return 1;
    }
    const QString loadmon = work.filePath(QStringLiteral("loadmon"));
    if (::link(QFile::encodeName(bin + QStringLiteral("/loadmon")).constData(),
               QFile::encodeName(loadmon).constData()) != 0 &&
        !QFile::copy(bin + QStringLiteral("/loadmon"), loadmon)) {
        std::fprintf(stderr, "bench_soak: %s/loadmon not found\n", qPrintable(bin));
        return 1;
    }
    // A short link path: the stored port name keeps 29 characters.
    const QString linkPath = QStringLiteral("/tmp/lmsoak-%1").arg(QCoreApplication::applicationPid());
    const QString controlPath = linkPath + QStringLiteral(".ctl");
    {
        QFile ini(work.filePath(QStringLiteral("syscfg.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write(QStringLiteral("[SystemPara]\nCommPort=%1\nCommBaud=115200\nCommParity=0\nLoadAddress=1\n")
                      .arg(linkPath)
                      .toUtf8());
    }
    const QString tracePath = work.filePath(QStringLiteral("frames.trace"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef LOADMON_SOAK_SANITIZED
    // The load and the program run with the options of the test suite, unless the caller chose others.
    const auto option = [&env](const char *name, const QString &value) {
        if (!env.contains(QLatin1String(name)))
            env.insert(QLatin1String(name), value);
    };
    option("ASAN_OPTIONS", QStringLiteral("detect_leaks=1:abort_on_error=0:strict_string_checks=1"));
    option("LSAN_OPTIONS", QStringLiteral("suppressions=" LOADMON_LSAN_SUPPRESSIONS ":print_suppressions=0"));
    option("UBSAN_OPTIONS", QStringLiteral("print_stacktrace=1:halt_on_error=1"));
#endif
    Load load(bin + QStringLiteral("/loadsim"),
              {QStringLiteral("--baud"), QStringLiteral("115200"), QStringLiteral("--link"), linkPath,
               QStringLiteral("--control"), controlPath},
              env);
    TraceReader trace(tracePath);
    int cycle = 0;
    const auto newReadings = [&] {
        ++cycle;
        const Reading r{float(10.0 + (cycle % 1000) * 0.013), float(1.0 + (cycle % 997) * 0.007)};
        trace.addReading(r);
        return load.command(
            QStringLiteral("readings %1 %2").arg(double(r.v), 0, 'g', 9).arg(double(r.i), 0, 'g', 9));
    };
    if (!load.start() || !newReadings()) {
        std::fprintf(stderr, "bench_soak: loadsim did not start\n");
        return 1;
    }

    QProcess program;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LOADMON_FRAME_TRACE"), tracePath);
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(work.filePath(QStringLiteral("loadmon.out")));
    program.setStandardErrorFile(work.filePath(QStringLiteral("loadmon.err")));
    program.setWorkingDirectory(work.path());
    program.start(loadmon, {});
    if (!program.waitForStarted(10'000)) {
        std::fprintf(stderr, "bench_soak: loadmon did not start\n");
        return 1;
    }
    const qint64 pid = program.processId();
    if (!pumpUntil(
            [&] {
                trace.read();
                return trace.firstPollAnswerSince(0).has_value();
            },
            60'000)) {
        std::fprintf(stderr, "bench_soak: the program did not connect\n");
        program.kill();
        return 1;
    }

    // Resources, sampled every five seconds from the first poll on.
    QElapsedTimer runClock;
    runClock.start();
    std::vector<Sample> samples;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const auto rss = rssKb(pid);
        const auto cpu = cpuTicks(pid);
        if (rss && cpu)
            samples.push_back({double(runClock.elapsed()) / 3.6e6, *rss, *cpu, trace.readingsDecoded});
    });
    sampler.start(5000);
    QTimer traceTimer;
    QObject::connect(&traceTimer, &QTimer::timeout, [&] { trace.read(); });
    traceTimer.start(100);

    const std::vector<Fault> faults = faultList();
    std::vector<double> recoveries;
    QHash<QString, double> worstByFault;
    int injected = 0;
    int recovered = 0;
    qint64 wrong = 0;
    const qint64 endMs = qint64(minutes * 60'000);
    for (std::size_t next = 0; runClock.elapsed() < endMs && program.state() == QProcess::Running; ++next) {
        const Fault &fault = faults[next % faults.size()];
        newReadings();
        pump(kNormalMs);

        qint64 endUs = 0;
        if (fault.killedMs > 0) {
            trace.read();
            trace.setGapsCounted(false);
            // A killed load's terminal goes away; its link would name a terminal number free for any
            // other program's reuse.
            const auto killLoad = [&] {
                load.kill();
                ::unlink(QFile::encodeName(linkPath).constData());
                trace.loadRestarting(load.lifetime() + 1);
            };
            killLoad();
            if (fault.duringConnect) {
                pump(300);
                if (!load.start()) {
                    std::fprintf(stderr, "bench_soak: loadsim did not come back\n");
                    break;
                }
                load.command(QStringLiteral("delay 60"));
                newReadings();
                const int lifetime = load.lifetime();
                pumpUntil(
                    [&] {
                        trace.read();
                        return trace.modelReadIn(lifetime);
                    },
                    kRecoveryGiveUpMs);
                killLoad();
            }
            pump(fault.killedMs);
            if (!load.start()) {
                std::fprintf(stderr, "bench_soak: loadsim did not come back\n");
                break;
            }
            endUs = load.upAtUs();
            newReadings();
        } else {
            for (const QString &c : fault.begin)
                load.command(c);
            QElapsedTimer active;
            active.start();
            while (active.elapsed() < kFaultMs) {
                for (const QString &c : fault.repeat)
                    load.command(c);
                pump(200);
            }
            endUs = nowUs();
            for (const QString &c : fault.end)
                load.command(c);
        }
        ++injected;
        trace.forgetPollAnswersBefore(endUs);
        std::optional<qint64> back;
        pumpUntil(
            [&] {
                trace.read();
                back = trace.firstPollAnswerSince(endUs);
                return back.has_value();
            },
            kRecoveryGiveUpMs);
        trace.setGapsCounted(true);
        if (back) {
            ++recovered;
            const double ms = double(*back - endUs) / 1000.0;
            recoveries.push_back(ms);
            worstByFault[fault.name] = std::max(worstByFault.value(fault.name), ms);
        } else {
            std::fprintf(stderr, "not recovered after %s\n", qPrintable(fault.name));
        }
        if (fault.killedMs > 0)
            wrong += trace.wrongAgainst(load.pairs(), load.lifetime() - 1);
    }
    sampler.stop();
    traceTimer.stop();
    trace.read();
    trace.closeGap(nowUs());

    // The end: SIGTERM closes the program the normal way (the load is handed back).
    const bool stillRunning = program.state() == QProcess::Running;
    program.terminate();
    const bool ended = program.waitForFinished(30'000);
    if (!ended)
        program.kill();
    const bool cleanExit =
        stillRunning && ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    pump(200);
    trace.read();
    load.stop();
    wrong += trace.wrongAgainst(load.pairs(), load.lifetime());
    wrong += trace.misread;

    QFile errFile(work.filePath(QStringLiteral("loadmon.err")));
    const QByteArray programErrors = errFile.open(QIODevice::ReadOnly) ? errFile.readAll() : QByteArray();
    const int reports = countReports(programErrors) + countReports(load.errors());
    if (reports > 0) {
        std::fprintf(stderr, "%s\n%s\n", programErrors.right(20000).constData(),
                     load.errors().right(20000).constData());
    }

    // Memory: the slope after the first tenth of the run (start-up allocations settle), against
    // what the plots stored meanwhile.
    std::vector<double> hours, rss;
    const double warmUp = samples.empty() ? 0 : samples.back().hours / 10;
    const Sample *first = nullptr;
    for (const Sample &s : samples) {
        if (s.hours < warmUp)
            continue;
        if (!first)
            first = &s;
        hours.push_back(s.hours);
        rss.push_back(s.rssKb);
    }
    const double growthKbPerH = slope(hours, rss);
    double plotKbPerH = 0;
    double cpuMean = 0, cpuMax = 0;
    double span = 0; // hours from the first sample counted to the last
    if (first && samples.back().hours > first->hours) {
        span = samples.back().hours - first->hours;
        plotKbPerH = double(samples.back().readings - first->readings) * kPlotBytesPerReading / 1024.0 / span;
        const double ticks = double(sysconf(_SC_CLK_TCK));
        cpuMean = double(samples.back().cpuTicks - first->cpuTicks) / ticks / (span * 3600) * 100;
    }
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const double dt = (samples[k].hours - samples[k - 1].hours) * 3600;
        if (dt > 0)
            cpuMax = std::max(cpuMax, double(samples[k].cpuTicks - samples[k - 1].cpuTicks) /
                                          double(sysconf(_SC_CLK_TCK)) / dt * 100);
    }
    // The fitted growth over the counted span against what the plots stored meanwhile and the
    // allowance, which is for the whole run: a short run is judged on its growth, not on a rate
    // drawn out of a few minutes.
    const double growthKb = growthKbPerH * span;
    const double rssBoundKb = plotKbPerH * span + kRssAllowanceKb;
    const double maxRecovery =
        recoveries.empty() ? 0 : *std::max_element(recoveries.begin(), recoveries.end());

    std::printf("minutes=%.1f\n", double(runClock.elapsed()) / 60'000);
    std::printf("requests=%lld\n", static_cast<long long>(trace.requests));
    std::printf("answers_accepted=%lld\n", static_cast<long long>(trace.accepted));
    std::printf("readings_decoded=%lld\n", static_cast<long long>(trace.readingsDecoded));
    std::printf("load_answers_sent=%lld\n", static_cast<long long>(load.answersSent()));
    std::printf("load_answers_unpaired=%lld\n", static_cast<long long>(load.unpairedAnswers()));
    std::printf("frames_dropped=%lld\n", static_cast<long long>(trace.dropped));
    std::printf("requests_timed_out=%lld\n", static_cast<long long>(trace.timeouts));
    std::printf("comm_lost=%lld\n", static_cast<long long>(trace.commLost));
    std::printf("port_failures=%lld\n", static_cast<long long>(trace.portFailures));
    std::printf("port_opens=%lld\n", static_cast<long long>(trace.opens));
    for (const Fault &f : faults)
        if (worstByFault.contains(f.name))
            std::printf("recovery_ms_max_%s=%.0f\n", qPrintable(f.name), worstByFault.value(f.name));
    std::printf("recovery_ms_median=%.0f\n", median(recoveries));
    std::printf("max_poll_gap_ms=%.0f\n", trace.maxPollGapMs);
    std::printf("rss_kb_start=%.0f\n", first ? first->rssKb : 0.0);
    std::printf("rss_kb_end=%.0f\n", samples.empty() ? 0.0 : samples.back().rssKb);
    std::printf("plot_kb_per_h=%.0f\n", plotKbPerH);
    std::printf("rss_growth_kb=%.0f\n", growthKb);
    std::printf("rss_bound_kb=%.0f\n", rssBoundKb);
    std::printf("cpu_percent_mean=%.1f\n", cpuMean);
    std::printf("cpu_percent_max_5s=%.1f\n", cpuMax);
    std::printf("cpu_bound_percent=%.0f\n", kMaxCpuPercent);
    std::printf("readings_not_told=%lld\n", static_cast<long long>(trace.untold));
    std::printf("sanitizer_reports=%d\n", reports);
    std::printf("program_exit_clean=%d\n", cleanExit ? 1 : 0);
    std::printf("faults=%d recovered=%d wrong_decodes=%lld max_recovery_ms=%.0f rss_growth_kb_per_h=%.0f\n",
                injected, recovered, static_cast<long long>(wrong), maxRecovery, growthKbPerH);
    std::fflush(stdout);

    ::unlink(QFile::encodeName(linkPath).constData());
    const bool pass = injected > 0 && recovered == injected && wrong == 0 && maxRecovery <= kMaxRecoveryMs &&
                      trace.maxPollGapMs <= kMaxPollGapMs && growthKb <= rssBoundKb &&
                      cpuMean <= kMaxCpuPercent && reports == 0 && cleanExit && load.unpairedAnswers() == 0 &&
                      trace.untold == 0;
    return pass ? 0 : 2;
}
