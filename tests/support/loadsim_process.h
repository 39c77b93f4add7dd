#pragma once
// LoadSimProcess: the simulated load as a child process of a test. It starts `loadsim`, waits for
// the pseudo-terminal path on its first line, parses every following log line, and talks to the
// load's bench console: its standard input, or its control channel (a FIFO named on the log line
// "CONTROL <path>" that follows the path) for what writes to the load from outside the fixture.
// Waits run the event loop, so the code under test keeps working meanwhile. The process is stopped
// by its own id when the fixture goes.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// One log line of the load: "<us> <kind> <rest>". `bytes` holds the frame of the hex kinds (RX,
// RXBAD, TX, TXPART, GARBAGE, CORRUPT, INJECT, FOREIGN, LEFTOVER, EXCEPTION); `text` is the rest of
// the line as written.
struct SimLine
{
    qint64 us = 0;
    QString kind;
    QByteArray bytes;
    QString text;
};

class LoadSimProcess : public QObject
{
    Q_OBJECT

public:
    explicit LoadSimProcess(QObject *parent = nullptr);
    ~LoadSimProcess() override;

    // Starts the load with these arguments (for example {"--address", "7", "--model", "12"}) and
    // waits for its pseudo-terminal path and its control channel. False if it did not come up in
    // time.
    bool start(const QStringList &arguments = {}, int timeoutMs = 10000);
    void stop();
    bool isRunning() const;
    // The child itself, for what a test needs beyond the log: closing its input, its exit code.
    QProcess &process() { return m_process; }

    QString path() const { return m_path; }
    // The FIFO that takes the same line commands as the load's standard input.
    QString controlPath() const { return m_controlPath; }
    QList<SimLine> lines() const { return m_lines; }
    QList<SimLine> lines(const QString &kind) const;
    QList<QByteArray> requests() const; // every RX frame so far
    QList<QByteArray> answers() const;  // every TX frame so far (as intended, before any fault)
    void clearLog();

    // Sends one console line and waits for its acknowledgement. False on ERR or time-out; the
    // reason is then in lastError().
    bool command(const QString &line, int timeoutMs = 2000);
    QString lastError() const { return m_lastError; }

    bool waitForRequests(int n, int timeoutMs = 2000);
    bool waitForLines(const QString &kind, int n, int timeoutMs = 2000);
    // Runs the event loop until `done` holds (checked after every log line) or the time is up.
    bool waitFor(const std::function<bool()> &done, int timeoutMs);

signals:
    void lineReceived(const SimLine &line);

private:
    void readOutput();

    QProcess m_process;
    QString m_path;
    QString m_controlPath;
    QList<SimLine> m_lines;
    QString m_lastError;
};

// "01 03 0B 00" -> the four bytes.
QByteArray hex(const char *text);
