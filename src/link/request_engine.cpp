#include "link/request_engine.h"

#include "link/address_map.h"
#include "link/answer_decoder.h"
#include "link/frames.h"
#include "link/serial_transport.h"

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcLink, "loadmon.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLinkFrames, "loadmon.link.frames", QtWarningMsg)

namespace {

constexpr int kTimeOutMs = 300;
constexpr int kNoAnswerMs = 500;
constexpr int kPollMs = 10;
// What a wait adds to the wire time of request and answer: the load's own time to act.
constexpr int kWireMarginMs = 60;

} // namespace

RequestEngine::RequestEngine(LoadState &load, QObject *parent)
    : RequestEngine(load, std::make_unique<SerialTransport>(), parent)
{
}

RequestEngine::RequestEngine(LoadState &load, std::unique_ptr<Transport> transport, QObject *parent)
    : QObject(parent), m_load(load), m_transport(std::move(transport))
{
    m_link.hostBigEndian = HostIsBigEndian();

    m_transport->setParent(this);
    connect(m_transport.get(), &Transport::bytesReceived, this, &RequestEngine::CommLoadReceiveData);
    connect(m_transport.get(), &Transport::failed, this, &RequestEngine::onTransportFailed);

    m_timerCommTimeOut.setObjectName(QStringLiteral("TimerCommTimeOut"));
    m_timerCommTimeOut.setInterval(kTimeOutMs);
    m_timerCommTimeOut.setTimerType(Qt::PreciseTimer);
    connect(&m_timerCommTimeOut, &QTimer::timeout, this, &RequestEngine::TimerCommTimeOutTimer);

    m_timerCommState.setObjectName(QStringLiteral("TimerCommState"));
    m_timerCommState.setInterval(kNoAnswerMs);
    m_timerCommState.setTimerType(Qt::PreciseTimer);
    connect(&m_timerCommState, &QTimer::timeout, this, &RequestEngine::TimerCommStateTimer);

    m_timerAutoRead.setObjectName(QStringLiteral("TimerAutoReadVCRP"));
    m_timerAutoRead.setInterval(kPollMs);
    m_timerAutoRead.setTimerType(Qt::PreciseTimer);
    connect(&m_timerAutoRead, &QTimer::timeout, this, &RequestEngine::TimerAutoReadVCRPTimer);

    m_trace = FrameTrace::fromEnvironment();
}

RequestEngine::~RequestEngine()
{
    // Nothing may answer into a half-destroyed engine, and no sequence outlives it.
    m_transport->disconnect(this);
    m_transport->close();
    m_waiting.clear();
    while (!m_runs.empty()) {
        const LinkSequence::Handle root = m_runs.begin()->second.root;
        m_runs.erase(m_runs.begin());
        root.destroy();
    }
    // The transport is a child: it goes with the engine, after the sequences.
    m_transport->setParent(nullptr);
}

bool RequestEngine::openPort(const QString &name, qint64 baud, int parity)
{
    if (m_transport->isOpen())
        closePort();
    m_openError.clear();
    m_openDeniedDevice.clear();
    if (baud <= 0 || baud > MaxBaudRate) {
        m_openError = QStringLiteral("no serial port runs at %1 baud").arg(baud);
        qCWarning(lcLink) << "cannot open" << name << "at" << baud
                          << "baud: no serial port runs at that rate";
        return false;
    }
    if (!m_transport->open(name, baud, parity)) {
        m_openError = m_transport->openError();
        m_openDeniedDevice = m_transport->openDeniedDevice();
        return false;
    }
    if (m_trace)
        m_trace->line("OPEN", m_transport->deviceName().toLocal8Bit());
    return true;
}

bool RequestEngine::flushOutput(int ms)
{
    return m_transport->flush(ms);
}

void RequestEngine::closePort()
{
    if (!m_transport->isOpen())
        return;
    m_transport->close(); // closing the descriptor releases its lock
    if (m_trace)
        m_trace->line("CLOSE");
    // Nothing sent on this port is answered any more.
    if (m_inFlight)
        finishInFlight(LinkReply::Error::PortGone, {});
    failQueued(LinkReply::Error::PortGone);
    if (m_handBack == HandBack::Due)
        handBackNotNeeded();
}

