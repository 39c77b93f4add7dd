#include "link/request_engine.h"

#include "link/address_map.h"
#include "link/answer_decoder.h"
#include "link/frames.h"
#include "link/port_discovery.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <limits>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLink, "loadmon.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLinkFrames, "loadmon.link.frames", QtWarningMsg)

namespace {

constexpr int kTimeOutMs = 300;
constexpr int kNoAnswerMs = 500;
constexpr int kBlinkMs = 150;
constexpr int kPollMs = 10;
constexpr int kHoldWaitMs = 200;
// What a wait adds to the wire time of request and answer: the load's own time to act.
constexpr int kWireMarginMs = 60;

} // namespace

RequestEngine::RequestEngine(LoadState &load, QObject *parent) : QObject(parent), m_load(load)
{
    m_link.hostBigEndian = HostIsBigEndian();

    m_port.setObjectName(QStringLiteral("CommLoad"));
    connect(&m_port, &QSerialPort::readyRead, this, [this] { CommLoadReceiveData(m_port.readAll()); });
    connect(&m_port, &QSerialPort::errorOccurred, this, &RequestEngine::onPortError);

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

    m_timerTXRX.setObjectName(QStringLiteral("TimerTXRX"));
    m_timerTXRX.setInterval(kBlinkMs);
    connect(&m_timerTXRX, &QTimer::timeout, this, &RequestEngine::TimerTXRXTimer);
    m_timerTXRX.start();

    m_trace = FrameTrace::fromEnvironment();
}

RequestEngine::~RequestEngine()
{
    // Nothing may answer into a half-destroyed engine.
    m_port.disconnect(this);
    m_port.close();
}

bool RequestEngine::openPort(const QString &name, qint64 baud, int parity)
{
    if (m_port.isOpen())
        closePort();
    m_port.clearError();
    m_openError.clear();
    m_openDeniedDevice.clear();
    if (baud <= 0 || baud > MaxBaudRate) {
        m_openError = QStringLiteral("no serial port runs at %1 baud").arg(baud);
        qCWarning(lcLink) << "cannot open" << name << "at" << baud
                          << "baud: no serial port runs at that rate";
        return false;
    }
    // One line, one name: a symlink and the device it points to are the same port.
    const QString path = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString device = real.isEmpty() ? path : real;
    m_port.setPortName(real.isEmpty() ? name : real);
    m_port.setBaudRate(static_cast<qint32>(baud));
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    switch (parity) {
    case 0:
        m_port.setParity(QSerialPort::NoParity);
        break;
    case 1:
        m_port.setParity(QSerialPort::OddParity);
        break;
    case 2:
        m_port.setParity(QSerialPort::EvenParity);
        break;
    default:
        break; // any other value keeps the previous parity
    }
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_openError = m_port.errorString();
        // Another program has the line: say which, so the operator can end it.
        if (m_port.error() == QSerialPort::PermissionError) {
            const QString holder = portLockFileHolder(m_port.portName());
            if (!holder.isEmpty())
                m_openError = QStringLiteral("the port is in use by %1").arg(holder);
        }
        // Asked of the device itself: the port's own error does not tell a device this user may
        // not use from one whose lock another program holds.
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            m_openDeniedDevice = device;
        qCWarning(lcLink) << "cannot open" << name << m_openError;
        return false;
    }
    // The lock belongs to the open device itself, whatever name another program opened it by.
    if (::flock(int(m_port.handle()), LOCK_EX | LOCK_NB) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        const QString holder = portLockHolder(int(m_port.handle()));
        m_openError = holder.isEmpty()
                          ? QStringLiteral("the port is in use by another program (%1)").arg(reason)
                          : QStringLiteral("the port is in use by %1").arg(holder);
        qCWarning(lcLink) << "cannot lock" << m_port.portName() << m_openError;
        m_port.close();
        return false;
    }
    // A pseudo-terminal has no modem lines: the two calls then fail harmlessly.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(false);
    m_port.clearError();
    qCInfo(lcLink) << "port open" << name << "as" << m_port.portName() << baud;
    if (m_trace)
        m_trace->line("OPEN", device.toLocal8Bit());
    return true;
}

bool RequestEngine::flushOutput(int ms)
{
    if (!m_port.isOpen())
        return false;
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(ms))
            return false;
    }
    return m_port.flush() || m_port.bytesToWrite() == 0;
}

void RequestEngine::closePort()
{
    if (m_port.isOpen()) {
        m_port.close(); // closing the descriptor releases its lock
        if (m_trace)
            m_trace->line("CLOSE");
    }
}

