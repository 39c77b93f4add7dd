#pragma once
// ConnectSequence: opens the port with the stored settings, brings the load under PC control and
// reads its model, maxima, set values and switch states, then starts polling. While the load is
// silent it runs again every second. When the port itself failed (a USB adapter pulled out, the
// load's pseudo-terminal gone) it runs every 250 ms, quietly, until the port opens and the load
// answers again.

#include "link/link_sequence.h"

#include <QObject>
#include <QString>
#include <QTimer>

class ParameterFile;
class RequestEngine;
struct Session;

class ConnectSequence : public QObject
{
    Q_OBJECT

public:
    ConnectSequence(RequestEngine &engine, ParameterFile &params, Session &session,
                    QObject *parent = nullptr);

    // Runs the sequence `delayMs` from now (100 ms after start and after the configuration dialog).
    void schedule(int delayMs);
    QTimer &timer() { return m_timerSetCommPara; }
    bool recovering() const { return m_recovering; }

    // Queues the connect: it runs once the line is free, after whatever holds it now.
    void InitCommPara();

signals:
    // In the order the sequence reaches them.
    void started();                              // the system status is to be emptied
    void modelKnown();                           // the model status is to be shown again
    void answered();                             // the load answered: the battery button waits
    void switchStatesRead();                     // the five switches are to show LoadState
    void connected();                            // polling runs: "Working Normally", battery button back
    void portOpenFailed(const QString &message); // for the error report

private:
    void TimerSetCommParaTimer();
    void onPortFailed();
    // The whole attempt: the port opened afresh, the exchange, then polling or the next try.
    LinkSequence attempt();
    // The exchange on an open port: `read` ends true when the load answered and its state
    // was read.
    LinkSequence exchange(bool *read);

    RequestEngine &m_engine;
    ParameterFile &m_params;
    Session &m_session;
    QTimer m_timerSetCommPara;
    bool m_recovering = false;
    QString m_failedPort; // the port that failed under us, tried again quietly
};
