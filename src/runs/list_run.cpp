#include "runs/list_run.h"

#include "link/request_engine.h"

#include <algorithm>
#include <utility>

namespace listrun {

ListRun::ListRun(RequestEngine &engine, Writer writer, const QString &clockName, QObject *parent)
    : QObject(parent), m_engine(engine), m_write(std::move(writer))
{
    m_clock.setObjectName(clockName);
    m_clock.setSingleShot(true);
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &ListRun::tick);
}

bool ListRun::start(const QList<ListStep> &steps, int first, Option option, int passes)
{
    if (m_running || steps.isEmpty() || first < 1 || first > steps.size())
        return false;
    ++m_run;
    m_steps = steps;
    m_option = option;
    m_passes = option == Option::Loop ? passes : 1;
    m_first = first;
    m_current = first;
    m_pass = 1;
    m_running = true;
    m_timeline = Timeline();
    m_runClock.start();
    m_clock.start(int(m_timeline.dueMs()));
    return true;
}

void ListRun::stop()
{
    if (!m_running)
        return;
    finish(Outcome::Stopped);
}

void ListRun::finish(Outcome outcome)
{
    m_clock.stop();
    m_running = false;
    emit finished(outcome);
}

void ListRun::tick()
{
    if (!m_running)
        return;
    const int last = int(m_steps.size());
    // A single step is its own list: its value, then the end.
    const int first = m_option == Option::SingleStep ? m_first : 1;
    const bool loop = m_option == Option::Loop && (m_passes == 0 || m_pass < m_passes);
    const Turn turn = turnAt(m_current, first, last, loop);
    if (!turn.finishing && turn.step == first && m_current > last)
        ++m_pass;
    // The step goes out when the line is free; a front-panel write asked for meanwhile replaces it
    // or follows it, never precedes it.
    m_engine.run(LinkTarget::SetPoint, this, stepSequence(m_run, turn));
}

LinkSequence ListRun::stepSequence(int run, Turn turn)
{
    // 1. The line is ours: a run stopped while the step waited for it writes nothing.
    if (run != m_run || !m_running)
        co_return;
    // 2. The step's clock starts as its write leaves; 3. the value goes out.
    const qint64 startMs = m_runClock.elapsed();
    bool confirmed = false;
    co_await m_write(m_steps.at(turn.step - 1).value, &confirmed);
    // 4. The run goes on, unless it was stopped while the write went out.
    if (run == m_run && m_running)
        afterStep(turn, startMs, confirmed);
}

void ListRun::afterStep(Turn turn, qint64 startMs, bool confirmed)
{
    const ListStep &step = m_steps.at(turn.step - 1);
    const int held = heldMs(step.holdMs);
    emit stepWritten(turn.step, m_pass, step.value, held, confirmed, turn.finishing);
    if (!m_running)
        return; // the receiver stopped the run
    if (turn.finishing) {
        // Continuous ends one hold after the last step, with its value written once more.
        finish(Outcome::Completed);
        return;
    }
    m_current = turn.step + 1;
    if (m_option == Option::SingleStep) {
        emit progress(1.0);
        finish(Outcome::Completed);
        return;
    }
    emit progress(double(turn.step) / double(m_steps.size()));
    // The next step is due at its place on the run's timeline: the time this write took comes out
    // of the step's hold.
    const qint64 endMs = m_runClock.elapsed();
    int wait = m_timeline.stepWritten(startMs, endMs, held);
    // A continuous run ends one whole hold after its last step: the closing write catches up
    // nothing, so the last step is held for all of its time.
    const bool loop = m_option == Option::Loop && (m_passes == 0 || m_pass < m_passes);
    if (turnAt(m_current, 1, int(m_steps.size()), loop).finishing)
        wait = int(std::max<qint64>(wait, startMs + held - endMs));
    m_clock.start(wait);
}

} // namespace listrun
