#pragma once
// TBatteryTestForm: the battery discharge window. The operator keeps a list of discharge steps
// (current and hold time), chooses one end condition (safe voltage, run time or discharged
// capacity) and whether samples are saved. Start puts the load into its battery-test mode at the
// first step's current with the input on; the discharge run walks the list, the poll reads the
// capacity, and the window shows voltage, current, capacity, start voltage and run time and plots
// voltage and current against capacity. The test ends at its end condition, at Stop, or when the
// link is lost; the window says which, and a sample record file keeps one row per save period.
// The plot carries the plot window's picture toolbar (cursors, zoom, print, pictures, plot files).
//
// After a test the input stays off, and the main window shows it off. Closing the window gives the
// load back the main window's mode and set value with the input off; a Close during a test ends
// the test, its input off first. A protection of the load that trips ends the test and the window
// names it. The sample records end with the readings at the end of the test.

#include "battery/battery_para.h"
#include "power/sleep_inhibitor.h"
#include "runs/discharge_run.h"
#include "widgets/named_texts.h"

#include <QDialog>
#include <QTimer>

class FrontPanel;
class NumericInput;
class BatteryPlot;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class StepGrid;
class StepTableModel;
class TDataModule1;
class TrendPlot;
struct AppContext;

class TBatteryTestForm : public QDialog
{
    Q_OBJECT

public:
    TBatteryTestForm(AppContext &context, FrontPanel &frontPanel, TDataModule1 &dataModule, QWidget *parent);
    ~TBatteryTestForm() override;

    void ChangeLanguage(int language);

    // ---- the parameters
    void ReadBatteryTestPara();
    // Takes the controls into the fields and writes section BatteryTestPara.
    void WriteBatteryTestPara();
    const BatteryTestPara &para() const { return m_para; }

    // ---- handlers
    void ButtonStartClick();
    void ButtonStopClick();
    void ButtonReportClick();
    void ButtonCancelClick();
    void TeRadioTestSetSafeVoltageClick();
    void CheckRadioBoxSaveTimeClick();
    void EditTestDBNameExit();
    void AdvStringGridTestEditingDone(int row, int column);
    void TimerSaveTimeTimer();

    // Opens the sample query window; the main window supplies it.
    void setReportOpener(std::function<void(QWidget *parent)> open) { m_openReport = std::move(open); }

    bool batteryTestRunning() const { return m_run.batteryTestRunning(); }
    bool TestStarted() const { return m_run.TestStarted(); }
    discharge::DischargeRun &run() { return m_run; }
    QTimer &TimerSaveTime() { return m_timerSaveTime; }
    StepTableModel &steps() const { return *m_model; }
    TrendPlot &iPlotBattery() const { return *m_plot; }
    BatteryPlot &capacityPlot() const { return *m_capacityPlot; }
    // Why the last test ended, as the window shows it; empty before the first end.
    QString endText() const;

    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void buildPlot();
    void placeParts();
    QLabel *label(QWidget *parent, const char *name);
    void takeControls();
    void showPara();
    void setIdle(bool idle);
    QList<discharge::DischargeStep> listSteps() const;
    bool openRecords();
    void closeRecords();
    void onMeasurements(double v, double i);
    void onCapacity(double capacity);
    void onStartFinished();
    void storeSample();
    void showInputOff();
    QString endTextIn(int language) const;
    void onEnded(discharge::EndReason reason);
    void onCommState(bool ok);
    void showState(const QString &text, bool alarm);
    double ccMax() const;

    AppContext &m_ctx;
    FrontPanel &m_front;
    TDataModule1 &m_data;
    int m_language = 1;
    BatteryTestPara m_para;
    discharge::DischargeRun m_run;
    power::SleepInhibitor::Hold m_awake; // the computer stays awake while a test runs
    QTimer m_timerSaveTime;
    std::function<void(QWidget *)> m_openReport;
    bool m_recordsOpen = false;
    // The test ended on a lost link: when the load answers again it is told input off once more.
    bool m_confirmInputOff = false;
    QString m_endText;
    discharge::EndReason m_endReason = discharge::EndReason::None;
    bool m_endAlarm = false;
    // The load did not confirm the input-off of the end: it may still be discharging.
    bool m_endUnconfirmed = false;
    int m_savedSamples = 0;
    BatteryPlot *m_capacityPlot = nullptr;
    TrendPlot *m_plot = nullptr; // the capacity plot's, placed by the window's layout
    QLabel *m_state = nullptr;
    QFrame *m_monitor = nullptr;
    QList<QPair<QLabel *, QLabel *>> m_readouts; // title and value: V, I, capacity, start V, run time
    QFrame *m_listPanel = nullptr;
    QLabel *m_listTitle = nullptr;
    QTableWidget *m_table = nullptr;
    StepTableModel *m_model = nullptr;
    StepGrid *m_grid = nullptr;
    QCheckBox *m_repeat = nullptr;
    QFrame *m_endPanel = nullptr;
    QRadioButton *m_radioVoltage = nullptr;
    QRadioButton *m_radioTime = nullptr;
    QRadioButton *m_radioCapacity = nullptr;
    NumericInput *m_safeVoltage = nullptr;
    QSpinBox *m_hours = nullptr;
    QSpinBox *m_minutes = nullptr;
    QSpinBox *m_seconds = nullptr;
    NumericInput *m_capacity = nullptr;
    QFrame *m_savePanel = nullptr;
    QCheckBox *m_save = nullptr;
    QSpinBox *m_saveInterval = nullptr;
    QLineEdit *m_dbName = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_report = nullptr;
    QPushButton *m_cancel = nullptr;
    NamedTexts m_texts; // the controls that show a text of the window's table
};
