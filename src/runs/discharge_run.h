#pragma once
// DischargeRun: a battery discharge through the load, without widgets. It puts the load into
// its battery-test mode at the first step's current and switches the input on, walks the list
// of steps on its step clock (repeating it when asked), reads the discharged capacity with the
// poll while it runs, reads the load's protection flags once a second, checks the end condition
// every 100 ms and ends the test with the input off and the reason it ended: a protection that
// trips ends it too. The battery window shows and records what it does (the readings
// come with the engine's signals); loadctl prints and logs it.
//
// The start sequence: the load's battery registers written (its own end voltage: the safe voltage
// when the test watches it, else 0; capacity 0), the first
// step's current written with the battery-test command, the input switched on, then half a
// second for the load to settle and its voltage read before the checks begin. It holds the line
// from its first frame to the reading; a step's write and the input-off of the end do the same.

#include "link/link_sequence.h"
#include "link/load_state.h"
#include "runs/discharge_rules.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class RequestEngine;

namespace discharge {

class DischargeRun : public QObject
{
    Q_OBJECT

public:
    // `ccMax`: the load's maximum current, read when a step's current is written.
    DischargeRun(RequestEngine &engine, std::function<double()> ccMax, QObject *parent = nullptr);
    ~DischargeRun() override;

    void setPara(const DischargePara &para) { m_para = para; }
    const DischargePara &para() const { return m_para; }
    // The list of steps; an empty list runs as one step of 0 A.
    void setSteps(const QList<DischargeStep> &steps);
    const QList<DischargeStep> &steps() const { return m_steps; }

    // Queues the start sequence; startFinished() follows once it is through. False, with nothing
    // sent, when the load is not answering or a test starts or runs already. `prepare` runs once
    // the load discharges, the run counts as running and the line is let go, before the start
    // voltage is taken and the end check and step clock are armed (the battery window prepares its
    // record there); when it returns false the start ends at that point and only stop() ends the
    // run.
    bool start(const std::function<bool()> &prepare = {});
    // The start sequence is queued or running.
    bool starting() const { return m_startToken != nullptr; }
    // The load answered every write of the start (and of the steps since).
    bool writesConfirmed() const { return m_writesConfirmed; }
    // The test ends: the clocks stop, the poll goes back to its plan before the run, and the
    // input is switched off; ended() follows the load's answer. The load stays in its
    // battery-test mode. Nothing happens when no test runs.
    void stop(EndReason reason = EndReason::StoppedByOperator);
    // The run ends without a frame (its window closes): a start under way ends at its next step,
    // and the caller gives the load back its state.
    void abandon();

    bool batteryTestRunning() const { return m_running; }
    // Set once the start sequence put the load into battery mode.
    bool TestStarted() const { return m_testStarted; }
    int CurrentStep() const { return m_currentStep; }
    double startVoltage() const { return m_startVoltage; }
    // Since the input was switched on.
    qint64 elapsedMs() const { return m_startTick.isValid() ? m_startTick.elapsed() : 0; }
    EndReason endReason() const { return m_endReason; }
    // The load answered the input-off of the last end: it no longer discharges. A refused or
    // unanswered input-off is tried kEndTries times in all, 200 ms apart, before the end is told.
    bool endConfirmed() const { return m_endConfirmed; }
    static constexpr int kEndTries = 3;
    // Capacity reads refused in a row that end the test.
    static constexpr int kReadFailuresToEnd = 5;
    // The load's state when a protection ended the test: its flags say which tripped.
    const LoadState &trippedState() const { return m_tripped; }

    QTimer &TimerBatteryTest() { return m_timerBatteryTest; }
    QTimer &TimerGetRunTime() { return m_timerGetRunTime; }
    QTimer &TimerTestEndCondition() { return m_timerTestEndCondition; }

signals:
    // A step's current went to the load (the first one by the start sequence).
    void stepApplied(int step, double current);
    // Every second while running, and the set run time when the time condition ends the test.
    void runTimeChanged(qint64 seconds);
    // The test ended, after the load answered the input-off command (or did not, after its tries:
    // endConfirmed() then says the load may still discharge).
    void ended(EndReason reason);
    // The start sequence is through: the test runs, or ended during the start.
    void startFinished();

private:
    void TimerBatteryTestTimer();
    void TimerGetRunTimeTimer();
    void TimerTestEndConditionTimer();
    LinkSequence startSteps(std::function<bool()> prepare);
    void beginChecks(const std::function<bool()> &prepare);
    LinkSequence stepCurrentSteps();
    LinkSequence nextStepSteps();
    LinkSequence stopSteps(EndReason reason);
    void stopClocks();
    void watchProtection();

    RequestEngine &m_engine;
    std::function<double()> m_ccMax;
    DischargePara m_para;
    QList<DischargeStep> m_steps{DischargeStep{}};
    QTimer m_timerBatteryTest;
    QTimer m_timerGetRunTime;
    QTimer m_timerTestEndCondition;
    QElapsedTimer m_startTick;
    PollPlan m_planBefore;
    int m_currentStep = 1;
    double m_startVoltage = 0;
    void confirm(const Reply &reply);
    bool m_writesConfirmed = false;
    bool m_running = false;
    bool m_testStarted = false;
    EndReason m_endReason = EndReason::None;
    LoadState m_tripped;
    bool m_protectionStop = false; // a trip was seen; the run ends once out of the receive handler
    bool m_endConfirmed = false;
    int m_capacityReadFailures = 0; // in a row
    void capacityReadFailed(RequestKind kind);
    // Owns the start sequence while it is queued or runs: deleting it ends the start.
    QPointer<QObject> m_startToken;
};

} // namespace discharge