void RequestEngine::onTransportFailed(const QString &errorText)
{
    qCWarning(lcLink) << "port failed:" << errorText;
    if (m_trace) {
        m_trace->line("PORTFAIL", errorText.toLocal8Bit());
        m_trace->line("CLOSE");
    }
    // A closed port answers nothing: say so now rather than after the next send.
    m_link.commOk = false;
    m_timerCommState.stop();
    SetStatusBarComm();
    if (m_inFlight)
        finishInFlight(LinkReply::Error::PortGone, {});
    failQueued(LinkReply::Error::PortGone);
    if (m_handBack == HandBack::Due)
        handBackNotNeeded();
    emit portFailed(errorText);
}

// ---- sending ----------------------------------------------------------------------------------

void RequestEngine::transmit(const QByteArray &frame, RequestKind kind, int waitMs, Reply reply,
                             std::uint64_t run)
{
    // A request given up by its sequence that sends again, or by an older caller, is replaced.
    if (m_inFlight && m_inFlight->reply)
        m_inFlight->reply->finish(LinkReply::Error::TimeOut);
    // Whatever waits on the line now answers nothing we are about to ask.
    discardWaitingInput();
    m_link.rxBuffer.clear();
    m_link.pending = kind;
    m_request = frame;
    // At a low baud rate request and answer take longer on the wire than the usual waits.
    const int answerLength = frame::expectedAnswerLength(frame);
    const int wire = wireTimeMs(int(frame.size()) + answerLength);
    m_timeOutMs = std::max(kTimeOutMs, wire + 2 * kWireMarginMs);
    InFlight f;
    f.frame = frame;
    f.kind = kind;
    f.reply = std::move(reply);
    f.run = run;
    f.lineMs = m_timeOutMs;
    f.serial = ++m_serial;
    const int replyMs =
        waitMs > 0 ? std::min(std::max(waitMs, wire + kWireMarginMs), m_timeOutMs) : m_timeOutMs;
    m_inFlight = std::move(f);
    m_timerCommTimeOut.start(replyMs); // restarts from zero
    // Counts from the first unanswered send: a second send does not postpone "Comm Waiting...".
    if (!m_timerCommState.isActive())
        m_timerCommState.start();
    qCDebug(lcLinkFrames).noquote() << "TX" << frame.toHex(' ');
    if (m_trace)
        m_trace->line("TX", QByteArray::number(int(kind)) + ' ' + frame.toHex());
    m_inFlight->sent.start();
    m_transport->write(frame);
    emit requestSent(frame, kind);
}

Reply RequestEngine::send(const LinkRequest &request)
{
    auto reply = std::make_shared<LinkReply>(request.frame, request.kind);
    sendFor(0, request, reply);
    return reply;
}

void RequestEngine::sendFor(std::uint64_t run, const LinkRequest &request, const Reply &reply)
{
    const auto failLater = [this, reply](LinkReply::Error error) {
        // Never inside the caller's own call: a sequence is resumed from the event loop.
        QMetaObject::invokeMethod(
            this, [reply, error] { reply->finish(error); }, Qt::QueuedConnection);
    };
    if (m_link.closing) {
        failLater(LinkReply::Error::Closing);
        return;
    }
    if (!m_transport->isOpen()) {
        failLater(LinkReply::Error::PortGone);
        return;
    }
    m_requests.push_back({request, reply, run});
    pump();
}

void RequestEngine::failQueued(LinkReply::Error error)
{
    std::deque<Request> queued = std::exchange(m_requests, {});
    for (const Request &r : queued) {
        if (r.reply)
            r.reply->finish(error);
    }
}

void RequestEngine::finishInFlight(LinkReply::Error error, const QByteArray &answer)
{
    if (!m_inFlight)
        return;
    const Reply reply = std::move(m_inFlight->reply);
    m_inFlight.reset();
    m_link.pending = rkNone;
    m_timerCommTimeOut.stop();
    if (reply)
        reply->finish(error, answer);
}

bool RequestEngine::lineInUse() const
{
    return m_lineHolder != 0 || m_inFlight.has_value();
}