void RequestEngine::onPortError(QSerialPort::SerialPortError error)
{
    // Opening errors are the connect sequence's to report; a line control the device does not
    // have (DTR on a pseudo-terminal) or a timeout is no failure of the port.
    const bool deviceFailed = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                              error == QSerialPort::WriteError;
    if (!deviceFailed || !m_port.isOpen()) {
        if (error != QSerialPort::NoError)
            qCDebug(lcLink) << "port reports" << error << m_port.errorString();
        return;
    }
    // Once the device is gone the port raises the same error again and again at full speed:
    // close it on the first one.
    const QString errorText = m_port.errorString();
    qCWarning(lcLink) << "port failed:" << errorText;
    if (m_trace)
        m_trace->line("PORTFAIL", errorText.toLocal8Bit());
    closePort();
    m_port.clearError();
    // A closed port answers nothing: say so now rather than after the next send.
    m_link.commOk = false;
    m_timerCommState.stop();
    SetStatusBarComm();
    setLamps(false, false);
    emit portFailed(errorText);
}

// ---- link operations ------------------------------------------------------------------------

void RequestEngine::SendLoadReadModeAndMODEL(int wait)
{
    SendDataToCommPort(frame::readModeAndModel(m_address), rkModeModel, wait);
}

void RequestEngine::SendLoadReadUI(int wait)
{
    SendDataToCommPort(frame::readUI(m_address), rkMeasUI, wait);
}

void RequestEngine::SendLoadReadVCPMAX(int wait)
{
    SendDataToCommPort(frame::readVCPMax(m_address), rkMaxLimits, wait);
}

void RequestEngine::SendLoadReadPreSetVCRP(int wait)
{
    SendDataToCommPort(frame::readPreSetVCRP(m_address), rkPresets, wait);
}

void RequestEngine::SendLoadReadRemoteRWLockSenseState(int wait)
{
    SendDataToCommPort(frame::readRemoteRWLockSenseState(m_address), rkControlCoils, wait);
}

void RequestEngine::SendLoadReadOVOCOPOTRVUNREGState(int wait)
{
    SendDataToCommPort(frame::readFaultState(m_address), rkFaultCoils, wait);
}

void RequestEngine::SendLoadReadOutputState(int wait)
{
    SendDataToCommPort(frame::readOutputState(m_address), rkInputCoil, wait);
}

void RequestEngine::SendLoadReadBatteryCapacity(int wait)
{
    SendDataToCommPort(frame::readBatteryCapacity(m_address), rkBattCapacity, wait);
}

void RequestEngine::SendLoadSetRemoteState(bool on, int wait)
{
    SendDataToCommPort(frame::setRemoteState(m_address, on), rkWriteAck, wait);
}

void RequestEngine::SendLoadSetRWLockState(bool localAllowed, int wait)
{
    SendDataToCommPort(frame::setRWLockState(m_address, localAllowed), rkWriteAck, wait);
}

void RequestEngine::SendLoadSetTriggerState(bool on, int wait)
{
    SendDataToCommPort(frame::setTriggerState(m_address, on), rkWriteAck, wait);
}

void RequestEngine::SendLoadSetSenseState(bool remote, int waitCoil, int waitCommand)
{
    SendDataToCommPort(frame::setSenseState(m_address, remote), rkWriteAck, waitCoil);
    SendLoadWriteCMD(addr::CmdApplySettings, waitCommand);
}

void RequestEngine::SendLoadWriteCMD(int code, int wait)
{
    SendDataToCommPort(frame::writeCommand(m_address, code), rkWriteAck, wait);
}

void RequestEngine::SendLoadWriteXRAMFloat(int reg, int command, double value, int waitWrite, int waitCommand)
{
    SendDataToCommPort(frame::writeFloat(m_address, std::uint16_t(reg), float(value)), rkWriteAck, waitWrite);
    if (command > 0)
        SendLoadWriteCMD(command, waitCommand);
}

void RequestEngine::SendLoadSetVCPMAX(int waitWrite, int waitCommand, double uMax, double iMax, double pMax)
{
    SendDataToCommPort(frame::setVCPMax(m_address, float(uMax), float(iMax), float(pMax)), rkWriteAck,
                       waitWrite);
    SendLoadWriteCMD(addr::CmdApplySettings, waitCommand);
}

void RequestEngine::SendLoadSetBatteryVoltageCapacity(int wait, double voltage, double capacity)
{
    SendDataToCommPort(frame::setBatteryVoltageCapacity(m_address, float(voltage), float(capacity)),
                       rkWriteAck, wait);
}

void RequestEngine::SendLoadSetDynamicModePara(int trigger, int waitWrite, double levelA, double widthA,
                                               double rising, double levelB, double widthB, double falling,
                                               int waitCommand)
{
    SendDataToCommPort(frame::setDynamicModePara(m_address, trigger, float(levelA), float(widthA),
                                                 float(rising), float(levelB), float(widthB), float(falling)),
                       rkWriteAck, waitWrite);
    SendLoadWriteCMD(addr::CmdDynamic, waitCommand);
}

