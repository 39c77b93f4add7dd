#include "runs/test_run.h"

#include "link/address_map.h"
#include "link/frames.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "runs/list_timing.h"
#include "runs/test_steps.h"

#include <utility>

namespace autotest {

namespace {
// From the last step's hold to its measurement.
constexpr int kLastMeasureMs = 100;
constexpr int kShortWaitMs = 160;
} // namespace

TestRun::TestRun(RequestEngine &engine, SetValueWriter &writer, QObject *parent)
    : QObject(parent), m_engine(engine), m_writer(writer)
{
    m_clock.setObjectName(QStringLiteral("TimerTest"));
    m_clock.setSingleShot(true);
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &TestRun::tick);
    m_finish.setSingleShot(true);
    m_finish.setTimerType(Qt::PreciseTimer);
    connect(&m_finish, &QTimer::timeout, this, [this] {
        // The program is closing: nothing is measured or judged any more.
        if (m_finishStep && !m_engine.closing())
            std::exchange(m_finishStep, {})();
    });
    connect(&m_engine, &RequestEngine::measurementsDecoded, this, [this] {
        ++m_freshReadings;
        // A measurement that waits for its reading goes on, out of the receive handler first.
        if (m_afterReading)
            QMetaObject::invokeMethod(
                this,
                [this, run = m_run] {
                    if (run == m_run && m_running && m_afterReading)
                        std::exchange(m_afterReading, {})();
                },
                Qt::QueuedConnection);
    });
    // A load that no longer answers gives no readings to judge: the run ends at once.
    connect(&m_engine, &RequestEngine::commStateChanged, this, [this](bool ok) {
        if (!ok)
            linkLost();
    });
    connect(&m_engine, &RequestEngine::portFailed, this, &TestRun::linkLost);
}

bool TestRun::start(const QList<TestStep> &steps)
{
    if (m_running || steps.isEmpty())
        return false;
    ++m_run;
    m_steps = steps;
    m_results = QList<StepResult>(steps.size());
    m_single = false;
    m_running = true;
    m_allPassed = true;
    m_runStep = 1;
    emit progress(0);
    // Step 1 now, and once more by the first tick.
    setLoadTo(1, -1, [this] { m_clock.start(listrun::kFirstStepMs); });
    return true;
}

bool TestRun::startSingle(const TestStep &step, int number)
{
    if (m_running)
        return false;
    ++m_run;
    m_steps = {step};
    m_results = QList<StepResult>(1);
    m_single = true;
    m_singleNumber = number;
    m_singleHoldMs = singleStepHoldMs(step.holdSeconds);
    m_running = true;
    m_allPassed = true;
    setLoadTo(1, -1, [this] {
        finishIn(m_singleHoldMs, [this] {
            measureThen(1, [this] { finish(m_allPassed ? TestOutcome::Passed : TestOutcome::Failed); });
        });
    });
    return true;
}

void TestRun::stop()
{
    if (m_running)
        finish(TestOutcome::Stopped);
}

void TestRun::finish(TestOutcome outcome)
{
    m_afterReading = {};
    m_clock.stop();
    m_finish.stop();
    m_finishStep = {};
    m_running = false;
    emit finished(outcome);
}

void TestRun::linkLost()
{
    if (m_running)
        finish(TestOutcome::LinkLost);
}

void TestRun::tick()
{
    if (!m_running)
        return;
    const int k = m_runStep;
    const int n = int(m_steps.size());
    if (k > n) {
        emit progress(1.0);
        finishIn(kLastMeasureMs, [this, n] {
            measureThen(n, [this] { finish(m_allPassed ? TestOutcome::Passed : TestOutcome::Failed); });
        });
        return;
    }
    if (k > 1)
        measureThen(k - 1, [this, k] { setStep(k); });
    else
        setStep(k);
}

void TestRun::setStep(int k)
{
    const int n = int(m_steps.size());
    const int holdMs = runHoldMs(m_steps.at(k - 1).holdSeconds);
    setLoadTo(k, firstPollMs(holdMs), [this, k, n, holdMs] {
        emit progress(double(k) / double(n));
        m_runStep = k + 1;
        m_clock.start(holdMs);
    });
}

void TestRun::setLoadTo(int step, int pollMs, std::function<void()> then)
{
    // A setting that finds the line in use goes out when it is free; a front-panel write asked for
    // meanwhile (Stop) replaces it or follows it, never precedes it.
    m_engine.run(LinkTarget::SetPoint, this, settingSteps(m_run, step, pollMs, std::move(then)));
}

LinkSequence TestRun::settingSteps(int run, int step, int pollMs, std::function<void()> then)
{
    // 1. The line is ours: a run stopped while the setting waited for it sets nothing.
    if (run != m_run || !m_running)
        co_return;
    const TestStep &s = m_steps.at(step - 1);
    // 2. SHORT is its command alone; a mode is its set value and its command, which leave the
    //    operator's stored set values as they are.
    if (s.mode == 0)
        co_await m_engine.request(frame::writeCommand(m_engine.address(), addr::CmdShort), rkWriteAck,
                                  kShortWaitMs);
    else
        co_await m_writer.applySteps(s.mode, s.sent);
    // 3. Readings count from here; the next poll comes when the reading at the end of the hold
    //    is due.
    m_freshReadings = 0;
    if (pollMs >= 0)
        m_engine.delayNextPoll(pollMs);
    // 4. The run goes on, unless it ended while the setting went out.
    if (run != m_run || !m_running)
        co_return;
    emit stepSet(m_single ? m_singleNumber : step, s.sent);
    then();
}

void TestRun::finishIn(int ms, std::function<void()> then)
{
    m_finishStep = std::move(then);
    m_finish.start(ms);
}

void TestRun::measureThen(int step, std::function<void()> then)
{
    // A step is judged only on a reading that came after its setting: a load slow to answer is
    // waited for; one that stops answering ends the run (commStateChanged).
    if (m_freshReadings == 0) {
        m_afterReading = [this, step, then = std::move(then)] { measureThen(step, then); };
        return;
    }
    const TestStep &s = m_steps.at(step - 1);
    StepResult &r = m_results[step - 1];
    r.measured = true;
    r.value = shownReading(measuredValue(s.item, m_engine.loadState()));
    r.passed = passes(s.max, s.min, r.value);
    if (!r.passed)
        m_allPassed = false;
    emit stepMeasured(m_single ? m_singleNumber : step, r.value, r.passed);
    then();
}

} // namespace autotest
