// The request engine against the simulated load over a pseudo-terminal: the frames the load
// received, the decoding of every answer, the poll pattern, time-outs and a port that goes away.

#include "link/address_map.h"
#include "link/frame_assembler.h"
#include "link/frames.h"
#include "link/link_sequence.h"
#include "link/request_engine.h"
#include "loadsim_process.h"
#include "model_transport.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

QStringList hexList(const QList<QByteArray> &frames)
{
    QStringList out;
    for (const QByteArray &f : frames)
        out << QString::fromLatin1(f.toHex(' ').toUpper());
    return out;
}

// Expected frame: the body at `address` with its CRC.
QString withCrc(int address, const char *body)
{
    QByteArray f = hex(body);
    f.prepend(char(address));
    const Crc crc = GetCRC(f);
    f.append(char(crc.low));
    f.append(char(crc.high));
    return QString::fromLatin1(f.toHex(' ').toUpper());
}

// The requests of one operation, sent one after the other as one sequence.
using Operation = std::function<QList<LinkRequest>(RequestEngine &)>;

// Sequences for the tests: each step appends to `steps` what it did, so a test sees where a
// sequence ended. Parameters are copied into the coroutine, so they outlive the caller's scope.
LinkSequence writeThenPauseThenRead(RequestEngine *e, QStringList *steps, int pauseMs)
{
    const Reply write =
        co_await e->request(frame::writeCommand(e->address(), addr::CmdInputOn), rkWriteAck, 160);
    *steps << (write->ok() ? "written" : "write failed");
    co_await LinkPause{pauseMs};
    *steps << "paused";
    const Reply read = co_await e->request(frame::readUI(e->address()), rkMeasUI, 200);
    *steps << (read->ok() ? "read" : "read failed");
}

LinkSequence oneRead(RequestEngine *e, QStringList *steps, QString name)
{
    co_await e->request(frame::readUI(e->address()), rkMeasUI, 200);
    *steps << name;
}

