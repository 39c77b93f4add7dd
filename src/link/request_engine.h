#pragma once
// RequestEngine: the only path to the load.
//
// The line scheduler: a state machine on the GUI thread. One request is on the line at a time, and
// the line is its own until its answer came or until its late answer can no longer arrive (its
// time-out and the answer's time on the wire); then the line stays silent for 3.5 characters
// (1.75 ms above 19200 baud) and whatever arrived meanwhile is thrown away before the next request.
// So no answer is ever credited to a request by the clock: an answer is the request's when its
// bytes fit the request (FrameAssembler), and a request's late answer can never meet the next one.
// Requests wait in a queue; every request gets a reply (LinkReply) that finishes with the answer,
// decoded into LoadState, or fails: no answer in time, an exception answer (at once), the port gone,
// the close. A write that goes unanswered is sent again, up to numberOfRetries() more times, before
// its reply fails; a read is not (the next poll is its retry). The Poller keeps LoadState current
// while nobody else uses the line.
//
// A multi-frame action is a LinkSequence: it holds the line from its first frame to its last, with
// its waits as timed steps. Operator actions enter as sequences through run(): one that arrives
// while the line is in use waits its turn, the latest per target, so nothing the operator did is
// lost and no two actions' frames mix. Once the close begins, sequences end at their next step
// and nothing leaves but the frame that hands the load back.
//
// The engine knows no widgets and no operator texts: the windows connect to its signals directly,
// so a decoded answer reaches the displays before the next event is handled.

#include "link/answer_decoder.h"
#include "link/frame_assembler.h"
#include "link/frame_trace.h"
#include "link/link_reply.h"
#include "link/link_sequence.h"
#include "link/load_state.h"
#include "link/poller.h"
#include "link/transport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// What an operator action changes on the load. While the line is held, the latest action per
// target waits for its turn; an earlier one for the same target is replaced by it.
enum class LinkTarget {
    SetPoint, // the mode and set value the front panel shows
    RemoteSwitch,
    InputSwitch,
    ShortSwitch,
    LockSwitch,
    SenseSwitch,
    Dynamic,
    Trigger,
    Connect,
    RunEnd,     // a run that the load's protection ends
    BatteryRun, // the battery test's start, steps and stop: a stop replaces a step not yet sent
};

Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcLinkFrames)

class RequestEngine : public QObject
{
    Q_OBJECT

public:
    // On the serial port.
    explicit RequestEngine(LoadState &load, QObject *parent = nullptr);
    RequestEngine(LoadState &load, std::unique_ptr<Transport> transport, QObject *parent = nullptr);
    ~RequestEngine() override;

    enum class Phase { Idle, Awaiting, Closing };
    Phase phase() const;

    LoadState &loadState() { return m_load; }
    Transport &transport() { return *m_transport; }
    // The load answered recently.
    bool commOk() const { return m_link.commOk; }
    // The close has begun.
    bool closing() const { return m_link.closing; }
    // The answer the engine waits for; rkNone when nothing is on the wire.
    RequestKind pending() const { return m_link.pending; }
    // The bytes gathered for the request in flight that do not make its answer yet.
    QByteArray gathered() const { return m_assembler.gathered(); }
    // Whether the line echoes every request, as learnt since the port was opened.
    FrameAssembler::Echo lineEcho() const { return m_assembler.echo(); }
    // Nothing is on the line, no write waits to be sent again, no sequence holds it, and the
    // silence after the last frame is over: a request sent now leaves at once.
    bool lineIsFree() const { return !lineInUse(); }
    // The poll may use the line (it pauses while a sequence holds it).
    bool pollEnabled() const { return m_link.pollEnabled; }

    // The slave address: the low byte of the configured value, so any 0..255 is sent as given.
    void setAddress(int address)
    {
        m_address = std::uint8_t(address & 0xFF);
        m_poller.setAddress(m_address);
    }
    std::uint8_t address() const { return m_address; }

