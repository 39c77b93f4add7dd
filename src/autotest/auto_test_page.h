#pragma once
// AutoTestPage: the third page of the main window, the automatic test. A table of up to 200 steps,
// each a mode (CV, CC, CR, CW or SHORT), a set value, the quantity to measure (V, C, R or W), an
// upper and a lower limit and a hold time. A run sets the load to each step in turn, measures the
// chosen quantity at the end of the step's hold, writes the value and "Pass" or "Fail" into the
// table, stores the run in the result database and announces the verdict; Step does the same for
// the selected step alone. Stop, and the end of every run and step, hands the load back to the
// front panel's setting.
//
// PanelTestSetMain holds the step count, the table and the batch editor; PanelTestRunMain the run
// controls, the database name, the schemes and the records. While a run or step goes on every
// function group of the main window is locked but the run panel.
//
// The run itself is TestRun's: the page gives it the table's steps when Run or Step is pressed and
// shows what it does (each step's value as sent, its reading and Pass or Fail). A run or step that
// ends on its own gives the load back the front panel's setting first, then its results are stored,
// then the verdict is shown; Stop ends it at once with the front panel's setting and nothing stored.
//
// The set-up lives in section TestPara of syscfg.ini and of scheme files (*.Gng); results go to
// Test/<database name>.mdb through the data module.

#include "autotest/test_para.h"
#include "power/sleep_inhibitor.h"
#include "runs/test_run.h"
#include "runview/run_session.h"
#include "widgets/named_texts.h"
#include "widgets/page.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <utility>

class FrontPanel;
class LinkSequence;
class MainShell;
class NumericInput;
class ProgramRunGauge;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class StepGrid;
class StepTableModel;
class StepTableParts;
class TDataModule1;
struct AppContext;

class AutoTestPage : public Page
{
    Q_OBJECT

public:
    AutoTestPage(AppContext &context, MainShell &shell, FrontPanel &frontPanel, ProgramRunGauge &gauge,
                 TDataModule1 &dataModule, QWidget *parent);

    void layoutPage(int W, int H) override;
    void ChangeLanguage(int language) override;

    // ---- the set-up and its files
    // Section TestPara of `fileName` (syscfg.ini when empty) into the page; results stay.
    void ReadTestPara(const QString &fileName = {});
    // The page into section TestPara of `fileName` (syscfg.ini when empty).
    void WriteTestPara(const QString &fileName = {});
    TestPara pagePara() const;
    // Where the page looks for schemes and keeps its records.
    QString programFolder() const;

    // ---- the result database
    // Prepares and opens Test/<database name>.mdb; on failure the operator is told.
    bool OpenTestDatabase();
    // Opens the query window on the page's result database (empty when its name is unusable);
    // the main window supplies it.
    void setReportOpener(std::function<void(const QString &databasePath)> open)
    {
        m_openReport = std::move(open);
    }

    // ---- handlers
    void bsComboBoxTestStepTotalChange();
    void bsComboBoxTestStepModeChange();
    void bsComboBoxTestStepTypeChange();
    void ButtonTestBatchSetClick();
    void ButtonTestBatchClearClick();
    // A mouse press on the table at `pos` (table coordinates), after the table has selected.
    void AdvStringGridTestMouseDown(Qt::MouseButton button, QPoint pos);
    void bsComboBoxTestGrdEditStepTypeClick();
    bool AdvStringGridTestCanEditCell(int row, int column) const;
    void AdvStringGridTestEditingDone(int row, int column);
    void ButtonTestRunClick();
    void ButtonTestStepClick();
    void ButtonTestStopClick();
    void ButtonTestClearRealValueClick();
    void ButtonTestOpenTestTableClick();
    void ButtonTestSaveTestTableClick();
    void EditTestDBNameExit();
    void ButtonTestReportManageClick();

