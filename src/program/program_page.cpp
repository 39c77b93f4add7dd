/*
 * Builds and drives the program page: a table of per-step set values and hold times for the
 * current operation mode, batch fill and clear controls, and a run panel with single-step,
 * continuous and loop options. All four lists live in m_lists, and the table shows only the list
 * of m_pageMode; followMode stores the shown list before it shows the list of the new mode. Run
 * turns the table's texts into numbers once and hands them to a ListRun. Its stepWritten signal
 * moves the selection, and its finished signal goes through ButtonProgramStopClick, which releases
 * the sleep hold, swaps the buttons and ends the session. Through the shell the page rereads its
 * section when a parameter set is opened, rewrites every list when the decimal separator changes,
 * and writes its list when the program closes.
 */
#include "program/program_page.h"

#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/language.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "common/shared_functions.h"
#include "common/texts.h"
#include "config/ini_file.h"
#include "config/ini_section_reader.h"
#include "config/ini_section_writer.h"
#include "config/parameter_file.h"
#include "link/request_engine.h"
#include "panel/front_panel.h"
#include "power/sleep_inhibitor.h"
#include "runs/list_timing.h"
#include "runview/program_run_gauge.h"
#include "setpoint/operator_set_point.h"
#include "steps/step_grid.h"
#include "steps/step_page_style.h"
#include "steps/step_table_model.h"
#include "steps/step_table_parts.h"
#include "widgets/numeric_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One section name serves both the program's parameter file and any named file passed to
// ReadProgramPara or WriteProgramPara.
const QString kSection = QStringLiteral("ProgramPara");

// Every text of the page, by the objectName of the control that shows it.
constexpr NamedText kTexts[] = {
    {"LabelProgramStepTotal", QT_TRANSLATE_NOOP("ProgramPage", "Program Steps")},
    {"LabelProgramStepFrom", QT_TRANSLATE_NOOP("ProgramPage", "Begin Step")},
    {"LabelProgramStepTo", QT_TRANSLATE_NOOP("ProgramPage", "End Step")},
    {"CheckRadioBoxProgramSet", QT_TRANSLATE_NOOP("ProgramPage", "Set Value")},
    {"LabelProgramSetTo", QT_TRANSLATE_NOOP("ProgramPage", " ~")},
    {"CheckRadioBoxProgramDelay", QT_TRANSLATE_NOOP("ProgramPage", "Delay")},
    {"ButtonProgramBatchSet", QT_TRANSLATE_NOOP("ProgramPage", "Set")},
    {"ButtonProgramBatchClear", QT_TRANSLATE_NOOP("ProgramPage", "Clear")},
    {"LabelProgramRunOption", QT_TRANSLATE_NOOP("ProgramPage", "Work Mode")},
    {"RadioButtonProgramRunOption1", QT_TRANSLATE_NOOP3("ProgramPage", "Step", "work mode")},
    {"RadioButtonProgramRunOption2", QT_TRANSLATE_NOOP("ProgramPage", "Continuous")},
    {"RadioButtonProgramRunOption3", QT_TRANSLATE_NOOP("ProgramPage", "Loop")},
    {"ButtonProgramRun", QT_TRANSLATE_NOOP("ProgramPage", "Run")},
    {"ButtonProgramStop", QT_TRANSLATE_NOOP("ProgramPage", "Stop")},
    // Table headers: column 0, column 2, and the words of column 1 before its unit.
    {"HeaderStep", QT_TRANSLATE_NOOP("ProgramPage", "Step")},
    {"HeaderDelay", QT_TRANSLATE_NOOP("ProgramPage", "Delay(S)")},
    {"HeaderSetValue", QT_TRANSLATE_NOOP("ProgramPage", "Set Value")},
};

} // namespace

