/*
 * Runs the load as a child process and turns its standard output into SimLine records that tests
 * query and wait on. readOutput takes the first line as the pseudo-terminal path and parses each
 * later line, picking up the control path from a CONTROL line. start waits until both paths are
 * known. command writes to the child's standard input and watches lineReceived for the matching OK
 * or ERR, with every wait done by waitFor's short event loops.
 */
#include "loadsim_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// These kinds carry a hex frame in the rest of the line; other kinds keep only their text.
bool carriesBytes(const QString &kind)
{
    static const QStringList kinds{"RX",      "RXBAD",  "TX",      "TXPART",   "GARBAGE",
                                   "CORRUPT", "INJECT", "FOREIGN", "LEFTOVER", "EXCEPTION"};
    return kinds.contains(kind);
}

} // namespace

QByteArray hex(const char *text)
{
    // Spaces are removed before decoding, so "01 03" gives the two bytes 0x01 0x03.
    return QByteArray::fromHex(QByteArray(text).replace(' ', QByteArray()));
}

LoadSimProcess::LoadSimProcess(QObject *parent) : QObject(parent)
{
    // Sanitizer reports and start-up errors of the load land in the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &LoadSimProcess::readOutput);
}

LoadSimProcess::~LoadSimProcess()
{
    stop();
}

bool LoadSimProcess::start(const QStringList &arguments, int timeoutMs)
{
    // Restarting drops the old log and paths, so the new child's first line is taken as its path
    // again and the wait sees fresh values.
    stop();
    m_path.clear();
    m_controlPath.clear();
    m_lines.clear();
    m_process.start(QStringLiteral(LOADSIM_EXECUTABLE), arguments);
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    return waitFor([this] { return !m_path.isEmpty() && !m_controlPath.isEmpty(); }, timeoutMs);
}

void LoadSimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the child to end, and kills it if it has not finished within five seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool LoadSimProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

void LoadSimProcess::readOutput()
{
    // Only complete lines are taken; a partial line stays buffered until its newline arrives.
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (m_path.isEmpty()) {
            m_path = line;
            continue;
        }
        // For "1234 TX 01 03 0B 00" this gives us 1234, kind "TX" and text "01 03 0B 00". A line
        // with a kind but no rest gets empty text.
        const qsizetype first = line.indexOf(' ');
        qsizetype second = line.indexOf(' ', first + 1);
        if (second < 0)
            second = line.size();
        SimLine parsed;
        parsed.us = line.left(first).toLongLong();
        parsed.kind = line.mid(first + 1, second - first - 1);
        parsed.text = line.mid(second + 1);
        if (carriesBytes(parsed.kind))
            parsed.bytes = QByteArray::fromHex(parsed.text.toLatin1());
        else if (parsed.kind == QLatin1String("CONTROL"))
            m_controlPath = parsed.text;
        m_lines.append(parsed);
        // The line is appended before the signal, so handlers and waitFor conditions already find
        // it in the log.
        emit lineReceived(parsed);
    }
}

QList<SimLine> LoadSimProcess::lines(const QString &kind) const
{
    QList<SimLine> out;
    for (const SimLine &l : m_lines)
        if (l.kind == kind)
            out.append(l);
    return out;
}

QList<QByteArray> LoadSimProcess::requests() const
{
    QList<QByteArray> out;
    for (const SimLine &l : lines(QStringLiteral("RX")))
        out.append(l.bytes);
    return out;
}

QList<QByteArray> LoadSimProcess::answers() const
{
    QList<QByteArray> out;
    for (const SimLine &l : lines(QStringLiteral("TX")))
        out.append(l.bytes);
    return out;
}

void LoadSimProcess::clearLog()
{
    m_lines.clear();
}

bool LoadSimProcess::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // On time-out or a stopped child the condition is checked once more, so a condition that
        // is already met still counts.
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return done();
        QEventLoop loop;
        // readOutput was connected earlier, in the constructor, so it runs before this quit and
        // the next done() check sees the new lines.
        connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(static_cast<int>(deadline.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool LoadSimProcess::command(const QString &line, int timeoutMs)
{
    const QString sent = line.trimmed();
    bool acked = false;
    bool ok = false;
    m_lastError.clear();
    // The handler captures locals by reference, so it is disconnected before they go out of scope,
    // and once acked it ignores later lines. An ERR reads "<command>: <reason>", and only the
    // reason is kept.
    const auto connection = connect(this, &LoadSimProcess::lineReceived, this, [&](const SimLine &l) {
        if (acked)
            return;
        if (l.kind == QLatin1String("OK") && l.text == sent) {
            acked = ok = true;
        } else if (l.kind == QLatin1String("ERR") && l.text.startsWith(sent + QLatin1String(": "))) {
            acked = true;
            m_lastError = l.text.mid(sent.size() + 2);
        }
    });
    m_process.write((sent + QLatin1Char('\n')).toUtf8());
    waitFor([&] { return acked; }, timeoutMs);
    disconnect(connection);
    if (!acked)
        m_lastError = QStringLiteral("no answer to \"%1\"").arg(sent);
    return ok;
}

bool LoadSimProcess::waitForLines(const QString &kind, int n, int timeoutMs)
{
    // Counts every line of this kind since the last clear, so n is a total and not a count of new
    // lines.
    return waitFor([&] { return lines(kind).size() >= n; }, timeoutMs);
}

bool LoadSimProcess::waitForRequests(int n, int timeoutMs)
{
    return waitForLines(QStringLiteral("RX"), n, timeoutMs);
}