    // ---- the engine's state
    bool autoTestRunning() const { return m_test.running() && !m_test.single(); }
    int testRunStep() const { return m_test.runStep(); }
    bool testAllPassed() const { return m_test.allPassed(); }
    // A run or single step is in progress (from its start to its Stop).
    bool busy() const { return m_session.running(); }
    QTimer &TimerTest() { return m_test.clock(); }
    StepTableModel &steps() const { return *m_model; }
    StepGrid &grid() const { return *m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSetPanel();
    void buildRunPanel();
    QLabel *textLabel(QWidget *parent, const char *name);
    QPushButton *button(QWidget *parent, const char *name);
    NumericInput *rangeInput(const char *name, double value);
    void applyPara(const TestPara &para);
    double number(const QString &text) const;
    QString format(double value, int decimals = 3) const;
    // The controls a run or step disables one by one, and enables again at Stop.
    void enableRecordControls(bool enabled);
    void showRow(int step, int topStep);

    // Row `step` of the table as the run takes it: the value it sends within the mode's maximum.
    autotest::TestStep tableStep(int step) const;
    QList<autotest::TestStep> tableSteps() const;
    // The run or step locks the page; `run`: a whole run with its Stop panel and gauge.
    void lockForRun(bool run);
    void stepSet(int step, double sent);
    void stepMeasured(int step, double value, bool passed);
    void runFinished(autotest::TestOutcome outcome);
    LinkSequence restoreThenReport(autotest::TestOutcome outcome);
    // After a run or step that ended on its own: the results stored, then the verdict of a run.
    void report(autotest::TestOutcome outcome);
    // The page back to idle; `restore`: the front panel's setting goes to the load.
    void endRun(bool restore);
    // The result database can be opened under the page's name; otherwise the operator is told.
    bool resultDatabaseUsable();
    // Every row from `first` to `last` names a mode; otherwise the operator is told which does not
    // and false comes back.
    bool modesKnown(int first, int last);
    // "Fail the test!" naming the failed steps.
    QString failVerdict() const;
    // Column widths that fit the header texts of the current language.
    void fitColumns();
    // Pass and Fail of the result column in their colours.
    void colourResults(int fromStep, int toStep);
    bool saveRun();
    bool saveSingleStep();
    QString errorCaption() const;

    AppContext &m_ctx;
    FrontPanel &m_front;
    TDataModule1 &m_data;
    int m_language = 1;
    std::function<void(const QString &)> m_openReport;

    QFrame *m_setPanel;
    QFrame *m_runPanel;
    NamedTexts m_texts;                // the controls that show a text of the window's table
    StepTableParts *m_parts = nullptr; // count row, table, range row, batch buttons
    QComboBox *m_stepTotal = nullptr;
    QTableWidget *m_table = nullptr;
    StepTableModel *m_model = nullptr;
    StepGrid *m_grid = nullptr;
    QComboBox *m_chooser = nullptr;
    std::pair<int, int> m_chooserCell{0, 0}; // the step and column the chooser was opened on
    QComboBox *m_stepFrom = nullptr;
    QComboBox *m_stepTo = nullptr;
    QCheckBox *m_checkMode = nullptr;
    QComboBox *m_batchMode = nullptr;
    QCheckBox *m_checkSet = nullptr;
    NumericInput *m_setFrom = nullptr;
    NumericInput *m_setTo = nullptr;
    QCheckBox *m_checkType = nullptr;
    QComboBox *m_batchType = nullptr;
    QCheckBox *m_checkMax = nullptr;
    NumericInput *m_maxFrom = nullptr;
    NumericInput *m_maxTo = nullptr;
    QCheckBox *m_checkMin = nullptr;
    NumericInput *m_minFrom = nullptr;
    NumericInput *m_minTo = nullptr;
    QCheckBox *m_checkDelay = nullptr;
    NumericInput *m_delay = nullptr;
    QPushButton *m_batchSet = nullptr;
    QPushButton *m_batchClear = nullptr;
    QFrame *m_runButtonPanel = nullptr;
    QFrame *m_stopButtonPanel = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_step = nullptr;
    QPushButton *m_clearResult = nullptr;
    QLineEdit *m_dbName = nullptr;
    QPushButton *m_openScheme = nullptr;
    QPushButton *m_saveScheme = nullptr;
    QPushButton *m_report = nullptr;
    RunSession m_session;
    // The run itself: the page gives it the table's steps and shows what it does.
    autotest::TestRun m_test;
    power::SleepInhibitor::Hold m_awake;
};