// The list runner's write function is a lambda holding frontPanel by reference, so the front panel
// must outlive this page.
ProgramPage::ProgramPage(AppContext &context, MainShell &shell, FrontPanel &frontPanel,
                         ProgramRunGauge &gauge, QWidget *parent)
    : Page(parent), m_ctx(context), m_front(frontPanel), m_texts("ProgramPage", kTexts),
      m_session(context, shell, gauge, QString()),
      m_list(
          context.engine,
          [&frontPanel](double value, bool *confirmed) {
              // The set value of each step goes through the front panel; the result and
              // `confirmed` are passed back to the runner unchanged.
              return frontPanel.applySetValueSteps(value, confirmed);
          },
          QStringLiteral("TimerProgramRun"))
{
    setObjectName(QStringLiteral("ProgramPage"));
    m_setPanel = new QFrame(this);
    m_setPanel->setObjectName(QStringLiteral("PanelProgramSetMain"));
    m_runPanel = new QFrame(this);
    m_runPanel->setObjectName(QStringLiteral("PanelProgramRunMain"));
    // The run options sit inside the run panel.
    m_runOption = new QFrame(m_runPanel);
    m_runOption->setObjectName(QStringLiteral("PanelProgramRunOption"));
    for (QWidget *group : {static_cast<QWidget *>(m_runPanel), static_cast<QWidget *>(m_setPanel),
                           static_cast<QWidget *>(m_runOption)})
        shell.addLockGroup(group);
    setStyleSheet(
        stepPageStyle({QStringLiteral("PanelProgramSetMain"), QStringLiteral("PanelProgramRunMain")},
                      {QStringLiteral("PanelProgramRunOption")}));

    // Both panels must exist before ChangeLanguage and ReadProgramPara at the end, which use
    // m_grid, the inputs and the run options.
    buildSetPanel();
    buildRunPanel();

    // Only steps written during the run move the selection; the write flagged as finishing is
    // skipped, and runFinished then picks the step to show.
    connect(&m_list, &listrun::ListRun::stepWritten, this,
            [this](int step, int, double, int, bool, bool finishing) {
                if (!finishing)
                    stepWritten(step);
            });
    connect(&m_list, &listrun::ListRun::progress, &m_session, &RunSession::progress);
    connect(&m_list, &listrun::ListRun::finished, this, &ProgramPage::runFinished);
    // A stop asked for by the session takes the same path as the Stop button, so the hold, the
    // buttons and the session are all reset.
    connect(&m_session, &RunSession::stopRequested, this, &ProgramPage::ButtonProgramStopClick);
    connect(&context.setPoint, &OperatorSetPoint::modeChanged, this, &ProgramPage::followMode);
    // Opening a parameter set reads the system parameters again, then the sections.
    shell.addSectionReader([this] {
        systemParaRead();
        ReadProgramPara();
    });
    // A change of decimal separator rewrites all four lists, not only the shown one, so every
    // stored number text uses the new separator.
    shell.addDecimalRewriter([this] { rewriteAllLists(); });
    shell.addCloseWriter([this] { WriteProgramPara(); });

    // ReadProgramPara fills m_lists and the page settings only; the table is filled from a list
    // once SetProgramPara runs through followMode.
    ChangeLanguage(context.session.Language);
    ReadProgramPara();
}

QLabel *ProgramPage::textLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Registered under its object name, so ChangeLanguage sets this label's text too.
    m_texts.add(label, name);
    return label;
}

