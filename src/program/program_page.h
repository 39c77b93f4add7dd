#pragma once
// ProgramPage: the second page of the main window, the list program. A table of up to 200 steps,
// each a set value and a hold time, run in the load's current operation mode through the front
// panel's set-value write: one step per press of Run (single step), once through (continuous) or
// over and over (loop). Every mode keeps a list of its own; the page shows the list of the current
// mode and saves the shown list into that mode's slot before another mode's list is shown.
//
// PanelProgramSetMain holds the step count, the table and the batch editor; PanelProgramRunMain
// the run option panel PanelProgramRunOption and Run/Stop. While a program runs every function
// group of the main window is locked but the run panel, whose option panel is locked too.
//
// The lists live in section ProgramPara of syscfg.ini: read at start and when a parameter set is
// opened, written at every mode change, at close and before a parameter set is saved.

#include "power/sleep_inhibitor.h"
#include "program/program_lists.h"
#include "runs/list_run.h"
#include "runview/run_session.h"
#include "widgets/named_texts.h"
#include "widgets/page.h"

#include <QString>

class FrontPanel;
class MainShell;
class NumericInput;
class ProgramRunGauge;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class StepGrid;
class StepTableModel;
class StepTableParts;
struct AppContext;

class ProgramPage : public Page
{
    Q_OBJECT

public:
    ProgramPage(AppContext &context, MainShell &shell, FrontPanel &frontPanel, ProgramRunGauge &gauge,
                QWidget *parent);

    void layoutPage(int W, int H) override;
    void ChangeLanguage(int language) override;

    // ---- the lists and the parameter file
    // The mode whose list the page shows (1 CV .. 4 CW); 0 until the first mode change after the
    // system parameters were read, so that the first change saves nothing from the page.
    int ProgramPageMode() const { return m_pageMode; }
    // The system parameters were read again (a parameter set was opened): the page's list belongs
    // to no mode until the next mode change.
    void systemParaRead() { m_pageMode = 0; }
    // The four lists and the page-wide settings from ProgramPara of `fileName` (syscfg.ini when
    // empty). The page is not redrawn: the next SetProgramPara shows them.
    void ReadProgramPara(const QString &fileName = {});
    // Shows the list of the current operation mode.
    void SetProgramPara();
    // Copies the page into the list of ProgramPageMode and writes it with the page-wide settings
    // to `fileName` (syscfg.ini when empty). Nothing at all while ProgramPageMode is 0.
    void WriteProgramPara(const QString &fileName = {});
    // After a change of the decimal separator: the page into its list as WriteProgramPara does, then
    // all four lists, so that every number in the section uses the separator now in force.
    void rewriteAllLists();
    // The mode change: saves the shown list, then shows the list of `mode`.
    void followMode(int mode);
    const ProgramLists &lists() const { return m_lists; }

    // ---- handlers
    void bsComboBoxProgramStepTotalChange();
    void ButtonProgramBatchSetClick();
    void ButtonProgramBatchClearClick();
    void AdvStringGridProgramEditingDone(int row, int column);
    void ButtonProgramRunClick();
    void ButtonProgramStopClick();
    // A list runs (or a single step is under way).
    bool busy() const;

    QTimer &TimerProgramRun() { return m_list.clock(); }
    StepTableModel &steps() const { return *m_model; }
    int currentStep() const { return m_list.currentStep(); }

private:
    void buildSetPanel();
    void buildRunPanel();
    QLabel *textLabel(QWidget *parent, const char *name);
    void showModeUnits(int mode);
    ProgramPageSettings pageSettings() const;
    void showPageSettings(const ProgramPageSettings &settings);
    // The page into the list of ProgramPageMode.
    void storeShownList(ProgramModePara &list) const;
    bool singleStep() const;
    // Selects `step` and scrolls it to the top of the table.
    void showStep(int step);
    // The table's steps as the run takes them.
    QList<listrun::ListStep> tableSteps() const;
    void stepWritten(int step);
    void runFinished(listrun::Outcome outcome);

    AppContext &m_ctx;
    FrontPanel &m_front;
    int m_language = 1;

    QFrame *m_setPanel;
    QFrame *m_runPanel;
    QFrame *m_runOption;
    NamedTexts m_texts;                // the controls that show a text of the window's table
    StepTableParts *m_parts = nullptr; // count row, table, range row, batch buttons
    QComboBox *m_stepTotal = nullptr;
    QTableWidget *m_table = nullptr;
    StepTableModel *m_model = nullptr;
    StepGrid *m_grid = nullptr;
    QComboBox *m_stepFrom = nullptr;
    QComboBox *m_stepTo = nullptr;
    QCheckBox *m_checkSet = nullptr;
    QCheckBox *m_checkDelay = nullptr;
    NumericInput *m_setFrom = nullptr;
    NumericInput *m_setTo = nullptr;
    NumericInput *m_delay = nullptr;
    QPushButton *m_batchSet = nullptr;
    QPushButton *m_batchClear = nullptr;
    QRadioButton *m_runOptions[3] = {};
    QPushButton *m_run = nullptr;
    QPushButton *m_stop = nullptr;
    RunSession m_session;
    // The run itself: the page gives it the table's steps and shows what it does.
    listrun::ListRun m_list;
    power::SleepInhibitor::Hold m_awake;

    ProgramLists m_lists;
    int m_pageMode = 0;
};
