/*
 * Runs a battery discharge test from a fixed-size dialog: its controls are built in code, its
 * settings are read from and written to one parameter section, and on Start its step list and end
 * condition go to a DischargeRun. Readings, the plot, the run time and the end state then follow
 * the signals of the run and of the request engine. While a test runs with saving on, a timer
 * appends one sample per period to a record table. ButtonStartClick saves the settings and opens
 * the records before the run starts. onEnded and closeEvent store a last sample, close the records
 * and show the input off. The end state (m_endReason, m_endText, m_endAlarm, m_endUnconfirmed) is
 * shared by the start, end and language paths.
 */
#include "battery/battery_test_form.h"

#include "battery/battery_plot.h"

#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/help_pages.h"
#include "common/language.h"
#include "common/session.h"
#include "common/shared_functions.h"
#include "common/texts.h"
#include "config/ini_file.h"
#include "config/ini_section_reader.h"
#include "config/ini_section_writer.h"
#include "config/parameter_file.h"
#include "link/address_map.h"
#include "link/frames.h"
#include "link/request_engine.h"
#include "panel/front_panel.h"
#include "panel/link_texts.h"
#include "plot/trend_plot.h"
#include "records/data_module.h"
#include "records/record_tables.h"
#include "setpoint/operator_set_point.h"
#include "steps/step_grid.h"
#include "steps/step_page_style.h"
#include "steps/step_table_model.h"
#include "widgets/help_window.h"
#include "widgets/numeric_input.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

// Log messages of this window go under "loadmon.battery", so logging rules can filter them apart
// from the rest of the program.
Q_LOGGING_CATEGORY(lcBattery, "loadmon.battery")

using discharge::EndReason;