    // Opens the port with 8 data bits, 1 stop bit, no flow control, DTR on, RTS off. Parity 0 none,
    // 1 odd, 2 even; any other value keeps the previous parity. The device is opened under its
    // real path and locked, so two programs never share one line under two names. False when it
    // could not be opened; openError() then says why.
    // The fastest rate a serial line is set to (Linux names none above it). A rate beyond it, or
    // not above 0, is no setting of a port: openPort refuses it as it refuses a missing port.
    static constexpr qint64 MaxBaudRate = 4'000'000;
    bool openPort(const QString &name, qint64 baud, int parity);
    QString openError() const { return m_openError; }
    // The device's path when the last openPort failed because this user may not read and write it
    // (not in the group that owns it); empty otherwise.
    QString openDeniedDevice() const { return m_openDeniedDevice; }
    void closePort();
    // How often an unanswered write is sent again before its reply fails (0 .. 10; 3 by default).
    static constexpr int DefaultRetries = 3;
    static constexpr int MaxRetries = 10;
    void setNumberOfRetries(int retries) { m_retries = std::clamp(retries, 0, MaxRetries); }
    int numberOfRetries() const { return m_retries; }
    // The silence between two frames on the line: 3.5 characters, at least 1.75 ms above 19200 baud.
    int silenceUs() const;
    bool isPortOpen() const { return m_transport->isOpen(); }

    // ---- requests, replies and sequences
    // A request of `kind` with `frame`, for a sequence to co_await or for send().
    LinkRequest request(const QByteArray &frame, RequestKind kind, int waitMs) const
    {
        return {frame, kind, waitMs};
    }
    // Sends `request` when the line is free (no sequence holds it, nothing is on the wire) and
    // returns its reply at once. With the port closed or the close begun the reply has failed.
    Reply send(const LinkRequest &request);
    // Runs `sequence` once the line is free; at once when it is free now. An earlier sequence for
    // the same target that has not started yet is replaced (the latest action per target wins);
    // the targets keep the order they were first asked for. A sequence whose `owner` is destroyed
    // ends at its next step, as every sequence does once the close begins.
    void run(LinkTarget target, QObject *owner, LinkSequence sequence);
    // Sequences running or waiting for the line.
    int sequences() const { return int(m_runs.size()); }
    // Sequences running or waiting for the line for `target`.
    int sequencesFor(LinkTarget target) const;
    // A new attempt to reach the load: until it answers again, it counts as silent (the windows
    // are not told; they hear of it when it answers).
    void forgetAnswering() { m_link.commOk = false; }

    // The serial port's receive event: bytes in any split.
    void CommLoadReceiveData(const QByteArray &bytes);

    // Tells the windows whether the load is answering, when that differs from what they last heard.
    void SetStatusBarComm();

    // Polling: the timer runs from the end of a successful connect until the program closes.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return m_poller.isActive(); }
    // What the poll reads besides voltage and current.
    void setPollPlan(const PollPlan &plan) { m_poller.setPlan(plan); }
    const PollPlan &pollPlan() const { return m_poller.plan(); }
    // Delays only the next poll: the tick sets the interval back to 10 ms.
    void delayNextPoll(int ms);

    // The program is closing: every wait ends at once, waiting actions are forgotten, and no
    // frame leaves any more but the one handBack() sends.
    void setClosing();
    // Sends the frame that returns the load to its front panel, once, when the load is answering,
    // as soon as the line is free (the request on it answered or its time up, and the silence
    // after it), and lets it leave the port and the line without blocking. handedBack() follows
    // when the frame has left, or at once when there is none to send.
    void handBack();
    bool handBackDone() const { return m_handBack == HandBack::Done || m_handBack == HandBack::NotNeeded; }

signals:
    // Decoded answers. LoadState is already updated when these are emitted.
    void modeModelDecoded(int modelCode);
    void measurementsDecoded(double v, double i, double r, double p);
    void maximaDecoded(double ccMax, double cvMax, double cwMax);
    void presetsDecoded();
    void controlCoilsDecoded();
    void inputStateDecoded();
    // `inputForcedOff`: an OV, OC or OP flag switched the input off.
    void faultsDecoded(bool inputForcedOff);
    void capacityDecoded(double capacity);
    // Every answer that fitted the request in flight, decoded or not, with the kind it completed.
    void answerAccepted(const QByteArray &frame, RequestKind kind);
    // A frame handed to the port.
    void requestSent(const QByteArray &frame, RequestKind kind);
    // A sequence ended with an exception when it ran.
    void actionFailed(const QString &message);

