#pragma once
// pymodbus' RTU server serving the load's address map (pymodbus_load.py) on one end of a socat
// pseudo-terminal pair, for a master on the other end; and the server's log of what it carried out.
// The target that includes this defines PEER_SERVER_SCRIPT, the script's path.

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace peer {

constexpr int kStartMs = 20000;

// The two registers of a float as the server prints them, most significant first: "3FC0 0000".
inline QString floatWords(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QStringLiteral("%1 %2")
        .arg(bits >> 16, 4, 16, QLatin1Char('0'))
        .arg(bits & 0xFFFF, 4, 16, QLatin1Char('0'))
        .toUpper();
}

// A Python 3 that has pymodbus and its serial transport; Debian's own first, since the one first
// on PATH may be another installation.
inline QString pythonWithPymodbus()
{
    for (const QString &candidate :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
        if (candidate.isEmpty() || !QFileInfo(candidate).isExecutable())
            continue;
        QProcess probe;
        probe.start(candidate, {"-c", "import pymodbus, serial_asyncio"});
        if (probe.waitForFinished(kStartMs) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

// The two programs the peer needs, or why a test must skip: both come with scripts/deps.
struct Tools
{
    QString python;
    QString socat;
    bool found() const { return !python.isEmpty() && !socat.isEmpty(); }
};
inline Tools findTools()
{
    return {pythonWithPymodbus(), QStandardPaths::findExecutable(QStringLiteral("socat"))};
}
inline constexpr const char *kToolsMissing = "needs python3 with pymodbus and serial_asyncio, and socat "
                                             "(scripts/deps installs python3-pymodbus, "
                                             "python3-serial-asyncio and socat)";

// A child that goes with this process, also when the test dies before it could end it.
inline void endWithUs(QProcess &p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Ends a child by its own id: asked first, killed when it does not go.
inline void end(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// socat's pseudo-terminal pair in a folder of its own, and the server on its end "A"; the port of
// the master is "B". Both processes end with this object, also when a test failed.
class Peer
{
public:
    ~Peer()
    {
        end(m_server);
        end(m_socat);
    }

    bool start(const QString &python, const QString &socat, int baud, int address, QString *why)
    {
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        const QString a = m_dir.filePath("A");
        endWithUs(m_socat);
        endWithUs(m_server);
        m_socat.setProcessChannelMode(QProcess::MergedChannels);
        m_socat.start(socat, {"-d", "-d", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + port()});
        QByteArray socatLog;
        while (!socatLog.contains("starting data transfer loop")) {
            if (!m_socat.waitForReadyRead(kStartMs)) {
                *why = QStringLiteral("socat did not set up its pair: ") + QString::fromLocal8Bit(socatLog);
                return false;
            }
            socatLog += m_socat.readAll();
        }
        m_server.start(python, {QStringLiteral(PEER_SERVER_SCRIPT), "--port", a, "--baud",
                                QString::number(baud), "--address", QString::number(address)});
        while (!m_out.contains("ready ")) {
            if (!m_server.waitForReadyRead(kStartMs)) {
                *why = QStringLiteral("the server did not come up: ") + log() +
                       QString::fromLocal8Bit(m_server.readAllStandardError());
                return false;
            }
            m_out += m_server.readAllStandardOutput();
        }
        return true;
    }

    // Short, as the program's parameter file keeps a port's name only to 29 characters.
    QString port() const { return m_dir.filePath("B"); }

    // Every line the server printed so far, also what is still in the pipe.
    QString log()
    {
        while (m_server.waitForReadyRead(0)) {
        }
        m_out += m_server.readAllStandardOutput();
        return QString::fromUtf8(m_out);
    }

    // The writes the server carried out since the last takeWrites().
    QStringList writes() { return writesIn(lines().mid(m_taken)); }
    QStringList takeWrites()
    {
        const QStringList all = lines();
        const QStringList out = writesIn(all.mid(m_taken));
        m_taken = int(all.size());
        return out;
    }

private:
    // The server's whole lines so far.
    QStringList lines()
    {
        const QString text = log();
        const qsizetype end = std::max<qsizetype>(0, text.lastIndexOf(QLatin1Char('\n')));
        return text.left(end).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QStringList writesIn(const QStringList &lines)
    {
        QStringList out;
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("write ")))
                out << line;
        return out;
    }

    QTemporaryDir m_dir{QStringLiteral("/tmp/lmpXXXXXX")};
    QProcess m_socat;
    QProcess m_server;
    QByteArray m_out;
    int m_taken = 0;
};

} // namespace peer
