#pragma once
// RunSession: what every run of the main window shares (the voltage scan, the list program, the
// automatic test): the check that the load answers before a run starts, the locking of every
// other function group with the run's own controls kept, the run gauge, the step clock with pause
// and resume, and the controls given back when the run ends, however it ends.
//
// The page owns the session and its step handler; the session's clock carries the timer name the
// page gives it (TimerVoltageScan, TimerProgramRun, TimerTest) and its timeout is the step.
//
// A protection of the load that trips while the run goes on (the poll reads the flags) ends it:
// the clock stops at once, the page's Stop runs at the turn of a sequence of its own on the line,
// after the step being written, so no step is written after it, and the operator is told why the
// run ended.

#include <QList>
#include <QObject>
#include <QTimer>

class LinkSequence;
class MainShell;
class ProgramRunGauge;
class QWidget;
struct AppContext;
struct LoadState;

class RunSession : public QObject
{
    Q_OBJECT

public:
    RunSession(AppContext &context, MainShell &shell, ProgramRunGauge &gauge, const QString &timerName,
               QObject *parent = nullptr);

    // True, after the communication-failure dialog, when the load is not answering: the run
    // must not start.
    bool commFailed() const;
    // The run begins: every function group but `keep` is locked and, with `showGauge`, the gauge
    // shows 0 %. The clock is not started: the page arms it for its first step.
    void begin(const QList<QWidget *> &keep, bool showGauge);
    bool running() const { return m_running; }
    bool paused() const { return m_paused; }

    // The gauge at `fraction` of the run (when the run shows it).
    void progress(double fraction);
    // The next step comes `ms` from now (the clock is restarted; 0 keeps its interval).
    void nextStepIn(int ms);
    // The clock's interval for the steps to come, without starting it.
    void setStepInterval(int ms);
    // Pause stops the clock; resume starts it again, so the next step follows one full interval
    // after the resume.
    void setPaused(bool paused);
    // The run ends: clock off, gauge hidden, every function group enabled again. Safe to repeat.
    void end();

    QTimer &timer() { return m_timer; }

signals:
    // The clock ran out: the page's step.
    void step();
    // A protection tripped: the page stops the run as its Stop button does.
    void stopRequested();

private:
    void watchProtection();
    LinkSequence endForProtection(LoadState tripped);
    void stopForProtection(const LoadState &tripped);

    AppContext &m_ctx;
    MainShell &m_shell;
    ProgramRunGauge &m_gauge;
    QTimer m_timer;
    bool m_running = false;
    bool m_paused = false;
    bool m_showsGauge = false;
    bool m_protectionStop = false; // a trip ends the run once the line is free
};