void ProgramPage::buildSetPanel()
{
    auto *layout = new QVBoxLayout(m_setPanel);
    layout->setContentsMargins(5, 4, 5, 5);
    layout->setSpacing(3);

    m_parts = new StepTableParts(
        m_setPanel,
        {"LabelProgramStepTotal", "bsComboBoxProgramStepTotal", "AdvStringGridProgram",
         "LabelProgramStepFrom", "bsComboBoxProgramStepFrom", "LabelProgramStepTo", "bsComboBoxProgramStepTo",
         "ButtonProgramBatchSet", "ButtonProgramBatchClear"},
        2, m_texts, [this](const QString &text) { return m_ctx.params.NumberFromText(text); }, this);
    m_stepTotal = m_parts->stepTotal();
    m_table = m_parts->table();
    m_model = m_parts->model();
    m_grid = m_parts->grid();
    m_stepFrom = m_parts->stepFrom();
    m_stepTo = m_parts->stepTo();
    m_batchSet = m_parts->batchSet();
    m_batchClear = m_parts->batchClear();
    // In the table's column order: step number, set value, hold time.
    m_grid->setColumnWidths({50, 100, 100});
    m_grid->setMaxTypedLength(9);
    layout->addLayout(m_parts->countRow());
    layout->addWidget(m_table, 1);
    layout->addLayout(m_parts->rangeRow());

    auto *batch = new QGridLayout;
    batch->setHorizontalSpacing(3);
    batch->setVerticalSpacing(3);
    m_checkSet = new QCheckBox(m_setPanel);
    m_checkSet->setObjectName(QStringLiteral("CheckRadioBoxProgramSet"));
    // Both boxes start checked; the delay box then follows the settings read, and the set box
    // follows each list in SetProgramPara.
    m_checkSet->setChecked(true);
    m_texts.add(m_checkSet, "CheckRadioBoxProgramSet");
    m_checkDelay = new QCheckBox(m_setPanel);
    m_checkDelay->setObjectName(QStringLiteral("CheckRadioBoxProgramDelay"));
    m_checkDelay->setChecked(true);
    m_texts.add(m_checkDelay, "CheckRadioBoxProgramDelay");
    const auto makeInput = [this](const char *name, double value) {
        auto *input = new NumericInput(m_setPanel);
        input->setObjectName(QLatin1String(name));
        input->setDecimals(3);
        input->setValue(value);
        input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        input->setMinimumWidth(40);
        // The page is narrow: the values are typed, not stepped with arrows.
        input->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return input;
    };
    // The set inputs get their range, 0 up to the mode's maximum, in SetProgramPara.
    m_setFrom = makeInput("iAnalogProgramSetFrom", 10.0);
    m_setTo = makeInput("iAnalogProgramSetTo", 10.0);
    m_delay = makeInput("iAnalogProgramDelay", 1.0);
    // Hold times from 0.1 s to 86400 s, which is one day.
    m_delay->setRange(0.1, 86400.0);
    m_delay->setValue(1.0);
    m_delay->setUnitText(QStringLiteral(" S"));
    batch->addWidget(m_checkSet, 0, 0);
    batch->addWidget(m_setFrom, 0, 1);
    batch->addWidget(textLabel(m_setPanel, "LabelProgramSetTo"), 0, 2);
    batch->addWidget(m_setTo, 0, 3);
    batch->addWidget(m_checkDelay, 1, 0);
    batch->addWidget(m_delay, 1, 1);
    batch->addLayout(m_parts->batchButtons(), 1, 2, 1, 2);
    batch->setColumnStretch(1, 1);
    batch->setColumnStretch(3, 1);
    layout->addLayout(batch);

    connect(m_stepTotal, &QComboBox::currentIndexChanged, this,
            &ProgramPage::bsComboBoxProgramStepTotalChange);
    connect(m_grid, &StepGrid::editingDone, this, &ProgramPage::AdvStringGridProgramEditingDone);
    connect(m_batchSet, &QPushButton::clicked, this, &ProgramPage::ButtonProgramBatchSetClick);
    connect(m_batchClear, &QPushButton::clicked, this, &ProgramPage::ButtonProgramBatchClearClick);
}

