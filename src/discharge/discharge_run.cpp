#include "discharge/discharge_run.h"

#include "link/address_map.h"
#include "link/request_engine.h"

namespace discharge {

namespace {
constexpr int kWriteWaitMs = 160;
constexpr int kSettleMs = 500;
constexpr int kRunTimeMs = 1000;
constexpr int kEndCheckMs = 100;
} // namespace

DischargeRun::DischargeRun(RequestEngine &engine, std::function<double()> ccMax, QObject *parent)
    : QObject(parent), m_engine(engine), m_ccMax(std::move(ccMax))
{
    m_timerBatteryTest.setObjectName(QStringLiteral("TimerBatteryTest"));
    m_timerBatteryTest.setSingleShot(true);
    m_timerBatteryTest.setTimerType(Qt::PreciseTimer);
    connect(&m_timerBatteryTest, &QTimer::timeout, this, &DischargeRun::TimerBatteryTestTimer);
    m_timerGetRunTime.setObjectName(QStringLiteral("TimerGetRunTime"));
    m_timerGetRunTime.setInterval(kRunTimeMs);
    connect(&m_timerGetRunTime, &QTimer::timeout, this, &DischargeRun::TimerGetRunTimeTimer);
    m_timerTestEndCondition.setObjectName(QStringLiteral("TimerTestEndCondition"));
    m_timerTestEndCondition.setInterval(kEndCheckMs);
    connect(&m_timerTestEndCondition, &QTimer::timeout, this, &DischargeRun::TimerTestEndConditionTimer);

    // A load that no longer answers discharges on unwatched: end the test as soon as that shows.
    connect(&m_engine, &RequestEngine::commStateChanged, this, [this](bool ok) {
        if (!ok)
            stop(EndReason::LinkLost);
    });
    connect(&m_engine, &RequestEngine::portFailed, this, [this] { stop(EndReason::LinkLost); });
}

DischargeRun::~DischargeRun()
{
    if (m_running)
        m_engine.setPollPlan(m_planBefore);
}

void DischargeRun::setSteps(const QList<DischargeStep> &steps)
{
    m_steps = steps.isEmpty() ? QList<DischargeStep>{DischargeStep{}} : steps;
}

bool DischargeRun::start(const std::function<bool()> &prepare)
{
    if (m_running || !m_engine.linkState().commOk || m_engine.linkState().closing)
        return false;
    LoadState &load = m_engine.loadState();
    load.battCapacity = 0;
    m_currentStep = 1;
    m_endReason = EndReason::None;
    {
        LinkHold hold(m_engine);
        // The load's own end voltage and capacity are cleared: this test decides when it ends.
        m_engine.SendLoadSetBatteryVoltageCapacity(kWriteWaitMs, 0.0, 0.0);
        writeStepCurrent();
        m_testStarted = true;
        m_engine.SendLoadWriteCMD(addr::CmdInputOn, kWriteWaitMs);
    }
    m_startTick.start();
    m_engine.WaitPumping(kSettleMs);
    m_running = true;
    m_planBefore = m_engine.pollPlan();
    PollPlan plan = m_planBefore;
    plan.capacity = true;
    m_engine.setPollPlan(plan);
    m_timerGetRunTime.start();
    if (!m_engine.linkState().commOk) {
        stop(EndReason::LinkLost); // the load fell silent while it was started
        return true;
    }
    if (prepare && !prepare())
        return true;
    if (!m_running) // ended while it was prepared
        return true;
    m_startVoltage = load.measV;
    m_timerTestEndCondition.start();
    m_timerBatteryTest.start(GetTestDelayTime(m_steps, m_currentStep));
    return true;
}

void DischargeRun::writeStepCurrent()
{
    const double current = GetTestCurrent(m_steps, m_currentStep, m_ccMax ? m_ccMax() : 0.0);
    m_engine.SendLoadWriteXRAMFloat(addr::RegISet, addr::CmdBatteryTest, current, kWriteWaitMs, kWriteWaitMs);
    emit stepApplied(m_currentStep, current);
}

void DischargeRun::stopClocks()
{
    m_running = false;
    m_timerGetRunTime.stop();
    m_timerTestEndCondition.stop();
    m_timerBatteryTest.stop();
    m_engine.setPollPlan(m_planBefore);
}

void DischargeRun::stop(EndReason reason)
{
    if (!m_running)
        return;
    stopClocks();
    m_endReason = reason;
    {
        LinkHold hold(m_engine);
        m_engine.SendLoadWriteCMD(addr::CmdInputOff, kWriteWaitMs);
    }
    emit ended(reason);
}

void DischargeRun::abandon()
{
    if (m_running)
        stopClocks();
}

void DischargeRun::TimerBatteryTestTimer()
{
    m_timerBatteryTest.stop();
    const int next = nextStep(m_currentStep, int(m_steps.size()), m_para.CheckTestRepeat);
    if (next == 0)
        return; // one step, or the last without repeat: its current stays
    m_currentStep = next;
    {
        LinkHold hold(m_engine);
        if (!m_running)
            return; // ended while the line came free
        writeStepCurrent();
        // The battery-test command switches the input on: a test that ended during the write
        // (the link was lost meanwhile) has its input switched off again, last.
        if (!m_running)
            m_engine.SendLoadWriteCMD(addr::CmdInputOff, kWriteWaitMs);
    }
    // Each step is held from its own write.
    if (m_running)
        m_timerBatteryTest.start(GetTestDelayTime(m_steps, m_currentStep));
}

void DischargeRun::TimerGetRunTimeTimer()
{
    emit runTimeChanged(elapsedMs() / 1000);
    if (!m_running)
        m_timerGetRunTime.stop();
}

void DischargeRun::TimerTestEndConditionTimer()
{
    const LoadState &load = m_engine.loadState();
    const EndReason reason =
        endConditionMet(m_para, load.measV, double(elapsedMs()) / 1000.0, load.battCapacity);
    if (reason == EndReason::None)
        return;
    if (reason == EndReason::TimeUp) {
        m_timerGetRunTime.stop();
        emit runTimeChanged(m_para.TotalRunSeconds());
    }
    stop(reason);
}

} // namespace discharge