namespace {

// The one parameter section that ReadBatteryTestPara reads and WriteBatteryTestPara writes.
const QString kSection = QStringLiteral("BatteryTestPara");
// Initial text of the file name box, and the fallback that EditTestDBNameExit passes to
// records::trimmedName.
const QString kDefaultDbName = QStringLiteral("Sample1");

// Every text of the window, by the objectName of the control that shows it.
constexpr NamedText kTexts[] = {
    {"LabelMonitorVoltageTitle", QT_TRANSLATE_NOOP("BatteryTestForm", "Voltage")},
    {"LabelMonitorCurrentTitle", QT_TRANSLATE_NOOP("BatteryTestForm", "Current")},
    {"LabelMonitorCapacityTitle", QT_TRANSLATE_NOOP("BatteryTestForm", "Capacity(AH)")},
    {"LabelMonitorStartVoltageTitle", QT_TRANSLATE_NOOP("BatteryTestForm", "Starting Voltage")},
    {"LabelMonitorRunTimeTitle", QT_TRANSLATE_NOOP("BatteryTestForm", "Running Time")},
    {"LabelListMain", QT_TRANSLATE_NOOP("BatteryTestForm", "Discharge List")},
    {"LabelSetMain", QT_TRANSLATE_NOOP("BatteryTestForm", "Setting")},
    {"TeRadioTestSetSafeVoltage", QT_TRANSLATE_NOOP("BatteryTestForm", "Safe Voltage")},
    {"TeRadioTestSetRunTime", QT_TRANSLATE_NOOP("BatteryTestForm", "Time")},
    {"TeRadioTestSetRunCapacity", QT_TRANSLATE_NOOP("BatteryTestForm", "Capacity")},
    {"LabelSaveMain", QT_TRANSLATE_NOOP("BatteryTestForm", "Timing Save")},
    {"CheckRadioBoxSaveTime", QT_TRANSLATE_NOOP("BatteryTestForm", "Enable")},
    {"LabelBatteryTestSaveTime", QT_TRANSLATE_NOOP("BatteryTestForm", "Save Interval")},
    {"LabelBatteryTestDBName", QT_TRANSLATE_NOOP("BatteryTestForm", "Save Filename")},
    {"CheckRadioBoxTestRepeat", QT_TRANSLATE_NOOP("BatteryTestForm", "Repeat List")},
    {"ButtonStart", QT_TRANSLATE_NOOP("BatteryTestForm", "Start")},
    {"ButtonStop", QT_TRANSLATE_NOOP("BatteryTestForm", "Stop")},
    {"ButtonReport", QT_TRANSLATE_NOOP("BatteryTestForm", "Report")},
    {"ButtonCancel", QT_TRANSLATE_NOOP("BatteryTestForm", "Cancel")},
};

// Indexed by Readout. build appends "Title" to each name to get the key of its title text in
// kTexts, so this order must match kReadoutInitial and Readout.
constexpr const char *kReadoutNames[] = {"LabelMonitorVoltage", "LabelMonitorCurrent", "LabelMonitorCapacity",
                                         "LabelMonitorStartVoltage", "LabelMonitorRunTime"};
// These starting texts use the same decimals the updates use: 4 for voltages and current, 5 for
// capacity.
constexpr const char *kReadoutInitial[] = {"0.0000", "0.0000", "0.00000", "0.0000", "00:00:00"};
// Indices into m_readouts, which build fills in this order.
enum Readout { RdVoltage, RdCurrent, RdCapacity, RdStartVoltage, RdRunTime };

// The dialog's fixed width. The plot's left edge comes from it: int(0.017 * 1014) = 17 px.
constexpr int kDesignWidth = 1014;
constexpr int kImageTop = 10;
// Pixels kept free between the plot's bottom margin and the monitor strip that covers the plot's
// foot.
constexpr int kMonitorGap = 6;

// Frames to the load that hand it back when the window closes wait this long for their answer.
constexpr int kCloseWaitMs = 200;

// Sends one write of the input-off command to the engine's own address and waits up to waitMs for
// the write acknowledgement. The close path passes kCloseWaitMs instead of the 160 ms default.
LinkSequence inputOffSteps(RequestEngine &engine, int waitMs = 160)
{
    co_await engine.request(frame::writeCommand(engine.address(), addr::CmdInputOff), rkWriteAck, waitMs);
}

// Fixed-point text with exactly that many decimals, e.g. fixed(12.3, 4) gives "12.3000".
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

// m_run gets a callable rather than a number, so it reads the current CC maximum each time it
// asks.
TBatteryTestForm::TBatteryTestForm(AppContext &context, FrontPanel &frontPanel, TDataModule1 &dataModule,
                                   QWidget *parent)
    : QDialog(parent), m_ctx(context), m_front(frontPanel), m_data(dataModule),
      m_run(context.engine, [this] { return ccMax(); }), m_texts("BatteryTestForm", kTexts)
{
    setObjectName(QStringLiteral("BatteryTestForm"));
    m_timerSaveTime.setObjectName(QStringLiteral("TimerSaveTime"));
    // 1000 ms is only a default: ButtonStartClick starts the timer with the saved interval.
    m_timerSaveTime.setInterval(1000);
    connect(&m_timerSaveTime, &QTimer::timeout, this, &TBatteryTestForm::TimerSaveTimeTimer);
    // The controls must exist before ReadBatteryTestPara fills them and before ChangeLanguage sets
    // their texts.
    build();
    setFixedSize(kDesignWidth, 702);
    addHelpKey(
        this, m_ctx.dialogs, [this] { return m_ctx.session.Language; }, help::Battery);

    RequestEngine &engine = m_ctx.engine;
    // The signal carries four values; only voltage and current are shown here.
    connect(&engine, &RequestEngine::measurementsDecoded, this,
            [this](double v, double i, double, double) { onMeasurements(v, i); });
    connect(&engine, &RequestEngine::capacityDecoded, this, &TBatteryTestForm::onCapacity);
    connect(&engine, &RequestEngine::commStateChanged, this, &TBatteryTestForm::onCommState);
    connect(&m_run, &discharge::DischargeRun::ended, this, &TBatteryTestForm::onEnded);
    connect(&m_run, &discharge::DischargeRun::startFinished, this, &TBatteryTestForm::onStartFinished);
    connect(&m_run, &discharge::DischargeRun::runTimeChanged, this, [this](qint64 seconds) {
        m_readouts[RdRunTime].second->setText(discharge::runTimeText(seconds));
    });
    // Each step the run applies is selected in the list, so the operator sees which row is active.
    connect(&m_run, &discharge::DischargeRun::stepApplied, this,
            [this](int step, double) { m_grid->selectStep(step); });

    ReadBatteryTestPara();
    ChangeLanguage(context.session.Language);
}

TBatteryTestForm::~TBatteryTestForm()
{
    // Stops the sample timer and closes the table if a test left it open.
    closeRecords();
}

double TBatteryTestForm::ccMax() const
{
    // The system parameters' maximum for CC mode. Typed currents are clamped to it, and m_run
    // reads it through its callable.
    return m_ctx.params.systemPara().maximumOf(ModeCC);
}

// ---- building -----------------------------------------------------------------------------------

QLabel *TBatteryTestForm::label(QWidget *parent, const char *name)
{
    // The label is registered with m_texts under the same name that kTexts uses as its key, so
    // ChangeLanguage retranslates it.
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    m_texts.add(l, name);
    return l;
}

// Creates every control with its parent and object name only. Positions come later from
// placeParts, called on each resize.
void TBatteryTestForm::build()
{
    setStyleSheet(
        stepPageStyle({QStringLiteral("PanelListMain"), QStringLiteral("PanelSetMain"),
                       QStringLiteral("PanelSaveMain")},
                      {QStringLiteral("PanelMonitorDataMain")}) +
        QStringLiteral("QDialog#BatteryTestForm { background: #262d35; }"
                       "QFrame#PanelMonitorDataMain { background: #1b2026; border: 1px solid #4b5766; }"
                       "QLabel#LabelTestState { color: #9fe29f; font-weight: bold; }"));
    // The plot is built first, so the controls created after it stack above it.
    buildPlot();

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("LabelTestState"));

    m_monitor = new QFrame(this);
    m_monitor->setObjectName(QStringLiteral("PanelMonitorDataMain"));
    // One title and one value label per readout. The title name is the readout name plus "Title",
    // e.g. "LabelMonitorVoltage" gives "LabelMonitorVoltageTitle", the key that finds its text.
    for (int i = 0; i < 5; ++i) {
        QLabel *title = label(m_monitor, (QByteArray(kReadoutNames[i]) + "Title").constData());
        auto *value = new QLabel(m_monitor); // a reading, no text of the table
        value->setObjectName(QLatin1String(kReadoutNames[i]));
        value->setText(QLatin1String(kReadoutInitial[i]));
        value->setStyleSheet(QStringLiteral("color: #7dff7d; font-weight: bold;"));
        m_readouts.append(qMakePair(title, value));
    }

