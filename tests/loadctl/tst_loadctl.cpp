// loadctl run as a script runs it, against the simulated load: what it prints, its exit codes,
// and the frames the load received, the hand-back always last.

#include "frame_text.h"
#include "link/frames.h"
#include "link/request_engine.h"
#include "loadsim_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

// The load's slave address here: not the usual 1, so a frame of another suite's program that
// opened a reused pseudo-terminal number meanwhile is told apart.
constexpr int kAddress = 7;

// The frames to this load that change it, in words; the reads are left out.
QStringList writesOf(const QList<QByteArray> &frames)
{
    QStringList out;
    for (const QByteArray &frame : frames) {
        const QString f = frame_text::describe(frame);
        if (!frame.isEmpty() && quint8(frame.at(0)) == kAddress && !f.startsWith(QLatin1String("read ")))
            out << f;
    }
    return out;
}

QList<qint64> stampsOf(const QList<SimLine> &lines, const QString &text)
{
    QList<qint64> out;
    for (const SimLine &l : lines)
        if (l.kind == QLatin1String("RX") && frame_text::describe(l.bytes) == text)
            out << l.us;
    return out;
}

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestLoadCtl : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoadSimProcess> m_sim;
    QTemporaryDir m_dir;

    QStringList withPort(const QStringList &arguments) const
    {
        return QStringList{"--port", m_sim->path(), "--baud",
                           "115200", "--address",   QString::number(kAddress)} +
               arguments;
    }

    // Runs the event loop, so the load's log is read meanwhile, until `p` has ended.
    static bool waitForEnd(QProcess &p, int timeoutMs)
    {
        if (p.state() == QProcess::NotRunning)
            return true;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        limit.start(timeoutMs);
        loop.exec();
        return p.state() == QProcess::NotRunning;
    }

    // Runs loadctl to its end; the event loop keeps reading the load's log meanwhile.
    Result run(const QStringList &arguments, int timeoutMs = 30000)
    {
        QProcess p;
        p.start(QStringLiteral(LOADCTL_EXECUTABLE), arguments);
        if (!p.waitForStarted(5000))
            return {};
        if (!waitForEnd(p, timeoutMs))
            return {};
        // The load's log of the last frames.
        QTest::qWait(50);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(content);
        return f.fileName();
    }

