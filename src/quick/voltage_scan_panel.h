#pragma once
// VoltageScanPanel: the scan group of the quick-set page (PanelVoltageScanMain). It steps the set
// value of the current mode from a start to a stop value in equal steps through the knob and the
// set-value write, holding each point for a fixed delay, and shows its progress on the shared run
// gauge. Start, stop, step and delay are kept per mode in the ScanPara section of syscfg.ini and
// saved on every operator edit of the four inputs.
//
// Idle → running (Run accepted) ⇄ paused (Pause / Resume) → idle (Stop, or the tick after the last
// point). Stop sends nothing: the load keeps the last value written.

#include "quick/scan_plan.h"
#include "quick/scan_settings.h"

#include "runview/run_session.h"

#include <QObject>
#include <QTimer>

class FrontPanel;
class MainShell;
class NumericInput;
class ProgramRunGauge;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;
class SevenSegmentDisplay;
struct AppContext;

class VoltageScanPanel : public QObject
{
    Q_OBJECT

public:
    // `panel` is PanelVoltageScanMain; its controls are built inside it.
    VoltageScanPanel(AppContext &context, MainShell &shell, FrontPanel &frontPanel, ProgramRunGauge &gauge,
                     QWidget *panel, QObject *parent = nullptr);

    ScanSettings &settings() { return m_settings; }
    bool ScanRunning() const { return m_session.running(); }
    bool paused() const { return m_session.paused(); }
    const ScanPlan &plan() const { return m_plan; }
    std::int32_t ScanStepNow() const { return m_stepNow; }
    QTimer &TimerVoltageScan() { return m_session.timer(); }

    void ReadScanPara();
    void WriteScanPara();
    // The inputs follow the current mode: MAX as the upper bound of start, stop and step, then the
    // mode's stored values (the inputs clamp what they show; the stored values stay).
    void SetScanPara();

    void ButtonVoltageRunClick();
    void ButtonVoltagePauseClick();
    void ButtonVoltageStopClick();
    void TimerVoltageScanTimer();
    void ChangeLanguage(int language);

private:
    // An operator's edit of one input: stored into the current mode's field and saved.
    void inputChangedByUser(double ScanModeSettings::*field, double value);
    void showUnits();
    void showPauseCaption();

    AppContext &m_ctx;
    MainShell &m_shell;
    FrontPanel &m_front;
    QWidget *m_panel;
    QLabel *m_caption;
    QLabel *m_inputLabels[4] = {};
    QLabel *m_unitLabels[4] = {};
    NumericInput *m_start;
    NumericInput *m_stop;
    NumericInput *m_step;
    NumericInput *m_delay;
    QPushButton *m_runButton;
    QPushButton *m_pauseButton;
    QPushButton *m_stopButton;
    QFrame *m_scanning;
    QLabel *m_scanningLabels[3] = {};
    QLabel *m_stepCountValue;
    QLabel *m_stepNowValue;
    SevenSegmentDisplay *m_stepDisplay;
    RunSession m_session;

    ScanSettings m_settings;
    ScanPlan m_plan;
    std::int32_t m_stepNow = 0;
    int m_language = 1;
};