    m_listPanel = new QFrame(this);
    m_listPanel->setObjectName(QStringLiteral("PanelListMain"));
    m_listTitle = label(this, "LabelListMain");
    m_table = new QTableWidget(m_listPanel);
    m_table->setObjectName(QStringLiteral("AdvStringGridTest"));
    m_model = new StepTableModel(2, this, BatteryTestPara::kMaxSteps);
    m_grid = new StepGrid(m_table, m_model);
    m_grid->setMaxTypedLength(9);
    // The list shows the current and the hold of each step, without step numbers.
    m_table->setColumnHidden(0, true);
    m_table->verticalHeader()->setDefaultSectionSize(20);
    // The grid's popup menu is renamed. Every action name that contains the old menu name gets the
    // new name in its place.
    QMenu *menu = m_grid->popupMenu();
    const QString tableMenu = menu->objectName();
    menu->setObjectName(QStringLiteral("PopupMenuBatteryTest"));
    for (QAction *action : menu->actions())
        action->setObjectName(action->objectName().replace(tableMenu, menu->objectName()));
    m_repeat = new QCheckBox(m_listPanel);
    m_repeat->setObjectName(QStringLiteral("CheckRadioBoxTestRepeat"));
    m_texts.add(m_repeat, "CheckRadioBoxTestRepeat");
    auto *listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(3, 3, 3, 3);
    listLayout->setSpacing(2);
    listLayout->addWidget(m_table, 1);
    listLayout->addWidget(m_repeat);
    connect(m_grid, &StepGrid::editingDone, this, &TBatteryTestForm::AdvStringGridTestEditingDone);

    m_endPanel = new QFrame(this);
    m_endPanel->setObjectName(QStringLiteral("PanelSetMain"));
    // All three radios call the same slot, which enables only the input that belongs to the
    // checked end condition.
    const auto radio = [this](const char *name) {
        auto *r = new QRadioButton(m_endPanel);
        r->setObjectName(QLatin1String(name));
        m_texts.add(r, name);
        connect(r, &QRadioButton::clicked, this, &TBatteryTestForm::TeRadioTestSetSafeVoltageClick);
        return r;
    };
    m_radioVoltage = radio("TeRadioTestSetSafeVoltage");
    m_radioTime = radio("TeRadioTestSetRunTime");
    m_radioCapacity = radio("TeRadioTestSetRunCapacity");
    // The group makes the three end conditions exclusive.
    auto *group = new QButtonGroup(this);
    for (QRadioButton *r : {m_radioVoltage, m_radioTime, m_radioCapacity})
        group->addButton(r);
    m_safeVoltage = new NumericInput(m_endPanel);
    m_safeVoltage->setObjectName(QStringLiteral("iAnalogSetSafeVoltage"));
    m_safeVoltage->setDecimals(4);
    m_safeVoltage->setRange(0, 100000000);
    m_safeVoltage->setUnitText(QStringLiteral(" V"));
    m_capacity = new NumericInput(m_endPanel);
    m_capacity->setObjectName(QStringLiteral("iAnalogSetRunCapacity"));
    m_capacity->setDecimals(5);
    m_capacity->setRange(0, 100000000);
    m_capacity->setUnitText(QStringLiteral(" AH"));
    for (NumericInput *input : {m_safeVoltage, m_capacity})
        input->setButtonSymbols(QAbstractSpinBox::NoButtons);
    const auto integer = [this](const char *name, int maximum) {
        auto *s = new QSpinBox(m_endPanel);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, maximum);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return s;
    };
    // The units (" H", " M", " S" in English) follow the language.
    m_hours = integer("iIntegerSetRunTimeH", 99);
    m_minutes = integer("iIntegerSetRunTimeM", 59);
    m_seconds = integer("iIntegerSetRunTimeS", 59);
    auto *endLayout = new QGridLayout(m_endPanel);
    endLayout->setContentsMargins(4, 2, 4, 2);
    endLayout->setVerticalSpacing(1);
    endLayout->addWidget(label(m_endPanel, "LabelSetMain"), 0, 0, 1, 4);
    endLayout->addWidget(m_radioVoltage, 1, 0);
    endLayout->addWidget(m_safeVoltage, 1, 1, 1, 3);
    endLayout->addWidget(m_radioTime, 2, 0);
    endLayout->addWidget(m_hours, 2, 1);
    endLayout->addWidget(m_minutes, 2, 2);
    endLayout->addWidget(m_seconds, 2, 3);
    endLayout->addWidget(m_radioCapacity, 3, 0);
    endLayout->addWidget(m_capacity, 3, 1, 1, 3);

    m_savePanel = new QFrame(this);
    m_savePanel->setObjectName(QStringLiteral("PanelSaveMain"));
    m_save = new QCheckBox(m_savePanel);
    m_save->setObjectName(QStringLiteral("CheckRadioBoxSaveTime"));
    m_texts.add(m_save, "CheckRadioBoxSaveTime");
    m_saveInterval = new QSpinBox(m_savePanel);
    m_saveInterval->setObjectName(QStringLiteral("SpinEditSaveTime"));
    // Save interval in milliseconds, from 100 to 100000000, starting at 1000.
    m_saveInterval->setRange(100, 100000000);
    m_saveInterval->setValue(1000);
    m_dbName = new QLineEdit(kDefaultDbName, m_savePanel);
    m_dbName->setObjectName(QStringLiteral("EditTestDBName"));
    // No longer than the parameter file reads back: a longer name would be stored whole but come
    // back cut after a restart, and the records would go on in another file.
    m_dbName->setMaxLength(IniFile::MaxValueLength);
    auto *saveLayout = new QGridLayout(m_savePanel);
    saveLayout->setContentsMargins(4, 2, 4, 2);
    saveLayout->setVerticalSpacing(1);
    saveLayout->addWidget(label(m_savePanel, "LabelSaveMain"), 0, 0);
    saveLayout->addWidget(m_save, 0, 1);
    saveLayout->addWidget(label(m_savePanel, "LabelBatteryTestSaveTime"), 1, 0);
    auto *intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_saveInterval, 1);
    auto *ms = new QLabel(QStringLiteral("mS"), m_savePanel);
    ms->setObjectName(QStringLiteral("LabelBatteryTestSaveTimeUnit"));
    intervalRow->addWidget(ms);
    saveLayout->addLayout(intervalRow, 1, 1);
    saveLayout->addWidget(label(m_savePanel, "LabelBatteryTestDBName"), 2, 0);
    saveLayout->addWidget(m_dbName, 2, 1);
    connect(m_save, &QCheckBox::clicked, this, &TBatteryTestForm::CheckRadioBoxSaveTimeClick);
    connect(m_dbName, &QLineEdit::editingFinished, this, &TBatteryTestForm::EditTestDBNameExit);

    const auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, Enter in an input does not press Start or any other button.
        b->setAutoDefault(false);
        m_texts.add(b, name);
        return b;
    };
    m_start = button("ButtonStart");
    m_stop = button("ButtonStop");
    m_report = button("ButtonReport");
    m_cancel = button("ButtonCancel");
    // Stop is enabled only once a run has started; see ButtonStartClick and onStartFinished.
    m_stop->setEnabled(false);
    connect(m_start, &QPushButton::clicked, this, &TBatteryTestForm::ButtonStartClick);
    connect(m_stop, &QPushButton::clicked, this, &TBatteryTestForm::ButtonStopClick);
    connect(m_report, &QPushButton::clicked, this, &TBatteryTestForm::ButtonReportClick);
    connect(m_cancel, &QPushButton::clicked, this, &TBatteryTestForm::ButtonCancelClick);
    // The monitor overlaps the plot, so it is raised to stay visible.
    m_monitor->raise();
}