void RequestEngine::pump()
{
    // Each turn does one thing and reads the state afresh: what it calls may send, finish or
    // start something itself.
    for (;;) {
        if (m_link.closing) {
            failQueued(LinkReply::Error::Closing);
            if (m_handBack == HandBack::Due && !m_inFlight)
                sendHandBack();
            return;
        }
        // 1. The next request of the sequence that holds the line, or, with the line free, the
        //    next one of nobody's. It goes when nothing is on the wire, or when what is on the wire
        //    is its own sequence's request given up by its wait.
        const std::uint64_t turn = m_lineHolder;
        const auto next = std::find_if(m_requests.begin(), m_requests.end(),
                                       [turn](const Request &r) { return r.run == turn; });
        if (next != m_requests.end()) {
            const bool wireFree =
                !m_inFlight || (turn != 0 && m_inFlight->run == turn && m_inFlight->givenUp);
            if (!wireFree)
                return;
            Request r = std::move(*next);
            m_requests.erase(next);
            if (r.reply && r.reply->isFinished())
                continue;
            if (!m_transport->isOpen()) {
                if (r.reply)
                    r.reply->finish(LinkReply::Error::PortGone);
                continue;
            }
            transmit(r.request.frame, r.request.kind, r.request.waitMs, r.reply, r.run);
            return;
        }
        // 2. With the line free, the next waiting action takes it.
        if (lineInUse() || m_waiting.isEmpty())
            return;
        const WaitingRun waiting = m_waiting.takeFirst();
        const auto it = m_runs.find(waiting.run);
        if (it == m_runs.end())
            continue;
        if (!runAlive(it->second)) {
            endRun(waiting.run);
            continue;
        }
        m_lineHolder = waiting.run;
        it->second.started = true;
        resumeStep(waiting.run, it->second.root);
    }
}

// ---- sequences ----------------------------------------------------------------------------------

void RequestEngine::run(LinkTarget target, QObject *owner, LinkSequence sequence)
{
    if (m_link.closing || !sequence.isValid())
        return;
    const std::uint64_t id = m_nextRun++;
    Run r{target, owner, owner != nullptr, sequence.release(), false};
    r.root.promise().engine = this;
    r.root.promise().run = id;
    m_runs.emplace(id, r);
    for (WaitingRun &waiting : m_waiting) {
        if (waiting.target == target) {
            // The latest action for a target replaces the one that has not had its turn.
            endRun(waiting.run);
            waiting.run = id;
            return;
        }
    }
    m_waiting.append({target, id});
    pump();
}

int RequestEngine::sequencesFor(LinkTarget target) const
{
    return int(std::count_if(m_runs.begin(), m_runs.end(),
                             [target](const auto &run) { return run.second.target == target; }));
}

bool RequestEngine::runAlive(const Run &run) const
{
    return !m_link.closing && (!run.owned || run.owner != nullptr);
}

void RequestEngine::resumeStep(std::uint64_t run, std::coroutine_handle<> h)
{
    const auto it = m_runs.find(run);
    if (it == m_runs.end())
        return; // ended meanwhile
    if (!runAlive(it->second)) {
        // Its owner is gone or the close has begun: the sequence ends here.
        endRun(run);
        pump();
        return;
    }
    const std::uint64_t outer = std::exchange(m_resuming, run);
    h.resume();
    m_resuming = outer;
}

void RequestEngine::pauseFor(std::uint64_t run, int ms, std::coroutine_handle<> h)
{
    QTimer::singleShot(std::max(0, ms), Qt::PreciseTimer, this, [this, run, h] { resumeStep(run, h); });
}

void RequestEngine::endRun(std::uint64_t run)
{
    const auto it = m_runs.find(run);
    if (it == m_runs.end())
        return;
    const LinkSequence::Handle root = it->second.root;
    m_runs.erase(it);
    if (m_lineHolder == run)
        m_lineHolder = 0;
    // Its requests still waiting never leave.
    for (auto r = m_requests.begin(); r != m_requests.end();) {
        if (r->run == run) {
            if (r->reply)
                r->reply->finish(LinkReply::Error::Closing);
            r = m_requests.erase(r);
        } else {
            ++r;
        }
    }
    if (m_inFlight && m_inFlight->run == run)
        m_inFlight->run = 0; // its answer still counts as the load answering
    if (run == m_resuming)
        qCWarning(lcLink) << "a sequence was ended while it ran";
    else
        root.destroy();
}

void RequestEngine::sequenceDone(std::uint64_t run, std::exception_ptr error)
{
    const auto it = m_runs.find(run);
    if (it != m_runs.end()) {
        m_runs.erase(it);
        if (m_lineHolder == run)
            m_lineHolder = 0;
    }
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            emit actionFailed(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            emit actionFailed(QStringLiteral("unknown error"));
        }
    }
    // Whoever waited for the line takes it now, or the poll at its next tick.
    QMetaObject::invokeMethod(this, &RequestEngine::pump, Qt::QueuedConnection);
}

