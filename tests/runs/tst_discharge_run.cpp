// A battery discharge run against the simulated load: the frames of the start sequence, the
// steps and their holds, each end with its reason, and the input switched off last.

#include "frame_text.h"
#include "link/address_map.h"
#include "link/frames.h"
#include "link/request_engine.h"
#include "loadsim_process.h"
#include "runs/discharge_run.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace discharge;

Q_DECLARE_METATYPE(discharge::EndReason)

namespace {

// The frames that change the load, in words; the reads are left out.
QStringList writesOf(const QList<QByteArray> &frames)
{
    QStringList out;
    for (const QString &f : frame_text::describe(frames))
        if (!f.startsWith(QLatin1String("read ")))
            out << f;
    return out;
}

// The log stamps (µs) of the requests described as `text`.
QList<qint64> stampsOf(const QList<SimLine> &lines, const QString &text)
{
    QList<qint64> out;
    for (const SimLine &l : lines)
        if (l.kind == QLatin1String("RX") && frame_text::describe(l.bytes) == text)
            out << l.us;
    return out;
}

// Queues the start and lets its sequence run through.
bool started(DischargeRun &run)
{
    return run.start() && QTest::qWaitFor([&run] { return !run.starting(); }, 5000);
}

// Waits for the load's answer to `frame`.
bool answered(RequestEngine &engine, const QByteArray &frame, RequestKind kind)
{
    const Reply reply = engine.send(engine.request(frame, kind, 300));
    return QTest::qWaitFor([&reply] { return reply->isFinished(); }, 2000);
}

} // namespace

class TestDischargeRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoadSimProcess> m_sim;
    LoadState m_load;
    std::unique_ptr<RequestEngine> m_engine;
    double m_ccMax = 30;

    std::unique_ptr<DischargeRun> newRun(const DischargePara &para, const QList<DischargeStep> &steps)
    {
        auto run = std::make_unique<DischargeRun>(*m_engine, [this] { return m_ccMax; });
        run->setPara(para);
        run->setSteps(steps);
        return run;
    }