void TBatteryTestForm::buildPlot()
{
    // The plot sits at (17, 10). The callable lets it know whether a test is running or still
    // starting.
    m_capacityPlot = new BatteryPlot(m_ctx.dialogs, this, QPoint(int(0.017 * kDesignWidth), kImageTop),
                                     [this] { return m_run.batteryTestRunning() || m_run.starting(); });
    // m_plot is the inner plot widget, which placeParts positions and gives margins.
    m_plot = &m_capacityPlot->plot();
}

void TBatteryTestForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The size is fixed, so this mostly runs when the window is first shown.
    placeParts();
}

void TBatteryTestForm::placeParts()
{
    const double W = width();
    const double H = height();
    // Each part gets fractions of the dialog's size. E.g. Start is placed at int(0.68 * 1014) =
    // 689, int(0.855 * 702) = 600.
    const auto place = [W, H](QWidget *w, double l, double t, double wd, double ht) {
        w->setGeometry(int(l * W), int(t * H), int(wd * W), int(ht * H));
    };
    place(m_plot, 0.017, 0.077, 0.798, 0.736);
    // Why the test ended, beside the plot's toolbar.
    place(m_state, 0.675, 0.02, 0.305, 0.05);
    place(m_monitor, 0.20, 0.718, 0.53, 0.055);
    // The monitor strip lies over the foot of the plot: the plot keeps its axes and legend above it.
    m_plot->plotLayout()->setMargins(
        QMargins(0, 0, 0, std::max(0, m_plot->geometry().bottom() - m_monitor->y() + kMonitorGap)));
    const int mw = m_monitor->width();
    const int mh = m_monitor->height();
    // Left edges of the five readout columns, each int(0.2 * width) wide.
    const double at[] = {0.01, 0.22, 0.43, 0.64, 0.85};
    for (int i = 0; i < 5; ++i) {
        // Each title fills the top half of its column and its value the bottom half.
        m_readouts[i].first->setGeometry(int(at[i] * mw), 1, int(0.2 * mw), mh / 2);
        m_readouts[i].second->setGeometry(int(at[i] * mw), mh / 2, int(0.2 * mw), mh / 2 - 1);
    }
    place(m_listTitle, 0.831, 0.077, 0.15, 0.035);
    place(m_listPanel, 0.831, 0.115, 0.15, 0.688);
    // The two visible columns (current and hold) each get int(0.064 * 1014) = 64 px.
    m_table->setColumnWidth(1, int(0.064 * W));
    m_table->setColumnWidth(2, int(0.064 * W));
    place(m_endPanel, 0.023, 0.847, 0.268, 0.12);
    place(m_savePanel, 0.317, 0.847, 0.312, 0.12);
    place(m_start, 0.68, 0.855, 0.10, 0.04);
    place(m_stop, 0.68, 0.933, 0.10, 0.04);
    place(m_report, 0.85, 0.855, 0.10, 0.04);
    place(m_cancel, 0.85, 0.933, 0.10, 0.04);
}