private slots:
    void init()
    {
        m_sim = std::make_unique<LoadSimProcess>();
        QVERIFY(m_sim->start({"--baud", "115200", "--address", QString::number(kAddress)}));
    }

    void cleanup() { m_sim.reset(); }

    void statusJsonIsParsed()
    {
        QVERIFY(m_sim->command("readings 12.5 2"));
        QVERIFY(m_sim->command("model 12"));
        const Result r = run(withPort({"status", "--json"}));
        QCOMPARE(r.exitCode, 0);
        QJsonParseError error;
        const QJsonObject status = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(status.value("mode").toString(), QStringLiteral("CC"));
        QCOMPARE(status.value("model").toObject().value("code").toInt(), 12);
        QCOMPARE(status.value("readings").toObject().value("V").toDouble(), 12.5);
        QCOMPARE(status.value("readings").toObject().value("I").toDouble(), 2.0);
        QCOMPARE(status.value("readings").toObject().value("P").toDouble(), 25.0);
        QCOMPARE(status.value("input").toBool(), false);
        QCOMPARE(status.value("remote").toBool(), false);
        QVERIFY(status.value("maxima").toObject().value("CC").toDouble() > 0);
        QVERIFY(status.value("protection").toObject().contains("OV"));
        // Reading changes nothing on the load.
        QCOMPARE(writesOf(m_sim->requests()), QStringList());
    }

    void setSendsTheModeAndValue_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("cc") << QStringList{"set", "cc", "1.5"}
                            << QStringList{"coil 0500 on", "ISet 1.5", "cmd 1", "coil 0500 off"};
        QTest::newRow("cv, upper case") << QStringList{"set", "CV", "12"}
                                        << QStringList{"coil 0500 on", "USet 12", "cmd 2", "coil 0500 off"};
        QTest::newRow("cr") << QStringList{"set", "cr", "8.25"}
                            << QStringList{"coil 0500 on", "RSet 8.25", "cmd 4", "coil 0500 off"};
        QTest::newRow("cw") << QStringList{"set", "cw", "100"}
                            << QStringList{"coil 0500 on", "PSet 100", "cmd 3", "coil 0500 off"};
        QTest::newRow("input on: the set value again")
            << QStringList{"input", "on"}
            << QStringList{"coil 0500 on", "cmd 42", "ISet 0", "cmd 1", "coil 0500 off"};
        QTest::newRow("input off") << QStringList{"input", "off"}
                                   << QStringList{"coil 0500 on", "cmd 43", "coil 0500 off"};
        QTest::newRow("remote on stays on") << QStringList{"remote", "on"} << QStringList{"coil 0500 on"};
        QTest::newRow("remote off") << QStringList{"remote", "off"} << QStringList{"coil 0500 off"};
    }
    void setSendsTheModeAndValue()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, writes);
        const Result r = run(withPort(arguments));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(writesOf(m_sim->requests()), writes);
    }

    void aLoadAlreadyTakenIsLeftTaken()
    {
        QVERIFY(m_sim->command("coil 500 on"));
        QCOMPARE(run(withPort({"set", "cc", "2"})).exitCode, 0);
        QCOMPARE(writesOf(m_sim->requests()), QStringList({"ISet 2", "cmd 1"}));
    }

    void valuesAboveTheMaximumAreRefusedWithNothingSent_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("set cc 31 on a 30 A load") << QStringList{"set", "cc", "31"};
        QTest::newRow("set cw 201 on a 200 W load") << QStringList{"set", "cw", "201"};
        QTest::newRow("battery at 31 A") << QStringList{"battery", "--current", "31", "--cutoff", "10"};
    }
    void valuesAboveTheMaximumAreRefusedWithNothingSent()
    {
        QFETCH(QStringList, arguments);
        const Result r = run(withPort(arguments));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QLatin1String("30")) || r.err.contains(QLatin1String("200")),
                 qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(!m_sim->requests().isEmpty());                // the maxima were read ...
        QCOMPARE(writesOf(m_sim->requests()), QStringList()); // ... and nothing written
    }

    void aListOverTheMaximumIsRefusedWhole()
    {
        const QString list = writeFile("over.csv", "1,0.1\n31,0.1\n");
        const Result r = run(withPort({"run", list, "--mode", "cc"}));
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(writesOf(m_sim->requests()), QStringList());
    }

    void badUsageIsExitCodeTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("set without value") << QStringList{"set", "cc"};
        QTest::newRow("set of no mode") << QStringList{"set", "xx", "1"};
        QTest::newRow("set of no number") << QStringList{"set", "cc", "1,5"};
        QTest::newRow("negative set value") << QStringList{"set", "cc", "-1"};
        QTest::newRow("input maybe") << QStringList{"input", "maybe"};
        QTest::newRow("an option of another command") << QStringList{"status", "--csv", "x"};
        QTest::newRow("interval of 0") << QStringList{"log", "--interval", "0"};
        QTest::newRow("run without mode") << QStringList{"run", "list.csv"};
        QTest::newRow("run of a missing file") << QStringList{"run", "/nonexistent/list.csv", "--mode", "cc"};
        QTest::newRow("battery without cutoff") << QStringList{"battery", "--current", "1"};
        QTest::newRow("battery time 1:60:0")
            << QStringList{"battery", "--current", "1", "--cutoff", "1", "--time", "1:60:0"};
        QTest::newRow("a baud rate of nothing") << QStringList{"--baud", "fast", "status"};
        // Every wait of the link grows with a frame's time on the wire: the program's slowest
        // rate is the least.
        QTest::newRow("a baud rate below 1200") << QStringList{"--baud", "300", "status"};
        QTest::newRow("a baud rate of 1") << QStringList{"--baud", "1", "status"};
    }
    void badUsageIsExitCodeTwo()
    {
        QFETCH(QStringList, arguments);
        // A port that does not exist: a command that got as far as opening it would end with 1.
        const Result r = run(QStringList{"--port", m_dir.filePath("no-such-port")} + arguments);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.startsWith(QLatin1String("loadctl: ")));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    }

    void aBrokenListRowIsNamed()
    {
        const QString list = writeFile("broken.csv", "value,hold\n1,0.1\n2;0.1\n");
        // Checked before the port is opened: one that does not exist is never reached.
        const Result r = run({"--port", m_dir.filePath("no-such-port"), "run", list, "--mode", "cc"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QLatin1String(" 3")), qPrintable(r.err));
    }

    // A number is read as a person means it: "0,005" is no 5 A, "0,120" no 120 V. A group
    // separator in any numeric option is bad usage, refused before the port is opened.
    void groupSeparatorsAreRefusedWithNothingSent_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const QString list = writeFile("ok.csv", "1,0.1\n");
        QTest::newRow("set cc 0,005") << QStringList{"set", "cc", "0,005"};
        QTest::newRow("set cv 0,120") << QStringList{"set", "cv", "0,120"};
        QTest::newRow("set cr 1,000") << QStringList{"set", "cr", "1,000"};
        QTest::newRow("set cw 1,000.5") << QStringList{"set", "cw", "1,000.5"};
        QTest::newRow("set cc 1 000") << QStringList{"set", "cc", "1 000"};
        QTest::newRow("battery --current 0,002")
            << QStringList{"battery", "--current", "0,002", "--cutoff", "11.5"};
        QTest::newRow("battery --cutoff 11,500")
            << QStringList{"battery", "--current", "1", "--cutoff", "11,500"};
        QTest::newRow("battery --capacity 0,001")
            << QStringList{"battery", "--current", "1", "--cutoff", "11.5", "--capacity", "0,001"};
        QTest::newRow("battery --time 0:0,001:0")
            << QStringList{"battery", "--current", "1", "--cutoff", "11.5", "--time", "0:0,001:0"};
        QTest::newRow("log --interval 0,500") << QStringList{"log", "--interval", "0,500", "--duration", "1"};
        QTest::newRow("log --duration 1,000") << QStringList{"log", "--duration", "1,000"};
        QTest::newRow("run --loop 1,000") << QStringList{"run", list, "--mode", "cc", "--loop", "1,000"};
        QTest::newRow("--baud 115,200") << QStringList{"--baud", "115,200", "status"};
        QTest::newRow("--address 0,007") << QStringList{"--address", "0,007", "status"};
    }
    void groupSeparatorsAreRefusedWithNothingSent()
    {
        QFETCH(QStringList, arguments);
        // A discharge taken at a wrong current ends soon at 11.5 V.
        QVERIFY(m_sim->command("battery 0.002 12.6 10 0.05"));
        const Result r = run(withPort(arguments));
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.startsWith(QLatin1String("loadctl: ")));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(m_sim->requests(), QList<QByteArray>());
    }

    // A list's first row is a header only when none of its cells is a number; a row with a typo
    // is named, never skipped.
    void aFirstRowWithATypoIsNoHeader_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("l for 1 in the first row") << QByteArray("l,0.5\n2,0.1\n") << 2;
        QTest::newRow("O for 0 in the hold") << QByteArray("1,O.5\n2,0.1\n") << 2;
        QTest::newRow("a header after a comment") << QByteArray("# list\nvalue,hold\n2,0.1\n") << 0;
        QTest::newRow("a one-word header") << QByteArray("values\n2,0.1\n") << 0;
    }
    void aFirstRowWithATypoIsNoHeader()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, exitCode);
        const QString list = writeFile("typo.csv", content);
        const Result r = run(withPort({"run", list, "--mode", "cc"}));
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode == 2) {
            QVERIFY2(r.err.contains(QLatin1String("line 1")), qPrintable(r.err));
            QCOMPARE(m_sim->requests(), QList<QByteArray>());
        } else {
            QCOMPARE(writesOf(m_sim->requests()),
                     QStringList({"coil 0500 on", "ISet 2", "cmd 1", "ISet 2", "cmd 1", "coil 0500 off"}));
        }
    }

    // An interrupt while the load is being read ends the command there: the first one, and
    // nothing is written after it.
    void anInterruptDuringTheConnectEndsTheCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("signal");
        QTest::newRow("set, SIGINT") << QStringList{"set", "cc", "1"} << int(SIGINT);
        QTest::newRow("set, SIGTERM") << QStringList{"set", "cc", "1"} << int(SIGTERM);
        QTest::newRow("battery, SIGINT")
            << QStringList{"battery", "--current", "2", "--cutoff", "11.5"} << int(SIGINT);
        QTest::newRow("status, SIGTERM") << QStringList{"status"} << int(SIGTERM);
    }
    void anInterruptDuringTheConnectEndsTheCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, signal);
        QVERIFY(m_sim->command("battery 0.002 12.6 10 0.05"));
        // The load answers only once the interrupt was sent: the connect's next attempt would reach it.
        QVERIFY(m_sim->command("silent on"));
        QProcess p;
        p.start(QStringLiteral(LOADCTL_EXECUTABLE), withPort(arguments));
        QVERIFY(p.waitForStarted(5000));
        QVERIFY(m_sim->waitFor([this] { return !m_sim->requests().isEmpty(); }, 10000));
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(m_sim->command("silent off"));
        QVERIFY(waitForEnd(p, 10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QTest::qWait(300);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(QLatin1String("interrupted")), qPrintable(err));
        QCOMPARE(writesOf(m_sim->requests()), QStringList());
    }

    void everyCommandHasHelp_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"", "ports", "status", "set", "input", "remote", "log", "run", "battery"})
            QTest::newRow(*c ? c : "overview") << QString::fromLatin1(c);
    }
    void everyCommandHasHelp()
    {
        QFETCH(QString, command);
        const Result r = run(command.isEmpty() ? QStringList{"--help"} : QStringList{command, "--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("usage: loadctl")));
        if (!command.isEmpty())
            QVERIFY(r.out.contains(command));
    }

    void aSilentLoadIsExitCodeOne()
    {
        QVERIFY(m_sim->command("silent on"));
        const Result r = run(withPort({"status"}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(m_sim->path()), qPrintable(r.err));
    }

    void logWritesRowsAtTheInterval()
    {
        QVERIFY(m_sim->command("readings 12.5 2"));
        const QString csv = m_dir.filePath("log.csv");
        const Result r = run(withPort({"log", "--duration", "2", "--interval", "0.5", "--csv", csv}));
        QCOMPARE(r.exitCode, 0);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("time,seconds,voltage_V,current_A,resistance_ohm,power_W"));
        // A row at the start and one every 0.5 s up to 2 s.
        QCOMPARE(lines.size(), 1 + 5);
        double previous = -1;
        for (int row = 1; row < lines.size(); ++row) {
            const QStringList cells = lines.at(row).split(',');
            QCOMPARE(cells.size(), 6);
            QVERIFY2(QDateTime::fromString(cells.at(0), Qt::ISODateWithMs).isValid(),
                     qPrintable(cells.at(0)));
            const double seconds = cells.at(1).toDouble();
            QVERIFY(seconds > previous);
            QVERIFY2(seconds >= 0.5 * (row - 1) - 0.002, qPrintable(lines.at(row)));
            previous = seconds;
            QCOMPARE(cells.mid(2), QStringList({"12.5000", "2.0000", "6.2500", "25.0000"}));
        }
        QVERIFY(r.err.contains(QLatin1String("5 rows")));
        QCOMPARE(writesOf(m_sim->requests()), QStringList({"coil 0500 on", "coil 0500 off"}));
    }

    void runWritesTheRowsInOrderWithTheirHolds()
    {
        const QString list = writeFile("list.csv", "# set value, hold\n1.0,0.3\n2.0,0.05\n3,0.5\n");
        const Result r = run(withPort({"run", list, "--mode", "cc"}));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(writesOf(m_sim->requests()),
                 QStringList({"coil 0500 on", "ISet 1", "cmd 1", "ISet 2", "cmd 1", "ISet 3", "cmd 1",
                              "ISet 3", "cmd 1", "coil 0500 off"}));
        QCOMPARE(r.out.count(QLatin1Char('\n')), 4);
        // Each row is due at the holds of the rows before it, the first 0.2 s after the load was
        // taken: 0.3 s, 0.05 s taken as the 0.1 s minimum, 0.5 s.
        const qint64 taken = stampsOf(m_sim->lines(), "coil 0500 on").value(0);
        const QList<qint64> one = stampsOf(m_sim->lines(), "ISet 1");
        const QList<qint64> two = stampsOf(m_sim->lines(), "ISet 2");
        const QList<qint64> three = stampsOf(m_sim->lines(), "ISet 3");
        QCOMPARE(three.size(), 2);
        const qint64 writes[4] = {one.at(0), two.at(0), three.at(0), three.at(1)};
        const qint64 due[4] = {200'000, 500'000, 600'000, 1'100'000};
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(writes[i] - taken >= due[i],
                     qPrintable(QStringLiteral("write %1: %2 us").arg(i + 1).arg(writes[i] - taken)));
            QVERIFY2(writes[i] - taken < due[i] + 2'000'000,
                     qPrintable(QStringLiteral("write %1: %2 us").arg(i + 1).arg(writes[i] - taken)));
        }
    }

    // A list takes the time its holds add up to. At 9600 baud a row's write takes some 80 ms: it
    // comes out of the hold that follows, where adding it to every hold would stretch twenty rows
    // of 0.1 s from 2 s to about 3.6 s.
    void aListTakesTheTimeItSays()
    {
        m_sim = std::make_unique<LoadSimProcess>();
        QVERIFY(m_sim->start({"--baud", "9600", "--address", QString::number(kAddress)}));
        constexpr int kRows = 20;
        QByteArray rows;
        for (int n = 1; n <= kRows; ++n)
            rows += QByteArray::number(n) + ",0.1\n";
        const QString list = writeFile("twenty.csv", rows);
        const Result r = run({"--port", m_sim->path(), "--baud", "9600", "--address",
                              QString::number(kAddress), "run", list, "--mode", "cc"});
        QCOMPARE(r.exitCode, 0);
        const QList<SimLine> lines = m_sim->lines();
        QList<qint64> writes;
        qint64 writeUs = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).kind != QLatin1String("RX") ||
                !frame_text::describe(lines.at(i).bytes).startsWith(QLatin1String("ISet ")))
                continue;
            writes << lines.at(i).us;
            // What one write takes on this line: to the echo of the mode command that completes it.
            int answers = 0;
            for (qsizetype j = i + 1; j < lines.size() && writeUs < 0; ++j) {
                if (lines.at(j).kind == QLatin1String("TX") && ++answers == 2)
                    writeUs = lines.at(j).us - lines.at(i).us;
            }
        }
        QCOMPARE(writes.size(), kRows + 1);
        QVERIFY(writeUs > 0);
        const qint64 planned = kRows * 100'000;
        const qint64 measured = writes.last() - writes.first();
        const qint64 writeTimeAdded = planned + kRows * writeUs;
        QVERIFY2(std::abs(measured - planned) < std::abs(measured - writeTimeAdded),
                 qPrintable(QStringLiteral("planned %1 us, measured %2 us, with every write added %3 us")
                                .arg(planned)
                                .arg(measured)
                                .arg(writeTimeAdded)));
    }

    void aLoopGoesThroughTheListAgain()
    {
        const QString list = writeFile("loop.csv", "1,0.1\n2,0.1\n");
        QCOMPARE(run(withPort({"run", list, "--mode", "cv", "--loop", "2"})).exitCode, 0);
        QCOMPARE(writesOf(m_sim->requests()),
                 QStringList({"coil 0500 on", "USet 1", "cmd 2", "USet 2", "cmd 2", "USet 1", "cmd 2",
                              "USet 2", "cmd 2", "USet 2", "cmd 2", "coil 0500 off"}));
    }

    void batteryEndsAtTheCutoff()
    {
        // 2 mAh from 12.6 V to 10 V: at 2 A the voltage falls by about 0.36 V a second.
        QVERIFY(m_sim->command("battery 0.002 12.6 10 0.05"));
        const QString csv = m_dir.filePath("battery.csv");
        const Result r = run(withPort({"battery", "--current", "2", "--cutoff", "11.5", "--csv", csv}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QLatin1String("(safe-voltage)")), qPrintable(r.out));
        const QStringList writes = writesOf(m_sim->requests());
        QCOMPARE(writes.mid(0, 5),
                 QStringList({"coil 0500 on", "write 0A2E x4", "ISet 2", "cmd 38", "cmd 42"}));
        QCOMPARE(writes.mid(5), QStringList({"cmd 43", "coil 0500 off"}));
        // The capacity printed is the load's, above 0 and about what 1.2 V of this battery holds.
        const QRegularExpression capacity(QStringLiteral("capacity: +([0-9.]+) AH"));
        const QRegularExpressionMatch m = capacity.match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        QVERIFY2(m.captured(1).toDouble() > 0.0005 && m.captured(1).toDouble() < 0.0015, qPrintable(r.out));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("time,seconds,voltage_V,current_A,capacity_AH"));
        QVERIFY(lines.size() >= 3);
    }

    void batteryEndsAtItsTime()
    {
        QVERIFY(m_sim->command("battery 1 12.6 10 0.05"));
        const Result r = run(withPort({"battery", "--current", "1", "--cutoff", "5", "--time", "0:0:1"}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QLatin1String("(time)")), qPrintable(r.out));
        QCOMPARE(writesOf(m_sim->requests()).last(), QStringLiteral("coil 0500 off"));
    }

    void interruptedLogHandsTheLoadBackLast_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void interruptedLogHandsTheLoadBackLast()
    {
        QFETCH(int, signal);
        QProcess p;
        p.start(QStringLiteral(LOADCTL_EXECUTABLE), withPort({"log", "--interval", "0.1"}));
        QVERIFY(p.waitForStarted(5000));
        // Taken, and logging for a while.
        QVERIFY(m_sim->waitFor(
            [this] {
                return stampsOf(m_sim->lines(), "coil 0500 on").size() == 1 && m_sim->requests().size() > 40;
            },
            10000));
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(waitForEnd(p, 10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QTest::qWait(100);
        QCOMPARE(frame_text::describe(m_sim->requests().last()), QStringLiteral("coil 0500 off"));
        QCOMPARE(writesOf(m_sim->requests()), QStringList({"coil 0500 on", "coil 0500 off"}));
        const QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(rows.size() >= 2);
    }

    void anInterruptedDischargeSwitchesTheInputOffFirst()
    {
        QVERIFY(m_sim->command("battery 100 12.6 10 0.05"));
        QProcess p;
        p.start(QStringLiteral(LOADCTL_EXECUTABLE), withPort({"battery", "--current", "1", "--cutoff", "5"}));
        QVERIFY(p.waitForStarted(5000));
        QVERIFY(m_sim->waitFor([this] { return stampsOf(m_sim->lines(), "read 0A30").size() >= 3; }, 10000));
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(waitForEnd(p, 10000));
        QCOMPARE(p.exitCode(), 0);
        QTest::qWait(100);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains(QLatin1String("(stopped)")), qPrintable(out));
        const QStringList writes = writesOf(m_sim->requests());
        QCOMPARE(writes.mid(writes.size() - 2), QStringList({"cmd 43", "coil 0500 off"}));
        QCOMPARE(frame_text::describe(m_sim->requests().last()), QStringLiteral("coil 0500 off"));
    }

    // An interrupt during the start of a discharge ends the start where it is: no frame of the
    // start follows it (the input-on neither), then the input goes off and the load is handed
    // back. At 1200 baud each frame of the start takes a tenth of a second.
    void anInterruptDuringTheDischargeStartGoesNoStepFurther()
    {
        m_sim = std::make_unique<LoadSimProcess>();
        QVERIFY(m_sim->start({"--baud", "1200", "--address", QString::number(kAddress)}));
        QVERIFY(m_sim->command("battery 100 12.6 10 0.05"));
        QProcess p;
        p.start(QStringLiteral(LOADCTL_EXECUTABLE),
                {"--port", m_sim->path(), "--baud", "1200", "--address", QString::number(kAddress), "battery",
                 "--current", "1", "--cutoff", "5"});
        QVERIFY(p.waitForStarted(5000));
        QVERIFY(
            m_sim->waitFor([this] { return writesOf(m_sim->requests()).contains("write 0A2E x4"); }, 20000));
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(waitForEnd(p, 20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QTest::qWait(300);
        const QStringList writes = writesOf(m_sim->requests());
        QVERIFY2(!writes.contains("cmd 42"), qPrintable(writes.join(", ")));
        QCOMPARE(writes.mid(writes.size() - 2), QStringList({"cmd 43", "coil 0500 off"}));
        QCOMPARE(frame_text::describe(m_sim->requests().last()), QStringLiteral("coil 0500 off"));
    }

    // The cutoff is also the load's own end voltage: a discharge whose command is killed outright
    // (nothing more leaves it) still stops at the cutoff, by the load itself.
    void aKilledDischargeStopsAtTheCutoffByItself()
    {
        // 10 mAh from 12.6 V to 10 V, 0.05 ohm: at 2 A it reads 12.5 V and falls about 0.14 V a
        // second, to 12.2 V in about two seconds.
        QVERIFY(m_sim->command("battery 0.01 12.6 10 0.05"));
        QProcess p;
        p.start(QStringLiteral(LOADCTL_EXECUTABLE),
                withPort({"battery", "--current", "2", "--cutoff", "12.2"}));
        QVERIFY(p.waitForStarted(5000));
        QVERIFY(m_sim->waitFor([this] { return stampsOf(m_sim->lines(), "read 0A30").size() >= 2; }, 10000));
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(5000));
        const QList<QByteArray> requests = m_sim->requests();
        const auto battery = std::find_if(requests.begin(), requests.end(), [](const QByteArray &f) {
            return frame_text::describe(f) == QLatin1String("write 0A2E x4");
        });
        QVERIFY(battery != requests.end());
        QCOMPARE(*battery, QByteArray(frame::setBatteryVoltageCapacity(kAddress, 12.2f, 0.0f)));
        QCOMPARE(writesOf(requests),
                 QStringList({"coil 0500 on", "write 0A2E x4", "ISet 2", "cmd 38", "cmd 42"}));
        // Long after the cutoff was passed: the load has switched its input off by itself, and the
        // battery rests just above the cutoff (its voltage without the 0.1 V drop of the current).
        QTest::qWait(4000);
        const Result r = run(withPort({"status", "--json"}));
        QCOMPARE(r.exitCode, 0);
        const QJsonObject status = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(status.value("input").toBool(), false);
        const double v = status.value("readings").toObject().value("V").toDouble();
        QVERIFY2(v > 12.2 && v < 12.3, qPrintable(r.out));
    }

    // A protection that trips ends the discharge: its input goes off, the reason is printed and
    // the exit code says the load did not discharge as asked.
    void aProtectionTripEndsTheDischarge()
    {
        QVERIFY(m_sim->command("battery 100 12.6 10 0.05"));
        QProcess p;
        p.start(QStringLiteral(LOADCTL_EXECUTABLE), withPort({"battery", "--current", "1", "--cutoff", "5"}));
        QVERIFY(p.waitForStarted(5000));
        QVERIFY(m_sim->waitFor([this] { return stampsOf(m_sim->lines(), "read 0A30").size() >= 3; }, 10000));
        QVERIFY(m_sim->command("flag ot on"));
        QVERIFY(waitForEnd(p, 10000));
        QCOMPARE(p.exitCode(), 1);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains(QLatin1String("(protection)")), qPrintable(out));
        const QStringList writes = writesOf(m_sim->requests());
        QCOMPARE(writes.mid(writes.size() - 2), QStringList({"cmd 43", "coil 0500 off"}));
    }

    void aBusyPortNamesItsHolder()
    {
        LoadState load;
        RequestEngine holder(load);
        QVERIFY(holder.openPort(m_sim->path(), 115200, 0));
        const Result r = run(withPort({"status"}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("pid %1").arg(QCoreApplication::applicationPid())),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QCoreApplication::applicationName()), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        for (const QByteArray &frame : m_sim->requests())
            QVERIFY(frame.isEmpty() || quint8(frame.at(0)) != kAddress);
    }
};

QTEST_GUILESS_MAIN(TestLoadCtl)
#include "tst_loadctl.moc"
