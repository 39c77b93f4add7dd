// The sleep lock against a stand-in logind on a private bus: what Inhibit is asked, that the lock
// lasts exactly as long as the run's hold, and that a computer without logind runs on with one
// line in the log.
//
// The stand-in answers each Inhibit with the write end of a pipe of its own; the lock is released
// when its read end sees end of file, that is when the inhibitor closed its descriptor. It lives
// on the test's own thread, so a request that waited for its answer would never get one: every
// hold here must return before logind answered.

#include "power/sleep_inhibitor.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <unistd.h>

using power::SleepInhibitor;

namespace {

const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");

// A bus of the test's own: dbus-daemon with the least configuration that lets its
// clients own names, send and receive.
const char busConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:dir=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\"/>\n"
    "    <allow receive_sender=\"*\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// Lines of the power category, in the order logged.
QStringList powerLog;
QtMessageHandler previousHandler = nullptr;

void catchPowerLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QByteArray(context.category) == "loadmon.power")
        powerLog << text;
    previousHandler(type, context, text);
}

} // namespace

class StandInLogin : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    struct Call
    {
        QStringList args;
        int readEnd = -1;
    };

    ~StandInLogin() override { reset(); }

    QList<Call> calls;
    bool answerLater = false; // keep the answers until answerNow()

    // The lock of call `i` is gone: the inhibitor closed its end.
    bool released(qsizetype i) const
    {
        pollfd p{calls.at(i).readEnd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLIN | POLLHUP));
    }

    void answerNow()
    {
        for (const auto &[call, fd] : std::as_const(m_waiting))
            QDBusConnection(m_bus).send(call.createReply(QVariant::fromValue(fd)));
        m_waiting.clear();
    }

    void reset()
    {
        for (const Call &c : std::as_const(calls))
            ::close(c.readEnd);
        calls.clear();
        m_waiting.clear();
        answerLater = false;
    }

    void setBus(const QString &name) { m_bus = name; }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            qFatal("pipe failed");
        calls << Call{{what, who, why, mode}, ends[0]};
        const QDBusUnixFileDescriptor writeEnd(ends[1]); // a copy of its own
        ::close(ends[1]);
        if (!answerLater)
            return writeEnd;
        setDelayedReply(true);
        m_waiting << std::pair{message(), writeEnd};
        return {};
    }

private:
    QString m_bus;
    QList<std::pair<QDBusMessage, QDBusUnixFileDescriptor>> m_waiting;
};

class TestSleepInhibitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_login.reset(); }
    void cleanupTestCase();

    void lockLastsWhileTheHoldLives();
    void twoRunsHoldTwoLocks();
    void runEndedBeforeTheAnswer();
    // Last: the log line is said once per process.
    void noLogindRunsOnWithOneLogLine();

private:
    QDBusConnection client() const { return QDBusConnection(QStringLiteral("client")); }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    StandInLogin m_login;
};

void TestSleepInhibitor::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    QVERIFY2(!daemon.isEmpty(), "dbus-daemon not found (scripts/deps installs it)");
    QVERIFY(m_dir.isValid());
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString::fromLatin1(busConfig).arg(m_dir.path()).toUtf8());
    config.close();

    m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(),
                            QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    QVERIFY(m_daemon.waitForStarted());
    QByteArray address;
    while (!address.contains('\n') && m_daemon.waitForReadyRead(10000))
        address += m_daemon.readAllStandardOutput();
    address = address.trimmed();
    QVERIFY2(address.startsWith("unix:"), address.constData());

    QDBusConnection standIn =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("standin"));
    QVERIFY2(standIn.isConnected(), qPrintable(standIn.lastError().message()));
    QVERIFY(standIn.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing);
    m_login.setBus(standIn.name());
    QVERIFY(standIn.registerObject(loginPath, &m_login, QDBusConnection::ExportAllSlots));
    QVERIFY(standIn.registerService(loginService));

    QVERIFY(
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("client")).isConnected());

    previousHandler = qInstallMessageHandler(catchPowerLog);
}

void TestSleepInhibitor::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("standin"));
    m_daemon.kill();
    m_daemon.waitForFinished();
}