void TBatteryTestForm::changeEvent(QEvent *event)
{
    // The translators changed (the language switch): the texts follow the session's language.
    if (event->type() == QEvent::LanguageChange && m_ctx.session.Language != m_language)
        ChangeLanguage(m_ctx.session.Language);
    QDialog::changeEvent(event);
}

// Stores the language and retranslates the title, every registered text, the time units, the list
// headers, the grid and the plot.
void TBatteryTestForm::ChangeLanguage(int language)
{
    m_language = language;
    setWindowTitle(TextsIn(language).translate("BatteryTestForm", "Battery Discharge"));
    m_texts.apply(language);
    m_hours->setSuffix(TextsIn(language).translate("BatteryTestForm", " H"));
    m_minutes->setSuffix(TextsIn(language).translate("BatteryTestForm", " M"));
    m_seconds->setSuffix(TextsIn(language).translate("BatteryTestForm", " S"));
    m_grid->setHeaderTexts({QString(), TextsIn(language).translate("BatteryTestForm", "Current(A)"),
                            TextsIn(language).translate("BatteryTestForm", "Delay(S)")});
    m_grid->ChangeLanguage(language);
    m_capacityPlot->setLanguage(language);
    // An end with a reason is rebuilt in the new language. A text with no end reason, such as the
    // file error, is shown again unchanged.
    if (m_endReason != EndReason::None)
        m_endText = endTextIn(language);
    if (!m_endText.isEmpty())
        showState(m_endText, m_endAlarm);
}

// ---- the parameters -----------------------------------------------------------------------------

void TBatteryTestForm::ReadBatteryTestPara()
{
    // The name in the box before reading, kept in case the file's name comes back refused.
    const QString kept = m_dbName->text();
    m_para.read(m_ctx.params.reader(kSection));
    // read leaves refusedDBName non-empty when it refused the stored name. That name is then named
    // in the warning and replaced by the kept one.
    if (!m_para.refusedDBName.isEmpty()) {
        // The records go on where they went: the name that reads back cut is not taken.
        m_para.TestDBName = kept;
        m_ctx.dialogs.showWarning(TextsIn(m_language).translate("BatteryTestForm", "Database Name"),
                                  refusedNameText(m_language, m_ctx.params.iniPath(), m_para.refusedDBName,
                                                  IniFile::MaxValueLength, kept));
    }
    showPara();
}

// Copies m_para into the controls. Setting a button checked from code does not emit clicked, so
// the two click handlers are called directly to set which inputs are enabled.
void TBatteryTestForm::showPara()
{
    const discharge::DischargePara &t = m_para.test;
    m_radioVoltage->setChecked(t.EndConditionIndex == discharge::EndSafeVoltage);
    m_radioTime->setChecked(t.EndConditionIndex == discharge::EndRunTime);
    m_radioCapacity->setChecked(t.EndConditionIndex == discharge::EndCapacity);
    m_safeVoltage->setValue(t.SafeVoltage);
    m_hours->setValue(t.RunTimeH);
    m_minutes->setValue(t.RunTimeM);
    m_seconds->setValue(t.RunTimeS);
    m_capacity->setValue(t.RunCapacity);
    m_save->setChecked(m_para.CheckSaveTime);
    m_saveInterval->setValue(m_para.SaveTimeInterval);
    m_dbName->setText(m_para.TestDBName);
    m_repeat->setChecked(t.CheckTestRepeat);
    TeRadioTestSetSafeVoltageClick();
    CheckRadioBoxSaveTimeClick();
    // The step count is set first, so the rows that the 1-based loop fills exist. Row r takes cell
    // pair r-1.
    m_model->setStepCount(m_para.TestStepTotal);
    for (int row = 1; row <= m_para.cells.size(); ++row) {
        m_model->setCell(row, 1, m_para.cells.at(row - 1).first);
        m_model->setCell(row, 2, m_para.cells.at(row - 1).second);
    }
}

