#include "app/connect_sequence.h"

#include "common/language.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/port_discovery.h"
#include "link/request_engine.h"
#include "panel/system_para_io.h"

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
    m_running = true;
    InitCommPara();
    m_running = false;
}

void ConnectSequence::onPortFailed()
{
    // Nothing but a new connect can bring a failed port back: try every second, without a box
    // each time, until the port opens and the load answers.
    m_recovering = true;
    m_engine.stopPolling();
    schedule(1000);
}

void ConnectSequence::InitCommPara()
{
    SystemPara &sys = m_params.systemPara();
    LinkState &link = m_engine.linkState();

    m_engine.closePort();
    if (sys.CommBaud < 1200)
        sys.CommBaud = 1200;
    const QString portName = portNameOf(sys.CommPort);
    // The port delivers bytes as they come; the read interval only matters to a reader that
    // gathers bursts, and our receive path handles any split.
    m_engine.stopPolling();
    link.commOk = false;
    m_engine.loadState().modelCode = -1;
    emit started();

    const bool open = m_engine.openPort(portName, sys.CommBaud, sys.CommParity);
    link.rxBuffer.clear();
    if (open) {
        m_engine.WaitPumping(100);
        m_engine.SendLoadReadModeAndMODEL(200);
        if (m_engine.loadState().modelCode < 0)
            m_engine.SendLoadReadModeAndMODEL(200);
        emit modelKnown();
        if (link.commOk) {
            emit answered();
            m_engine.SendLoadSetRemoteState(true, 200);
            if (m_session.WriteMaximaPending) {
                m_engine.SendLoadSetVCPMAX(200, 200, sys.CV_MAX, sys.CC_MAX, sys.CW_MAX);
                m_session.WriteMaximaPending = false;
                m_engine.WaitPumping(200);
            }
            m_engine.SendLoadReadVCPMAX(200);
            m_engine.SendLoadReadPreSetVCRP(200);
            m_engine.SendLoadReadRemoteRWLockSenseState(200);
            m_engine.SendLoadReadOutputState(200);
            emit switchStatesRead();
            WriteSystemPara(m_params, m_engine.loadState());
            m_engine.startPolling();
            m_recovering = false;
            emit connected();
        } else {
            schedule(1000);
        }
    } else {
        m_engine.stopPolling();
    }
    m_engine.SetStatusBarComm();

    if (!open) {
        if (m_recovering) {
            schedule(1000);
            return;
        }
        const QString message =
            m_session.Language == LangChinese
                ? QStringLiteral("打开串口出错(%1)！\n此串口不存在或被其他程序占用！").arg(portName)
                : QStringLiteral("Error opening serial port(%1)!").arg(portName);
        emit portOpenFailed(message);
    }
}
