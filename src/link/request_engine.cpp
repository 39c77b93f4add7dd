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
// What a wait adds to the wire time of request and answer: the load's own time to act.
constexpr int kWireMarginMs = 60;

} // namespace

RequestEngine::RequestEngine(LoadState &load, QObject *parent)
    : RequestEngine(load, std::make_unique<SerialTransport>(), parent)
{
}

RequestEngine::RequestEngine(LoadState &load, std::unique_ptr<Transport> transport, QObject *parent)
    : QObject(parent), m_load(load), m_transport(std::move(transport)),
      m_poller([this] { return pollMayGo(); },
               [this](const QByteArray &frame, RequestKind kind) {
                   InFlight poll;
                   poll.frame = frame;
                   poll.kind = kind;
                   transmit(std::move(poll));
               })
{
    m_link.hostBigEndian = HostIsBigEndian();
    m_poller.setParent(this);
    m_poller.setAddress(m_address);

    m_transport->setParent(this);
    connect(m_transport.get(), &Transport::bytesReceived, this, &RequestEngine::CommLoadReceiveData);
    connect(m_transport.get(), &Transport::failed, this, &RequestEngine::onTransportFailed);
    connect(m_transport.get(), &Transport::drained, this, &RequestEngine::onDrained);

    m_timerCommTimeOut.setObjectName(QStringLiteral("TimerCommTimeOut"));
    m_timerCommTimeOut.setSingleShot(true);
    m_timerCommTimeOut.setTimerType(Qt::PreciseTimer);
    connect(&m_timerCommTimeOut, &QTimer::timeout, this, &RequestEngine::TimerCommTimeOutTimer);

    m_timerLine.setSingleShot(true);
    m_timerLine.setTimerType(Qt::PreciseTimer);
    connect(&m_timerLine, &QTimer::timeout, this, &RequestEngine::lineTimerTimeout);

    m_timerCommState.setObjectName(QStringLiteral("TimerCommState"));
    m_timerCommState.setInterval(kNoAnswerMs);
    m_timerCommState.setTimerType(Qt::PreciseTimer);
    connect(&m_timerCommState, &QTimer::timeout, this, &RequestEngine::TimerCommStateTimer);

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
    // A new connection: whether this line echoes is learnt afresh.
    m_assembler.forget();
    m_assembler.end();
    m_assembler.discard();
    if (m_trace)
        m_trace->line("OPEN", m_transport->deviceName().toLocal8Bit());
    return true;
}

void RequestEngine::closePort()
{
    if (!m_transport->isOpen())
        return;
    m_transport->close(); // closing the descriptor releases its lock
    if (m_trace)
        m_trace->line("CLOSE");
    // Nothing sent on this port is answered any more.
    stopLine();
    failQueued(LinkReply::Error::PortGone);
    if (m_handBack == HandBack::Due || m_handBack == HandBack::Draining)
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
    stopLine();
    failQueued(LinkReply::Error::PortGone);
    if (m_handBack == HandBack::Due || m_handBack == HandBack::Draining)
        handBackNotNeeded();
    emit portFailed(errorText);
}

void RequestEngine::stopLine()
{
    // The port is gone: the request on the line, a write waiting to be sent again and the silence
    // end here.
    m_timerCommTimeOut.stop();
    m_timerLine.stop();
    m_line = Line::Free;
    m_assembler.end();
    m_assembler.discard();
    dropRetry(LinkReply::Error::PortGone);
    finishInFlight(LinkReply::Error::PortGone, {});
}

// ---- sending ----------------------------------------------------------------------------------