// The inverse of showPara. If neither the voltage nor the time radio is checked, the end condition
// is capacity. The step cells are rebuilt from the model row by row.
void TBatteryTestForm::takeControls()
{
    discharge::DischargePara &t = m_para.test;
    t.EndConditionIndex = m_radioVoltage->isChecked() ? discharge::EndSafeVoltage
                          : m_radioTime->isChecked()  ? discharge::EndRunTime
                                                      : discharge::EndCapacity;
    t.SafeVoltage = m_safeVoltage->value();
    t.RunTimeH = m_hours->value();
    t.RunTimeM = m_minutes->value();
    t.RunTimeS = m_seconds->value();
    t.RunCapacity = m_capacity->value();
    t.CheckTestRepeat = m_repeat->isChecked();
    m_para.CheckSaveTime = m_save->isChecked();
    m_para.SaveTimeInterval = m_saveInterval->value();
    m_para.TestDBName = m_dbName->text().trimmed();
    m_para.TestStepTotal = m_model->stepCount();
    m_para.cells.clear();
    for (int row = 1; row <= m_model->stepCount(); ++row)
        m_para.cells.append(qMakePair(m_model->cell(row, 1), m_model->cell(row, 2)));
}

void TBatteryTestForm::WriteBatteryTestPara()
{
    // The controls are copied into m_para first, so the file gets what is on screen.
    takeControls();
    IniSectionWriter writer = m_ctx.params.writer(kSection);
    m_para.write(writer);
}

// Each row becomes one step, in row order. The current and hold texts are parsed with the
// parameters' NumberFromText.
QList<discharge::DischargeStep> TBatteryTestForm::listSteps() const
{
    QList<discharge::DischargeStep> steps;
    for (int row = 1; row <= m_model->stepCount(); ++row)
        steps.append({m_ctx.params.NumberFromText(m_model->cell(row, 1)),
                      m_ctx.params.NumberFromText(m_model->cell(row, 2))});
    return steps;
}

// ---- editing ------------------------------------------------------------------------------------

void TBatteryTestForm::TeRadioTestSetSafeVoltageClick()
{
    m_safeVoltage->setEnabled(m_radioVoltage->isChecked());
    for (QSpinBox *s : {m_hours, m_minutes, m_seconds})
        s->setEnabled(m_radioTime->isChecked());
    m_capacity->setEnabled(m_radioCapacity->isChecked());
}

void TBatteryTestForm::CheckRadioBoxSaveTimeClick()
{
    // The interval and the file name can only be edited while saving is on.
    m_saveInterval->setEnabled(m_save->isChecked());
    m_dbName->setEnabled(m_save->isChecked());
}

void TBatteryTestForm::EditTestDBNameExit()
{
    // Rewrites the box only when the tidied name differs from what was typed.
    const QString name = records::trimmedName(m_dbName->text(), kDefaultDbName);
    if (name != m_dbName->text())
        m_dbName->setText(name);
}

// The current column (1) is capped at ccMax and rounded to 4 decimals, e.g. 12.34567 gives
// trunc(123456.7 + 0.5) / 10000 = 12.3457. The hold column is rounded to 3 decimals. A negative or
// NaN result becomes 0.
void TBatteryTestForm::AdvStringGridTestEditingDone(int row, int column)
{
    double x = m_ctx.params.NumberFromText(m_model->cell(row, column));
    if (column == 1) {
        x = std::min(x, ccMax());
        x = std::trunc(x * 10000 + 0.5) / 10000;
    } else {
        x = std::trunc(x * 1000 + 0.5) / 1000;
    }
    if (x < 0 || std::isnan(x))
        x = 0;
    m_model->setCell(row, column, m_ctx.params.decimalRules().realText(x));
}

// ---- running ------------------------------------------------------------------------------------

void TBatteryTestForm::setIdle(bool idle)
{
    // Start, Report and the three settings panels are usable only when idle, and Stop only when
    // not. Cancel is never disabled here.
    for (QWidget *w : {static_cast<QWidget *>(m_endPanel), static_cast<QWidget *>(m_savePanel),
                       static_cast<QWidget *>(m_listPanel), static_cast<QWidget *>(m_start),
                       static_cast<QWidget *>(m_report)})
        w->setEnabled(idle);
    m_stop->setEnabled(!idle);
}

void TBatteryTestForm::showState(const QString &text, bool alarm)
{
    m_state->setText(text);
    // An empty style sheet returns the label to the dialog's green bold style for LabelTestState.
    m_state->setStyleSheet(alarm ? QStringLiteral("color: #ff7070;") : QString());
}

QString TBatteryTestForm::endText() const
{
    return m_endText;
}

QString TBatteryTestForm::endTextIn(int language) const
{
    // A protection names the flags that tripped, in the words the runs of the main window use.
    if (m_endUnconfirmed)
        return TextsIn(language).translate(
            "BatteryTestForm", "The load did not confirm the input-off: it may still be discharging!");
    if (m_endReason == EndReason::ProtectionTripped)
        return protectionStopText(m_run.trippedState(), language);
    return TextsIn(language).translate("BatteryTestForm", "Test ended: ") +
           discharge::endReasonText(m_endReason, language);
}

