#pragma once
// TestRun: the automatic test's run and single step, without widgets. It takes its steps typed
// (parsed from the table once, when Run or Step is pressed), sets the load to each in turn on its
// own clock, measures the chosen quantity at the end of the step's hold, judges it against the
// limits and tells what happened: each step set (with the value the load was sent), each step
// measured, the progress, and the end with its outcome. The test page shows it and stores it.
//
// Timing of a run: step 1 is set at the start and set again 200 ms after it; each tick measures the
// step set before it, its hold after that setting, then sets the next one and brings the next poll
// forward so that the reading at the end of the hold is fresh; the last step is measured 100 ms
// after its hold. A single step is set, held (at least 300 ms) and measured.
//
// A step sets the load without touching the front panel's stored set values: after the test the
// mode keys write what the operator set, not the test's values. A step is judged on its reading as
// shown, to four decimals, and only on a reading that arrived after its setting (a load slow to
// answer is waited for): when the load stops answering the run ends at once as "link lost", with
// no verdict for a step that has no fresh reading. Nothing of the run leaves after stop(); a setting under
// way finishes, so the load is never left between a set value and its command.

#include "link/link_sequence.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class RequestEngine;
class SetValueWriter;

namespace autotest {

struct TestStep
{
    int mode = 1;     // 0 SHORT, 1 CV .. 4 CW
    QString modeText; // as the table shows it
    double sent = 0;  // the set value the load is sent (within the mode's maximum)
    QString item;     // the quantity measured: "V", "C", "R" or "W"
    double max = 0;
    double min = 0;
    double holdSeconds = 0; // as the table holds it
};

struct StepResult
{
    bool measured = false;
    double value = 0; // the reading as shown, four decimals
    bool passed = false;
};

enum class TestOutcome {
    Passed,
    Failed,
    Stopped,  // stop()
    LinkLost, // the load stopped answering: no verdict
};

class TestRun : public QObject
{
    Q_OBJECT

public:
    TestRun(RequestEngine &engine, SetValueWriter &writer, QObject *parent = nullptr);

    // A run through `steps`; false, with nothing sent, when one goes on already or there is none.
    bool start(const QList<TestStep> &steps);
    // Step `number` (1-based) alone.
    bool startSingle(const TestStep &step, int number);
    // Ends at once: nothing is set or measured any more; finished(Stopped) follows. Nothing
    // happens when nothing runs.
    void stop();

    bool running() const { return m_running; }
    bool single() const { return m_single; }
    // The step the next tick sets (n + 1 once every step is set).
    int runStep() const { return m_runStep; }
    bool allPassed() const { return m_allPassed; }
    const QList<TestStep> &steps() const { return m_steps; }
    // By step, 1-based: results()[k - 1].
    const QList<StepResult> &results() const { return m_results; }
    // The hold a single step waits.
    int singleHoldMs() const { return m_singleHoldMs; }
    QTimer &clock() { return m_clock; }

signals:
    // Step `step` went to the load with `sent`.
    void stepSet(int step, double sent);
    void stepMeasured(int step, double value, bool passed);
    void progress(double fraction);
    void finished(autotest::TestOutcome outcome);

private:
    void tick();
    void setLoadTo(int step, int pollMs, std::function<void()> then);
    LinkSequence settingSteps(int run, int step, int pollMs, std::function<void()> then);
    // Sets step `k` and arms the clock for its hold.
    void setStep(int k);
    // Measures `step` on the first reading after its setting, then `then`.
    void measureThen(int step, std::function<void()> then);
    void finishIn(int ms, std::function<void()> then);
    void finish(TestOutcome outcome);
    void linkLost();

    RequestEngine &m_engine;
    SetValueWriter &m_writer;
    QTimer m_clock;
    QTimer m_finish;
    std::function<void()> m_finishStep;
    // The measurement waiting for a fresh reading.
    std::function<void()> m_afterReading;
    QList<TestStep> m_steps;
    QList<StepResult> m_results;
    int m_runStep = 1;
    int m_singleNumber = 1;
    int m_singleHoldMs = 0;
    bool m_single = false;
    bool m_running = false;
    bool m_allPassed = true;
    // Readings decoded since the last setting went out.
    int m_freshReadings = 0;
    // Counts the runs: a setting still on the line when its run ended belongs to the old one.
    int m_run = 0;
};

} // namespace autotest
