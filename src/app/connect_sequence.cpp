#include "app/connect_sequence.h"

#include "app/main_form_texts.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/connect_exchange.h"
#include "link/port_discovery.h"
#include "link/request_engine.h"

#include <QScopeGuard>

namespace {

// A port that failed under us (the load's device went away) is tried again this often: an open of
// a missing device costs nothing, and the load that comes back is then served within half a second,
// where a whole second between tries would often leave the operator waiting more than a second.
constexpr int kFailedPortRetryMs = 250;

} // namespace

ConnectSequence::ConnectSequence(RequestEngine &engine, ParameterFile &params, Session &session,
                                 QObject *parent)
    : QObject(parent), m_engine(engine), m_params(params), m_session(session)
{
    m_timerSetCommPara.setObjectName(QStringLiteral("TimerSetCommPara"));
    m_timerSetCommPara.setSingleShot(true);
    m_timerSetCommPara.setInterval(100);
    connect(&m_timerSetCommPara, &QTimer::timeout, this, &ConnectSequence::TimerSetCommParaTimer);
    connect(&m_engine, &RequestEngine::portFailed, this, &ConnectSequence::onPortFailed);
}

void ConnectSequence::schedule(int delayMs)
{
    m_timerSetCommPara.start(delayMs);
}

void ConnectSequence::TimerSetCommParaTimer()
{
    m_timerSetCommPara.stop();
    // The sequence waits with the event loop running, so its own timer (armed by the
    // configuration dialog or a failed port meanwhile) can come round inside it: run once the
    // current attempt is through.
    if (m_running) {
        schedule(100);
        return;
    }
    // An operator action that holds the line finishes first; its frames and ours never mix.
    m_engine.submit(LinkTarget::Connect, this, [this] {
        m_running = true;
        const auto done = qScopeGuard([this] { m_running = false; });
        InitCommPara();
    });
}

void ConnectSequence::onPortFailed()
{
    // Nothing but a new connect can bring a failed port back: try again and again, without a box
    // each time, until the port opens and the load answers.
    m_failedPort = portNameOf(m_params.systemPara().CommPort);
    m_recovering = true;
    m_engine.stopPolling();
    schedule(kFailedPortRetryMs);
}

void ConnectSequence::InitCommPara()
{
    SystemPara &sys = m_params.systemPara();
    LinkState &link = m_engine.linkState();
    if (link.closing)
        return;

    m_engine.closePort();
    if (sys.CommBaud < 1200)
        sys.CommBaud = 1200;
    const QString portName = portNameOf(sys.CommPort);
    // Every frame of this attempt goes to the address the settings name now.
    m_engine.setAddress(sys.LoadAddress);
    // The port delivers bytes as they come; the read interval only matters to a reader that
    // gathers bursts, and our receive path handles any split.
    m_engine.stopPolling();
    link.commOk = false;
    m_engine.loadState().modelCode = -1;
    emit started();

    bool answered = false;
    bool open = false;
    {
        LinkHold hold(m_engine);
        open = m_engine.openPort(portName, sys.CommBaud, sys.CommParity);
        link.rxBuffer.clear();
        if (open)
            answered = runConnect();
    }
    // A close that began inside the sequence ends it: nothing more is sent, stored or started.
    if (link.closing)
        return;
    // The port failed while the sequence waited on it (the load's device went away): whatever was
    // read before, the load is not connected. The failed port is tried again quietly, as after a
    // failure while polling.
    if (open && !m_engine.isPortOpen()) {
        m_engine.SetStatusBarComm();
        schedule(kFailedPortRetryMs);
        return;
    }
    if (open) {
        if (answered) {
            m_params.WriteSystemPara(m_engine.loadState().operationMode);
            m_engine.startPolling();
            m_recovering = false;
            m_failedPort.clear();
            emit connected();
        } else {
            schedule(1000);
        }
    } else {
        m_engine.stopPolling();
    }
    m_engine.SetStatusBarComm();

    if (!open) {
        // Only the port that failed under us is tried again quietly; a port the operator chose
        // since that does not open is reported like any other.
        if (m_recovering && portName == m_failedPort) {
            schedule(kFailedPortRetryMs);
            return;
        }
        m_recovering = false;
        emit portOpenFailed(portOpenMessage(m_session.Language, portName, m_engine.openDeniedDevice()));
    }
}

bool ConnectSequence::runConnect()
{
    SystemPara &sys = m_params.systemPara();
    const LinkState &link = m_engine.linkState();
    connect_exchange::readModeAndModel(m_engine);
    if (link.closing)
        return false;
    emit modelKnown();
    if (!link.commOk)
        return false;
    emit answered();
    connect_exchange::takeLoad(m_engine);
    if (m_session.WriteMaximaPending && !link.closing) {
        connect_exchange::writeMaxima(m_engine, sys.CV_MAX, sys.CC_MAX, sys.CW_MAX);
        m_session.WriteMaximaPending = false;
    }
    connect_exchange::readSettings(m_engine);
    if (link.closing)
        return false;
    emit switchStatesRead();
    return true;
}