void TBatteryTestForm::ButtonStartClick()
{
    // A second click while a start is under way or a test runs does nothing.
    if (m_run.starting() || m_run.batteryTestRunning())
        return;
    // When the comm check reports a failure, nothing is saved or started.
    if (MessageDlgCommFailed(m_ctx.engine, m_ctx.dialogs, m_language))
        return;
    // The name is tidied before saving, so the file and the records use the same trimmed name.
    EditTestDBNameExit();
    WriteBatteryTestPara();
    // The record file opens before anything goes to the load: a discharge whose samples cannot be
    // kept never begins, and the operator is told while the load and the window are as they were.
    if (m_para.CheckSaveTime && !openRecords()) {
        // The end fields are reset to match the file error text, so a later language change shows
        // that text rather than an old end.
        m_endReason = EndReason::None;
        m_endUnconfirmed = false;
        m_endText = TextsIn(m_language).translate("BatteryTestForm", "File error, save failed!");
        m_endAlarm = true;
        showState(m_endText, m_endAlarm);
        return;
    }
    // The run time and capacity readouts are reset for the new test. Voltage and current update
    // with the next measurement.
    m_readouts[RdRunTime].second->setText(QStringLiteral("00:00:00"));
    m_readouts[RdCapacity].second->setText(QStringLiteral("0.00000"));
    m_endText.clear();
    m_endReason = EndReason::None;
    m_endUnconfirmed = false;
    m_confirmInputOff = false;
    // m_savedSamples counts the rows stored in this test and is logged when it ends.
    m_savedSamples = 0;
    showState(TextsIn(m_language).translate("BatteryTestForm", "Discharging"), false);
    setIdle(false);
    // Stop follows the start sequence: until the load discharges there is nothing to stop.
    m_stop->setEnabled(false);
    m_capacityPlot->startTest();
    // The run gets the end condition and repeat flag in m_para.test, plus the steps parsed from
    // the list.
    m_run.setPara(m_para.test);
    m_run.setSteps(listSteps());

    // The callback starts the sample timer at the saved interval when records are open, otherwise
    // keeps it stopped, and returns true.
    const bool queued = m_run.start([this] {
        if (m_recordsOpen)
            m_timerSaveTime.start(m_para.SaveTimeInterval);
        else
            m_timerSaveTime.stop();
        return true;
    });
    // If the run did not take the start, the records are closed and the window goes back to idle
    // with an empty state.
    if (!queued) {
        closeRecords();
        setIdle(true);
        showState(QString(), false);
        return;
    }
    // A discharge may run overnight: the computer stays awake until it ends.
    m_awake = power::SleepInhibitor::system().hold(QStringLiteral("Battery discharge test running"));
}

void TBatteryTestForm::onStartFinished()
{
    // A start that did not lead to a running test gives back the hold on the system's sleep.
    if (!m_run.batteryTestRunning())
        m_awake.release();
    if (m_run.batteryTestRunning()) {
        // The start voltage is shown and logged once, and only then can Stop be pressed.
        m_readouts[RdStartVoltage].second->setText(fixed(m_run.startVoltage(), 4));
        m_stop->setEnabled(true);
        qCInfo(lcBattery).noquote() << "battery test started at" << fixed(m_run.startVoltage(), 4) << "V";
    }
}

bool TBatteryTestForm::openRecords()
{
    // m_recordsOpen follows the result, so closeRecords and storeSample only touch a table that
    // did open.
    const TDataModule1::Opened opened = m_data.openDatabase(records::batteryTable(), m_para.TestDBName);
    m_recordsOpen = opened.ok;
    if (!opened.ok) {
        qCWarning(lcBattery).noquote() << "the sample database cannot be used:" << opened.why;
        m_ctx.dialogs.showError(TextsIn(m_language).translate("BatteryTestForm", "Error"),
                                TextsIn(m_language).translate("BatteryTestForm", "File error, save failed!"));
    }
    return opened.ok;
}

// Can be called more than once, e.g. in onEnded and then in the destructor. Later calls only stop
// the timer.
void TBatteryTestForm::closeRecords()
{
    m_timerSaveTime.stop();
    if (m_recordsOpen)
        m_data.closeDatabase(records::batteryTable());
    m_recordsOpen = false;
}

void TBatteryTestForm::TimerSaveTimeTimer()
{
    // The timer stops itself at the first tick after the records close or the test stops running.
    if (!m_recordsOpen || !m_run.batteryTestRunning()) {
        m_timerSaveTime.stop();
        return;
    }
    storeSample();
}

void TBatteryTestForm::storeSample()
{
    // A sample is a reading the load gave: while it does not answer nothing is recorded, so a
    // gap in the link is a gap in the records.
    if (!m_recordsOpen || !m_ctx.engine.commOk())
        return;
    const LoadState &load = m_ctx.load;
    // One row holds a timestamp, then voltage, current and capacity from the shared load state.
    const QStringList row{
        records::timeStamp(),
        StepTableModel::formatNumber(load.measV, m_ctx.params.decimalRules().currentDecimal(), 4),
        StepTableModel::formatNumber(load.measI, m_ctx.params.decimalRules().currentDecimal(), 4),
        StepTableModel::formatNumber(load.battCapacity, m_ctx.params.decimalRules().currentDecimal(), 5)};
    QString error;
    if (m_data.appendRows(records::batteryTable(), {row}, &error)) {
        qCDebug(lcBattery).noquote() << "sample" << ++m_savedSamples << "stored:" << row.join(u' ');
        return;
    }
    // A record file that stopped taking samples (a full disk) is reported once, not every period:
    // saving stops, the window says so, and the discharge goes on watched.
    closeRecords();
    showState(TextsIn(m_language).translate("BatteryTestForm", "File error, save failed!"), true);
    MyErrorProc(m_ctx.dialogs, error);
}

