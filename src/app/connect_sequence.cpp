#include "app/connect_sequence.h"

#include "app/main_form_texts.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/connect_exchange.h"
#include "link/port_discovery.h"
#include "link/request_engine.h"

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
    InitCommPara();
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
    // An operator action that holds the line finishes first, and an attempt asked for while one
    // runs (the configuration dialog's, a failed port's) follows it: their frames never mix.
    m_engine.run(LinkTarget::Connect, this, attempt());
}

LinkSequence ConnectSequence::attempt()
{
    SystemPara &sys = m_params.systemPara();
    m_engine.closePort();
    if (sys.CommBaud < 1200)
        sys.CommBaud = 1200;
    const QString portName = portNameOf(sys.CommPort);
    // Every frame of this attempt goes to the address the settings name now.
    m_engine.setAddress(sys.LoadAddress);
    m_engine.setNumberOfRetries(sys.CommRetries);
    m_engine.stopPolling();
    // The load on the port opened now has not answered yet.
    m_engine.forgetAnswering();
    m_engine.loadState().modelCode = -1;
    emit started();

    // 1. The port opens. 2. The exchange reads the load.
    bool answered = false;
    const bool open = m_engine.openPort(portName, sys.CommBaud, sys.CommParity);
    if (open)
        co_await exchange(&answered);
    // 3. The port failed while the sequence waited on it (the load's device went away): whatever
    // was read before, the load is not connected. The failed port is tried again quietly, as
    // after a failure while polling.
    if (open && !m_engine.isPortOpen()) {
        m_engine.SetStatusBarComm();
        schedule(kFailedPortRetryMs);
        co_return;
    }
    // 4. Polling starts with a load that answered; a silent one is asked again in a second.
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
            co_return;
        }
        m_recovering = false;
        // The report waits for the operator: it is shown once the line is let go.
        const QString message = portOpenMessage(m_session.Language, portName, m_engine.openDeniedDevice());
        QMetaObject::invokeMethod(
            this, [this, message] { emit portOpenFailed(message); }, Qt::QueuedConnection);
    }
}

LinkSequence ConnectSequence::exchange(bool *read)
{
    SystemPara &sys = m_params.systemPara();
    // 1. The mode and model, after the line settled.
    bool modelRead = false;
    co_await connect_exchange::modeAndModelSteps(m_engine, &modelRead);
    emit modelKnown();
    if (!modelRead)
        co_return;
    emit answered();
    // 2. The load under PC control.
    co_await connect_exchange::takeLoadSteps(m_engine);
    // 3. The operator's maxima, when they changed.
    if (m_session.WriteMaximaPending) {
        co_await connect_exchange::writeMaximaSteps(m_engine, sys.CV_MAX, sys.CC_MAX, sys.CW_MAX);
        m_session.WriteMaximaPending = false;
    }
    // 4. What the windows show of the load.
    co_await connect_exchange::readSettingsSteps(m_engine);
    emit switchStatesRead();
    *read = true;
}
