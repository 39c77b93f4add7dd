/*
 * Paces a run with one repeating precise timer whose timeouts call step. begin marks the run under
 * way, shows the gauge at zero when asked and locks the main window's controls except those in
 * keep. nextStepIn and setPaused restart or stop the timer only while running. end stops it, hides
 * the gauge and unlocks the window.
 */
#include "program/run_session.h"

#include "common/app_context.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "panel/link_texts.h"
#include "program/program_run_gauge.h"

RunSession::RunSession(AppContext &context, MainShell &shell, ProgramRunGauge &gauge,
                       const QString &timerName, QObject *parent)
    : QObject(parent), m_ctx(context), m_shell(shell), m_gauge(gauge)
{
    m_timer.setObjectName(timerName);
    m_timer.setSingleShot(false);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RunSession::step);
}

bool RunSession::commFailed() const
{
    return MessageDlgCommFailed(m_ctx.engine, m_ctx.dialogs, m_ctx.session.Language);
}

void RunSession::begin(const QList<QWidget *> &keep, bool showGauge)
{
    m_running = true;
    m_paused = false;
    m_showsGauge = showGauge;
    m_timer.stop();
    m_gauge.SetGaugeProgressPara(showGauge, 0);
    m_shell.LockFormControls(false, keep);
}

void RunSession::progress(double fraction)
{
    m_gauge.SetGaugeProgressPara(m_showsGauge, fraction);
}

void RunSession::nextStepIn(int ms)
{
    // Ignored while paused, so a step that ends during a pause does not restart the clock; an ms
    // of 0 or less keeps the interval set before.
    if (!m_running || m_paused)
        return;
    m_timer.stop();
    if (ms > 0)
        m_timer.setInterval(ms);
    m_timer.start();
}

void RunSession::setStepInterval(int ms)
{
    m_timer.setInterval(ms);
}

void RunSession::setPaused(bool paused)
{
    if (!m_running || paused == m_paused)
        return;
    m_paused = paused;
    if (paused)
        m_timer.stop();
    else
        m_timer.start();
}

void RunSession::end()
{
    m_timer.stop();
    m_running = false;
    m_paused = false;
    m_gauge.SetGaugeProgressPara(false, 0);
    m_shell.LockFormControls(true);
}