// The requests one after the other, each with its own wait; `replies` collects how each ended.
LinkSequence inTurn(QList<LinkRequest> requests, QList<Reply> *replies)
{
    for (const LinkRequest &r : requests) {
        const Reply reply = co_await LinkRequest(r);
        if (replies != nullptr)
            *replies << reply;
    }
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestRequestEngine : public QObject
{
    Q_OBJECT

    static constexpr int kAddress = 9;
    // The load at the other end: loadsim on a pseudo-terminal, or, with LOADMON_ENGINE_TRANSPORT=model,
    // its model in this process as the engine's transport; the table tests run on both.
    const bool m_inProcess = qEnvironmentVariable("LOADMON_ENGINE_TRANSPORT") == QLatin1String("model");
    std::unique_ptr<LoadSimProcess> m_sim;
    ModelTransport *m_model = nullptr; // the engine's
    LoadState m_load;
    std::unique_ptr<RequestEngine> m_engine;

    // Sends and waits until the load has logged `count` further requests.
    QStringList requestsOf(const Operation &operation, int count)
    {
        clearLoadLog();
        runToEnd(operation(*m_engine));
        if (!waitForLoadRequests(count, 2000))
            return {QStringLiteral("only %1 requests").arg(loadRequests().size())};
        return hexList(loadRequests());
    }

    // One request outside any sequence; returns once its reply finished.
    Reply ask(RequestEngine &engine, const QByteArray &frame, RequestKind kind, int waitMs)
    {
        const Reply reply = engine.send(engine.request(frame, kind, waitMs));
        if (!reply->isFinished()) {
            QSignalSpy done(reply.get(), &LinkReply::finished);
            done.wait(5000);
        }
        return reply;
    }
    Reply ask(const QByteArray &frame, RequestKind kind, int waitMs)
    {
        return ask(*m_engine, frame, kind, waitMs);
    }

    // The requests as one sequence that holds the line; returns once it returned.
    QList<Reply> runToEnd(const QList<LinkRequest> &requests)
    {
        QList<Reply> replies;
        m_engine->run(LinkTarget::SetPoint, this, inTurn(requests, &replies));
        [[maybe_unused]] const bool ended =
            QTest::qWaitFor([this] { return m_engine->sequences() == 0; }, 5000);
        return replies;
    }

    QList<QByteArray> loadRequests() const { return m_model ? m_model->requests() : m_sim->requests(); }
    void clearLoadLog()
    {
        if (m_model)
            m_model->clearLog();
        else
            m_sim->clearLog();
    }
    bool waitForLoadRequests(int n, int timeoutMs)
    {
        if (!m_model)
            return m_sim->waitForRequests(n, timeoutMs);
        return QTest::qWaitFor([&] { return m_model->requests().size() >= n; }, timeoutMs);
    }
    bool loadCommand(const QString &line) { return m_model ? m_model->command(line) : m_sim->command(line); }

    // What the engine has gathered and not yet taken as an answer.
    QByteArray gathered() const { return m_engine->gathered(); }

private slots:
    void init()
    {
        m_load = LoadState();
        if (m_inProcess) {
            static const QList<QByteArray> tables = {
                "operationsSendTheirFrames", "decodesEveryAnswer",  "modeCodes",
                "allOnesFloatReadsZero",     "resistanceThreshold", "pollPattern",
                "everyWriteConfirmedOnce"};
            if (!tables.contains(QByteArray(QTest::currentTestFunction())))
                QSKIP("the faults of the line are loadsim's: on the pseudo-terminal only");
            auto model = std::make_unique<ModelTransport>(kAddress, 12);
            m_model = model.get();
            m_engine = std::make_unique<RequestEngine>(m_load, std::move(model));
            m_engine->setAddress(kAddress);
            QVERIFY(m_engine->openPort(QStringLiteral("model"), 115200, 0));
            return;
        }
        m_sim = std::make_unique<LoadSimProcess>();
        QVERIFY(m_sim->start({"--address", QString::number(kAddress), "--model", "12", "--baud", "115200"}));
        m_engine = std::make_unique<RequestEngine>(m_load);
        m_engine->setAddress(kAddress);
        QVERIFY(m_engine->openPort(m_sim->path(), 115200, 0));
    }

    void cleanup()
    {
        m_model = nullptr;
        m_engine.reset();
        m_sim.reset();
    }

    void operationsSendTheirFrames_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("frames");
        const auto row = [](const char *name, Operation op, std::initializer_list<const char *> bodies) {
            QStringList frames;
            for (const char *b : bodies)
                frames << withCrc(kAddress, b);
            QTest::newRow(name) << op << frames;
        };
        using R = RequestEngine;
        const auto write = [](RequestEngine &e, const QByteArray &frame, int waitMs) {
            return e.request(frame, rkWriteAck, waitMs);
        };
        row("remote on", [=](R &e) { return QList{write(e, frame::setRemoteState(e.address(), true), 200)}; },
            {"05 05 00 FF 00"});
        row("local allowed",
            [=](R &e) { return QList{write(e, frame::setRWLockState(e.address(), true), 200)}; },
            {"05 05 01 00 00"});
        row("trigger", [=](R &e) { return QList{write(e, frame::setTriggerState(e.address(), true), 160)}; },
            {"05 05 02 FF 00"});
        row("remote sense, then apply",
            [=](R &e) {
                return QList{write(e, frame::setSenseState(e.address(), true), 200),
                             write(e, frame::writeCommand(e.address(), addr::CmdApplySettings), 200)};
            },
            {"05 05 03 FF 00", "10 0A 00 00 01 02 00 29"});
        row("input on",
            [=](R &e) { return QList{write(e, frame::writeCommand(e.address(), addr::CmdInputOn), 200)}; },
            {"10 0A 00 00 01 02 00 2A"});
        row("CC 1.5 A, then its command",
            [=](R &e) {
                return QList{write(e, frame::writeFloat(e.address(), addr::RegISet, 1.5f), 160),
                             write(e, frame::writeCommand(e.address(), addr::CmdCC), 160)};
            },
            {"10 0A 01 00 02 04 3F C0 00 00", "10 0A 00 00 01 02 00 01"});
        row("register only",
            [=](R &e) { return QList{write(e, frame::writeFloat(e.address(), addr::RegUSet, 12.5f), 160)}; },
            {"10 0A 03 00 02 04 41 48 00 00"});
        row("maxima, then apply",
            [=](R &e) {
                return QList{write(e, frame::setVCPMax(e.address(), 150, 30, 200), 200),
                             write(e, frame::writeCommand(e.address(), addr::CmdApplySettings), 200)};
            },
            {"10 0A 34 00 06 0C 41 F0 00 00 43 16 00 00 43 48 00 00", "10 0A 00 00 01 02 00 29"});
        row("battery parameters",
            [=](R &e) { return QList{write(e, frame::setBatteryVoltageCapacity(e.address(), 12, 0), 160)}; },
            {"10 0A 2E 00 04 08 41 40 00 00 00 00 00 00"});
        row("dynamic, then start",
            [=](R &e) {
                return QList{write(e, frame::setDynamicModePara(e.address(), 3, 1, 2, 3, 4, 5, 6), 160),
                             write(e, frame::writeCommand(e.address(), addr::CmdDynamic), 160)};
            },
            {"10 0A 21 00 0D 1A 3F 80 00 00 40 80 00 00 40 00 00 00 40 A0 00 00 40 40 00 00 40 C0 00 00 00 "
             "00",
             "10 0A 00 00 01 02 00 19"});
    }
    void operationsSendTheirFrames()
    {
        QFETCH(Operation, operation);
        QFETCH(QStringList, frames);
        QSignalSpy accepted(m_engine.get(), &RequestEngine::answerAccepted);
        QCOMPARE(requestsOf(operation, int(frames.size())), frames);
        // Each request waited for its own echo: both were answered, nothing is outstanding.
        QCOMPARE(accepted.size(), frames.size());
        QCOMPARE(m_engine->pending(), rkNone);
        QVERIFY(m_engine->commOk());
    }

    void decodesEveryAnswer()
    {
        QVERIFY(loadCommand("readings 12.5 2"));
        QVERIFY(loadCommand("reg 0A01 1.5"));
        QVERIFY(loadCommand("reg 0A03 10"));
        QVERIFY(loadCommand("reg 0A05 20"));
        QVERIFY(loadCommand("reg 0A07 4"));
        QVERIFY(loadCommand("coil 0501 on"));
        QVERIFY(loadCommand("coil 0503 on"));
        QVERIFY(loadCommand("flag ot on"));
        QVERIFY(loadCommand("flag rv on"));
        RequestEngine &e = *m_engine;

        QSignalSpy model(&e, &RequestEngine::modeModelDecoded);
        ask(frame::readModeAndModel(kAddress), rkModeModel, 200);
        QCOMPARE(model.size(), 1);
        QCOMPARE(model.at(0).at(0).toInt(), 12);
        QCOMPARE(m_load.modelCode, 12);

        QSignalSpy meas(&e, &RequestEngine::measurementsDecoded);
        ask(frame::readUI(kAddress), rkMeasUI, 200);
        QCOMPARE(meas.size(), 1);
        QCOMPARE(m_load.measV, 12.5);
        QCOMPARE(m_load.measI, 2.0);
        QCOMPARE(m_load.measP, 25.0);
        QCOMPARE(m_load.measR, 6.25);

        QSignalSpy maxima(&e, &RequestEngine::maximaDecoded);
        ask(frame::readVCPMax(kAddress), rkMaxLimits, 200);
        QCOMPARE(maxima.size(), 1);
        QCOMPARE(maxima.at(0).at(0).toDouble(), 500.0); // current
        QCOMPARE(maxima.at(0).at(1).toDouble(), 150.0); // voltage
        QCOMPARE(maxima.at(0).at(2).toDouble(), 3600.0);

        ask(frame::readPreSetVCRP(kAddress), rkPresets, 200);
        QCOMPARE(m_load.setValueCC, 1.5);
        QCOMPARE(m_load.setValueCV, 10.0);
        QCOMPARE(m_load.setValueCW, 20.0);
        QCOMPARE(m_load.setValueCR, 4.0);

        m_load.remote = true;
        ask(frame::readRemoteRWLockSenseState(kAddress), rkControlCoils, 200);
        QCOMPARE(m_load.remote, false);
        QCOMPARE(m_load.localAllowed, false);
        QCOMPARE(m_load.remoteSense, true);

        ask(frame::writeCommand(kAddress, addr::CmdInputOn), rkWriteAck, 200);
        ask(frame::readOutputState(kAddress), rkInputCoil, 200);
        QCOMPARE(m_load.inputOn, true);

        QSignalSpy faults(&e, &RequestEngine::faultsDecoded);
        ask(frame::readFaultState(kAddress), rkFaultCoils, 200);
        QCOMPARE(faults.size(), 1);
        QCOMPARE(faults.at(0).at(0).toBool(), false);
        QVERIFY(m_load.faultOT && m_load.faultRV);
        QVERIFY(!m_load.faultOC && !m_load.faultOV && !m_load.faultOP && !m_load.faultUnreg);
        QCOMPARE(m_load.inputOn, true);
        // Over-voltage switches the input off, on the load and in LoadState.
        QVERIFY(loadCommand("flag ov on"));
        ask(frame::readFaultState(kAddress), rkFaultCoils, 200);
        QCOMPARE(faults.size(), 2);
        QCOMPARE(faults.at(1).at(0).toBool(), true);
        QCOMPARE(m_load.inputOn, false);

        QVERIFY(loadCommand("reg 0A30 0.125"));
        QSignalSpy capacity(&e, &RequestEngine::capacityDecoded);
        ask(frame::readBatteryCapacity(kAddress), rkBattCapacity, 200);
        QCOMPARE(capacity.size(), 1);
        QCOMPARE(m_load.battCapacity, 0.125);
    }

    void modeCodes_data()
    {
        QTest::addColumn<QString>("wireMode");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shortActive");
        QTest::newRow("CC") << "1" << int(ModeCC) << false;
        QTest::newRow("CV") << "2" << int(ModeCV) << false;
        QTest::newRow("CW") << "3" << int(ModeCW) << false;
        QTest::newRow("CR") << "4" << int(ModeCR) << false;
        QTest::newRow("short keeps the mode") << "26" << int(ModeCR) << true;
        QTest::newRow("unknown keeps the mode") << "9" << int(ModeCR) << false;
    }
    void modeCodes()
    {
        QFETCH(QString, wireMode);
        QFETCH(int, mode);
        QFETCH(bool, shortActive);
        m_load.operationMode = ModeCR;
        m_load.shortActive = !shortActive;
        QVERIFY(loadCommand("mode " + wireMode));
        ask(frame::readModeAndModel(kAddress), rkModeModel, 200);
        QCOMPARE(int(m_load.operationMode), mode);
        QCOMPARE(m_load.shortActive, shortActive);
    }

    // Four 0xFF bytes where a float belongs read as 0.0; elsewhere 0xFF keeps its plain value.
    void allOnesFloatReadsZero()
    {
        // The load stays quiet; the answers are handed in as if they had come from it.
        QVERIFY(loadCommand("silent on"));
        m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 0));
        QByteArray answer = hex("09 03 08 FF FF FF FF 3F C0 00 00");
        const Crc crc = GetCRC(answer);
        answer.append(char(crc.low));
        answer.append(char(crc.high));
        m_engine->CommLoadReceiveData(answer);
        QCOMPARE(m_load.measV, 0.0);
        QCOMPARE(m_load.measI, 1.5);

        m_engine->send(m_engine->request(frame::readFaultState(kAddress), rkFaultCoils, 0));
        QTRY_COMPARE(m_engine->pending(), rkFaultCoils); // after the silence that follows an answer
        answer = hex("09 01 01 FF");
        const Crc coilCrc = GetCRC(answer);
        answer.append(char(coilCrc.low));
        answer.append(char(coilCrc.high));
        m_engine->CommLoadReceiveData(answer);
        QVERIFY(m_load.faultOC && m_load.faultOV && m_load.faultOP && m_load.faultOT && m_load.faultRV &&
                m_load.faultUnreg);
    }

    void resistanceThreshold_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<double>("resistance");
        QTest::newRow("below 0.0001 A") << "0.00009" << 0.0;
        // 0.0001 itself travels as the float just below it; the next float above it counts.
        QTest::newRow("just above 0.0001 A") << "0.00010001" << double(10.0f) / double(0.00010001f);
        QTest::newRow("negative") << "-1" << 0.0;
    }
    void resistanceThreshold()
    {
        QFETCH(QString, current);
        QFETCH(double, resistance);
        QVERIFY(loadCommand("readings 10 " + current));
        ask(frame::readUI(kAddress), rkMeasUI, 200);
        QCOMPARE(m_load.measR, resistance);
    }

    void pollPattern_data()
    {
        QTest::addColumn<bool>("battery");
        QTest::addColumn<bool>("autoTest");
        QTest::addColumn<QString>("pattern"); // one letter a poll: U voltage/current, F flags, C capacity
        QTest::newRow("plain") << false << false << "UUUUFUUUUUUUUUUUUUUUUUUUFUUUUU";
        QTest::newRow("automatic test") << false << true << "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUU";
        QTest::newRow("battery test") << true << false << "CUCUCUCUCUCUCUCUCUCUCUCUCUCUCU";
    }
    void pollPattern()
    {
        QFETCH(bool, battery);
        QFETCH(bool, autoTest);
        QFETCH(QString, pattern);
        m_engine->setPollPlan({battery, !autoTest});
        clearLoadLog();
        m_engine->startPolling();
        QVERIFY(waitForLoadRequests(int(pattern.size()), 5000));
        m_engine->stopPolling();
        QString seen;
        const QString ui = withCrc(kAddress, "03 0B 00 00 04");
        const QString flags = withCrc(kAddress, "01 05 20 00 06");
        const QString capacity = withCrc(kAddress, "03 0A 30 00 02");
        for (const QString &f : hexList(loadRequests().mid(0, pattern.size())))
            seen += f == ui ? 'U' : f == flags ? 'F' : f == capacity ? 'C' : '?';
        QCOMPARE(seen, pattern);
    }

    void answerInPiecesIsDecodedOnce()
    {
        QVERIFY(loadCommand("readings 5 1"));
        QVERIFY(loadCommand("split 4 3"));
        QSignalSpy meas(m_engine.get(), &RequestEngine::measurementsDecoded);
        ask(frame::readUI(kAddress), rkMeasUI, 300);
        QCOMPARE(meas.size(), 1);
        QCOMPARE(m_load.measV, 5.0);
        QVERIFY(gathered().isEmpty());
    }

    void garbageBeforeAnswerTimesOut()
    {
        QVERIFY(loadCommand("readings 7 1"));
        QVERIFY(loadCommand("garbage 55 AA"));
        QSignalSpy meas(m_engine.get(), &RequestEngine::measurementsDecoded);
        clearLoadLog();
        m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 0));
        QCOMPARE(m_engine->pending(), rkMeasUI);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->pending(), rkNone, 2000);
        QCOMPARE(meas.size(), 0);
        // The garbage and the answer behind it stay until the next send empties the buffer.
        QVERIFY(gathered().startsWith(hex("55 AA")));
        ask(frame::readUI(kAddress), rkMeasUI, 300);
        QCOMPARE(meas.size(), 1);
        QCOMPARE(m_load.measV, 7.0);
        // The second request could only follow the first one's 300 ms time-out.
        const QList<SimLine> requests = m_sim->lines(QStringLiteral("RX"));
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests.at(1).us - requests.at(0).us >= 300'000);
        QVERIFY(requests.at(1).us - requests.at(0).us < 2'000'000);
    }

    void commWaitingCountsFromTheFirstUnansweredSend()
    {
        QSignalSpy state(m_engine.get(), &RequestEngine::commStateChanged);
        ask(frame::readUI(kAddress), rkMeasUI, 200);
        QVERIFY(m_engine->commOk());
        QCOMPARE(state.size(), 1);
        QCOMPARE(state.at(0).at(0).toBool(), true);
        QVERIFY(loadCommand("silent on"));
        RequestKind pendingAtChange = rkNone;
        connect(m_engine.get(), &RequestEngine::commStateChanged, this,
                [&] { pendingAtChange = m_engine->pending(); });
        m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 0));
        QTest::qWait(320); // the first request times out
        m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 0));
        QVERIFY(state.wait(3000));
        QCOMPARE(state.last().at(0).toBool(), false);
        QVERIFY(!m_engine->commOk());
        // 500 ms after the first send, not after the second: the second request, which times out
        // 300 ms after it went out, is still outstanding when the link is marked silent.
        QCOMPARE(pendingAtChange, rkMeasUI);
    }

    // A send returns at once, without running the event loop; on a closed port nothing is sent
    // and its reply, and a sequence's, fails later, never inside the caller's own call.
    void sendsReturnAtOnceAndClosedPortsSendNothing()
    {
        QVERIFY(loadCommand("silent on"));
        bool eventLoopRan = false;
        QTimer::singleShot(0, this, [&] { eventLoopRan = true; });
        const Reply first = m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 0));
        QCOMPARE(m_engine->pending(), rkMeasUI);
        QVERIFY(!first->isFinished());
        QVERIFY(!eventLoopRan);
        m_engine->closePort();
        QCOMPARE(first->error(), LinkReply::Error::PortGone);
        clearLoadLog();
        const Reply read = m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 200));
        QList<Reply> written;
        m_engine->run(
            LinkTarget::SetPoint, this,
            inTurn({m_engine->request(frame::writeFloat(kAddress, addr::RegISet, 1), rkWriteAck, 160),
                    m_engine->request(frame::writeCommand(kAddress, addr::CmdCC), rkWriteAck, 160)},
                   &written));
        QVERIFY(!read->isFinished());
        QVERIFY(!eventLoopRan);
        QTRY_COMPARE(m_engine->sequences(), 0);
        QVERIFY(eventLoopRan);
        QCOMPARE(read->error(), LinkReply::Error::PortGone);
        QCOMPARE(written.size(), 2);
        for (const Reply &r : written)
            QCOMPARE(r->error(), LinkReply::Error::PortGone);
        QTest::qWait(100);
        QVERIFY(loadRequests().isEmpty());
    }

    // An answer that comes after its request was given up is never credited to the next one: the
    // set values arriving while the maxima are asked for are dropped, the maxima decoded.
    void lateAnswerIsNeverDecoded()
    {
        QVERIFY(loadCommand("reg 0A01 2.5"));
        QSignalSpy presets(m_engine.get(), &RequestEngine::presetsDecoded);
        QSignalSpy maxima(m_engine.get(), &RequestEngine::maximaDecoded);
        QVERIFY(loadCommand("delay 380"));
        m_engine->send(m_engine->request(frame::readPreSetVCRP(kAddress), rkPresets, 0));
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->pending(), rkNone, 1000); // given up
        QVERIFY(loadCommand("delay 0"));
        m_engine->send(m_engine->request(frame::readVCPMax(kAddress), rkMaxLimits, 600));
        QTRY_COMPARE_WITH_TIMEOUT(maxima.size(), 1, 2000);
        QCOMPARE(presets.size(), 0);
        QCOMPARE(m_load.setValueCC, 0.0);
        const QList<QVariant> limits = maxima.at(0);
        QVERIFY(limits.at(0).toDouble() != 2.5); // not the set current read as the current maximum
        QCOMPARE(m_sim->answers().size(), 2);
    }

    // Frames that are no answer to the request in flight are never decoded and never count as
    // the load answering: bytes left on the line, another slave's address, an exception.
    void framesThatAnswerSomethingElse_data()
    {
        QTest::addColumn<QStringList>("commands");
        const QString leftOver = withCrc(kAddress, "03 08 41 20 00 00 3F 80 00 00"); // 10 V, 1 A
        QTest::newRow("left on the line") << QStringList{"silent on", "leftover " + leftOver};
        QTest::newRow("another slave's address") << QStringList{"foreign 44 on"};
        QTest::newRow("exception") << QStringList{"exception 2 on"};
    }
    void framesThatAnswerSomethingElse()
    {
        QFETCH(QStringList, commands);
        QVERIFY(loadCommand("readings 10 1"));
        for (const QString &command : commands)
            QVERIFY2(loadCommand(command), qPrintable(m_sim->lastError()));
        QTest::qWait(20);
        QSignalSpy accepted(m_engine.get(), &RequestEngine::answerAccepted);
        const Reply reply = ask(frame::readUI(kAddress), rkMeasUI, 200);
        QTest::qWait(150);
        QVERIFY(!reply->ok());
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(m_load.measV, 0.0);
        QVERIFY(!m_engine->commOk());
        QCOMPARE(m_engine->pending(), rkNone); // ended by its time-out
    }

    // A frame of another slave is no answer: a load at 9 answering late while we already ask
    // slave 44 does not make the link "Comm Sucessful".
    void anotherSlavesFrameIsNoAnswer()
    {
        QVERIFY(loadCommand("delay 380"));
        m_engine->send(m_engine->request(frame::readModeAndModel(kAddress), rkModeModel, 0));
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->pending(), rkNone, 1000);
        QVERIFY(!m_engine->commOk());
        m_engine->setAddress(44);
        QSignalSpy accepted(m_engine.get(), &RequestEngine::answerAccepted);
        ask(frame::readModeAndModel(44), rkModeModel, 200);
        QTest::qWait(300);
        QCOMPARE(m_sim->answers().size(), 1); // the late one, to slave 9
        QCOMPARE(accepted.size(), 0);
        QVERIFY(!m_engine->commOk());
        QCOMPARE(m_load.modelCode, -1);
    }

    // At 1200 baud the maxima take about 265 ms on the wire: the waits stretch to fit, so the
    // connect's reads one after another each get their own answer.
    void waitsCoverTheWireTime()
    {
        LoadSimProcess slow;
        QVERIFY(slow.start({"--address", QString::number(kAddress), "--model", "12", "--baud", "1200"}));
        QVERIFY(slow.command("reg 0A01 2.5"));
        m_engine->closePort();
        QVERIFY(m_engine->openPort(slow.path(), 1200, 0));
        QSignalSpy maxima(m_engine.get(), &RequestEngine::maximaDecoded);
        QSignalSpy presets(m_engine.get(), &RequestEngine::presetsDecoded);
        ask(frame::readVCPMax(kAddress), rkMaxLimits, 200);
        QCOMPARE(maxima.size(), 1);
        ask(frame::readPreSetVCRP(kAddress), rkPresets, 200);
        QCOMPARE(presets.size(), 1);
        QCOMPARE(m_load.setValueCC, 2.5);
        // 35 bytes and the echo
        runToEnd(
            {m_engine->request(frame::setDynamicModePara(kAddress, 0, 1, 2, 3, 4, 5, 6), rkWriteAck, 160),
             m_engine->request(frame::writeCommand(kAddress, addr::CmdDynamic), rkWriteAck, 160)});
        QCOMPARE(m_engine->pending(), rkNone);
        QVERIFY(m_engine->commOk());
    }

    // One line, one program: the device is locked under its real name, so opening it again by
    // the name of a link to it is refused, and the lock goes with the close.
    void portIsLockedUnderItsRealName()
    {
        LoadSimProcess linked;
        const QString link = QStringLiteral("/tmp/lm-lock-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(linked.start({"--link", link}));
        LoadState otherLoad;
        RequestEngine other(otherLoad);
        m_engine->closePort();
        QVERIFY(m_engine->openPort(link, 115200, 0));
        QVERIFY(!other.openPort(linked.path(), 115200, 0));
        QVERIFY(!other.openError().isEmpty());
        QVERIFY(!other.openPort(link, 115200, 0));
        m_engine->closePort();
        QVERIFY(other.openPort(linked.path(), 115200, 0));
    }

    // Once the close has begun nothing leaves but the hand-back, and that only once.
    void nothingFollowsTheHandBack()
    {
        ask(frame::readUI(kAddress), rkMeasUI, 200);
        QVERIFY(m_engine->commOk());
        clearLoadLog();
        m_engine->setClosing();
        const Reply write = m_engine->send(
            m_engine->request(frame::writeCommand(kAddress, addr::CmdInputOn), rkWriteAck, 200));
        m_engine->handBack();
        m_engine->send(m_engine->request(frame::setRemoteState(kAddress, true), rkWriteAck, 200));
        m_engine->handBack();
        QStringList steps;
        m_engine->run(LinkTarget::SetPoint, this, oneRead(m_engine.get(), &steps, "after the close"));
        QVERIFY(waitForLoadRequests(1, 2000));
        QTest::qWait(100);
        QCOMPARE(hexList(loadRequests()), QStringList{withCrc(kAddress, "05 05 00 00 00")});
        QCOMPARE(write->error(), LinkReply::Error::Closing);
        QCOMPARE(steps, QStringList());
    }

    // The close fails at once the request on the wire and every request and sequence waiting for
    // the line, with Closing; of them nothing leaves, only the hand-back once the answer on its way
    // is in.
    void theCloseFailsWhatWaits()
    {
        ask(frame::readUI(kAddress), rkMeasUI, 200);
        QVERIFY(m_engine->commOk());
        QTRY_VERIFY(m_engine->lineIsFree()); // the silence after the answer is over
        clearLoadLog();
        QVERIFY(loadCommand("delay 50"));
        const Reply onTheWire = m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 200));
        const Reply queued = m_engine->send(
            m_engine->request(frame::writeCommand(kAddress, addr::CmdInputOn), rkWriteAck, 200));
        QStringList steps;
        m_engine->run(LinkTarget::SetPoint, this, writeThenPauseThenRead(m_engine.get(), &steps, 0));
        QVERIFY(!onTheWire->isFinished());
        QVERIFY(!queued->isFinished());
        QCOMPARE(m_engine->sequences(), 1);
        m_engine->setClosing();
        QCOMPARE(onTheWire->error(), LinkReply::Error::Closing);
        QCOMPARE(queued->error(), LinkReply::Error::Closing);
        QCOMPARE(m_engine->sequences(), 0);
        // The hand-back does not wait inside itself for the answer on its way: nothing else runs
        // meanwhile, and it follows that answer once it is in.
        bool eventRan = false;
        QTimer::singleShot(0, this, [&] { eventRan = true; });
        QSignalSpy handedBack(m_engine.get(), &RequestEngine::handedBack);
        m_engine->handBack();
        QVERIFY(!eventRan);
        QVERIFY(!m_engine->handBackDone());
        QVERIFY(handedBack.wait(2000));
        QVERIFY(m_engine->handBackDone());
        QVERIFY(waitForLoadRequests(2, 2000));
        QTest::qWait(100);
        QCOMPARE(steps, QStringList());
        QCOMPARE(hexList(loadRequests()),
                 (QStringList{withCrc(kAddress, "03 0B 00 00 04"), withCrc(kAddress, "05 05 00 00 00")}));
    }

    // A sequence holds the line; actions that arrive while it waits are not run inside it but wait
    // their turn, the latest per target, in the order the targets came; one whose owner is gone by
    // its turn is dropped; once the line is free the poll goes on.
    void actionsWaitTheirTurnLatestPerTarget()
    {
        for (const bool polling : {true, false}) {
            QStringList ran;
            if (polling)
                m_engine->startPolling();
            m_engine->run(LinkTarget::InputSwitch, this, writeThenPauseThenRead(m_engine.get(), &ran, 50));
            QTRY_COMPARE(ran, QStringList{"written"});
            // The sequence pauses, holding the line: these arrive now.
            m_engine->run(LinkTarget::SetPoint, this, oneRead(m_engine.get(), &ran, "set point 1"));
            m_engine->run(LinkTarget::InputSwitch, this, oneRead(m_engine.get(), &ran, "input"));
            auto *gone = new QObject;
            m_engine->run(LinkTarget::Trigger, gone, oneRead(m_engine.get(), &ran, "gone"));
            delete gone;
            m_engine->run(LinkTarget::SetPoint, this, oneRead(m_engine.get(), &ran, "set point 2"));
            QCOMPARE(ran, QStringList{"written"});
            QCOMPARE(m_engine->sequences(), 4);
            QTRY_COMPARE(m_engine->sequences(), 0);
            QCOMPARE(ran, (QStringList{"written", "paused", "read", "set point 2", "input"}));
            clearLoadLog();
            if (polling) {
                QVERIFY(waitForLoadRequests(3, 2000));
                m_engine->stopPolling();
                QTest::qWait(50);
            } else {
                QTest::qWait(100);
                QVERIFY(loadRequests().isEmpty());
            }
        }
    }

    // A request the load refuses fails at once with the exception, not after its wait: the
    // sequence's next frame follows the exception answer straight away.
    void anExceptionEndsTheRequestAtOnce()
    {
        QVERIFY(loadCommand("exception 2 on"));
        clearLoadLog();
        const QList<Reply> replies =
            runToEnd({m_engine->request(frame::writeCommand(kAddress, addr::CmdInputOn), rkWriteAck, 160),
                      m_engine->request(frame::readUI(kAddress), rkMeasUI, 160)});
        QCOMPARE(replies.size(), 2);
        for (const Reply &r : replies) {
            QCOMPARE(r->error(), LinkReply::Error::Exception);
            QCOMPARE(r->exceptionCode(), 2);
        }
        const QList<SimLine> rx = m_sim->lines(QStringLiteral("RX"));
        const QList<SimLine> tx = m_sim->lines(QStringLiteral("TX"));
        QCOMPARE(rx.size(), 2);
        QVERIFY(!tx.isEmpty());
        // Not after the write's 160 ms wait.
        QVERIFY2(rx.at(1).us - tx.at(0).us < 160'000, qPrintable(QString::number(rx.at(1).us - tx.at(0).us)));
    }

    // Every request gets a reply: the answer it took, or why it failed. An exception answer fails
    // its request at once, and the next request may follow without waiting out the time-out.
    void everyRequestGetsAReply()
    {
        QVERIFY(loadCommand("readings 12.5 2"));
        const Reply read = m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 200));
        QSignalSpy readDone(read.get(), &LinkReply::finished);
        QVERIFY(readDone.wait(2000));
        QVERIFY(read->ok());
        QCOMPARE(m_load.measV, 12.5);
        QCOMPARE(read->answer(), hex(qPrintable(withCrc(kAddress, "03 08 41 48 00 00 40 00 00 00"))));

        QVERIFY(loadCommand("exception 2 on"));
        QSignalSpy timeouts(&m_engine->transport(), &Transport::bytesReceived);
        const Reply refused = m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 200));
        QSignalSpy refusedDone(refused.get(), &LinkReply::finished);
        QVERIFY(refusedDone.wait(2000));
        QCOMPARE(refused->error(), LinkReply::Error::Exception);
        QCOMPARE(refused->exceptionCode(), 2);
        // Nothing is outstanding any more: the line is free for the next request now.
        QCOMPARE(m_engine->pending(), rkNone);
        QCOMPARE(m_engine->phase(), RequestEngine::Phase::Idle);

        QVERIFY(loadCommand("exception off"));
        QVERIFY(loadCommand("silent on"));
        const Reply silent = m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 200));
        QSignalSpy silentDone(silent.get(), &LinkReply::finished);
        QVERIFY(silentDone.wait(2000));
        QCOMPARE(silent->error(), LinkReply::Error::TimeOut);

        m_engine->closePort();
        const Reply closed = m_engine->send(m_engine->request(frame::readUI(kAddress), rkMeasUI, 200));
        QVERIFY(!closed->isFinished()); // never inside the caller's own call
        QTRY_VERIFY(closed->isFinished());
        QCOMPARE(closed->error(), LinkReply::Error::PortGone);
    }

    // A sequence holds the line from its first frame to its last: the poll waits, its pause is a
    // timed step, and an action that arrives meanwhile waits its turn, the latest per target.
    void sequenceHoldsTheLine()
    {
        QStringList steps;
        m_engine->startPolling();
        QVERIFY(waitForLoadRequests(3, 2000));
        clearLoadLog();
        m_engine->run(LinkTarget::InputSwitch, this, writeThenPauseThenRead(m_engine.get(), &steps, 200));
        m_engine->run(LinkTarget::SetPoint, this, oneRead(m_engine.get(), &steps, "set point 1"));
        m_engine->run(LinkTarget::Trigger, this, oneRead(m_engine.get(), &steps, "trigger"));
        m_engine->run(LinkTarget::SetPoint, this, oneRead(m_engine.get(), &steps, "set point 2"));
        QTRY_COMPARE_WITH_TIMEOUT(steps.size(), 5, 3000);
        QCOMPARE(steps, (QStringList{"written", "paused", "read", "set point 2", "trigger"}));
        QTRY_COMPARE(m_engine->sequences(), 0);
        QVERIFY(waitForLoadRequests(6, 2000)); // and the poll goes on
        m_engine->stopPolling();
        // The first request may be a poll already on the wire; then nothing but the sequence's
        // frames until its last one.
        QList<QByteArray> requests = loadRequests();
        const QByteArray input = frame::writeCommand(kAddress, addr::CmdInputOn);
        const qsizetype first = requests.indexOf(input);
        QVERIFY(first == 0 || first == 1);
        const QByteArray ui = frame::readUI(kAddress);
        QCOMPARE(requests.mid(first, 4), (QList<QByteArray>{input, ui, ui, ui}));
        // The pause held the line: the read followed the write's answer 200 ms later, no poll between.
        const QList<SimLine> rx = m_sim->lines(QStringLiteral("RX"));
        const QList<SimLine> tx = m_sim->lines(QStringLiteral("TX"));
        QVERIFY(rx.at(first + 1).us - tx.at(first).us >= 200'000);
    }

    // A sequence whose owner is destroyed, or that runs when the close begins, ends at its next
    // step: nothing of it runs any more and none of its frames leaves.
    void sequenceEndsWithItsOwnerOrTheClose_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("owner destroyed") << false;
        QTest::newRow("close begins") << true;
    }
    void sequenceEndsWithItsOwnerOrTheClose()
    {
        QFETCH(bool, close);
        QStringList steps;
        auto owner = std::make_unique<QObject>();
        clearLoadLog();
        m_engine->run(LinkTarget::SetPoint, owner.get(), writeThenPauseThenRead(m_engine.get(), &steps, 300));
        QTRY_COMPARE(steps, QStringList{"written"});
        // The sequence pauses now, holding the line.
        if (close)
            m_engine->setClosing();
        else
            owner.reset();
        QTest::qWait(500);
        QCOMPARE(steps, QStringList{"written"});
        QCOMPARE(m_engine->sequences(), 0);
        QCOMPARE(loadRequests(), QList<QByteArray>{frame::writeCommand(kAddress, addr::CmdInputOn)});
        // With the owner gone the line is free again for others.
        if (!close) {
            m_engine->run(LinkTarget::SetPoint, this, oneRead(m_engine.get(), &steps, "next"));
            QTRY_COMPARE(steps.size(), 2);
        }
    }

    // Many adapters hear their own requests. The connect's first read tells that the line echoes;
    // from then on the echo is skipped and each request waits for the load's own answer, also for a
    // coil write, whose answer repeats the request.
    void echoIsSkipped()
    {
        QVERIFY(loadCommand("readings 5 1"));
        QVERIFY(loadCommand("echo on"));
        QSignalSpy accepted(m_engine.get(), &RequestEngine::answerAccepted);
        QVERIFY(ask(frame::readModeAndModel(kAddress), rkModeModel, 200)->ok());
        QCOMPARE(m_engine->lineEcho(), FrameAssembler::Echo::Present);
        m_sim->clearLog();
        QStringList steps;
        m_engine->run(LinkTarget::SenseSwitch, this, [](RequestEngine *e, QStringList *done) -> LinkSequence {
            for (const LinkRequest &r :
                 {e->request(frame::setSenseState(e->address(), true), rkWriteAck, 200),
                  e->request(frame::writeCommand(e->address(), addr::CmdApplySettings), rkWriteAck, 200),
                  e->request(frame::readUI(e->address()), rkMeasUI, 200)}) {
                const Reply reply = co_await LinkRequest(r);
                *done << (reply->ok() ? "ok" : reply->errorText());
            }
        }(m_engine.get(), &steps));
        QTRY_COMPARE_WITH_TIMEOUT(steps.size(), 3, 3000);
        QCOMPARE(steps, (QStringList{"ok", "ok", "ok"}));
        QCOMPARE(accepted.size(), 4);
        QCOMPARE(m_load.measV, 5.0);
        // Each request went out only after the load had answered the one before.
        const QList<SimLine> rx = m_sim->lines(QStringLiteral("RX"));
        const QList<SimLine> tx = m_sim->lines(QStringLiteral("TX"));
        QCOMPARE(rx.size(), 3);
        QVERIFY(rx.at(1).us >= tx.at(0).us);
        QVERIFY(rx.at(2).us >= tx.at(1).us);
    }

    // A load that sends its answers twice: two copies in one delivery give one answer; a copy that
    // comes in the silence after its answer is thrown away before the next request.
    void doubledAnswers()
    {
        LoadSimProcess slow;
        QVERIFY(slow.start({"--address", QString::number(kAddress), "--model", "12", "--baud", "1200"}));
        m_engine->closePort();
        QVERIFY(m_engine->openPort(slow.path(), 1200, 0));
        QSignalSpy accepted(m_engine.get(), &RequestEngine::answerAccepted);

        QVERIFY(slow.command("double 0"));
        ask(frame::readModeAndModel(kAddress), rkModeModel, 400);
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(m_load.modelCode, 12);

        // At 1200 baud the silence after a frame is 29 ms: the copy 10 ms late falls into it.
        QVERIFY(slow.command("double 10"));
        QVERIFY(slow.command("readings 5 1"));
        ask(frame::readUI(kAddress), rkMeasUI, 400);
        QCOMPARE(m_load.measV, 5.0);
        QVERIFY(slow.command("readings 7 1"));
        ask(frame::readUI(kAddress), rkMeasUI, 400);
        QCOMPARE(accepted.size(), 3);
        QCOMPARE(m_load.measV, 7.0);
    }

    // A load at any pace (a UART, or a USB virtual port that answers at once), on a plain line, a
    // line that echoes every request, or one that doubles its answers in one delivery: the connect,
    // the poll, a CC value, the remote coil and the input on and off. Every write is confirmed, and
    // no answer is credited twice.
    void everyWriteConfirmedOnce_data()
    {
        QTest::addColumn<bool>("unpaced");
        QTest::addColumn<QString>("fault");
        for (const bool unpaced : {false, true}) {
            const char *pace = unpaced ? "unpaced" : "paced";
            QTest::addRow("%s, plain line", pace) << unpaced << QString();
            QTest::addRow("%s, echoing line", pace) << unpaced << QStringLiteral("echo on");
            QTest::addRow("%s, doubled answers", pace) << unpaced << QStringLiteral("double 0");
        }
    }
    void everyWriteConfirmedOnce()
    {
        QFETCH(bool, unpaced);
        QFETCH(QString, fault);
        std::unique_ptr<LoadSimProcess> own;
        if (m_model) {
            if (unpaced || !fault.isEmpty())
                QSKIP("the pace and the faults of the line are loadsim's");
        } else {
            own = std::make_unique<LoadSimProcess>();
            QStringList args{"--address", QString::number(kAddress), "--model", "12", "--baud", "115200"};
            if (unpaced)
                args << QStringLiteral("--unpaced");
            QVERIFY(own->start(args));
            m_engine->closePort();
            QVERIFY(m_engine->openPort(own->path(), 115200, 0));
        }
        const auto command = [&](const QString &line) {
            return own ? own->command(line) : m_model->command(line);
        };
        const auto heard = [&] { return own ? own->requests() : m_model->requests(); };
        QVERIFY(command(QStringLiteral("readings 12.5 2")));
        if (!fault.isEmpty())
            QVERIFY(command(fault));
        QSignalSpy sent(m_engine.get(), &RequestEngine::requestSent);
        QSignalSpy accepted(m_engine.get(), &RequestEngine::answerAccepted);

        const QList<Reply> connect =
            runToEnd({m_engine->request(frame::readModeAndModel(kAddress), rkModeModel, 200),
                      m_engine->request(frame::setRemoteState(kAddress, true), rkWriteAck, 200),
                      m_engine->request(frame::readVCPMax(kAddress), rkMaxLimits, 200),
                      m_engine->request(frame::readPreSetVCRP(kAddress), rkPresets, 200),
                      m_engine->request(frame::readRemoteRWLockSenseState(kAddress), rkControlCoils, 200),
                      m_engine->request(frame::readOutputState(kAddress), rkInputCoil, 200)});
        QCOMPARE(connect.size(), 6);
        for (const Reply &r : connect)
            QVERIFY2(r->ok(), qPrintable(r->errorText()));
        QCOMPARE(m_load.modelCode, 12);
        QVERIFY(m_load.remote);
        QCOMPARE(m_engine->lineEcho(), fault == QLatin1String("echo on") ? FrameAssembler::Echo::Present
                                                                         : FrameAssembler::Echo::Absent);

        QSignalSpy readings(m_engine.get(), &RequestEngine::measurementsDecoded);
        m_engine->startPolling();
        QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 10, 5000);
        m_engine->stopPolling();
        QCOMPARE(m_load.measV, 12.5);

        const QList<Reply> writes =
            runToEnd({m_engine->request(frame::writeFloat(kAddress, addr::RegISet, 1.5), rkWriteAck, 160),
                      m_engine->request(frame::writeCommand(kAddress, addr::CmdCC), rkWriteAck, 160),
                      m_engine->request(frame::writeCommand(kAddress, addr::CmdInputOn), rkWriteAck, 160),
                      m_engine->request(frame::writeCommand(kAddress, addr::CmdInputOff), rkWriteAck, 160)});
        QCOMPARE(writes.size(), 4);
        for (const Reply &r : writes)
            QVERIFY2(r->ok(), qPrintable(r->errorText()));
        // One answer taken per request, and the load heard each request once: nothing went
        // unconfirmed and was sent again.
        QCOMPARE(accepted.size(), sent.size());
        QCOMPARE(heard().size(), sent.size());
    }

    // Every write of a command is answered with the same eight bytes: a command's late answer must
    // never confirm the command after it. A request keeps the line until its answer came or its
    // time is up; the next one goes only after the silence that follows; a lost answer makes the
    // write go again.
    void aLateAnswerNeverConfirmsTheNextCommand_data()
    {
        QTest::addColumn<QStringList>("beforeCC");  // the load's faults before the CC command
        QTest::addColumn<QStringList>("beforeOff"); // once the load heard the CC command
        QTest::addColumn<int>("ccSent");
        QTest::addColumn<int>("offSent");
        QTest::newRow("CC answered after 220 ms") << QStringList{"delay 220 1"} << QStringList{} << 1 << 1;
        QTest::newRow("CC answered after 220 ms, the input-off's answer lost")
            << QStringList{"delay 220 1"} << QStringList{"drop 100 1"} << 1 << 2;
        QTest::newRow("CC's answer lost") << QStringList{"drop 100 1"} << QStringList{} << 2 << 1;
        QTest::newRow("CC answered after its time-out")
            << QStringList{"delay 500 1"} << QStringList{} << 2 << 1;
    }
    void aLateAnswerNeverConfirmsTheNextCommand()
    {
        QFETCH(QStringList, beforeCC);
        QFETCH(QStringList, beforeOff);
        QFETCH(int, ccSent);
        QFETCH(int, offSent);
        for (const QString &c : beforeCC)
            QVERIFY2(loadCommand(c), qPrintable(m_sim->lastError()));
        clearLoadLog();
        const QByteArray cc = frame::writeCommand(kAddress, addr::CmdCC);
        const QByteArray off = frame::writeCommand(kAddress, addr::CmdInputOff);
        QList<Reply> replies;
        m_engine->run(
            LinkTarget::SetPoint, this,
            inTurn({m_engine->request(cc, rkWriteAck, 160), m_engine->request(off, rkWriteAck, 160)},
                   &replies));
        if (!beforeOff.isEmpty()) {
            QVERIFY(m_sim->waitForRequests(1, 2000)); // its answer is on its way
            for (const QString &c : beforeOff)
                QVERIFY2(loadCommand(c), qPrintable(m_sim->lastError()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->sequences(), 0, 5000);
        QCOMPARE(replies.size(), 2);
        QVERIFY2(replies.at(0)->ok(), qPrintable(replies.at(0)->errorText()));
        QVERIFY2(replies.at(1)->ok(), qPrintable(replies.at(1)->errorText()));
        QList<QByteArray> expected;
        for (int i = 0; i < ccSent; ++i)
            expected << cc;
        for (int i = 0; i < offSent; ++i)
            expected << off;
        QCOMPARE(loadRequests(), expected);
        // The input-off went out only after every answer to the CC command had come (or was lost),
        // and the silence after it: no answer of the CC command was on its way meanwhile.
        int ccAnswers = 0;
        qint64 lastCcAnswerUs = 0;
        qint64 offHeardUs = -1;
        for (const SimLine &line : m_sim->lines()) {
            if (line.kind == QLatin1String("RX") && line.bytes == off) {
                offHeardUs = line.us;
                break;
            }
            if (line.kind == QLatin1String("TX")) {
                ++ccAnswers;
                lastCcAnswerUs = line.us;
            }
        }
        QCOMPARE(ccAnswers, ccSent);
        QVERIFY(offHeardUs - lastCcAnswerUs >= m_engine->silenceUs());
    }

    // A write that goes unanswered is sent again, up to the configured number of retries, before
    // its reply fails; a read is not: the next poll reads again.
    void unansweredWritesAreSentAgain()
    {
        m_engine->setNumberOfRetries(2);
        QVERIFY(loadCommand("silent on"));
        clearLoadLog();
        const Reply write = ask(frame::writeCommand(kAddress, addr::CmdInputOff), rkWriteAck, 160);
        QCOMPARE(write->error(), LinkReply::Error::TimeOut);
        QCOMPARE(loadRequests().size(), 3);
        const Reply read = ask(frame::readUI(kAddress), rkMeasUI, 200);
        QCOMPARE(read->error(), LinkReply::Error::TimeOut);
        QCOMPARE(loadRequests().size(), 4);
    }

    // With LOADMON_FRAME_TRACE naming a file, the engine writes what passed on the link: the port,
    // each request, the answer it took and the reading it made of it, a frame it dropped, the link's
    // state; stamped in rising microseconds. Without the variable it keeps no trace.
    void traceRecordsWhatPassed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frames.trace"));
        qputenv("LOADMON_FRAME_TRACE", QFile::encodeName(path));
        LoadState load;
        auto traced = std::make_unique<RequestEngine>(load);
        qunsetenv("LOADMON_FRAME_TRACE");
        QVERIFY(!FrameTrace::fromEnvironment());
        traced->setAddress(kAddress);
        m_engine->closePort();
        QVERIFY(loadCommand("readings 10 1"));
        QVERIFY(traced->openPort(m_sim->path(), 115200, 0));
        QSignalSpy accepted(traced.get(), &RequestEngine::answerAccepted);
        ask(*traced, frame::readUI(kAddress), rkMeasUI, 200);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 2000);
        const QString other = withCrc(44, "03 08 41 A0 00 00 40 00 00 00"); // slave 44: 20 V, 2 A
        QVERIFY(loadCommand(QStringLiteral("inject ") + other.chopped(6)));
        ask(*traced, frame::readUI(kAddress), rkMeasUI, 200);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 2, 2000);
        traced->closePort();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines;
        qint64 last = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const qsizetype space = line.indexOf(' ');
            const qint64 us = line.left(space).toLongLong();
            QVERIFY2(us >= last && us > 0, line.constData());
            last = us;
            lines << QString::fromLatin1(line.mid(space + 1));
        }
        const auto compact = [](const QString &frame) { return frame.toLower().remove(QLatin1Char(' ')); };
        const QString request = QStringLiteral("TX 2 ") + compact(withCrc(kAddress, "03 0B 00 00 04"));
        const QString answer =
            QStringLiteral("RX 2 ") + compact(withCrc(kAddress, "03 08 41 20 00 00 3F 80 00 00"));
        const QStringList expected{
            QStringLiteral("OPEN ") + QFileInfo(m_sim->path()).canonicalFilePath(),
            request,
            answer,
            QStringLiteral("DECODED 2 10 1 10 10"),
            QStringLiteral("COMM ok"),
            request,
            QStringLiteral("DROPPED ") + compact(other),
            answer,
            QStringLiteral("DECODED 2 10 1 10 10"),
            QStringLiteral("CLOSE"),
        };
        QCOMPARE(lines, expected);
    }

    void vanishedPeerClosesThePortOnce()
    {
        QSignalSpy failed(m_engine.get(), &RequestEngine::portFailed);
        m_engine->startPolling();
        QTest::qWait(100);
        m_sim.reset(); // the other end of the pseudo-terminal goes away
        QTRY_VERIFY_WITH_TIMEOUT(!m_engine->isPortOpen(), 2000);
        QCOMPARE(failed.size(), 1);
        // No error storm: the port stays closed and quiet, the poll sends nothing.
        QTest::qWait(300);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!m_engine->isPortOpen());
    }
};

QTEST_GUILESS_MAIN(TestRequestEngine)
#include "tst_request_engine.moc"