private slots:
    void initTestCase() { qRegisterMetaType<discharge::EndReason>(); }

    void init()
    {
        m_load = LoadState();
        m_ccMax = 30;
        m_sim = std::make_unique<LoadSimProcess>();
        QVERIFY(m_sim->start({"--baud", "115200"}));
        m_engine = std::make_unique<RequestEngine>(m_load);
        QVERIFY(m_engine->openPort(m_sim->path(), 115200, 0));
        answered(*m_engine, frame::readModeAndModel(1), rkModeModel);
        QVERIFY(m_engine->commOk());
        m_engine->startPolling();
    }

    void cleanup()
    {
        m_engine.reset();
        m_sim.reset();
    }

    void startAndStopSendTheirFrames()
    {
        DischargePara para; // safe voltage 0: the 24 V source never reaches it
        auto run = newRun(para, {{2.0, 10.0}});
        QSignalSpy ended(run.get(), &DischargeRun::ended);
        m_sim->clearLog();
        QVERIFY(started(*run));
        QVERIFY(run->batteryTestRunning());
        QVERIFY(run->TestStarted());
        QVERIFY(m_engine->pollPlan().capacity);
        QCOMPARE(writesOf(m_sim->requests()), QStringList({"write 0A2E x4", "ISet 2", "cmd 38", "cmd 42"}));
        // The poll reads the capacity while the test runs.
        QVERIFY(m_sim->waitFor([this] { return stampsOf(m_sim->lines(), "read 0A30").size() >= 2; }, 3000));
        run->stop();
        (void)QTest::qWaitFor([&ended] { return !ended.isEmpty(); }, 2000);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).value<discharge::EndReason>(), EndReason::StoppedByOperator);
        QVERIFY(!run->batteryTestRunning());
        QVERIFY(!m_engine->pollPlan().capacity);
        QVERIFY(m_sim->waitFor([this] { return writesOf(m_sim->requests()).size() >= 5; }, 2000));
        QCOMPARE(writesOf(m_sim->requests()).last(), QStringLiteral("cmd 43"));
        // A second stop sends nothing.
        run->stop();
        QCOMPARE(ended.size(), 1);
    }

    void stepCurrentsAreHeldWithinTheMaximum_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("sent");
        QTest::newRow("above the maximum") << 40.0 << "ISet 30";
        QTest::newRow("negative") << -1.0 << "ISet 0";
    }
    void stepCurrentsAreHeldWithinTheMaximum()
    {
        QFETCH(double, current);
        QFETCH(QString, sent);
        auto run = newRun(DischargePara(), {{current, 10.0}});
        m_sim->clearLog();
        QVERIFY(started(*run));
        QCOMPARE(writesOf(m_sim->requests()).value(1), sent);
        run->stop();
    }

    void stepsFollowInOrderAndRepeat()
    {
        DischargePara para;
        para.CheckTestRepeat = true;
        auto run = newRun(para, {{1.0, 0.3}, {2.0, 0.05}});
        QSignalSpy ended(run.get(), &DischargeRun::ended);
        m_sim->clearLog();
        QVERIFY(started(*run));
        QVERIFY(m_sim->waitFor([this] { return stampsOf(m_sim->lines(), "ISet 1").size() >= 2; }, 5000));
        run->stop();
        (void)QTest::qWaitFor([&ended] { return !ended.isEmpty(); }, 2000);
        const QStringList writes = writesOf(m_sim->requests());
        QCOMPARE(writes.mid(0, 8), QStringList({"write 0A2E x4", "ISet 1", "cmd 38", "cmd 42", "ISet 2",
                                                "cmd 38", "ISet 1", "cmd 38"}));
        // Each current is held from its write: 0.3 s, then 0.05 s taken as 100 ms.
        const QList<qint64> one = stampsOf(m_sim->lines(), "ISet 1");
        const QList<qint64> two = stampsOf(m_sim->lines(), "ISet 2");
        QVERIFY2(two.at(0) - one.at(0) >= 300'000, qPrintable(QString::number(two.at(0) - one.at(0))));
        QVERIFY2(one.at(1) - two.at(0) >= 100'000, qPrintable(QString::number(one.at(1) - two.at(0))));
    }

    void lastStepStaysWithoutRepeat()
    {
        DischargePara para;
        para.CheckTestRepeat = false;
        auto run = newRun(para, {{1.0, 0.1}, {2.0, 0.1}});
        QSignalSpy ended(run.get(), &DischargeRun::ended);
        m_sim->clearLog();
        QVERIFY(started(*run));
        QVERIFY(m_sim->waitFor([this] { return stampsOf(m_sim->lines(), "ISet 2").size() >= 1; }, 3000));
        // Well past another hold: nothing more is written.
        QTest::qWait(600);
        run->stop();
        (void)QTest::qWaitFor([&ended] { return !ended.isEmpty(); }, 2000);
        QCOMPARE(writesOf(m_sim->requests()),
                 QStringList({"write 0A2E x4", "ISet 1", "cmd 38", "cmd 42", "ISet 2", "cmd 38", "cmd 43"}));
    }

    void endsWithItsReason_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<discharge::EndReason>("reason");
        QTest::newRow("safe voltage") << int(EndSafeVoltage) << EndReason::SafeVoltageReached;
        QTest::newRow("run time 0:0:1") << int(EndRunTime) << EndReason::TimeUp;
        QTest::newRow("capacity") << int(EndCapacity) << EndReason::CapacityReached;
    }
    void endsWithItsReason()
    {
        QFETCH(int, index);
        QFETCH(discharge::EndReason, reason);
        // 2 mAh from 12.6 V to 10 V: at 2 A the voltage falls by about 0.36 V a second.
        QVERIFY(m_sim->command("battery 0.002 12.6 10 0.05"));
        DischargePara para;
        para.EndConditionIndex = index;
        para.SafeVoltage = 12.0;
        para.RunTimeS = 1;
        para.RunCapacity = 0.0003;
        auto run = newRun(para, {{2.0, 100.0}});
        QSignalSpy ended(run.get(), &DischargeRun::ended);
        QVERIFY(run->start());
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.at(0).at(0).value<discharge::EndReason>(), reason);
        QCOMPARE(run->endReason(), reason);
        QCOMPARE(writesOf(m_sim->requests()).last(), QStringLiteral("cmd 43"));
        if (reason == EndReason::SafeVoltageReached)
            QVERIFY2(m_load.measV <= 12.0001, qPrintable(QString::number(m_load.measV)));
        if (reason == EndReason::CapacityReached)
            QVERIFY(m_load.battCapacity >= 0.0003);
        if (reason == EndReason::TimeUp)
            QVERIFY(run->elapsedMs() > 1000);
    }

    void aSilentLoadEndsTheTest()
    {
        auto run = newRun(DischargePara(), {{1.0, 100.0}});
        QSignalSpy ended(run.get(), &DischargeRun::ended);
        QVERIFY(started(*run));
        QVERIFY(m_sim->command("silent on"));
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.at(0).at(0).value<discharge::EndReason>(), EndReason::LinkLost);
        QVERIFY(!run->batteryTestRunning());
    }

    // A protection that trips during the test ends it with that reason and the flags that tripped,
    // the input off last. The poll still reads the capacity, the flags are read between its reads.
    void aProtectionTripEndsTheTest_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("tripped"); // which of OC, OV, OP, OT (bits 0..3)
        QTest::newRow("over-voltage") << "ov" << 0b0010;
        QTest::newRow("over-current") << "oc" << 0b0001;
        QTest::newRow("over-power") << "op" << 0b0100;
        QTest::newRow("over-temperature") << "ot" << 0b1000;
    }
    void aProtectionTripEndsTheTest()
    {
        QFETCH(QString, flag);
        QFETCH(int, tripped);
        auto run = newRun(DischargePara(), {{1.0, 100.0}});
        QSignalSpy ended(run.get(), &DischargeRun::ended);
        QVERIFY(started(*run));
        m_sim->clearLog();
        // A second of the run first: the capacity and the flags are both read.
        QVERIFY(m_sim->waitFor(
            [this] {
                return stampsOf(m_sim->lines(), "read 0A30").size() >= 2 &&
                       !stampsOf(m_sim->lines(), frame_text::describe(frame::readFaultState(1))).isEmpty();
            },
            3000));
        QVERIFY(run->batteryTestRunning());
        QVERIFY(m_sim->command(QStringLiteral("flag %1 on").arg(flag)));
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.at(0).at(0).value<discharge::EndReason>(), EndReason::ProtectionTripped);
        QCOMPARE(endReasonKey(run->endReason()), QStringLiteral("protection"));
        const LoadState &at = run->trippedState();
        QCOMPARE(int(at.faultOC) | int(at.faultOV) << 1 | int(at.faultOP) << 2 | int(at.faultOT) << 3,
                 tripped);
        QVERIFY(!run->batteryTestRunning());
        QCOMPARE(writesOf(m_sim->requests()), QStringList{"cmd 43"});
    }

    // The start's settle holds the line: a run whose owner goes (its window closes) or that is
    // abandoned during it sends nothing more, and nothing of it runs any more: no capacity poll, no
    // checks, no start reported.
    void endedDuringTheSettle_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("owner destroyed") << true;
        QTest::newRow("abandoned") << false;
    }
    void endedDuringTheSettle()
    {
        QFETCH(bool, destroyed);
        auto run = newRun(DischargePara(), {{2.0, 0.1}});
        QSignalSpy finished(run.get(), &DischargeRun::startFinished);
        const QByteArray inputOn = frame::writeCommand(1, addr::CmdInputOn);
        QObject context;
        connect(m_engine.get(), &RequestEngine::requestSent, &context, [&](const QByteArray &request) {
            if (request != inputOn)
                return;
            QTimer::singleShot(200, &context, [&] {
                if (destroyed)
                    run.reset();
                else
                    run->abandon();
            });
        });
        m_sim->clearLog();
        QVERIFY(run->start());
        QTest::qWait(1200);
        QCOMPARE(writesOf(m_sim->requests()), QStringList({"write 0A2E x4", "ISet 2", "cmd 38", "cmd 42"}));
        QVERIFY(stampsOf(m_sim->lines(), "read 0A30").isEmpty());
        QVERIFY(!m_engine->pollPlan().capacity);
        QCOMPARE(finished.size(), 0);
        if (!destroyed) {
            QVERIFY(!run->batteryTestRunning());
            QVERIFY(!run->starting());
            QVERIFY(run->TestStarted()); // its window hands the load back
        }
    }

    // An operator action that arrives during the settle waits for the start to end: it leaves
    // after the half second and the reading that ends it, never inside the start.
    void actionDuringTheSettleWaitsForTheStart()
    {
        auto run = newRun(DischargePara(), {{2.0, 100.0}});
        const QByteArray inputOn = frame::writeCommand(1, addr::CmdInputOn);
        QObject owner;
        bool queued = false;
        connect(m_engine.get(), &RequestEngine::requestSent, &owner, [&](const QByteArray &request) {
            if (request != inputOn || queued)
                return;
            queued = true;
            m_engine->run(LinkTarget::LockSwitch, &owner, [](RequestEngine &engine) -> LinkSequence {
                co_await engine.request(frame::setRWLockState(1, true), rkWriteAck, 160);
            }(*m_engine));
        });
        m_sim->clearLog();
        QVERIFY(started(*run));
        QVERIFY(queued);
        QVERIFY(m_sim->waitFor([this] { return writesOf(m_sim->requests()).size() >= 5; }, 2000));
        const QStringList writes = writesOf(m_sim->requests());
        QCOMPARE(writes.mid(0, 4), QStringList({"write 0A2E x4", "ISet 2", "cmd 38", "cmd 42"}));
        const QString lock = frame_text::describe(frame::setRWLockState(1, true));
        QCOMPARE(writes.at(4), lock);
        const qint64 on = stampsOf(m_sim->lines(), "cmd 42").value(0);
        const qint64 action = stampsOf(m_sim->lines(), lock).value(0);
        QVERIFY2(action - on >= 500'000, qPrintable(QString::number(action - on)));
        // The start's reading came between them: the voltage under the current.
        const QList<qint64> reads = stampsOf(m_sim->lines(), frame_text::describe(frame::readUI(1)));
        QVERIFY(std::any_of(reads.begin(), reads.end(),
                            [&](qint64 us) { return us > on + 500'000 && us < action; }));
        QVERIFY(run->batteryTestRunning());
        run->stop();
    }

    void nothingIsSentWhileTheLoadIsSilent()
    {
        QVERIFY(m_sim->command("silent on"));
        answered(*m_engine, frame::readUI(1), rkMeasUI);
        QVERIFY(m_sim->waitFor([this] { return !m_engine->commOk(); }, 3000));
        m_sim->clearLog();
        auto run = newRun(DischargePara(), {{1.0, 1.0}});
        m_engine->stopPolling();
        QVERIFY(!run->start());
        QVERIFY(!run->TestStarted());
        QTest::qWait(200);
        QCOMPARE(m_sim->requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDischargeRun)
#include "tst_discharge_run.moc"
