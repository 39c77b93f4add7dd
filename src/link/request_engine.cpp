#include "link/request_engine.h"

#include "common/dialogs.h"
#include "link/address_map.h"
#include "link/frames.h"

#include <QEventLoop>
#include <limits>

Q_LOGGING_CATEGORY(lcLink, "loadmon.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLinkFrames, "loadmon.link.frames", QtWarningMsg)

namespace {

constexpr int kTimeOutMs = 300;
constexpr int kNoAnswerMs = 500;
constexpr int kBlinkMs = 150;
constexpr int kPollMs = 10;

const char16_t *const kCommOk[] = {u"通信正常", u"Comm Sucessful"};
const char16_t *const kCommWaiting[] = {u"通信等待...", u"Comm Waiting..."};
const char16_t *const kCommFailed[] = {u"通讯失败，请排除故障后再试！",
                                       u"Communction failed,please retry it after debugging."};
const char16_t *const kErrorTitle[] = {u"错误", u"Error"};

QString text(const char16_t *const (&table)[2], int language)
{
    return QString::fromUtf16(table[language == 0 ? 0 : 1]);
}

quint8 byteAt(const QByteArray &frame, int i)
{
    return quint8(frame.at(i));
}

double floatAt(const QByteArray &frame, int first)
{
    return double(ConvByteToSingle(byteAt(frame, first), byteAt(frame, first + 1), byteAt(frame, first + 2),
                                   byteAt(frame, first + 3)));
}

bool bit(quint8 value, int n)
{
    return (value >> n) & 1u;
}

// What an accepted answer changed, so that the windows hear of it after the engine's own state
// is settled (a window may well send the next request from its handler).
enum class Decoded {
    Nothing,
    ModeModel,
    Measurements,
    Maxima,
    Presets,
    ControlCoils,
    Input,
    Faults,
    Capacity
};

} // namespace

RequestEngine::RequestEngine(LoadState &load, RunFlags &runFlags, QObject *parent)
    : QObject(parent), m_load(load), m_run(runFlags)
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
}

RequestEngine::~RequestEngine()
{
    // Nothing may answer into a half-destroyed engine.
    m_port.disconnect(this);
    m_port.close();
}

void RequestEngine::setLanguage(int language)
{
    m_language = language == 0 ? 0 : 1;
    if (!m_statusText.isEmpty())
        SetStatusBarComm();
}

bool RequestEngine::openPort(const QString &name, qint64 baud, int parity)
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    if (baud <= 0 || baud > MaxBaudRate) {
        qCWarning(lcLink) << "cannot open" << name << "at" << baud
                          << "baud: no serial port runs at that rate";
        return false;
    }
    m_port.setPortName(name);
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
        qCWarning(lcLink) << "cannot open" << name << m_port.errorString();
        return false;
    }
    // A pseudo-terminal has no modem lines: the two calls then fail harmlessly.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(false);
    m_port.clearError();
    qCInfo(lcLink) << "port open" << name << baud;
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
    if (m_port.isOpen())
        m_port.close();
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
    m_port.close();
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
    m_link.rxBuffer.clear();
    m_link.pending = kind;
    m_timerCommTimeOut.start(); // restarts from zero
    // Counts from the first unanswered send: a second send does not postpone "Comm Waiting...".
    if (!m_timerCommState.isActive())
        m_timerCommState.start();
    m_link.replyArrived = false;
    qCDebug(lcLinkFrames).noquote() << "TX" << frame.toHex(' ');
    m_port.write(frame);
    WaitForReply(wait);
}

template <typename Condition> void RequestEngine::waitUntil(int ms, Condition done)
{
    if (ms < 1 || done())
        return;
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
    emit waitConditionChanged();
}

// ---- receiving ------------------------------------------------------------------------------