RequestEngine::Phase RequestEngine::phase() const
{
    if (m_link.closing)
        return Phase::Closing;
    return m_inFlight ? Phase::Awaiting : Phase::Idle;
}

void RequestEngine::discardWaitingInput()
{
    QByteArray stale = m_transport->discardInput();
    stale.prepend(m_link.rxBuffer);
    if (!stale.isEmpty())
        qCDebug(lcLink).noquote() << "discarded before a request:" << stale.toHex(' ');
}

qint64 RequestEngine::wireTimeUs(int characters) const
{
    const qint64 baud = std::max<qint64>(1, m_transport->baudRate());
    return qint64(characters) * m_transport->bitsPerCharacter() * 1'000'000 / baud;
}

int RequestEngine::wireTimeMs(int characters) const
{
    // A start bit, eight data bits, the parity bit if any and a stop bit per character, and the
    // silence of 3.5 characters that ends each of the two frames.
    const qint64 us = wireTimeUs(characters + 7);
    return int((us + 999) / 1000);
}

void RequestEngine::setClosing()
{
    m_link.closing = true;
    m_link.pollEnabled = false;
    if (!m_waiting.isEmpty())
        qCInfo(lcLink) << m_waiting.size() << "waiting actions dropped by the close";
    const QList<WaitingRun> waiting = std::exchange(m_waiting, {});
    for (const WaitingRun &w : waiting)
        endRun(w.run);
    failQueued(LinkReply::Error::Closing);
    // Every sequence ends at its next step; a paused one now.
    std::vector<std::uint64_t> running;
    for (const auto &[id, r] : m_runs)
        running.push_back(id);
    for (const std::uint64_t id : running) {
        if (id != m_resuming)
            endRun(id);
    }
    // The answer on its way is no sequence's step any more; it may still arrive and be read.
    if (m_inFlight && m_inFlight->reply)
        std::exchange(m_inFlight->reply, nullptr)->finish(LinkReply::Error::Closing);
}

void RequestEngine::handBack()
{
    if (m_handBack != HandBack::NotAsked)
        return;
    if (!m_transport->isOpen() || !m_link.commOk) {
        handBackNotNeeded();
        return;
    }
    m_handBack = HandBack::Due;
    if (!m_inFlight)
        sendHandBack();
    // Otherwise pump() sends it once the request in flight is answered or given up.
}

void RequestEngine::sendHandBack()
{
    if (!m_transport->isOpen()) {
        handBackNotNeeded();
        return;
    }
    m_handBack = HandBack::Sent;
    transmit(frame::setRemoteState(m_address, false), rkWriteAck, 0, nullptr, 0);
    // The program may end right after: push the frame out of the port now.
    flushOutput(500);
    QMetaObject::invokeMethod(this, &RequestEngine::handedBack, Qt::QueuedConnection);
}

void RequestEngine::handBackNotNeeded()
{
    m_handBack = HandBack::NotNeeded;
    QMetaObject::invokeMethod(this, &RequestEngine::handedBack, Qt::QueuedConnection);
}

// ---- receiving ------------------------------------------------------------------------------

void RequestEngine::CommLoadReceiveData(const QByteArray &bytes)
{
    if (!m_inFlight) {
        // Nothing is asked: any complete frame is dropped.
        const answer::Step step = answer::gather(m_link.rxBuffer, bytes, QByteArray());
        if (step.outcome != answer::Outcome::Incomplete)
            dropFrame(step.frame, "does not answer the request in flight");
        return;
    }
    m_link.rxBuffer.append(bytes);
    for (;;) {
        QByteArray &buffer = m_link.rxBuffer;
        const QByteArray &request = m_inFlight->frame;
        // The line's echo of the request: an adapter that hears itself. A request the load answers
        // with the same bytes (a coil write) is its echo only when it came back sooner than the
        // answer could have.
        if (!m_inFlight->echoSkipped && buffer.startsWith(request) &&
            (frame::fitOf(request, request) != frame::AnswerFit::Fits ||
             m_inFlight->sent.nsecsElapsed() / 1000 < wireTimeUs(int(request.size()) * 2))) {
            m_inFlight->echoSkipped = true;
            if (m_trace)
                m_trace->line("DROPPED", request.toHex());
            qCDebug(lcLink).noquote() << "skipped the echo of the request:" << request.toHex(' ');
            buffer.remove(0, request.size());
            if (buffer.isEmpty())
                return;
            continue;
        }
        if (!m_inFlight->echoSkipped && buffer.size() < request.size() && request.startsWith(buffer))
            return; // the echo, or an answer that starts like it, is still arriving
        answer::Step step = answer::gather(buffer, QByteArray(), request);
        QByteArray rest;
        if (step.outcome == answer::Outcome::Incomplete) {
            // A complete frame and more: the frame ends at the length it gives itself.
            const int length = frameLengthAt(buffer);
            if (length < 5 || buffer.size() <= length || !CheckCrc(buffer.left(length)))
                return;
            rest = buffer.mid(length);
            buffer.truncate(length);
            step = answer::gather(buffer, QByteArray(), request);
        }
        if (takeFrame(step)) {
            // What came with the answer in the same delivery came after its request was answered.
            if (!rest.isEmpty())
                dropFrame(rest, "followed the answer");
            return;
        }
        if (rest.isEmpty() || !m_inFlight)
            return;
        m_link.rxBuffer = rest;
    }
}