// The run is only asked to stop. The end then arrives through onEnded, like any other end.
void TBatteryTestForm::ButtonStopClick()
{
    m_run.stop(EndReason::StoppedByOperator);
}

void TBatteryTestForm::onEnded(EndReason reason)
{
    // The sleep hold and the records are given up before the end state is worked out.
    m_awake.release();
    // The end is recorded whatever ended the test: the readings that ended it are the last sample.
    storeSample();
    closeRecords();
    setIdle(true);
    showInputOff();
    m_endReason = reason;
    // A lost link has its input-off sent again when the load answers; any other end the load did
    // not confirm alarms the operator until answered.
    m_endUnconfirmed = !m_run.endConfirmed() && reason != EndReason::LinkLost && !m_ctx.engine.closing();
    m_endAlarm = reason == EndReason::LinkLost || reason == EndReason::ProtectionTripped ||
                 reason == EndReason::ReadsFailed || m_endUnconfirmed;
    m_confirmInputOff = reason == EndReason::LinkLost;
    m_endText = endTextIn(m_language);
    showState(m_endText, m_endAlarm);
    // Only an unconfirmed end or a read failure gets an error box.
    if (m_endUnconfirmed || reason == EndReason::ReadsFailed) {
        qCWarning(lcBattery).noquote() << "battery test end:" << discharge::endReasonText(reason, LangEnglish)
                                       << (m_endUnconfirmed ? "- the input-off was not confirmed" : "");
        // Out of the line's handling first: the box waits for the operator.
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                const QString why = TextsIn(m_language).translate("BatteryTestForm", "Test ended: ") +
                                    discharge::endReasonText(reason, m_language);
                m_ctx.dialogs.showError(TextsIn(m_language).translate("BatteryTestForm", "Error"),
                                        m_endUnconfirmed ? why + u'\n' + endTextIn(m_language) : why);
            },
            Qt::QueuedConnection);
    }
    qCInfo(lcBattery).noquote() << "battery test ended:" << discharge::endReasonText(reason, LangEnglish)
                                << "at" << fixed(m_ctx.load.measV, 4) << "V,"
                                << fixed(m_ctx.load.battCapacity, 5) << "AH," << m_savedSamples
                                << "samples saved";
}

void TBatteryTestForm::onCommState(bool ok)
{
    // std::exchange clears the flag at the first good link, so the input-off is resent once per
    // lost-link end. A failed link leaves the flag set.
    if (!ok || !std::exchange(m_confirmInputOff, false))
        return;
    // The test ended while the load did not answer: its input-off may never have arrived. The
    // first thing the load hears again is that order.
    m_ctx.engine.run(LinkTarget::InputSwitch, this, inputOffSteps(m_ctx.engine));
    qCInfo(lcBattery) << "the load answers again: input off sent once more";
}

void TBatteryTestForm::onMeasurements(double v, double i)
{
    // Readings arriving outside a running test leave the readouts and plot unchanged.
    if (!m_run.batteryTestRunning())
        return;
    m_readouts[RdVoltage].second->setText(fixed(v, 4));
    m_readouts[RdCurrent].second->setText(fixed(i, 4));
    // The plot takes the capacity from the shared load state, together with this voltage and
    // current.
    m_capacityPlot->addReading(m_ctx.load.battCapacity, v, i);
}

void TBatteryTestForm::onCapacity(double capacity)
{
    if (m_run.batteryTestRunning())
        m_readouts[RdCapacity].second->setText(fixed(capacity, 5));
}

void TBatteryTestForm::ButtonReportClick()
{
    // Report does nothing when no opener is set.
    if (m_openReport)
        m_openReport(this);
}

void TBatteryTestForm::ButtonCancelClick()
{
    close();
}

void TBatteryTestForm::reject()
{
    // Escape closes the window the way Cancel does.
    close();
}

void TBatteryTestForm::showInputOff()
{
    // A battery taken to its end stays unloaded: the main window shows the input off, and
    // nothing that follows the test switches it on again unasked.
    m_ctx.load.inputOn = false;
    m_front.SetImageControlState(m_front.ImageOutputState(), false);
}

void TBatteryTestForm::closeEvent(QCloseEvent *event)
{
    // The close is always accepted, so a running test cannot keep the window open.
    event->accept();
    m_awake.release();
    // A running test is recorded up to its end.
    if (m_run.batteryTestRunning())
        storeSample();
    // A start under way ends at its next step; a running test ends here, its input-off below.
    m_run.abandon();
    m_timerSaveTime.stop();
    // The settings on screen are saved on every close, whether or not a test ran.
    WriteBatteryTestPara();
    if (m_run.TestStarted()) {
        // The load goes back to the main window's mode and set value with its input off, the
        // input-off first: a test stopped by this close ends as Stop ends it.
        showInputOff();
        // With no owner object, the input-off frame is sent with the longer close wait. The set
        // point write follows it.
        m_ctx.engine.run(LinkTarget::InputSwitch, nullptr, inputOffSteps(m_ctx.engine, kCloseWaitMs));
        m_ctx.setPoint.write();
    }
    // The records close last, after the final sample above.
    closeRecords();
}
