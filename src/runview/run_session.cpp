#include "runview/run_session.h"

#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/language.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "common/texts.h"
#include "link/link_sequence.h"
#include "link/request_engine.h"
#include "panel/link_texts.h"
#include "runview/program_run_gauge.h"

RunSession::RunSession(AppContext &context, MainShell &shell, ProgramRunGauge &gauge,
                       const QString &timerName, QObject *parent)
    : QObject(parent), m_ctx(context), m_shell(shell), m_gauge(gauge)
{
    m_timer.setObjectName(timerName);
    m_timer.setSingleShot(false);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RunSession::step);
    connect(&m_ctx.engine, &RequestEngine::faultsDecoded, this, &RunSession::watchProtection);
}

bool RunSession::commFailed() const
{
    return MessageDlgCommFailed(m_ctx.engine, m_ctx.dialogs, m_ctx.session.Language);
}

void RunSession::begin(const QList<QWidget *> &keep, bool showGauge)
{
    m_running = true;
    m_paused = false;
    m_protectionStop = false;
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
    if (!m_running || m_paused || m_protectionStop)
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
    if (!m_running || m_protectionStop || paused == m_paused)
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
    m_protectionStop = false;
    m_gauge.SetGaugeProgressPara(false, 0);
    m_shell.LockFormControls(true);
}

void RunSession::watchProtection()
{
    if (!m_running || m_protectionStop || !protectionTripped(m_ctx.load))
        return;
    // No step comes any more; the one whose write is under way finishes before the run ends.
    m_protectionStop = true;
    m_timer.stop();
    // The reason is the flags that tripped, whatever the load reports by the time the run ends.
    const LoadState tripped = m_ctx.load;
    // Out of the receive handler first; then the run ends at its turn on the line.
    QMetaObject::invokeMethod(
        this, [this, tripped] { m_ctx.engine.run(LinkTarget::RunEnd, this, endForProtection(tripped)); },
        Qt::QueuedConnection);
}

LinkSequence RunSession::endForProtection(LoadState tripped)
{
    // The step written before the trip was seen has had its turn: the run ends here.
    stopForProtection(tripped);
    co_return;
}

void RunSession::stopForProtection(const LoadState &tripped)
{
    if (!m_running || !m_protectionStop)
        return; // stopped meanwhile
    const int language = m_ctx.session.Language;
    const QString reason = protectionStopText(tripped, language);
    emit stopRequested();
    end();
    // Told once the run has ended and the line is free.
    QTimer::singleShot(0, this, [this, language, reason] {
        m_ctx.dialogs.showWarning(TextsIn(language).translate("RunSession", "Warning"), reason);
    });
}