void ProgramPage::buildRunPanel()
{
    auto *options = new QVBoxLayout(m_runOption);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(1);
    options->addWidget(textLabel(m_runOption, "LabelProgramRunOption"));
    // The three buttons go to m_runOptions[0..2], in the order of RunListModeIndex: 0 single step,
    // 1 continuous, 2 loop.
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(m_runOption);
        const QString name = QStringLiteral("RadioButtonProgramRunOption%1").arg(i + 1);
        option->setObjectName(name);
        option->setFocusPolicy(Qt::NoFocus);
        m_texts.add(option, name.toLatin1().constData());
        options->addWidget(option);
        m_runOptions[i] = option;
    }
    m_runOptions[0]->setChecked(true);
    options->addStretch(1);

    m_run = new QPushButton(m_runPanel);
    m_run->setObjectName(QStringLiteral("ButtonProgramRun"));
    m_stop = new QPushButton(m_runPanel);
    m_stop->setObjectName(QStringLiteral("ButtonProgramStop"));
    // Run and Stop are swapped by ButtonProgramRunClick and ButtonProgramStopClick, so exactly one
    // of them is enabled at a time.
    m_stop->setEnabled(false);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton *button : {m_run, m_stop}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The object name doubles as the key of the button's text in kTexts.
        m_texts.add(button, button->objectName().toLatin1().constData());
        buttons->addWidget(button);
    }
    auto *layout = new QHBoxLayout(m_runPanel);
    layout->setContentsMargins(6, 3, 6, 4);
    layout->setSpacing(6);
    layout->addWidget(m_runOption, 3);
    layout->addLayout(buttons, 2);

    connect(m_run, &QPushButton::clicked, this, &ProgramPage::ButtonProgramRunClick);
    connect(m_stop, &QPushButton::clicked, this, &ProgramPage::ButtonProgramStopClick);
}

void ProgramPage::layoutPage(int W, int H)
{
    placeInWindow(m_setPanel, 0.696, 0.15, 0.286, 0.568, W, H);
    placeInWindow(m_runPanel, 0.696, 0.75, 0.286, 0.18, W, H);
}

void ProgramPage::ChangeLanguage(int language)
{
    m_language = language;
    m_texts.apply(language);
    // The set-value header carries the mode's unit and follows SetProgramPara.
    m_grid->setHeaderText(0, m_texts.text(language, "HeaderStep"));
    m_grid->setHeaderText(2, m_texts.text(language, "HeaderDelay"));
    m_grid->ChangeLanguage(language);
}

// ---- the lists ----------------------------------------------------------------------------------

ProgramPageSettings ProgramPage::pageSettings() const
{
    ProgramPageSettings settings;
    settings.CheckDelay = m_checkDelay->isChecked();
    settings.DelayTime = m_delay->value();
    // Loop is checked first, then continuous; when neither is checked the result is 0, single
    // step.
    settings.RunListModeIndex = m_runOptions[2]->isChecked() ? 2 : m_runOptions[1]->isChecked() ? 1 : 0;
    return settings;
}

void ProgramPage::showPageSettings(const ProgramPageSettings &settings)
{
    m_checkDelay->setChecked(settings.CheckDelay);
    m_delay->setValue(settings.DelayTime);
    // Clamped so that any index still picks a button: 5 would check the loop option.
    m_runOptions[std::clamp(settings.RunListModeIndex, 0, 2)]->setChecked(true);
}

void ProgramPage::ReadProgramPara(const QString &fileName)
{
    // The read starts from what the page shows, so a key it refuses leaves the shown value in
    // place.
    ProgramPageSettings settings = pageSettings();
    if (fileName.isEmpty()) {
        // An empty name reads the program's own parameter file; any other name is opened as an ini
        // file and read with the program's decimal rules.
        m_lists.read(m_ctx.params.reader(kSection), settings);
    } else {
        const IniFile file(fileName);
        m_lists.read(IniSectionReader(file, m_ctx.params.decimalRules(), kSection), settings);
    }
    showPageSettings(settings);
}

void ProgramPage::SetProgramPara()
{
    const int mode = m_ctx.setPoint.mode();
    const ProgramModePara *list = m_lists.mode(mode);
    // An unknown mode leaves the page as it is.
    if (list == nullptr)
        return;
    const double maximum = m_ctx.setPoint.maximum(mode);
    for (NumericInput *input : {m_setFrom, m_setTo}) {
        // The blocker keeps value-change signals from going out while the new range may clamp the
        // value.
        const QSignalBlocker blocker(input);
        input->setRange(0.0, maximum);
    }
    // The count first: its change rebuilds the rows and the range lists the indexes pick from.
    m_stepTotal->setCurrentIndex(list->ProgramStepTotalIndex);
    m_stepFrom->setCurrentIndex(list->EditStepFromIndex);
    m_stepTo->setCurrentIndex(list->EditStepToIndex);
    m_checkSet->setChecked(list->CheckSet);
    m_setFrom->setValue(list->SetFrom);
    m_setTo->setValue(list->SetTo);
    showModeUnits(mode);
    // The model's rows are set to the list's count before its cell texts are placed: for 5 steps,
    // entries 0 to 4 fill steps 1 to 5.
    m_model->setStepCount(list->stepCount());
    m_model->setColumnTexts(1, list->GrdSet.mid(0, list->stepCount()));
    m_model->setColumnTexts(2, list->GrdDelay.mid(0, list->stepCount()));
}