void RequestEngine::transmit(InFlight request)
{
    // Whatever waits on the line now answers nothing we are about to ask.
    discardWaitingInput();
    m_assembler.begin(request.frame);
    m_link.pending = request.kind;
    // At a low baud rate request and answer take longer on the wire than the usual waits.
    const int wire = wireTimeMs(int(request.frame.size()) + frame::expectedAnswerLength(request.frame));
    request.timeOutMs = std::max({kTimeOutMs, wire + 2 * kWireMarginMs, request.timeOutMs});
    const QByteArray frame = request.frame;
    const RequestKind kind = request.kind;
    m_inFlight = std::move(request);
    m_line = Line::Awaiting;
    m_timerCommTimeOut.start(m_inFlight->timeOutMs);
    // Counts from the first unanswered send: a second send does not postpone "Comm Waiting...".
    if (!m_timerCommState.isActive())
        m_timerCommState.start();
    qCDebug(lcLinkFrames).noquote() << "TX" << frame.toHex(' ');
    if (m_trace)
        m_trace->line("TX", QByteArray::number(int(kind)) + ' ' + frame.toHex());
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

void RequestEngine::dropRetry(LinkReply::Error error)
{
    if (!m_retry)
        return;
    const Reply reply = std::move(m_retry->reply);
    m_retry.reset();
    if (reply)
        reply->finish(error);
}

bool RequestEngine::mayTransmit(const Reply &reply)
{
    // A request whose reply has finished (its caller's close) never leaves; on a closed port it
    // fails.
    if (reply && reply->isFinished())
        return false;
    if (!m_transport->isOpen()) {
        if (reply)
            reply->finish(LinkReply::Error::PortGone);
        return false;
    }
    return true;
}

bool RequestEngine::lineQuiet() const
{
    // The silence is over by the clock, whether or not its timer has been served yet: a busy
    // event loop delays the timer, never the next request.
    return m_line == Line::Free || (m_line == Line::Silent && m_silenceClock.nsecsElapsed() >= m_silenceNs);
}

bool RequestEngine::lineInUse() const
{
    return m_lineHolder != 0 || !lineQuiet() || m_retry.has_value();
}

bool RequestEngine::pollMayGo() const
{
    // The poll uses the line only while nobody else wants it.
    return m_link.pollEnabled && !m_link.closing && m_transport->isOpen() && !lineInUse() &&
           m_requests.empty() && m_waiting.isEmpty();
}

void RequestEngine::pump()
{
    // Each turn does one thing and reads the state afresh: what it calls may send, finish or
    // start something itself.
    for (;;) {
        if (m_link.closing) {
            failQueued(LinkReply::Error::Closing);
            dropRetry(LinkReply::Error::Closing);
            if (m_handBack == HandBack::Due && lineQuiet())
                sendHandBack();
            return;
        }
        // Nothing goes while a request has the line or the line is silent after it.
        if (!lineQuiet())
            return;
        m_line = Line::Free;
        // 1. A write that went unanswered goes again before anything else.
        if (m_retry) {
            InFlight again = std::move(*m_retry);
            m_retry.reset();
            if (!mayTransmit(again.reply))
                continue;
            transmit(std::move(again));
            return;
        }
        // 2. The next request of the sequence that holds the line, or, with the line free, the
        //    next one of nobody's.
        const std::uint64_t turn = m_lineHolder;
        const auto next = std::find_if(m_requests.begin(), m_requests.end(),
                                       [turn](const Request &r) { return r.run == turn; });
        if (next != m_requests.end()) {
            Request r = std::move(*next);
            m_requests.erase(next);
            if (!mayTransmit(r.reply))
                continue;
            InFlight request;
            request.frame = r.request.frame;
            request.kind = r.request.kind;
            request.reply = r.reply;
            request.run = r.run;
            request.timeOutMs = r.request.waitMs;
            // A write the load did not confirm is sent again; a read is not (the poll reads again).
            request.retriesLeft = r.request.kind == rkWriteAck ? m_retries : 0;
            transmit(std::move(request));
            return;
        }
        // 3. With the line free, the next waiting action takes it.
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

// ---- the line: hold and silence --------------------------------------------------------------

int RequestEngine::silenceUs() const
{
    const qint64 baud = std::max<qint64>(1, m_transport->baudRate());
    if (baud > 19200)
        return 1750;
    return int((qint64(35) * m_transport->bitsPerCharacter() * 100'000 + baud - 1) / baud);
}

void RequestEngine::startSilence()
{
    m_line = Line::Silent;
    const int us = silenceUs();
    m_silenceNs = qint64(us) * 1000;
    m_silenceClock.start();
    m_timerLine.start(std::max(1, (us + 999) / 1000));
}

void RequestEngine::holdThenSilence(int holdMs)
{
    m_line = Line::Holding;
    m_timerLine.start(std::max(1, holdMs));
}

void RequestEngine::lineTimerTimeout()
{
    switch (m_line) {
    case Line::Holding:
        // The late answer can no longer arrive: whatever did is no answer to anything now.
        m_assembler.end();
        startSilence();
        return;
    case Line::Silent:
    case Line::Free: // the silence was found over before its timer came
        m_line = Line::Free;
        pump();
        m_poller.lineFreed();
        return;
    case Line::Awaiting:
        return;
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
    // A request of it on the line, or one to be sent again, still goes its way: the load may
    // already have acted on it, and its answer still counts as the load answering.
    if (m_inFlight && m_inFlight->run == run)
        m_inFlight->run = 0;
    if (m_retry && m_retry->run == run)
        m_retry->run = 0;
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
    stale.prepend(m_assembler.discard());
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
    dropRetry(LinkReply::Error::Closing);
    // Every sequence ends at its next step; a paused one now.
    std::vector<std::uint64_t> running;
    for (const auto &[id, r] : m_runs)
        running.push_back(id);
    for (const std::uint64_t id : running) {
        if (id != m_resuming)
            endRun(id);
    }
    // The answer on its way is no sequence's step any more, and its write is not sent again; it
    // keeps the line until it came or its time is up.
    if (m_inFlight) {
        m_inFlight->retriesLeft = 0;
        if (m_inFlight->reply)
            std::exchange(m_inFlight->reply, nullptr)->finish(LinkReply::Error::Closing);
    }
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
    if (lineQuiet())
        sendHandBack();
    // Otherwise pump() sends it once the line is free.
}

void RequestEngine::sendHandBack()
{
    if (!m_transport->isOpen()) {
        handBackNotNeeded();
        return;
    }
    m_handBack = HandBack::Draining;
    InFlight handBack;
    handBack.frame = frame::setRemoteState(m_address, false);
    handBack.kind = rkWriteAck;
    transmit(std::move(handBack));
    // The program may end right after: the frame must leave the port and the line first.
    m_transport->drain();
}

void RequestEngine::onDrained(bool ok)
{
    if (m_handBack != HandBack::Draining)
        return;
    if (!ok)
        qCWarning(lcLink) << "the frame that hands the load back may not have left the port";
    m_handBack = HandBack::Done;
    emit handedBack();
}

void RequestEngine::handBackNotNeeded()
{
    m_handBack = HandBack::NotNeeded;
    QMetaObject::invokeMethod(this, &RequestEngine::handedBack, Qt::QueuedConnection);
}

// ---- receiving ------------------------------------------------------------------------------

void RequestEngine::CommLoadReceiveData(const QByteArray &bytes)
{
    const bool awaiting = m_line == Line::Awaiting;
    if (!awaiting)
        m_assembler.end(); // a request that timed out has no answer any more
    const QList<FrameAssembler::Event> events = m_assembler.feed(bytes);
    if (m_assembler.echoLearnt()) {
        const bool echoes = m_assembler.echo() == FrameAssembler::Echo::Present;
        qCInfo(lcLink)
            << (echoes ? "the line echoes every request: one copy of each is skipped before its answer"
                       : "the line does not echo the requests");
    }
    for (const FrameAssembler::Event &event : events) {
        switch (event.kind) {
        case FrameAssembler::Event::Kind::Echo:
            if (m_trace)
                m_trace->line("DROPPED", event.frame.toHex());
            qCDebug(lcLink).noquote() << "skipped the echo of the request:" << event.frame.toHex(' ');
            break;
        case FrameAssembler::Event::Kind::Dropped:
            dropFrame(event.frame, event.why);
            break;
        case FrameAssembler::Event::Kind::Exception:
            takeException(event.frame);
            break;
        case FrameAssembler::Event::Kind::Answer:
            takeAnswer(event.frame);
            break;
        }
    }
}

void RequestEngine::dropFrame(const QByteArray &frame, const char *why)
{
    if (m_trace)
        m_trace->line("DROPPED", frame.toHex());
    // A late answer to a request whose time is up, another slave's answer, a left-over frame or a
    // second copy of an answer: crediting it to the request on the line would decode the wrong
    // registers.
    qCInfo(lcLink).noquote() << "dropped a frame that" << why << ':' << frame.toHex(' ');
}

void RequestEngine::takeException(const QByteArray &frame)
{
    qCDebug(lcLinkFrames).noquote() << "RX" << frame.toHex(' ');
    if (m_trace)
        m_trace->line("EXCEPTION", frame.toHex());
    // The load refused the request and did nothing: the request fails now, and is not sent again.
    qCWarning(lcLink) << "the load answered exception" << quint8(frame.at(2)) << "to"
                      << (m_inFlight ? m_inFlight->frame.toHex(' ') : QByteArray());
    const RequestKind refused = m_link.pending;
    finishInFlight(LinkReply::Error::Exception, frame);
    startSilence();
    emit requestRefused(refused);
}

void RequestEngine::takeAnswer(const QByteArray &frame)
{
    qCDebug(lcLinkFrames).noquote() << "RX" << frame.toHex(' ');
    const RequestKind kind = m_link.pending;
    const answer::Result result = answer::decode(frame, kind, m_load);
    if (m_trace)
        traceAnswer(frame, kind, int(result.decoded));

    // Every frame that fits the request on the line completes it, decoded or not.
    const Reply reply = m_inFlight ? std::move(m_inFlight->reply) : nullptr;
    m_inFlight.reset();
    m_link.pending = rkNone;
    m_timerCommTimeOut.stop();
    startSilence();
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
    if (!m_inFlight || m_line != Line::Awaiting)
        return;
    if (m_trace)
        m_trace->line("TIMEOUT", QByteArray::number(int(m_inFlight->kind)));
    // The request keeps the line while its late answer may still arrive: that answer can never
    // meet the next request. Then the silence, and the next request.
    const int holdMs = wireTimeMs(frame::expectedAnswerLength(m_inFlight->frame));
    const RequestKind kind = m_inFlight->kind;
    if (m_inFlight->retriesLeft > 0 && !m_link.closing &&
        (!m_inFlight->reply || !m_inFlight->reply->isFinished())) {
        InFlight again = std::move(*m_inFlight);
        m_inFlight.reset();
        m_link.pending = rkNone;
        --again.retriesLeft;
        qCInfo(lcLink).noquote() << "no answer to" << again.frame.toHex(' ') << "- sending it again,"
                                 << again.retriesLeft << "more tries";
        m_retry = std::move(again);
        holdThenSilence(holdMs);
        return;
    }
    finishInFlight(LinkReply::Error::TimeOut, {});
    holdThenSilence(holdMs);
    emit requestTimedOut(kind);
}

void RequestEngine::TimerCommStateTimer()
{
    m_link.commOk = false;
    SetStatusBarComm();
}

void RequestEngine::startPolling()
{
    m_poller.start();
    m_link.pollEnabled = true;
}

void RequestEngine::stopPolling()
{
    m_link.pollEnabled = false;
    m_poller.stop();
}

void RequestEngine::delayNextPoll(int ms)
{
    m_poller.delayNext(ms);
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