// ---- sending and waiting --------------------------------------------------------------------

void RequestEngine::SendDataToCommPort(const QByteArray &frame, RequestKind kind, int wait)
{
    if (!m_port.isOpen())
        return;
    // Once the close has begun, the frame that hands the load back is the last one to leave.
    if (m_link.closing && (!m_handingBack || m_handedBack)) {
        qCDebug(lcLink).noquote() << "closing, not sent:" << frame.toHex(' ');
        return;
    }
    // Whatever waits on the line now answers nothing we are about to ask.
    discardWaitingInput();
    m_link.rxBuffer.clear();
    m_link.pending = kind;
    m_request = frame;
    // At a low baud rate request and answer take longer on the wire than the usual waits.
    const int wire = wireTimeMs(int(frame.size()) + frame::expectedAnswerLength(frame));
    m_timeOutMs = std::max(kTimeOutMs, wire + 2 * kWireMarginMs);
    m_timerCommTimeOut.start(m_timeOutMs); // restarts from zero
    // Counts from the first unanswered send: a second send does not postpone "Comm Waiting...".
    if (!m_timerCommState.isActive())
        m_timerCommState.start();
    m_link.replyArrived = false;
    qCDebug(lcLinkFrames).noquote() << "TX" << frame.toHex(' ');
    if (m_trace)
        m_trace->line("TX", QByteArray::number(int(kind)) + ' ' + frame.toHex());
    m_port.write(frame);
    emit requestSent(frame, kind);
    WaitForReply(wait > 0 ? std::max(wait, wire + kWireMarginMs) : 0);
}

void RequestEngine::discardWaitingInput()
{
    QByteArray stale = m_port.readAll();
    m_port.clear(QSerialPort::Input);
    stale.prepend(m_link.rxBuffer);
    if (!stale.isEmpty())
        qCDebug(lcLink).noquote() << "discarded before a request:" << stale.toHex(' ');
}

int RequestEngine::wireTimeMs(int characters) const
{
    // A start bit, eight data bits, the parity bit if any and a stop bit per character, and the
    // silence of 3.5 characters that ends each of the two frames.
    const int bits = m_port.parity() == QSerialPort::NoParity ? 10 : 11;
    const qint64 baud = std::max<qint64>(1, m_port.baudRate());
    const qint64 us = (qint64(characters) * bits + 7 * bits) * 1'000'000 / baud;
    return int((us + 999) / 1000);
}

template <typename Condition> void RequestEngine::waitUntil(int ms, Condition done)
{
    if (ms < 1 || done())
        return;
    // Events handled meanwhile are not steps of whoever holds the line: submit() tells by this.
    ++m_waitLevel;
    const auto leave = qScopeGuard([this] { --m_waitLevel; });
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &RequestEngine::waitConditionChanged, &loop, [&] {
        if (done())
            loop.quit();
    });
    limit.start(ms);
    loop.exec();
}

void RequestEngine::WaitPumping(int ms)
{
    waitUntil(ms, [this] { return m_link.closing; });
}

void RequestEngine::WaitForReply(int ms)
{
    waitUntil(ms, [this] { return m_link.replyArrived || m_link.closing; });
}

void RequestEngine::WaitWhileBusy(int ms)
{
    waitUntil(ms, [this] { return m_link.pending == rkNone; });
}

void RequestEngine::setClosing()
{
    m_link.closing = true;
    m_link.pollEnabled = false;
    if (!m_queue.isEmpty())
        qCInfo(lcLink) << m_queue.size() << "waiting actions dropped by the close";
    m_queue.clear();
    emit waitConditionChanged();
}

void RequestEngine::handBack()
{
    if (m_handedBack || !m_port.isOpen() || !m_link.commOk)
        return;
    // An answer still on its way would be taken for the echo of the hand-back.
    WaitWhileBusy(std::max(kHoldWaitMs, m_timeOutMs));
    m_handingBack = true;
    SendLoadSetRemoteState(false, 0);
    m_handingBack = false;
    m_handedBack = true;
    // The port writes from the event loop, which is about to end: push the frame out now.
    flushOutput(500);
}

// ---- exclusive use of the line ------------------------------------------------------------------

void RequestEngine::submit(LinkTarget target, QObject *owner, std::function<void()> action)
{
    if (m_link.closing)
        return;
    const bool holdersOwnStep = m_holdDepth > 0 && m_waitLevel == 0;
    const bool free = m_holdDepth == 0 && m_queue.isEmpty();
    if (holdersOwnStep || free) {
        action();
        return;
    }
    for (WaitingAction &waiting : m_queue) {
        if (waiting.target == target) {
            waiting.owner = owner;
            waiting.action = std::move(action);
            return;
        }
    }
    m_queue.append({target, owner, std::move(action)});
    if (m_holdDepth == 0)
        scheduleDrain();
}

