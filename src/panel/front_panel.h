#pragma once
// FrontPanel: the left part of the main window, the instrument itself. It owns the operation mode
// buttons and the per-mode ranges, the knob with its set-value and keypad displays and the one
// set-value write, the five state switches and the thirteen lamps, the live displays and the two
// trend plots with their context menus, and the hidden plot window they feed.
//
// It is a widget over the left part of the main window that owns all of these; the main window
// places it by pointer and the panel places its children, every one under its component name. It
// registers its function groups with the main window. It shows the operator's set-point (the
// context's OperatorSetPoint): the knob and displays follow its mode and value, and what the
// operator turns or types goes into it.

#include "common/app_context.h"
#include "link/request_engine.h"

#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class Knob;
class Led;
class MainShell;
class OperatorSetPoint;
class QAction;
class QFrame;
class QLabel;
class SampleStore;
class SevenSegmentDisplay;
class SwitchImage;
class TDisplayPlotForm;
class TrendPlot;
class ImageButton;
class QPushButton;
class QMenu;

class FrontPanel : public QWidget
{
    Q_OBJECT

public:
    // The thirteen indicator lamps and the TX/RX lamps of the link.
    enum Lamp {
        LampRV,
        LampOV,
        LampOC,
        LampOP,
        LampOT,
        LampCV,
        LampCC,
        LampCR,
        LampCW,
        LampRX,
        LampTran,
        LampTrigger,
        LampSense,
        LampUnreg,
        LampTX,
        kLampCount
    };

    FrontPanel(AppContext &context, MainShell &shell, QWidget *parent);
    ~FrontPanel() override;

    // ---- modes and limits
    int operationMode() const;
    // Makes `mode` (1 CV, 2 CC, 3 CR, 4 CW) current and re-dresses the panel; sends nothing.
    void SetLoadOperationMode(int mode);
    bool CwEntryPending() const;
    void ImageOperationModeCVClick();
    void ImageOperationModeCCClick();
    void ImageOperationModeCRClick();
    void ImageOperationModeCWClick();

    // ---- set-value entry
    Knob &knob() const { return *m_knob; }
    // The one set-value write as an operator action: the knob position becomes the mode's set
    // value and goes to the load with the mode command once the line is free. A later one that
    // comes before then replaces it, so what goes out is what the window shows at its turn.
    void iKnobVCRPPositionChangeFinished();
    // Puts `value` on the knob (clamped into 0..MAX) and writes it as an operator action.
    void applySetValue(double value);
    // The same write as steps of a caller's sequence, on the caller's hold of the line:
    //     co_await m_front.applySetValueSteps(value);
    // The value has gone out (and been answered or not) when the co_await returns. `confirmed`,
    // when given, ends true only when the load answered every frame.
    LinkSequence applySetValueSteps(double value, bool *confirmed = nullptr);
    QString KeypadEntry() const { return m_keypadEntry; }
    void keypadButtonClick(int number); // ButtonCustomSetValue1Click .. 12
    void ButtonCustomSetValueAffirmClick();
    void RefreshAnalogCustomSetValue();

    // ---- switches and lamps
    SwitchImage *ImageRemoteState() const { return m_switches[0]; }
    SwitchImage *ImageOutputState() const { return m_switches[1]; }
    SwitchImage *ImageShortCircuitState() const { return m_switches[2]; }
    SwitchImage *ImageRWLockState() const { return m_switches[3]; }
    SwitchImage *ImageSenseState() const { return m_switches[4]; }
    void SetImageControlState(SwitchImage *image, bool on);
    // The five switches show LoadState (after a connect).
    void showSwitchStates();
    Led *led(Lamp lamp) const { return m_leds[lamp]; }
    // Lit by the dynamic mode while it runs; flashed by its trigger.
    Led *iLedTran() const { return m_leds[LampTran]; }
    Led *iLedTrigger() const { return m_leds[LampTrigger]; }
    void ImageRemoteStateMouseDown(Qt::MouseButton button);
    void ImageOutputStateMouseDown(Qt::MouseButton button);
    void ImageShortCircuitStateMouseDown(Qt::MouseButton button);
    void ImageRWLockStateMouseDown(Qt::MouseButton button);
    void ImageSenseStateMouseDown(Qt::MouseButton button);

    // ---- readings and plots
    TrendPlot &iPlotCurrent() const { return *m_plotCurrent; }
    TrendPlot &iPlotVRP() const { return *m_plotVRP; }
    TDisplayPlotForm &plotWindow() const { return *m_plotWindow; }
    // The displays hold the last readings of a load that no longer answers.
    bool readingsStale() const { return m_readingsStale; }
    void iPlotCurrentDblClick();
    void iPlotVRPDblClick();

