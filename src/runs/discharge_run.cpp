#include "runs/discharge_run.h"

#include "link/address_map.h"
#include "link/frames.h"
#include "link/request_engine.h"

#include <QScopeGuard>
#include <utility>

namespace discharge {

namespace {
constexpr int kWriteWaitMs = 160;
constexpr int kSettleMs = 500;
constexpr int kRunTimeMs = 1000;
constexpr int kEndCheckMs = 100;
constexpr int kEndRetryMs = 200; // between the tries of a refused or unanswered input-off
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
    // A load whose protection trips drops its input: the battery is no longer discharged as the
    // test says, and the test ends with that reason.
    connect(&m_engine, &RequestEngine::faultsDecoded, this, &DischargeRun::watchProtection);
    // A capacity the load refuses to read leaves the capacity end unwatched and the records empty:
    // a few refusals in a row end the test (a silent load ends it as a lost link).
    connect(&m_engine, &RequestEngine::capacityDecoded, this, [this] { m_capacityReadFailures = 0; });
    connect(&m_engine, &RequestEngine::requestRefused, this, &DischargeRun::capacityReadFailed);
}

void DischargeRun::capacityReadFailed(RequestKind kind)
{
    if (kind != rkBattCapacity || !m_running || ++m_capacityReadFailures < kReadFailuresToEnd)
        return;
    m_capacityReadFailures = 0;
    // Out of the receive handler first; then the test ends as Stop ends it.
    QMetaObject::invokeMethod(
        this, [this] { stop(EndReason::ReadsFailed); }, Qt::QueuedConnection);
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
    if (m_running || starting() || !m_engine.commOk() || m_engine.closing())
        return false;
    m_engine.loadState().battCapacity = 0;
    m_currentStep = 1;
    m_endReason = EndReason::None;
    m_endConfirmed = false;
    m_capacityReadFailures = 0;
    m_protectionStop = false;
    m_tripped = LoadState();
    m_startToken = new QObject(this);
    // The battery test's own frames (start, steps, end) share one target: a stop replaces a step
    // that has not had its turn.
    m_engine.run(LinkTarget::BatteryRun, m_startToken, startSteps(prepare));
    return true;
}

LinkSequence DischargeRun::startSteps(std::function<bool()> prepare)
{
    const std::uint8_t a = m_engine.address();
    m_writesConfirmed = true;
    // 1. The load's own end voltage is the safe voltage (0 when the test ends otherwise): the test
    // ends itself, and a load left alone stops there too. Its capacity count starts from 0.
    confirm(co_await m_engine.request(
        frame::setBatteryVoltageCapacity(a, float(loadEndVoltage(m_para)), 0.0f), rkWriteAck, kWriteWaitMs));
    // 2. The first step's current with the battery-test command.
    co_await stepCurrentSteps();
    m_testStarted = true;
    // 3. The input goes on.
    confirm(co_await m_engine.request(frame::writeCommand(a, addr::CmdInputOn), rkWriteAck, kWriteWaitMs));
    m_startTick.start();
    // 4. Half a second for the load to settle, then its voltage under the current.
    co_await LinkPause{kSettleMs};
    co_await m_engine.request(frame::readUI(a), rkMeasUI, kWriteWaitMs);
    // 5. The run counts as running and the poll reads the capacity.
    m_running = true;
    m_planBefore = m_engine.pollPlan();
    PollPlan plan = m_planBefore;
    plan.capacity = true;
    m_engine.setPollPlan(plan);
    m_timerGetRunTime.start();
    // 6. The checks begin once the line is let go: preparing them may ask the operator.
    QMetaObject::invokeMethod(
        m_startToken, [this, prepare] { beginChecks(prepare); }, Qt::QueuedConnection);
}

void DischargeRun::beginChecks(const std::function<bool()> &prepare)
{
    // Called by the token itself: it goes once this call is through.
    std::exchange(m_startToken, nullptr)->deleteLater();
    const auto finished = qScopeGuard([this] { emit startFinished(); });
    if (!m_running) // ended while the line came free
        return;
    if (!m_engine.commOk()) {
        stop(EndReason::LinkLost); // the load fell silent while it was started
        return;
    }
    if (prepare && !prepare())
        return;
    if (!m_running) // ended while it was prepared
        return;
    m_startVoltage = m_engine.loadState().measV;
    m_timerTestEndCondition.start();
    m_timerBatteryTest.start(GetTestDelayTime(m_steps, m_currentStep));
}

LinkSequence DischargeRun::stepCurrentSteps()
{
    const std::uint8_t a = m_engine.address();
    const int step = m_currentStep;
    const double current = GetTestCurrent(m_steps, step, m_ccMax ? m_ccMax() : 0.0);
    confirm(co_await m_engine.request(frame::writeFloat(a, addr::RegISet, float(current)), rkWriteAck,
                                      kWriteWaitMs));
    confirm(
        co_await m_engine.request(frame::writeCommand(a, addr::CmdBatteryTest), rkWriteAck, kWriteWaitMs));
    emit stepApplied(step, current);
}

void DischargeRun::confirm(const Reply &reply)
{
    m_writesConfirmed = m_writesConfirmed && reply->ok();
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
    if (m_engine.closing()) {
        emit ended(reason); // nothing leaves any more but the hand-back
        return;
    }
    m_engine.run(LinkTarget::BatteryRun, this, stopSteps(reason));
}

LinkSequence DischargeRun::stopSteps(EndReason reason)
{
    // The end is the load's answer to the input-off. A lost link is not tried again here: the
    // window sends it once more when the load answers again.
    const int tries = reason == EndReason::LinkLost ? 1 : kEndTries;
    m_endConfirmed = false;
    for (int n = 0; n < tries && !m_endConfirmed; ++n) {
        if (n > 0)
            co_await LinkPause{kEndRetryMs};
        const Reply reply = co_await m_engine.request(
            frame::writeCommand(m_engine.address(), addr::CmdInputOff), rkWriteAck, kWriteWaitMs);
        m_endConfirmed = reply->ok();
    }
    emit ended(reason);
}

void DischargeRun::abandon()
{
    delete m_startToken;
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
    m_engine.run(LinkTarget::BatteryRun, this, nextStepSteps());
}

LinkSequence DischargeRun::nextStepSteps()
{
    if (!m_running)
        co_return; // ended while the line came free
    co_await stepCurrentSteps();
    // Each step is held from its own write. The battery-test command switches the input on: a
    // test that ended during the write has its input-off waiting for the line, and it follows.
    if (m_running)
        m_timerBatteryTest.start(GetTestDelayTime(m_steps, m_currentStep));
}

void DischargeRun::TimerGetRunTimeTimer()
{
    emit runTimeChanged(elapsedMs() / 1000);
    if (!m_running) {
        m_timerGetRunTime.stop();
        return;
    }
    // The poll reads the capacity on every other turn, which leaves its own read of the protection
    // flags no turn: the run asks for them itself, between the poll's reads.
    if (!m_engine.closing())
        m_engine.send(
            m_engine.request(frame::readFaultState(m_engine.address()), rkFaultCoils, kWriteWaitMs));
}

void DischargeRun::watchProtection()
{
    const LoadState &load = m_engine.loadState();
    const bool tripped = load.faultOC || load.faultOV || load.faultOP || load.faultOT || load.faultRV;
    if (!m_running || m_protectionStop || !tripped)
        return;
    m_protectionStop = true;
    // The reason is the flags that tripped, whatever the load reports by the time the run ends.
    const LoadState seen = load;
    // Out of the receive handler first; then the test ends as Stop ends it.
    QMetaObject::invokeMethod(
        this,
        [this, seen] {
            if (!m_running)
                return; // ended meanwhile
            m_tripped = seen;
            stop(EndReason::ProtectionTripped);
        },
        Qt::QueuedConnection);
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