int RequestEngine::frameLengthAt(const QByteArray &buffer)
{
    if (buffer.size() < 3)
        return -1;
    const quint8 function = quint8(buffer.at(1));
    if ((function & 0x80) != 0)
        return 5; // an exception: address, function, code, CRC
    switch (function) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
        return 5 + quint8(buffer.at(2));
    case 0x05:
    case 0x06:
    case 0x0F:
    case 0x10:
        return 8;
    default:
        return -1;
    }
}

void RequestEngine::dropFrame(const QByteArray &frame, const char *why)
{
    if (m_trace)
        m_trace->line("DROPPED", frame.toHex());
    // A late answer to an abandoned request, another slave's answer, a left-over frame or a second
    // copy of an answer: crediting it to the request in flight would decode the wrong registers.
    qCInfo(lcLink).noquote() << "dropped a frame that" << why << ':' << frame.toHex(' ');
}

bool RequestEngine::takeFrame(const answer::Step &step)
{
    const QByteArray &frame = step.frame;
    qCDebug(lcLinkFrames).noquote() << "RX" << frame.toHex(' ');
    if (step.outcome == answer::Outcome::Foreign) {
        dropFrame(frame, "does not answer the request in flight");
        return false;
    }
    // The same bytes as the last answer, sooner than request and answer can cross the wire: no
    // answer to this request can be here yet, so it is a copy of the last answer that came late.
    const qint64 elapsedUs = m_inFlight->sent.nsecsElapsed() / 1000;
    if (frame == m_lastAnswer && elapsedUs < wireTimeUs(int(m_inFlight->frame.size() + frame.size()))) {
        dropFrame(frame, "came sooner than an answer can");
        return false;
    }
    if (step.outcome == answer::Outcome::Exception) {
        if (m_trace)
            m_trace->line("EXCEPTION", frame.toHex());
        // The load refused the request and did nothing: the request fails now.
        qCWarning(lcLink) << "the load answered exception" << quint8(frame.at(2)) << "to"
                          << m_request.toHex(' ');
        const RequestKind refused = m_link.pending;
        finishInFlight(LinkReply::Error::Exception, frame);
        emit requestRefused(refused);
        pump();
        return true;
    }
    const RequestKind kind = m_link.pending;
    const answer::Result result = answer::decode(frame, kind, m_load);
    if (m_trace)
        traceAnswer(frame, kind, int(result.decoded));

    // Every frame with a good CRC completes the outstanding request, decoded or not.
    m_lastAnswer = frame;
    const Reply reply = std::move(m_inFlight->reply);
    m_inFlight.reset();
    m_link.pending = rkNone;
    m_timerCommTimeOut.stop();
    m_link.commOk = true;
    SetStatusBarComm();
    m_timerCommState.stop();

    emit answerAccepted(frame, kind);
    using answer::Decoded;
    switch (result.decoded) {
    case Decoded::Nothing:
        break;
    case Decoded::ModeModel:
        emit modeModelDecoded(m_load.modelCode);
        break;
    case Decoded::Measurements:
        emit measurementsDecoded(m_load.measV, m_load.measI, m_load.measR, m_load.measP);
        break;
    case Decoded::Maxima:
        emit maximaDecoded(result.ccMax, result.cvMax, result.cwMax);
        break;
    case Decoded::Presets:
        emit presetsDecoded();
        break;
    case Decoded::ControlCoils:
        emit controlCoilsDecoded();
        break;
    case Decoded::Input:
        emit inputStateDecoded();
        break;
    case Decoded::Faults:
        emit faultsDecoded(result.inputForcedOff);
        break;
    case Decoded::Capacity:
        emit capacityDecoded(m_load.battCapacity);
        break;
    }
    if (reply)
        reply->finish(LinkReply::Error::None, frame);
    pump();
    return true;
}

