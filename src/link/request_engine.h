#pragma once
// RequestEngine: the only path to the load.
//
// It sends one request frame at a time, remembers which answer it expects (LinkState::pending),
// lets the caller wait for that answer while the event loop keeps running, gathers the bytes the
// serial port delivers, checks and decodes them into LoadState, and gives up on a request after
// 300 ms. A 10 ms poll keeps LoadState current; two small timers turn the link's health into the
// status bar text and the TX/RX lamp phases.
//
// Everything runs on the GUI thread. The engine knows no widgets: the windows connect to its
// signals directly, so a decoded answer reaches the displays before the next event is handled.

#include "link/load_state.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

class Dialogs;

Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcLinkFrames)

class RequestEngine : public QObject
{
    Q_OBJECT

public:
    RequestEngine(LoadState &load, RunFlags &runFlags, QObject *parent = nullptr);
    ~RequestEngine() override;

    LinkState &linkState() { return m_link; }
    const LinkState &linkState() const { return m_link; }
    LoadState &loadState() { return m_load; }
    QSerialPort &port() { return m_port; }

    // The slave address: the low byte of the configured value, so any 0..255 is sent as given.
    void setAddress(int address) { m_address = std::uint8_t(address & 0xFF); }
    std::uint8_t address() const { return m_address; }
    // 0 Chinese, 1 English: picks the status and message texts.
    void setLanguage(int language);
    int language() const { return m_language; }

    // Opens the port with 8 data bits, 1 stop bit, no flow control, DTR on, RTS off. Parity 0 none,
    // 1 odd, 2 even; any other value keeps the previous parity. False when it could not be opened.
    // The fastest rate a serial line is set to (Linux names none above it). A rate beyond it, or
    // not above 0, is no setting of a port: openPort refuses it as it refuses a missing port.
    static constexpr qint64 MaxBaudRate = 4'000'000;
    bool openPort(const QString &name, qint64 baud, int parity);
    void closePort();
    // Blocks until every byte handed to the port has left it, or `ms` passed: the frame that hands
    // the load back to its front panel must leave before the program ends.
    bool flushOutput(int ms);
    bool isPortOpen() const { return m_port.isOpen(); }

    // The link operations. `wait` is the longest time in ms the call waits for the answer while
    // the event loop runs; 0 sends and returns at once. A second request ("then") waits on its own.
    void SendLoadReadModeAndMODEL(int wait);
    void SendLoadReadUI(int wait);
    void SendLoadReadVCPMAX(int wait);
    void SendLoadReadPreSetVCRP(int wait);
    void SendLoadReadRemoteRWLockSenseState(int wait);
    void SendLoadReadOVOCOPOTRVUNREGState(int wait);
    void SendLoadReadOutputState(int wait);
    void SendLoadReadBatteryCapacity(int wait);
    void SendLoadSetRemoteState(bool on, int wait);
    void SendLoadSetRWLockState(bool localAllowed, int wait);
    void SendLoadSetTriggerState(bool on, int wait);
    void SendLoadSetSenseState(bool remote, int waitCoil, int waitCommand);
    void SendLoadWriteCMD(int code, int wait);
    void SendLoadWriteXRAMFloat(int reg, int command, double value, int waitWrite, int waitCommand);
    void SendLoadSetVCPMAX(int waitWrite, int waitCommand, double uMax, double iMax, double pMax);
    void SendLoadSetBatteryVoltageCapacity(int wait, double voltage, double capacity);
    void SendLoadSetDynamicModePara(int trigger, int waitWrite, double levelA, double widthA, double rising,
                                    double levelB, double widthB, double falling, int waitCommand);

    // Sends one frame and waits for its answer. With the port closed nothing happens at all.
    void SendDataToCommPort(const QByteArray &frame, RequestKind kind, int wait);

    // The three waits run a nested event loop; each returns as soon as its condition holds or the
    // time is up. WaitPumping ends on closing, WaitForReply on an answer or closing, WaitWhileBusy
    // when nothing is outstanding.
    void WaitPumping(int ms);
    void WaitForReply(int ms);
    void WaitWhileBusy(int ms);

    // The serial port's receive event: bytes in any split.
    void CommLoadReceiveData(const QByteArray &bytes);

    // True (after an error box) when the load is not answering: callers then abandon their action.
    bool MessageDlgCommFailed(Dialogs &dialogs) const;
    void SetStatusBarComm();
    QString statusBarCommText() const { return m_statusText; }

    // Polling: the timer runs from the end of a successful connect until the program closes.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return m_timerAutoRead.isActive(); }
    // Delays only the next poll: the tick sets the interval back to 10 ms.
    void delayNextPoll(int ms);

    // The program is closing: every wait ends at once and the poll sends nothing more.
    void setClosing();

    bool txLamp() const { return m_txLamp; }
    bool rxLamp() const { return m_rxLamp; }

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
    // Every frame with a good CRC, decoded or not, with the kind it completed.
    void answerAccepted(const QByteArray &frame, RequestKind kind);

    void statusBarCommChanged(const QString &text);
    void lampsChanged(bool tx, bool rx);
    // Every 450 ms: the indicator lamps of the front panel follow LoadState.
    void indicatorRefresh();
    // The open port failed (device gone, read or resource error) and has been closed.
    void portFailed(const QString &errorText);

    // Internal: one of the waits' conditions may have changed.
    void waitConditionChanged();

private:
    template <typename Condition> void waitUntil(int ms, Condition done);
    void decode(const QByteArray &frame);
    void TimerCommTimeOutTimer();
    void TimerCommStateTimer();
    void TimerAutoReadVCRPTimer();
    void TimerTXRXTimer();
    void setLamps(bool tx, bool rx);
    void onPortError(QSerialPort::SerialPortError error);

    LoadState &m_load;
    RunFlags &m_run;
    LinkState m_link;
    QSerialPort m_port;
    QTimer m_timerCommTimeOut;
    QTimer m_timerCommState;
    QTimer m_timerTXRX;
    QTimer m_timerAutoRead;
    std::uint8_t m_address = 1;
    int m_language = 1;
    QString m_statusText;
    bool m_txLamp = false;
    bool m_rxLamp = false;
};

// Takes the link for a caller that talks to the load itself: stops the poll and lets an
// outstanding poll request finish; the poll resumes when the guard goes out of scope.
class ExclusiveLink
{
public:
    explicit ExclusiveLink(RequestEngine &engine) : m_engine(engine)
    {
        m_engine.linkState().pollEnabled = false;
        m_engine.WaitWhileBusy(200);
    }
    ~ExclusiveLink() { m_engine.linkState().pollEnabled = true; }
    ExclusiveLink(const ExclusiveLink &) = delete;
    ExclusiveLink &operator=(const ExclusiveLink &) = delete;

private:
    RequestEngine &m_engine;
};