void ProgramPage::showModeUnits(int mode)
{
    const QString unit = m_ctx.setPoint.unitText(mode);
    m_setFrom->setUnitText(u' ' + unit);
    m_setTo->setUnitText(u' ' + unit);
    m_grid->setHeaderText(1, m_texts.text(m_language, "HeaderSetValue") + u'(' + unit + u')');
}

void ProgramPage::storeShownList(ProgramModePara &list) const
{
    // The combo indexes are stored as they are, which matches the count-minus-one form the lists
    // keep.
    list.ProgramStepTotalIndex = m_stepTotal->currentIndex();
    list.EditStepFromIndex = m_stepFrom->currentIndex();
    list.EditStepToIndex = m_stepTo->currentIndex();
    list.CheckSet = m_checkSet->isChecked();
    list.SetFrom = m_setFrom->value();
    list.SetTo = m_setTo->value();
    // Only the shown steps are copied; texts of higher steps stay in the list and come back if the
    // count grows again.
    for (int step = 1; step <= m_model->stepCount(); ++step) {
        list.GrdSet[step - 1] = m_model->cell(step, 1);
        list.GrdDelay[step - 1] = m_model->cell(step, 2);
    }
}

void ProgramPage::WriteProgramPara(const QString &fileName)
{
    // The list stored is the one the page last showed, which can differ from the set point's mode
    // while followMode is switching.
    ProgramModePara *list = m_lists.mode(m_pageMode);
    if (list == nullptr)
        return;
    storeShownList(*list);
    // An empty name writes to the program's parameter file, and any other name to that ini file,
    // with the same decimal rules.
    if (fileName.isEmpty()) {
        IniSectionWriter writer = m_ctx.params.writer(kSection);
        m_lists.write(writer, m_pageMode, pageSettings());
    } else {
        IniFile file(fileName);
        IniSectionWriter writer(file, m_ctx.params.decimalRules(), kSection);
        m_lists.write(writer, m_pageMode, pageSettings());
    }
}

void ProgramPage::rewriteAllLists()
{
    // The table's edits go into the list first, so the rewrite does not miss unsaved changes.
    if (ProgramModePara *list = m_lists.mode(m_pageMode))
        storeShownList(*list);
    IniSectionWriter writer = m_ctx.params.writer(kSection);
    m_lists.writeAll(writer, pageSettings());
}

void ProgramPage::followMode(int mode)
{
    // Must come before m_pageMode changes, or the table's contents would be stored under the new
    // mode and overwrite its list.
    WriteProgramPara();
    m_pageMode = mode;
    SetProgramPara();
}

// ---- editing ------------------------------------------------------------------------------------

void ProgramPage::bsComboBoxProgramStepTotalChange()
{
    m_parts->takeChosenCount();
}

void ProgramPage::ButtonProgramBatchSetClick()
{
    int from = 0;
    int to = 0;
    // Nothing changes when readRange returns false.
    if (!m_parts->readRange(m_ctx.dialogs, &from, &to))
        return;
    // New cell texts use the separator now in force, like the texts typed in.
    const QString decimal = m_ctx.params.decimalRules().currentDecimal();
    if (m_checkSet->isChecked())
        m_model->batchSpread(1, from, to, m_setFrom->value(), m_setTo->value(), decimal);
    if (m_checkDelay->isChecked())
        m_model->batchFill(2, from, to, StepTableModel::formatNumber(m_delay->value(), decimal));
}