    // The load answers again (true) or has stopped answering (false).
    void commStateChanged(bool ok);
    // A request went unanswered for its whole time-out.
    void requestTimedOut(RequestKind kind);
    // The load refused a request with an exception answer and did not carry it out.
    void requestRefused(RequestKind kind);
    // The open port failed (device gone, read or resource error) and has been closed.
    void portFailed(const QString &errorText);
    // The hand-back is done: its frame has left the port, or there was nothing to hand back.
    void handedBack();

private:
    friend struct LinkSequence::FinalAwaiter;
    friend struct LinkSequence::RequestAwaiter;
    friend struct LinkSequence::PauseAwaiter;
    struct Request
    {
        LinkRequest request;
        Reply reply;           // none for a poll
        std::uint64_t run = 0; // the sequence it belongs to; 0 for none
    };
    struct InFlight
    {
        QByteArray frame;
        RequestKind kind = rkNone;
        Reply reply;
        std::uint64_t run = 0;
        int retriesLeft = 0;
        int timeOutMs = 0;
    };
    // The line: free, a request on it awaiting its answer, a timed-out request's late answer that
    // may still arrive, or the silence after a frame.
    enum class Line { Free, Awaiting, Holding, Silent };
    struct Run
    {
        LinkTarget target;
        QPointer<QObject> owner;
        bool owned = false;
        LinkSequence::Handle root;
        bool started = false;
    };
    struct WaitingRun
    {
        LinkTarget target;
        std::uint64_t run = 0;
    };

    // Sequences' side: the awaiters call these.
    void sendFor(std::uint64_t run, const LinkRequest &request, const Reply &reply);
    void pauseFor(std::uint64_t run, int ms, std::coroutine_handle<> h);
    void resumeStep(std::uint64_t run, std::coroutine_handle<> h);
    void sequenceDone(std::uint64_t run, std::exception_ptr error);
    bool runAlive(const Run &run) const;
    void endRun(std::uint64_t run);

    void transmit(InFlight request);
    void finishInFlight(LinkReply::Error error, const QByteArray &answer);
    void pump();
    bool lineQuiet() const;
    bool lineInUse() const;
    bool pollMayGo() const;
    // The write waiting to be sent again fails with `error`.
    void dropRetry(LinkReply::Error error);
    bool mayTransmit(const Reply &reply);
    void takeAnswer(const QByteArray &frame);
    void takeException(const QByteArray &frame);
    void dropFrame(const QByteArray &frame, const char *why);
    void holdThenSilence(int holdMs);
    void startSilence();
    void lineTimerTimeout();
    void stopLine();
    void onTransportFailed(const QString &errorText);
    void failQueued(LinkReply::Error error);
    void decode(const QByteArray &frame);
    void traceAnswer(const QByteArray &frame, RequestKind kind, int decoded);
    void TimerCommTimeOutTimer();
    void TimerCommStateTimer();
    void discardWaitingInput();
    int wireTimeMs(int characters) const;
    qint64 wireTimeUs(int characters) const;

    LoadState &m_load;
    LinkState m_link;
    std::unique_ptr<Transport> m_transport;
    FrameAssembler m_assembler;
    QTimer m_timerCommTimeOut; // the request on the line: its time-out
    QTimer m_timerLine;        // the hold for a late answer, then the silence
    QElapsedTimer m_silenceClock;
    qint64 m_silenceNs = 0;
    QTimer m_timerCommState;
    Poller m_poller;
    std::uint8_t m_address = 1;
    int m_retries = DefaultRetries;
    int m_commShown = -1; // what the windows last heard: -1 nothing yet, 0 waiting, 1 answering
    QString m_openError;
    QString m_openDeniedDevice;
    Line m_line = Line::Free;
    std::optional<InFlight> m_inFlight;  // the request the line is held for (awaiting or holding)
    std::optional<InFlight> m_retry;     // a write sent again once the line is free
    std::deque<Request> m_requests;      // waiting to go, in order
    std::map<std::uint64_t, Run> m_runs; // sequences running or waiting
    std::uint64_t m_lineHolder = 0;      // the sequence that holds the line
    std::uint64_t m_nextRun = 1;
    std::uint64_t m_resuming = 0; // the sequence running now, if any
    enum class HandBack { NotAsked, Due, Draining, Done, NotNeeded };
    HandBack m_handBack = HandBack::NotAsked;
    void sendHandBack();
    void onDrained(bool ok);
    void handBackNotNeeded();
    QList<WaitingRun> m_waiting;         // sequences waiting for the line, in the order first asked
    std::unique_ptr<FrameTrace> m_trace; // only when the environment asks for one
};