// ---- timers ---------------------------------------------------------------------------------

void RequestEngine::traceAnswer(const QByteArray &frame, RequestKind kind, int decoded)
{
    const QByteArray k = QByteArray::number(int(kind));
    m_trace->line("RX", k + ' ' + frame.toHex());
    const auto number = [](double v) { return QByteArray::number(v, 'g', 17); };
    switch (answer::Decoded(decoded)) {
    case answer::Decoded::Measurements:
        m_trace->line("DECODED", k + ' ' + number(m_load.measV) + ' ' + number(m_load.measI) + ' ' +
                                     number(m_load.measR) + ' ' + number(m_load.measP));
        break;
    case answer::Decoded::Capacity:
        m_trace->line("DECODED", k + ' ' + number(m_load.battCapacity));
        break;
    case answer::Decoded::ModeModel:
        m_trace->line("DECODED", k + ' ' + QByteArray::number(m_load.modelCode));
        break;
    default:
        break;
    }
}

void RequestEngine::TimerCommTimeOutTimer()
{
    m_timerCommTimeOut.stop();
    if (!m_inFlight)
        return;
    const qint64 elapsedMs = m_inFlight->sent.elapsed();
    if (m_inFlight->reply && !m_inFlight->givenUp && elapsedMs < m_inFlight->lineMs) {
        // The sequence waited as long as it meant to: its next step may follow at once. The
        // request keeps the line until its own time-out, so a poll does not follow yet, and its
        // answer, should it still come, is read.
        const std::uint64_t serial = m_inFlight->serial;
        m_inFlight->givenUp = true;
        m_inFlight->reply->finish(LinkReply::Error::TimeOut);
        if (m_inFlight && m_inFlight->serial == serial)
            m_timerCommTimeOut.start(int(std::max<qint64>(1, m_inFlight->lineMs - elapsedMs)));
        pump();
        return;
    }
    if (m_trace)
        m_trace->line("TIMEOUT", QByteArray::number(int(m_inFlight->kind)));
    // No retry: the next poll or the caller's next operation simply sends again. The bytes in
    // the buffer stay until that send empties it.
    const RequestKind kind = m_inFlight->kind;
    finishInFlight(LinkReply::Error::TimeOut, {});
    emit requestTimedOut(kind);
    pump();
}

void RequestEngine::TimerCommStateTimer()
{
    m_link.commOk = false;
    SetStatusBarComm();
}

void RequestEngine::startPolling()
{
    m_timerAutoRead.start(kPollMs);
    m_link.pollEnabled = true;
}

void RequestEngine::stopPolling()
{
    m_link.pollEnabled = false;
    m_timerAutoRead.stop();
}

void RequestEngine::delayNextPoll(int ms)
{
    m_timerAutoRead.start(ms);
}

void RequestEngine::TimerAutoReadVCRPTimer()
{
    if (m_timerAutoRead.interval() != kPollMs)
        m_timerAutoRead.setInterval(kPollMs);
    // The poll uses the line only while nobody else wants it.
    if (!m_link.pollEnabled || m_link.closing || !m_transport->isOpen() || lineInUse() ||
        !m_requests.empty() || !m_waiting.isEmpty())
        return;
    m_link.pollCounter =
        m_link.pollCounter == std::numeric_limits<std::int32_t>::max() ? 0 : m_link.pollCounter + 1;
    if (m_pollPlan.capacity && (m_link.pollCounter % 2) == 1)
        transmit(frame::readBatteryCapacity(m_address), rkBattCapacity, 0, nullptr, 0);
    else if (m_link.pollCounter % 20 == 5 && m_pollPlan.faults)
        transmit(frame::readFaultState(m_address), rkFaultCoils, 0, nullptr, 0);
    else
        transmit(frame::readUI(m_address), rkMeasUI, 0, nullptr, 0);
}

// ---- status ---------------------------------------------------------------------------------

void RequestEngine::SetStatusBarComm()
{
    const int shown = m_link.commOk ? 1 : 0;
    if (shown == m_commShown)
        return;
    m_commShown = shown;
    if (m_trace)
        m_trace->line("COMM", m_link.commOk ? "ok" : "lost");
    emit commStateChanged(m_link.commOk);
}