void TestSleepInhibitor::lockLastsWhileTheHoldLives()
{
    SleepInhibitor inhibitor(client());
    SleepInhibitor::Hold hold = inhibitor.hold(QStringLiteral("Battery discharge test running"));
    // Back before the stand-in, on this thread, could answer: the run's thread never waits for logind.
    QVERIFY(hold.pending());
    QVERIFY(!hold.held());

    QTRY_VERIFY(hold.held());
    QVERIFY(!hold.pending());
    QCOMPARE(m_login.calls.size(), 1);
    QCOMPARE(m_login.calls[0].args,
             (QStringList{QStringLiteral("sleep"), QStringLiteral("Load Monitor"),
                          QStringLiteral("Battery discharge test running"), QStringLiteral("block")}));
    // The lock stays while the run goes on: let the event loop turn, the watcher go.
    QTest::qWait(50);
    QVERIFY(!m_login.released(0));
    QVERIFY(hold.held());

    hold.release();
    QVERIFY(!hold.held());
    QTRY_VERIFY(m_login.released(0));
    hold.release(); // a second end is harmless
}

void TestSleepInhibitor::twoRunsHoldTwoLocks()
{
    SleepInhibitor inhibitor(client());
    SleepInhibitor::Hold list = inhibitor.hold(QStringLiteral("List program running"));
    {
        const SleepInhibitor::Hold autoTest = inhibitor.hold(QStringLiteral("Automatic test running"));
        QTRY_VERIFY(list.held() && autoTest.held());
        QCOMPARE(m_login.calls.size(), 2);
        QCOMPARE(m_login.calls[0].args[2], QStringLiteral("List program running"));
        QCOMPARE(m_login.calls[1].args[2], QStringLiteral("Automatic test running"));
        QTest::qWait(50);
        QVERIFY(!m_login.released(0));
        QVERIFY(!m_login.released(1));
    } // the automatic test ends: its hold goes out of scope
    QTRY_VERIFY(m_login.released(1));
    QVERIFY(!m_login.released(0));
    QVERIFY(list.held());

    // A new run in the same place lets the old lock go and takes its own.
    list = inhibitor.hold(QStringLiteral("List program running"));
    QTRY_VERIFY(m_login.released(0));
    QTRY_VERIFY(list.held());
    QCOMPARE(m_login.calls.size(), 3);
    QVERIFY(!m_login.released(2));
    list = {};
    QTRY_VERIFY(m_login.released(2));
}

void TestSleepInhibitor::runEndedBeforeTheAnswer()
{
    m_login.answerLater = true;
    SleepInhibitor inhibitor(client());
    SleepInhibitor::Hold ended = inhibitor.hold(QStringLiteral("Automatic test running"));
    SleepInhibitor::Hold running = inhibitor.hold(QStringLiteral("Battery discharge test running"));
    QTRY_COMPARE(m_login.calls.size(), 2);
    QVERIFY(ended.pending() && running.pending());

    ended.release();
    m_login.answerNow();
    QTRY_VERIFY(running.held());
    QTRY_VERIFY(m_login.released(0));
    QVERIFY(!m_login.released(1));

    running.release();
    QTRY_VERIFY(m_login.released(1));
}

void TestSleepInhibitor::noLogindRunsOnWithOneLogLine()
{
    QVERIFY(powerLog.isEmpty());
    QVERIFY(QDBusConnection(QStringLiteral("standin")).unregisterService(loginService));

    // A bus without logind: the error answer makes the hold one without a lock.
    SleepInhibitor onBus(client());
    SleepInhibitor::Hold first = onBus.hold(QStringLiteral("Battery discharge test running"));
    QTRY_VERIFY(!first.pending());
    QVERIFY(!first.held());
    QCOMPARE(powerLog.size(), 1);

    // No bus at all, and a second run on the bus without logind: nothing more in the log.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("none")), QStringLiteral("none"));
    QVERIFY(!none.isConnected());
    SleepInhibitor noBus(none);
    SleepInhibitor::Hold second = noBus.hold(QStringLiteral("List program running"));
    QVERIFY(!second.pending());
    QVERIFY(!second.held());
    SleepInhibitor::Hold third = onBus.hold(QStringLiteral("Automatic test running"));
    QTRY_VERIFY(!third.pending());
    QVERIFY(!third.held());
    second.release();
    third.release();

    QCOMPARE(powerLog.size(), 1);
    QVERIFY2(powerLog[0].contains(QLatin1String("sleep")), qPrintable(powerLog[0]));
    QVERIFY(m_login.calls.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

QTEST_GUILESS_MAIN(TestSleepInhibitor)
#include "tst_sleep_inhibitor.moc"