void RequestEngine::beginHold()
{
    if (m_holdDepth > 0 && m_waitLevel > 0)
        qCWarning(lcLink) << "the line was taken inside another holder's wait";
    if (m_holdDepth++ > 0)
        return;
    m_pollBeforeHold = m_link.pollEnabled;
    m_link.pollEnabled = false;
    WaitWhileBusy(std::max(kHoldWaitMs, m_timeOutMs));
}

void RequestEngine::endHold()
{
    if (m_holdDepth == 0 || --m_holdDepth > 0)
        return;
    if (!m_link.closing)
        m_link.pollEnabled = m_pollBeforeHold;
    if (!m_queue.isEmpty())
        scheduleDrain();
}

void RequestEngine::scheduleDrain()
{
    if (m_drainScheduled)
        return;
    m_drainScheduled = true;
    QMetaObject::invokeMethod(this, &RequestEngine::drainQueue, Qt::QueuedConnection);
}

void RequestEngine::drainQueue()
{
    m_drainScheduled = false;
    // An action that arrives while one of these runs joins the queue and gets its turn here.
    while (!m_queue.isEmpty() && m_holdDepth == 0 && !m_link.closing) {
        const WaitingAction next = m_queue.takeFirst();
        if (next.owner == nullptr)
            continue; // its window is gone
        try {
            next.action();
        } catch (const std::exception &e) {
            emit actionFailed(QString::fromLocal8Bit(e.what()));
        }
    }
}

// ---- receiving ------------------------------------------------------------------------------

void RequestEngine::CommLoadReceiveData(const QByteArray &bytes)
{
    const answer::Step step =
        answer::gather(m_link.rxBuffer, bytes, m_link.pending == rkNone ? QByteArray() : m_request);
    if (step.outcome == answer::Outcome::Incomplete)
        return;
    const QByteArray &frame = step.frame;
    qCDebug(lcLinkFrames).noquote() << "RX" << frame.toHex(' ');
    if (step.outcome == answer::Outcome::Exception) {
        if (m_trace)
            m_trace->line("EXCEPTION", frame.toHex());
        // The load refused the request: nothing to decode; the request ends by its time-out.
        qCWarning(lcLink) << "the load answered exception" << quint8(frame.at(2)) << "to"
                          << m_request.toHex(' ');
        return;
    }
    if (step.outcome == answer::Outcome::Foreign) {
        if (m_trace)
            m_trace->line("DROPPED", frame.toHex());
        // A late answer to an abandoned request, another slave's answer or a left-over frame:
        // crediting it to the request in flight would decode the wrong registers.
        qCInfo(lcLink).noquote() << "dropped a frame that does not answer the request in flight:"
                                 << frame.toHex(' ');
        return;
    }
    const RequestKind kind = m_link.pending;
    const answer::Result result = answer::decode(frame, kind, m_load);
    if (m_trace)
        traceAnswer(frame, kind, int(result.decoded));

    // Every frame with a good CRC completes the outstanding request, decoded or not.
    m_link.pending = rkNone;
    m_link.replyArrived = true;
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
    emit waitConditionChanged();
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
    if (m_trace && m_link.pending != rkNone)
        m_trace->line("TIMEOUT", QByteArray::number(int(m_link.pending)));
    // No retry: the next poll or the caller's next operation simply sends again. The bytes in
    // the buffer stay until that send empties it.
    m_timerCommTimeOut.stop();
    m_link.pending = rkNone;
    setLamps(false, false);
    emit waitConditionChanged();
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
    if (!m_link.pollEnabled || m_link.pending != rkNone || m_link.closing)
        return;
    m_link.pollCounter =
        m_link.pollCounter == std::numeric_limits<std::int32_t>::max() ? 0 : m_link.pollCounter + 1;
    if (m_pollPlan.capacity && (m_link.pollCounter % 2) == 1)
        SendLoadReadBatteryCapacity(0);
    else if (m_link.pollCounter % 20 == 5 && m_pollPlan.faults)
        SendLoadReadOVOCOPOTRVUNREGState(0);
    else
        SendLoadReadUI(0);
}

void RequestEngine::TimerTXRXTimer()
{
    m_link.blinkPhase = (m_link.blinkPhase + 1) % 3;
    if (m_link.blinkPhase == 0) {
        setLamps(m_port.isOpen(), m_link.commOk);
        emit indicatorRefresh();
    } else if (m_link.blinkPhase == 2) {
        setLamps(false, false);
    }
}

void RequestEngine::setLamps(bool tx, bool rx)
{
    if (tx == m_txLamp && rx == m_rxLamp)
        return;
    m_txLamp = tx;
    m_rxLamp = rx;
    emit lampsChanged(tx, rx);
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