    void ChangeLanguage(int language);
    // Places the panel and everything in it for a main window of W × H.
    void layoutRegions(int windowWidth, int windowHeight);

signals:
    // The panel shows a mode (also when re-applied).
    void operationModeChanged(int mode);

private:
    QFrame *region(const char *name);
    void buildModes();
    void buildEntry();
    void buildSwitches();
    void buildReadings();
    void placeFace(int W, int H);
    void modeClick(int mode);
    void showReadings(double v, double i, double r, double p);
    void setReadingsStale(bool stale);
    void refreshIndicators();
    // Every 150 ms: TX and RX light for two beats in three while the port is open and the load
    // answers, and the indicator lamps follow LoadState at each first beat.
    void TimerTXRXTimer();
    void showLamps(bool tx, bool rx);
    void showPlotWindow(int source);
    TrendPlot *makeTrendPlot(QWidget *parent, const QString &name, bool vrp);
    void buildPlotMenu(TrendPlot *plot, const QString &menuName, const std::function<void()> &display);
    void applyPlotTexts(int language);
    // The panel dressed for the set-point's mode.
    void showMode(int mode);
    // The knob, the two displays and the keypad show the mode's unit.
    void showModeUnit(int mode);
    // The knob shows `value`; the set-point takes what it shows as the operator's entry.
    void showEntry(double value);
    // A write takes `value` at its turn: the displays show the value about to go out.
    void showWriting(int mode, double value);
    // A switch's action as a sequence, run when the line is free, with the switch held still
    // meanwhile. `steps` sets `answered` when the load answered its writes; when it did not, the
    // switches show again what the load has and, once the sequence has ended, the operator is told
    // that switch `index` did not reach position `on`.
    void switchAction(LinkTarget target, int index, bool on,
                      std::function<LinkSequence(bool *answered)> steps);
    LinkSequence switchSteps(int index, bool on, std::function<LinkSequence(bool *answered)> steps);
    LinkSequence remoteSteps(bool on, bool *answered);
    LinkSequence inputSteps(bool on, bool *answered);
    LinkSequence shortSteps(bool on, bool *answered);
    LinkSequence lockSteps(bool allowed, bool *answered);
    LinkSequence senseSteps(bool remote, bool *answered);
    void showKeypadValue(double value);
    // A value entered for the current mode: above its maximum, the notice line under the knob says
    // that the maximum was set instead, until a later write sets something else.
    void noteEnteredValue(double value);
    void showNotice();

    AppContext &m_ctx;
    OperatorSetPoint &m_setPoint;
    MainShell &m_shell;
    QSize m_layoutSize;
    int m_language = 1;

    QFrame *m_modePanel = nullptr;
    QFrame *m_keypadPanel = nullptr;
    QFrame *m_switchPanel = nullptr;
    ImageButton *m_modeButtons[4] = {};
    QLabel *m_modeCaptions[4] = {};
    QLabel *m_modeNameLabels[4] = {};
    QLabel *m_modeUnitLabels[4] = {};
    QLabel *m_switchOnLabels[5] = {};
    QLabel *m_switchOffLabels[5] = {};
    QLabel *m_realValueLabel = nullptr;
    QLabel *m_setValueLabel = nullptr;
    QLabel *m_noticeLabel = nullptr;
    Led *m_leds[kLampCount] = {};
    QLabel *m_lampLabels[kLampCount] = {};
    QAction *m_plotMenuActions[2][5] = {};
    Knob *m_knob = nullptr;
    SevenSegmentDisplay *m_realValue = nullptr;
    SevenSegmentDisplay *m_setValue = nullptr;
    SevenSegmentDisplay *m_keypadValue = nullptr;
    SevenSegmentDisplay *m_modeDisplays[4] = {};
    QLabel *m_realUnit = nullptr;
    QLabel *m_setUnit = nullptr;
    QLabel *m_keypadUnit = nullptr;
    QPushButton *m_keypadButtons[13] = {};
    SwitchImage *m_switches[5] = {};
    QTimer m_timerTXRX;
    int m_blinkPhase = 0;
    TrendPlot *m_plotCurrent = nullptr;
    TrendPlot *m_plotVRP = nullptr;
    TDisplayPlotForm *m_plotWindow = nullptr;

    bool m_writeWarningDue = false;
    void showConfirmedSetting(int mode);
    // The value last limited to the maximum, while the notice line tells of it.
    struct LimitNotice
    {
        bool shown = false;
        int mode = 0;
        double entered = 0;
        double maximum = 0;
    } m_limitNotice;
    QString m_keypadEntry;
    double m_keypadValueShown = 0;
    bool m_readingsShown = false;
    bool m_readingsStale = false;
    // Every answer's readings, once, for both trend plots and the plot window.
    std::shared_ptr<SampleStore> m_samples;
};