void RequestEngine::CommLoadReceiveData(const QByteArray &bytes)
{
    m_link.rxBuffer.append(bytes);
    // Nothing marks the end of a frame but a good CRC over everything gathered since the send.
    if (m_link.rxBuffer.size() < 6 || !CheckCrc(m_link.rxBuffer))
        return;

    const QByteArray frame = std::exchange(m_link.rxBuffer, QByteArray());
    const RequestKind kind = m_link.pending;
    qCDebug(lcLinkFrames).noquote() << "RX" << frame.toHex(' ');

    const auto size = frame.size();
    const quint8 function = byteAt(frame, 1);
    Decoded decoded = Decoded::Nothing;
    bool inputForcedOff = false;
    if (function == 0x01) {
        const quint8 coils = byteAt(frame, 3);
        if (kind == rkControlCoils) {
            m_load.remote = bit(coils, 0);
            m_load.localAllowed = !bit(coils, 1);
            m_load.remoteSense = bit(coils, 3);
            decoded = Decoded::ControlCoils;
        } else if (kind == rkInputCoil) {
            m_load.inputOn = bit(coils, 0);
            decoded = Decoded::Input;
        } else if (kind == rkFaultCoils) {
            m_load.faultOC = bit(coils, 0);
            m_load.faultOV = bit(coils, 1);
            m_load.faultOP = bit(coils, 2);
            m_load.faultOT = bit(coils, 3);
            m_load.faultRV = bit(coils, 4);
            m_load.faultUnreg = bit(coils, 5);
            // The load switches its input off on these; the front panel must say so.
            if (m_load.faultOV || m_load.faultOC || m_load.faultOP) {
                m_load.inputOn = false;
                inputForcedOff = true;
            }
            decoded = Decoded::Faults;
        }
    } else if (function == 0x03) {
        if (kind == rkModeModel && size >= 9) {
            switch (byteAt(frame, 4)) {
            case addr::WireModeCC:
                m_load.operationMode = ModeCC;
                break;
            case addr::WireModeCV:
                m_load.operationMode = ModeCV;
                break;
            case addr::WireModeCW:
                m_load.operationMode = ModeCW;
                break;
            case addr::WireModeCR:
                m_load.operationMode = ModeCR;
                break;
            default:
                break;
            }
            m_load.shortActive = byteAt(frame, 4) == addr::WireModeShort;
            m_load.modelCode = byteAt(frame, 8);
            decoded = Decoded::ModeModel;
        } else if (kind == rkMeasUI && size >= 11) {
            m_load.measV = floatAt(frame, 3);
            m_load.measI = floatAt(frame, 7);
            m_load.measP = m_load.measV * m_load.measI;
            m_load.measR = m_load.measI < 0.0001 ? 0.0 : m_load.measV / m_load.measI;
            decoded = Decoded::Measurements;
        } else if (kind == rkMaxLimits && size >= 15) {
            decoded = Decoded::Maxima; // the maxima belong to the system parameters, not to LoadState
        } else if (kind == rkPresets && size >= 19) {
            m_load.setValueCC = floatAt(frame, 3);
            m_load.setValueCV = floatAt(frame, 7);
            m_load.setValueCW = floatAt(frame, 11);
            m_load.setValueCR = floatAt(frame, 15);
            decoded = Decoded::Presets;
        } else if (kind == rkBattCapacity && size >= 7) {
            m_load.battCapacity = floatAt(frame, 3);
            decoded = Decoded::Capacity;
        }
    }

    // Every frame with a good CRC completes the outstanding request, decoded or not.
    m_link.pending = rkNone;
    m_link.replyArrived = true;
    m_timerCommTimeOut.stop();
    m_link.commOk = true;
    SetStatusBarComm();
    m_timerCommState.stop();

    emit answerAccepted(frame, kind);
    switch (decoded) {
    case Decoded::Nothing:
        break;
    case Decoded::ModeModel:
        emit modeModelDecoded(m_load.modelCode);
        break;
    case Decoded::Measurements:
        emit measurementsDecoded(m_load.measV, m_load.measI, m_load.measR, m_load.measP);
        break;
    case Decoded::Maxima:
        emit maximaDecoded(floatAt(frame, 3), floatAt(frame, 7), floatAt(frame, 11));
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
        emit faultsDecoded(inputForcedOff);
        break;
    case Decoded::Capacity:
        emit capacityDecoded(m_load.battCapacity);
        break;
    }
    emit waitConditionChanged();
}

// ---- timers ---------------------------------------------------------------------------------

void RequestEngine::TimerCommTimeOutTimer()
{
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
    if (m_run.batteryTestRunning && (m_link.pollCounter % 2) == 1)
        SendLoadReadBatteryCapacity(0);
    else if (m_link.pollCounter % 20 == 5 && !m_run.autoTestRunning)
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
    const QString wanted = m_link.commOk ? text(kCommOk, m_language) : text(kCommWaiting, m_language);
    if (wanted == m_statusText)
        return;
    m_statusText = wanted;
    emit statusBarCommChanged(m_statusText);
}

bool RequestEngine::MessageDlgCommFailed(Dialogs &dialogs) const
{
    if (m_link.commOk)
        return false;
    dialogs.showError(text(kErrorTitle, m_language), text(kCommFailed, m_language));
    return true;
}
