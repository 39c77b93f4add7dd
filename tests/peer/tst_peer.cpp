// loadctl against a Modbus stack written elsewhere: pymodbus' RTU server, serving the load's address
// map (pymodbus_load.py), on one end of a socat pseudo-terminal pair and loadctl on the other. What
// loadctl printed, its exit codes, and the writes the server carried out.

#include "pymodbus_peer.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

using peer::floatWords;
using peer::Peer;

constexpr int kAddress = 7;
constexpr int kBaud = 9600;

struct Result
{
    QStringList arguments;
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestPeer : public QObject
{
    Q_OBJECT

    peer::Tools m_tools;
    std::unique_ptr<Peer> m_peer;

    Result run(const QStringList &arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // What the link did with each frame, for the message of a failed check.
        env.insert("QT_LOGGING_RULES", "loadmon.link=true");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LOADCTL_EXECUTABLE),
                QStringList{"--port", m_peer->port(), "--baud", QString::number(kBaud), "--address",
                            QString::number(kAddress)} +
                    arguments);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
            return {arguments, -1, {}, QStringLiteral("loadctl did not end")};
        }
        return {arguments, p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // loadctl's exit code, with what it and the server said when it is not the one expected.
    QString explain(const Result &r)
    {
        return QStringLiteral(
                   "loadctl %1: exit code %2\n--- stderr:\n%3\n--- stdout:\n%4\n--- the server:\n%5")
            .arg(r.arguments.join(u' '))
            .arg(r.exitCode)
            .arg(r.err, r.out, m_peer->log());
    }

    // The line of `status` that starts with `key`.
    static QString statusLine(const Result &r, const QString &key)
    {
        for (const QString &line : r.out.split(QLatin1Char('\n')))
            if (line.startsWith(key + u':'))
                return line.mid(key.size() + 1).trimmed();
        return {};
    }

private slots:
    void initTestCase()
    {
        m_tools = peer::findTools();
        if (!m_tools.found())
            QSKIP(peer::kToolsMissing);
        QVERIFY(QFileInfo(QStringLiteral(LOADCTL_EXECUTABLE)).isExecutable());
    }

    void init()
    {
        m_peer = std::make_unique<Peer>();
        QString why;
        QVERIFY2(m_peer->start(m_tools.python, m_tools.socat, kBaud, kAddress, &why), qPrintable(why));
    }

    void cleanup() { m_peer.reset(); }

    void statusReadsTheLoadAndChangesNothing()
    {
        const Result r = run({"status"});
        QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
        QVERIFY2(statusLine(r, "model").startsWith(QLatin1String("12 ")), qPrintable(r.out));
        QCOMPARE(statusLine(r, "mode"), QStringLiteral("CC"));
        // The server's maxima, which are no model's own: read from the load, not taken from a table.
        const QString maxima = statusLine(r, "maxima");
        for (const char *m : {"CC 24 A", "CV 120 V", "CW 360 W"})
            QVERIFY2(maxima.contains(QLatin1String(m)), qPrintable(r.out));
        QCOMPARE(statusLine(r, "input"), QStringLiteral("off"));
        QVERIFY2(statusLine(r, "readings").startsWith(QLatin1String("12.")), qPrintable(r.out));
        QCOMPARE(m_peer->takeWrites(), QStringList());
    }

    void setWritesTheValueAndTheMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("reg");
        QTest::addColumn<int>("command");
        QTest::newRow("cc") << QStringLiteral("cc") << 1.5f << QStringLiteral("0A01") << 1;
        QTest::newRow("cv") << QStringLiteral("cv") << 12.0f << QStringLiteral("0A03") << 2;
        QTest::newRow("cr") << QStringLiteral("cr") << 8.25f << QStringLiteral("0A07") << 4;
    }
    void setWritesTheValueAndTheMode()
    {
        QFETCH(QString, mode);
        QFETCH(float, value);
        QFETCH(QString, reg);
        QFETCH(int, command);
        const Result set = run({"set", mode, QString::number(double(value))});
        QVERIFY2(set.exitCode == 0, qPrintable(explain(set)));
        // Taken, the value, the mode, given back.
        const QStringList writes{"write 5 0500 1", "write 16 " + reg + u' ' + floatWords(value),
                                 QStringLiteral("write 16 0A00 %1").arg(command, 4, 10, QLatin1Char('0')),
                                 "write 5 0500 0"};
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(), writes, 10000);
        m_peer->takeWrites();
        const Result status = run({"status"});
        QVERIFY2(status.exitCode == 0, qPrintable(explain(status)));
        QCOMPARE(statusLine(status, "mode"), mode.toUpper());
    }

    void inputOnAndOffAreCarriedOut()
    {
        const Result on = run({"input", "on"});
        QVERIFY2(on.exitCode == 0, qPrintable(explain(on)));
        // The set value goes with the input, in the mode the load is in.
        const QStringList onWrites{"write 5 0500 1", "write 16 0A00 002A", "write 16 0A01 " + floatWords(0),
                                   "write 16 0A00 0001", "write 5 0500 0"};
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(), onWrites, 10000);
        m_peer->takeWrites();
        const Result onStatus = run({"status"});
        QVERIFY2(onStatus.exitCode == 0, qPrintable(explain(onStatus)));
        QCOMPARE(statusLine(onStatus, "input"), QStringLiteral("on"));

        const Result off = run({"input", "off"});
        QVERIFY2(off.exitCode == 0, qPrintable(explain(off)));
        const QStringList offWrites{"write 5 0500 1", "write 16 0A00 002B", "write 5 0500 0"};
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(), offWrites, 10000);
        m_peer->takeWrites();
        const Result offStatus = run({"status"});
        QVERIFY2(offStatus.exitCode == 0, qPrintable(explain(offStatus)));
        QCOMPARE(statusLine(offStatus, "input"), QStringLiteral("off"));
    }

    // A script that keeps the load under PC control: nothing is taken or given back in between, and
    // the coils read alike (remote and input both on) are each read for what they are.
    void aLoadLeftUnderPcControl()
    {
        const Result remoteOn = run({"remote", "on"});
        QVERIFY2(remoteOn.exitCode == 0, qPrintable(explain(remoteOn)));
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(), QStringList{"write 5 0500 1"}, 10000);
        m_peer->takeWrites();

        const Result on = run({"input", "on"});
        QVERIFY2(on.exitCode == 0, qPrintable(explain(on)));
        const QStringList onWrites{"write 16 0A00 002A", "write 16 0A01 " + floatWords(0),
                                   "write 16 0A00 0001"};
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(), onWrites, 10000);
        m_peer->takeWrites();
        const Result taken = run({"status"});
        QVERIFY2(taken.exitCode == 0, qPrintable(explain(taken)));
        QVERIFY2(statusLine(taken, "remote") == QLatin1String("on"), qPrintable(explain(taken)));
        QVERIFY2(statusLine(taken, "input") == QLatin1String("on"), qPrintable(explain(taken)));

        const Result remoteOff = run({"remote", "off"});
        QVERIFY2(remoteOff.exitCode == 0, qPrintable(explain(remoteOff)));
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->writes(), QStringList{"write 5 0500 0"}, 10000);
        m_peer->takeWrites();
        const Result back = run({"status"});
        QVERIFY2(back.exitCode == 0, qPrintable(explain(back)));
        QCOMPARE(statusLine(back, "remote"), QStringLiteral("off"));
        QCOMPARE(statusLine(back, "input"), QStringLiteral("on"));
    }

    void logShowsTheLiveReadings()
    {
        const Result r = run({"log", "--interval", "0.2", "--duration", "1.5"});
        QVERIFY2(r.exitCode == 0, qPrintable(explain(r)));
        QSet<QString> voltages;
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() > 2, qPrintable(r.out));
        QCOMPARE(lines.first(), QStringLiteral("time,seconds,voltage_V,current_A,resistance_ohm,power_W"));
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.split(QLatin1Char(','));
            QCOMPARE(fields.size(), 6);
            bool ok = false;
            const double v = fields.at(2).toDouble(&ok);
            // The server's voltages are 12.0, 12.1, ...: a float read whole, not a word of it.
            QVERIFY2(ok && v >= 12.0 && std::abs(v * 10 - std::round(v * 10)) < 1e-3, qPrintable(line));
            voltages.insert(fields.at(2));
        }
        QVERIFY2(voltages.size() >= 2, qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(TestPeer)
#include "tst_peer.moc"
