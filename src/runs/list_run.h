#pragma once
// ListRun: a list program run, without widgets. It takes its steps (a set value and a hold each)
// once, when the run starts, writes them on its own clock by the list's rules (list_timing.h) and
// tells what happened: each step written, the progress, and the end with its outcome. The program
// page shows it and loadctl prints it; neither steps the list itself.
//
// Each step is one sequence on the line, written through the caller's writer (the program page
// puts the value on the front panel's knob and writes it; loadctl writes the mode's register).
// A step that waits for the line when the run stops is never written, and nothing of the run
// leaves after stop(): a write under way finishes, so the load is never left between a set value
// and its command, and the run reports nothing more.

#include "link/link_sequence.h"
#include "runs/list_timing.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class RequestEngine;

namespace listrun {

struct ListStep
{
    double value = 0;
    int holdMs = 0; // holdMsOf() of the step's hold time
};

enum class Option {
    SingleStep, // the one step, then the end
    Continuous, // once through, then the last step's value once more after its hold
    Loop,       // over and over: until stopped, or `passes` times through
};

enum class Outcome {
    Completed, // through as the option says
    Stopped,   // stop()
};

class ListRun : public QObject
{
    Q_OBJECT

public:
    // Writes a step's value as steps of the run's sequence; `confirmed` ends true only when the
    // load answered every frame.
    using Writer = std::function<LinkSequence(double value, bool *confirmed)>;

    ListRun(RequestEngine &engine, Writer writer, const QString &clockName, QObject *parent = nullptr);

    // Starts the run at `first` (1-based; the single step's step, otherwise 1 is usual): the first
    // write is due kFirstStepMs from now. `passes` counts the loop's passes, 0 for no end. False,
    // with nothing started, when a run goes on already or there is no step.
    bool start(const QList<ListStep> &steps, int first, Option option, int passes = 0);
    // Ends the run at once: no step is written any more, finished(Stopped) follows. Nothing
    // happens when no run goes on.
    void stop();

    bool running() const { return m_running; }
    // The step due next (last + 1 after the last one).
    int currentStep() const { return m_current; }
    int pass() const { return m_pass; }
    const QList<ListStep> &steps() const { return m_steps; }
    QTimer &clock() { return m_clock; }

signals:
    // A step went to the load: its number, the pass, its value and how long it is held.
    // `finishing`: the closing write of a continuous run. Emitted before the next step is armed;
    // a receiver may stop the run.
    void stepWritten(int step, int pass, double value, int heldMs, bool confirmed, bool finishing);
    // The share of the pass written so far (0 .. 1).
    void progress(double fraction);
    void finished(listrun::Outcome outcome);

private:
    void tick();
    LinkSequence stepSequence(int run, Turn turn);
    void afterStep(Turn turn, qint64 startMs, bool confirmed);
    void finish(Outcome outcome);

    RequestEngine &m_engine;
    Writer m_write;
    QTimer m_clock;
    QElapsedTimer m_runClock;
    Timeline m_timeline;
    QList<ListStep> m_steps;
    Option m_option = Option::Continuous;
    int m_passes = 0;
    int m_first = 1;
    int m_current = 1;
    int m_pass = 1;
    bool m_running = false;
    // Counts the runs: a step that is still on the line when its run ended belongs to the old one.
    int m_run = 0;
};

} // namespace listrun