void ProgramPage::ButtonProgramBatchClearClick()
{
    int from = 0;
    int to = 0;
    if (!m_parts->readRange(m_ctx.dialogs, &from, &to))
        return;
    m_model->batchClear({1, 2}, from, to);
}

void ProgramPage::AdvStringGridProgramEditingDone(int row, int column)
{
    // Only the set-value and hold-time columns hold numbers; column 0 is the step number.
    if (column != 1 && column != 2)
        return;
    m_model->setCell(row, column,
                     StepTableModel::normaliseNumberCell(m_model->cell(row, column),
                                                         m_ctx.params.decimalRules().currentDecimal()));
}

// ---- running ------------------------------------------------------------------------------------

bool ProgramPage::singleStep() const
{
    return m_runOptions[0]->isChecked();
}

void ProgramPage::showStep(int step)
{
    m_grid->selectStep(step);
    // The row number is the step number here; without an item the table is not scrolled.
    if (QTableWidgetItem *item = m_table->item(step, 1))
        m_table->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

QList<listrun::ListStep> ProgramPage::tableSteps() const
{
    QList<listrun::ListStep> steps;
    // Each step pairs its set value with its hold time, both read by NumberFromText; the hold time
    // is then passed through holdMsOf.
    for (int step = 1; step <= m_model->stepCount(); ++step)
        steps.append({m_ctx.params.NumberFromText(m_model->cell(step, 1)),
                      listrun::holdMsOf(m_ctx.params.NumberFromText(m_model->cell(step, 2)))});
    return steps;
}

void ProgramPage::ButtonProgramRunClick()
{
    // Ignored while a list runs or after the session reports a communication failure.
    if (m_list.running() || m_session.commFailed())
        return;
    const bool single = singleStep();
    const int last = m_model->stepCount();
    int first = 1;
    const int selected = m_table->currentRow();
    // A single step starts at the selected row when IsBetween accepts it as a step from 1 to last;
    // otherwise the run starts at step 1 with the table scrolled to the top.
    if (single && IsBetween(1, last, selected)) {
        first = selected;
    } else {
        m_table->scrollToTop();
        m_grid->selectStep(1);
    }
    // Loop when the third option is checked and continuous otherwise; single step takes precedence
    // over both.
    const listrun::Option option = single                         ? listrun::Option::SingleStep
                                   : m_runOptions[2]->isChecked() ? listrun::Option::Loop
                                                                  : listrun::Option::Continuous;
    // The steps are read once: the table is locked while the run goes on.
    if (!m_list.start(tableSteps(), first, option))
        return;
    m_run->setEnabled(false);
    m_stop->setEnabled(true);
    m_session.begin({m_runPanel}, !single);
    m_session.progress(0);
    // A list may run for hours: the computer stays awake until it ends.
    if (!single)
        m_awake = power::SleepInhibitor::system().hold(QStringLiteral("List program running"));
}

void ProgramPage::stepWritten(int step)
{
    showStep(step);
}

void ProgramPage::runFinished(listrun::Outcome outcome)
{
    // Every end of a run, completed or not, goes through the stop path, so the buttons and the
    // sleep hold are always reset.
    const bool single = singleStep();
    ButtonProgramStopClick();
    if (single && outcome == listrun::Outcome::Completed) {
        // The next press of Run applies the next step; after the last comes the first.
        const int selected = m_table->currentRow();
        // With 5 steps, a completed step 3 selects step 4, and a completed step 5 selects step 1.
        showStep(selected < m_model->stepCount() ? selected + 1 : 1);
    }
}

bool ProgramPage::busy() const
{
    // True while either the session or the list runner reports that it is running.
    return m_session.running() || m_list.running();
}

void ProgramPage::ButtonProgramStopClick()
{
    // Runs both when the operator presses Stop and at the end of every run, through runFinished.
    m_list.stop();
    // Releasing an empty Hold does nothing; a Hold whose request is still pending gives up the
    // descriptor when logind answers.
    m_awake.release();
    m_run->setEnabled(true);
    m_stop->setEnabled(false);
    m_session.end();
}
