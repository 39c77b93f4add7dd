#include "autotest/auto_test_page.h"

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
#include "link/address_map.h"
#include "link/frames.h"
#include "link/link_sequence.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "panel/front_panel.h"
#include "records/data_module.h"
#include "records/record_tables.h"
#include "runs/list_timing.h"
#include "runs/test_steps.h"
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
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcAutoTest, "loadmon.autotest")

using namespace autotest;

namespace {

const QString kSection = QStringLiteral("TestPara");
const QString kDefaultDbName = QStringLiteral("GoNG");

// Every text of the page, by the objectName of the control that shows it.
constexpr NamedText kTexts[] = {
    {"LabelTestStepTotal", QT_TRANSLATE_NOOP("AutoTestPage", "Test Steps")},
    {"LabelTestEditStepFrom", QT_TRANSLATE_NOOP("AutoTestPage", "Begin Step")},
    {"LabelTestEditStepTo", QT_TRANSLATE_NOOP("AutoTestPage", "End Step")},
    {"CheckRadioBoxTestMode", QT_TRANSLATE_NOOP("AutoTestPage", "Test Mode")},
    {"CheckRadioBoxTestSet", QT_TRANSLATE_NOOP("AutoTestPage", "Set Value")},
    {"CheckRadioBoxTestType", QT_TRANSLATE_NOOP("AutoTestPage", "Meas.Item")},
    {"CheckRadioBoxTestDelay", QT_TRANSLATE_NOOP("AutoTestPage", "Delay")},
    {"CheckRadioBoxTestMAX", QT_TRANSLATE_NOOP("AutoTestPage", "Max Value")},
    {"CheckRadioBoxTestMIN", QT_TRANSLATE_NOOP("AutoTestPage", "Min Value")},
    {"ButtonTestBatchSet", QT_TRANSLATE_NOOP("AutoTestPage", "Set")},
    {"ButtonTestBatchClear", QT_TRANSLATE_NOOP("AutoTestPage", "Clear")},
    {"LabelTestDBName", QT_TRANSLATE_NOOP("AutoTestPage", "Database Filename")},
    {"ButtonTestRun", QT_TRANSLATE_NOOP("AutoTestPage", "Run")},
    {"ButtonTestStop", QT_TRANSLATE_NOOP("AutoTestPage", "Stop")},
    {"ButtonTestStep", QT_TRANSLATE_NOOP("AutoTestPage", "Step")},
    {"ButtonTestClearRealValue", QT_TRANSLATE_NOOP("AutoTestPage", "Clear Result")},
    {"ButtonTestOpenTestTable", QT_TRANSLATE_NOOP("AutoTestPage", "Open Scheme")},
    {"ButtonTestSaveTestTable", QT_TRANSLATE_NOOP("AutoTestPage", "Save Scheme")},
    {"ButtonTestReportManage", QT_TRANSLATE_NOOP("AutoTestPage", "Show Report")},
    {"LabelTestSetTo", QT_TRANSLATE_NOOP("AutoTestPage", " ~")},
    {"LabelTestMAXTo", QT_TRANSLATE_NOOP("AutoTestPage", " ~")},
    {"LabelTestMINTo", QT_TRANSLATE_NOOP("AutoTestPage", " ~")},
};

// The table's header row, column 0 to 8.
struct Header
{
    const char *source;
    const char *comment;
};
constexpr Header kHeaders[] = {
    QT_TRANSLATE_NOOP3("AutoTestPage", "Step", "column"),
    QT_TRANSLATE_NOOP3("AutoTestPage", "Test Mode", "column"),
    QT_TRANSLATE_NOOP3("AutoTestPage", "Set Value", "column"),
    QT_TRANSLATE_NOOP3("AutoTestPage", "Meas. Item", "column"),
    QT_TRANSLATE_NOOP3("AutoTestPage", "Actual Value", "column"),
    QT_TRANSLATE_NOOP3("AutoTestPage", "Max Value", "column"),
    QT_TRANSLATE_NOOP3("AutoTestPage", "Min Value", "column"),
    QT_TRANSLATE_NOOP3("AutoTestPage", "Delay(S)", "column"),
    QT_TRANSLATE_NOOP3("AutoTestPage", "Pass", "column"),
};

const QString kPass = QStringLiteral("Pass");
const QString kFail = QStringLiteral("Fail");
// The result column shows its verdicts in these colours.
const QColor kPassColor(0, 128, 0);
const QColor kFailColor(220, 0, 0);

// The header texts of every column keep this much room beside the cell's own margins.
constexpr int kHeaderPadding = 8;

// The longest text a cell takes by typing.
constexpr int kMaxTypedLength = 8;

QStringList textsOf(const auto &list)
{
    QStringList out;
    for (const char *text : list)
        out.append(QLatin1String(text));
    return out;
}

} // namespace

AutoTestPage::AutoTestPage(AppContext &context, MainShell &shell, FrontPanel &frontPanel,
                           ProgramRunGauge &gauge, TDataModule1 &dataModule, QWidget *parent)
    : Page(parent), m_ctx(context), m_front(frontPanel), m_data(dataModule), m_texts("AutoTestPage", kTexts),
      m_session(context, shell, gauge, QString()), m_test(context.engine, context.writer)
{
    setObjectName(QStringLiteral("AutoTestPage"));
    m_setPanel = new QFrame(this);
    m_setPanel->setObjectName(QStringLiteral("PanelTestSetMain"));
    m_runPanel = new QFrame(this);
    m_runPanel->setObjectName(QStringLiteral("PanelTestRunMain"));
    shell.addLockGroup(m_setPanel);
    shell.addLockGroup(m_runPanel);
    setStyleSheet(
        stepPageStyle({QStringLiteral("PanelTestSetMain"), QStringLiteral("PanelTestRunMain")},
                      {QStringLiteral("PanelButtonTestRun"), QStringLiteral("PanelButtonTestStop")}));

    buildSetPanel();
    buildRunPanel();

    connect(&m_test, &TestRun::stepSet, this, &AutoTestPage::stepSet);
    connect(&m_test, &TestRun::stepMeasured, this, &AutoTestPage::stepMeasured);
    connect(&m_test, &TestRun::progress, &m_session, &RunSession::progress);
    connect(&m_test, &TestRun::finished, this, &AutoTestPage::runFinished);
    connect(&m_session, &RunSession::stopRequested, this, &AutoTestPage::ButtonTestStopClick);
    // Units and maxima of the batch fields follow the operator's maxima, read anew at a mode change.
    connect(&context.setPoint, &OperatorSetPoint::modeChanged, this, [this] {
        bsComboBoxTestStepModeChange();
        bsComboBoxTestStepTypeChange();
    });
    shell.addSectionReader([this] { ReadTestPara(); });
    shell.addCloseWriter([this] { WriteTestPara(); });

    ChangeLanguage(context.session.Language);
    bsComboBoxTestStepModeChange();
    bsComboBoxTestStepTypeChange();
    ReadTestPara();
}

// ---- building -----------------------------------------------------------------------------------

QLabel *AutoTestPage::textLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    m_texts.add(label, name);
    return label;
}

QPushButton *AutoTestPage::button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    m_texts.add(b, name);
    return b;
}

NumericInput *AutoTestPage::rangeInput(const char *name, double value)
{
    auto *input = new NumericInput(m_setPanel);
    input->setObjectName(QLatin1String(name));
    input->setDecimals(3);
    input->setValue(value);
    input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    input->setMinimumWidth(40);
    input->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return input;
}

void AutoTestPage::buildSetPanel()
{
    auto *layout = new QVBoxLayout(m_setPanel);
    layout->setContentsMargins(5, 4, 5, 5);
    layout->setSpacing(3);

    m_parts = new StepTableParts(
        m_setPanel,
        {"LabelTestStepTotal", "bsComboBoxTestStepTotal", "AdvStringGridTest", "LabelTestEditStepFrom",
         "bsComboBoxTestStepFrom", "LabelTestEditStepTo", "bsComboBoxTestStepTo", "ButtonTestBatchSet",
         "ButtonTestBatchClear"},
        kDataColumns, m_texts, [this](const QString &text) { return number(text); }, this);
    m_stepTotal = m_parts->stepTotal();
    m_table = m_parts->table();
    m_model = m_parts->model();
    m_grid = m_parts->grid();
    m_stepFrom = m_parts->stepFrom();
    m_stepTo = m_parts->stepTo();
    m_batchSet = m_parts->batchSet();
    m_batchClear = m_parts->batchClear();
    layout->addLayout(m_parts->countRow());
    m_grid->setMaxTypedLength(kMaxTypedLength);
    m_grid->setTypedColumns({ColSet, ColMax, ColMin, ColDelay});
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this);
    // Columns keep their widths; a panel narrower than the table scrolls it sideways.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(m_table, 1);

    m_chooser = new QComboBox(m_setPanel);
    m_chooser->setObjectName(QStringLiteral("bsComboBoxTestGrdEditStepType"));
    m_chooser->hide();

    layout->addLayout(m_parts->rangeRow());

    const auto check = [this](const char *name) {
        auto *box = new QCheckBox(m_setPanel);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        m_texts.add(box, name);
        return box;
    };
    m_checkMode = check("CheckRadioBoxTestMode");
    m_checkSet = check("CheckRadioBoxTestSet");
    m_checkType = check("CheckRadioBoxTestType");
    m_checkMax = check("CheckRadioBoxTestMAX");
    m_checkMin = check("CheckRadioBoxTestMIN");
    m_checkDelay = check("CheckRadioBoxTestDelay");
    m_batchMode = new QComboBox(m_setPanel);
    m_batchMode->setObjectName(QStringLiteral("bsComboBoxTestStepMode"));
    m_batchMode->addItems(textsOf(kModeTexts));
    m_batchType = new QComboBox(m_setPanel);
    m_batchType->setObjectName(QStringLiteral("bsComboBoxTestStepType"));
    m_batchType->addItems(textsOf(kItemTexts));
    m_setFrom = rangeInput("iAnalogTestSetFrom", 1.0);
    m_setTo = rangeInput("iAnalogTestSetTo", 1.0);
    m_maxFrom = rangeInput("iAnalogTestMAXFrom", 10.0);
    m_maxTo = rangeInput("iAnalogTestMAXTo", 10.0);
    m_minFrom = rangeInput("iAnalogTestMINFrom", 0.0);
    m_minTo = rangeInput("iAnalogTestMINTo", 0.0);
    m_delay = rangeInput("iAnalogTestDelay", 1.0);
    m_delay->setRange(0.1, 86400.0);
    m_delay->setValue(1.0);
    m_delay->setUnitText(QStringLiteral(" S"));

    auto *batch = new QGridLayout;
    batch->setHorizontalSpacing(3);
    batch->setVerticalSpacing(3);
    batch->addWidget(m_checkMode, 0, 0);
    batch->addWidget(m_batchMode, 0, 1);
    batch->addWidget(m_checkType, 0, 2);
    batch->addWidget(m_batchType, 0, 3);
    batch->addWidget(m_checkSet, 1, 0);
    batch->addWidget(m_setFrom, 1, 1);
    batch->addWidget(textLabel(m_setPanel, "LabelTestSetTo"), 1, 2, Qt::AlignRight);
    batch->addWidget(m_setTo, 1, 3);
    batch->addWidget(m_checkMax, 2, 0);
    batch->addWidget(m_maxFrom, 2, 1);
    batch->addWidget(textLabel(m_setPanel, "LabelTestMAXTo"), 2, 2, Qt::AlignRight);
    batch->addWidget(m_maxTo, 2, 3);
    batch->addWidget(m_checkMin, 3, 0);
    batch->addWidget(m_minFrom, 3, 1);
    batch->addWidget(textLabel(m_setPanel, "LabelTestMINTo"), 3, 2, Qt::AlignRight);
    batch->addWidget(m_minTo, 3, 3);
    batch->addWidget(m_checkDelay, 4, 0);
    batch->addWidget(m_delay, 4, 1);
    batch->addLayout(m_parts->batchButtons(), 4, 2, 1, 2);
    batch->setColumnStretch(1, 1);
    batch->setColumnStretch(3, 1);
    layout->addLayout(batch);

    connect(m_stepTotal, &QComboBox::currentIndexChanged, this, &AutoTestPage::bsComboBoxTestStepTotalChange);
    connect(m_batchMode, &QComboBox::currentIndexChanged, this, &AutoTestPage::bsComboBoxTestStepModeChange);
    connect(m_batchType, &QComboBox::currentIndexChanged, this, &AutoTestPage::bsComboBoxTestStepTypeChange);
    // After the grid has written the texts (it connected first).
    connect(m_model, &StepTableModel::cellsChanged, this, &AutoTestPage::colourResults);
    connect(m_model, &StepTableModel::stepCountChanged, this, [this](int steps) { colourResults(1, steps); });
    connect(m_grid, &StepGrid::editingDone, this, &AutoTestPage::AdvStringGridTestEditingDone);
    connect(m_chooser, &QComboBox::activated, this, &AutoTestPage::bsComboBoxTestGrdEditStepTypeClick);
    // A selection moved away (by keyboard too) closes the chooser: it belongs to its cell.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (m_chooser->isVisible() && std::pair{row, column} != m_chooserCell)
            m_chooser->hide();
    });
    connect(m_batchSet, &QPushButton::clicked, this, &AutoTestPage::ButtonTestBatchSetClick);
    connect(m_batchClear, &QPushButton::clicked, this, &AutoTestPage::ButtonTestBatchClearClick);
}

void AutoTestPage::buildRunPanel()
{
    // Run and Stop take turns in one place: each on a panel of its own, one of them shown.
    m_runButtonPanel = new QFrame(m_runPanel);
    m_runButtonPanel->setObjectName(QStringLiteral("PanelButtonTestRun"));
    m_stopButtonPanel = new QFrame(m_runPanel);
    m_stopButtonPanel->setObjectName(QStringLiteral("PanelButtonTestStop"));
    m_run = button(m_runButtonPanel, "ButtonTestRun");
    m_stop = button(m_stopButtonPanel, "ButtonTestStop");
    for (auto [panel, b] : {std::pair{m_runButtonPanel, m_run}, std::pair{m_stopButtonPanel, m_stop}}) {
        auto *l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        l->addWidget(b);
    }
    m_stopButtonPanel->hide();
    m_step = button(m_runPanel, "ButtonTestStep");
    m_clearResult = button(m_runPanel, "ButtonTestClearRealValue");
    m_dbName = new QLineEdit(kDefaultDbName, m_runPanel);
    // No longer than the parameter file reads back: a longer name would be stored whole but come
    // back cut after a restart, and the records would go on in another file.
    m_dbName->setMaxLength(IniFile::MaxValueLength);
    m_dbName->setObjectName(QStringLiteral("EditTestDBName"));
    m_openScheme = button(m_runPanel, "ButtonTestOpenTestTable");
    m_saveScheme = button(m_runPanel, "ButtonTestSaveTestTable");
    m_report = button(m_runPanel, "ButtonTestReportManage");

    auto *layout = new QGridLayout(m_runPanel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(3);
    layout->addWidget(m_runButtonPanel, 0, 0);
    layout->addWidget(m_stopButtonPanel, 0, 0);
    layout->addWidget(m_step, 0, 1);
    layout->addWidget(m_clearResult, 0, 2);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(textLabel(m_runPanel, "LabelTestDBName"));
    nameRow->addWidget(m_dbName, 1);
    layout->addLayout(nameRow, 1, 0, 1, 3);
    layout->addWidget(m_openScheme, 2, 0);
    layout->addWidget(m_saveScheme, 2, 1);
    layout->addWidget(m_report, 2, 2);
    layout->setRowStretch(0, 2);
    layout->setRowStretch(2, 1);
    for (QPushButton *b : {m_step, m_clearResult, m_openScheme, m_saveScheme, m_report})
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    connect(m_run, &QPushButton::clicked, this, &AutoTestPage::ButtonTestRunClick);
    connect(m_stop, &QPushButton::clicked, this, &AutoTestPage::ButtonTestStopClick);
    connect(m_step, &QPushButton::clicked, this, &AutoTestPage::ButtonTestStepClick);
    connect(m_clearResult, &QPushButton::clicked, this, &AutoTestPage::ButtonTestClearRealValueClick);
    connect(m_openScheme, &QPushButton::clicked, this, &AutoTestPage::ButtonTestOpenTestTableClick);
    connect(m_saveScheme, &QPushButton::clicked, this, &AutoTestPage::ButtonTestSaveTestTableClick);
    connect(m_report, &QPushButton::clicked, this, &AutoTestPage::ButtonTestReportManageClick);
    connect(m_dbName, &QLineEdit::editingFinished, this, &AutoTestPage::EditTestDBNameExit);
}

void AutoTestPage::layoutPage(int W, int H)
{
    placeInWindow(m_setPanel, 0.696, 0.15, 0.286, 0.563, W, H);
    placeInWindow(m_runPanel, 0.696, 0.746, 0.286, 0.186, W, H);
}

void AutoTestPage::ChangeLanguage(int language)
{
    m_language = language;
    m_texts.apply(language);
    QStringList headers;
    for (int c = 0; c <= kDataColumns; ++c)
        headers.append(TextsIn(language).translate("AutoTestPage", kHeaders[c].source, kHeaders[c].comment));
    m_grid->setHeaderTexts(headers);
    fitColumns();
    m_grid->ChangeLanguage(language);
}

void AutoTestPage::fitColumns()
{
    // The language's widths, widened where the table's font needs more for a header text.
    const QList<int> widths = m_language == LangChinese ? QList<int>{30, 60, 60, 60, 60, 60, 60, 60, 60}
                                                        : QList<int>{30, 63, 60, 65, 73, 60, 60, 60, 60};
    const QFontMetrics metrics(m_table->font());
    const int margins =
        2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1);
    QList<int> fitted;
    for (int c = 0; c < widths.size(); ++c) {
        const int needed = metrics.horizontalAdvance(m_grid->headerText(c)) + margins + kHeaderPadding;
        fitted.append(std::max(widths.at(c), needed));
    }
    m_grid->setColumnWidths(fitted);
}

void AutoTestPage::colourResults(int fromStep, int toStep)
{
    const QSignalBlocker blocker(m_table);
    for (int step = std::max(fromStep, 1); step <= std::min(toStep, m_model->stepCount()); ++step) {
        QTableWidgetItem *item = m_table->item(step, ColPass);
        if (item == nullptr)
            continue;
        const QString text = m_model->cell(step, ColPass);
        item->setForeground(text == kPass   ? QBrush(kPassColor)
                            : text == kFail ? QBrush(kFailColor)
                                            : QBrush());
    }
}

// ---- the set-up and its files -------------------------------------------------------------------

QString AutoTestPage::programFolder() const
{
    return m_data.programFolder();
}

TestPara AutoTestPage::pagePara() const
{
    TestPara p;
    p.TestStepTotalIndex = m_stepTotal->currentIndex();
    p.EditStepFromIndex = m_stepFrom->currentIndex();
    p.EditStepToIndex = m_stepTo->currentIndex();
    p.CheckTestMode = m_checkMode->isChecked();
    p.TestModeIndex = m_batchMode->currentIndex();
    p.CheckSet = m_checkSet->isChecked();
    p.SetFrom = m_setFrom->value();
    p.SetTo = m_setTo->value();
    p.CheckDelay = m_checkDelay->isChecked();
    p.DelayTime = m_delay->value();
    p.CheckTestType = m_checkType->isChecked();
    p.TestTypeIndex = m_batchType->currentIndex();
    p.CheckMAX = m_checkMax->isChecked();
    p.MAXFrom = m_maxFrom->value();
    p.MAXTo = m_maxTo->value();
    p.CheckMIN = m_checkMin->isChecked();
    p.MINFrom = m_minFrom->value();
    p.MINTo = m_minTo->value();
    p.TestDBName = m_dbName->text().trimmed();
    for (int step = 1; step <= m_model->stepCount(); ++step) {
        TestPara::StepTexts texts;
        for (std::size_t i = 0; i < TestPara::kStoredColumns.size(); ++i)
            texts[i] = m_model->cell(step, TestPara::kStoredColumns[i]);
        p.steps.append(texts);
    }
    return p;
}

void AutoTestPage::applyPara(const TestPara &p)
{
    // The count first: its change sizes the table and refills the range lists the indexes pick from.
    m_stepTotal->setCurrentIndex(p.TestStepTotalIndex);
    if (p.EditStepFromIndex >= 0 && p.EditStepFromIndex < m_stepFrom->count())
        m_stepFrom->setCurrentIndex(p.EditStepFromIndex);
    if (p.EditStepToIndex >= 0 && p.EditStepToIndex < m_stepTo->count())
        m_stepTo->setCurrentIndex(p.EditStepToIndex);
    // The combos before the fields, whose maxima they set: a stored limit is never cut by the
    // maximum of the item that was chosen before.
    m_checkMode->setChecked(p.CheckTestMode);
    if (p.TestModeIndex >= 0 && p.TestModeIndex < m_batchMode->count())
        m_batchMode->setCurrentIndex(p.TestModeIndex);
    m_checkType->setChecked(p.CheckTestType);
    if (p.TestTypeIndex >= 0 && p.TestTypeIndex < m_batchType->count())
        m_batchType->setCurrentIndex(p.TestTypeIndex);
    m_checkSet->setChecked(p.CheckSet);
    m_setFrom->setValue(p.SetFrom);
    m_setTo->setValue(p.SetTo);
    m_checkMax->setChecked(p.CheckMAX);
    m_maxFrom->setValue(p.MAXFrom);
    m_maxTo->setValue(p.MAXTo);
    m_checkMin->setChecked(p.CheckMIN);
    m_minFrom->setValue(p.MINFrom);
    m_minTo->setValue(p.MINTo);
    m_checkDelay->setChecked(p.CheckDelay);
    m_delay->setValue(p.DelayTime);
    m_dbName->setText(p.TestDBName);
    for (int step = 1; step <= std::min<int>(p.stepCount(), int(p.steps.size())); ++step) {
        for (std::size_t i = 0; i < TestPara::kStoredColumns.size(); ++i)
            m_model->setCell(step, TestPara::kStoredColumns[i], p.steps.at(step - 1)[i]);
    }
}

void AutoTestPage::ReadTestPara(const QString &fileName)
{
    TestPara p;
    if (fileName.isEmpty()) {
        p.read(m_ctx.params.reader(kSection));
    } else {
        const IniFile file(fileName);
        p.read(IniSectionReader(file, m_ctx.params.decimalRules(), kSection));
    }
    const QString kept = m_dbName->text();
    applyPara(p);
    if (!p.refusedDBName.isEmpty()) {
        // The records go on where they went: the name that reads back cut is not taken.
        m_dbName->setText(kept);
        m_ctx.dialogs.showWarning(TextsIn(m_language).translate("AutoTestPage", "Database Name"),
                                  refusedNameText(m_language,
                                                  fileName.isEmpty() ? m_ctx.params.iniPath() : fileName,
                                                  p.refusedDBName, IniFile::MaxValueLength, kept));
    }
}

void AutoTestPage::WriteTestPara(const QString &fileName)
{
    const TestPara p = pagePara();
    if (fileName.isEmpty()) {
        IniSectionWriter writer = m_ctx.params.writer(kSection);
        p.write(writer);
    } else {
        IniFile file(fileName);
        IniSectionWriter writer(file, m_ctx.params.decimalRules(), kSection);
        p.write(writer);
        if (!writer.commit())
            MyErrorProc(m_ctx.dialogs, QStringLiteral("Cannot write %1").arg(fileName));
    }
}

void AutoTestPage::ButtonTestOpenTestTableClick()
{
    const QString file = m_ctx.dialogs.getOpenFileName(
        TextsIn(m_language).translate("AutoTestPage", "Open Auto Test Scheme File"), programFolder(),
        QStringLiteral("Param files (*.Gng)"));
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isFile()) {
        MyErrorProc(m_ctx.dialogs, QStringLiteral("Cannot open file \"%1\".").arg(file));
        return;
    }
    ReadTestPara(file);
}

void AutoTestPage::ButtonTestSaveTestTableClick()
{
    const QString file = m_ctx.dialogs.getSaveFileName(
        TextsIn(m_language).translate("AutoTestPage", "Save Auto Test Scheme As"), programFolder(),
        QStringLiteral("Param files (*.Gng)"));
    if (!file.isEmpty())
        WriteTestPara(file);
}

void AutoTestPage::EditTestDBNameExit()
{
    const QString name = records::trimmedName(m_dbName->text(), kDefaultDbName);
    if (name != m_dbName->text())
        m_dbName->setText(name);
}

void AutoTestPage::ButtonTestReportManageClick()
{
    EditTestDBNameExit();
    const QString name = m_dbName->text();
    if (m_openReport)
        m_openReport(records::usableName(name) ? m_data.databasePath(records::testTable(), name) : QString());
}

// ---- editing ------------------------------------------------------------------------------------

double AutoTestPage::number(const QString &text) const
{
    return m_ctx.params.NumberFromText(text);
}

QString AutoTestPage::format(double value, int decimals) const
{
    return StepTableModel::formatNumber(value, m_ctx.params.decimalRules().currentDecimal(), decimals);
}

void AutoTestPage::bsComboBoxTestStepTotalChange()
{
    m_parts->takeChosenCount();
}

void AutoTestPage::bsComboBoxTestStepModeChange()
{
    const int index = m_batchMode->currentIndex();
    const bool isShort = index == kShortIndex;
    for (NumericInput *input : {m_setFrom, m_setTo}) {
        input->setEnabled(!isShort);
        // SHORT sets no value: the fields are shown grey; the other modes give back the window's colour.
        input->setStyleSheet(isShort ? QStringLiteral("background: silver;") : QString());
        if (isShort) {
            input->setUnitText(QString());
            continue;
        }
        const int mode = index + 1;
        input->setUnitText(u' ' + m_ctx.setPoint.unitText(mode));
        input->setRange(0.0, m_ctx.setPoint.maximum(mode));
    }
}

void AutoTestPage::bsComboBoxTestStepTypeChange()
{
    // The items V, C, R, W measure what the modes CV, CC, CR, CW set.
    const int mode = std::clamp(m_batchType->currentIndex(), 0, 3) + 1;
    for (NumericInput *input : {m_maxFrom, m_maxTo, m_minFrom, m_minTo}) {
        input->setUnitText(u' ' + m_ctx.setPoint.unitText(mode));
        input->setRange(0.0, m_ctx.setPoint.maximum(mode));
    }
}

void AutoTestPage::ButtonTestBatchSetClick()
{
    int from = 0;
    int to = 0;
    if (!m_parts->readRange(m_ctx.dialogs, &from, &to))
        return;
    showRow(m_grid->selectedStep(), from);
    const QString decimal = m_ctx.params.decimalRules().currentDecimal();
    const bool isShort = m_batchMode->currentIndex() == kShortIndex;
    if (m_checkMode->isChecked())
        m_model->batchFill(ColMode, from, to, m_batchMode->currentText());
    if (m_checkSet->isChecked()) {
        m_model->batchSpread(ColSet, from, to, isShort ? 0.0 : m_setFrom->value(),
                             isShort ? 0.0 : m_setTo->value(), decimal);
    }
    if (m_checkType->isChecked())
        m_model->batchFill(ColItem, from, to, m_batchType->currentText());
    if (m_checkMax->isChecked())
        m_model->batchSpread(ColMax, from, to, m_maxFrom->value(), m_maxTo->value(), decimal);
    if (m_checkMin->isChecked())
        m_model->batchSpread(ColMin, from, to, m_minFrom->value(), m_minTo->value(), decimal);
    if (m_checkDelay->isChecked())
        m_model->batchFill(ColDelay, from, to, format(m_delay->value()));
}

void AutoTestPage::ButtonTestBatchClearClick()
{
    int from = 0;
    int to = 0;
    if (!m_parts->readRange(m_ctx.dialogs, &from, &to))
        return;
    showRow(m_grid->selectedStep(), from);
    m_model->batchClear({1, 2, 3, 4, 5, 6, 7, 8}, from, to);
}

bool AutoTestPage::AdvStringGridTestCanEditCell(int, int column) const
{
    return column == ColSet || column == ColMax || column == ColMin || column == ColDelay;
}

void AutoTestPage::AdvStringGridTestEditingDone(int row, int column)
{
    if (!AdvStringGridTestCanEditCell(row, column))
        return;
    m_model->setCell(row, column,
                     StepTableModel::normaliseNumberCell(m_model->cell(row, column),
                                                         m_ctx.params.decimalRules().currentDecimal(),
                                                         NegativeCells::Stay));
}

bool AutoTestPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::FontChange)
        fitColumns();
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::MouseButton pressed = mouse->button();
        const QPoint at = m_table->viewport()->mapTo(m_table, mouse->position().toPoint());
        // The table selects the cell under the mouse first; the chooser follows that selection.
        QMetaObject::invokeMethod(
            this, [this, pressed, at] { AdvStringGridTestMouseDown(pressed, at); }, Qt::QueuedConnection);
    }
    return Page::eventFilter(watched, event);
}

void AutoTestPage::AdvStringGridTestMouseDown(Qt::MouseButton pressed, QPoint pos)
{
    const int column = m_table->currentColumn();
    if (pressed != Qt::LeftButton || (column != ColMode && column != ColItem)) {
        m_chooser->hide();
        return;
    }
    {
        const QSignalBlocker blocker(m_chooser);
        m_chooser->clear();
        m_chooser->addItems(column == ColMode ? textsOf(kModeTexts) : textsOf(kItemTexts));
        m_chooser->setCurrentIndex(m_chooser->findText(m_model->cell(m_grid->selectedStep(), column)));
    }
    m_chooserCell = {m_grid->selectedStep(), column};
    m_chooser->adjustSize();
    m_chooser->move(m_table->geometry().topLeft() + pos);
    m_chooser->show();
    m_chooser->raise();
}

void AutoTestPage::bsComboBoxTestGrdEditStepTypeClick()
{
    m_chooser->hide();
    // The chooser writes into the cell it was opened on; it closes when the selection moves.
    const auto [step, column] = m_chooserCell;
    if ((column == ColMode || column == ColItem) && step >= 1 && step <= m_model->stepCount())
        m_model->setCell(step, column, m_chooser->currentText());
}

void AutoTestPage::ButtonTestClearRealValueClick()
{
    m_model->batchClear({ColActual, ColPass}, 1, m_model->stepCount());
}

void AutoTestPage::showRow(int step, int topStep)
{
    m_grid->selectStep(step);
    if (QTableWidgetItem *item = m_table->item(std::max(1, topStep), 0))
        m_table->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// ---- running ------------------------------------------------------------------------------------

void AutoTestPage::enableRecordControls(bool enabled)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_dbName, m_clearResult, m_openScheme, m_saveScheme, m_report})
        w->setEnabled(enabled);
}

autotest::TestStep AutoTestPage::tableStep(int step) const
{
    const auto cell = [this, step](int column) { return m_model->cell(step, column); };
    TestStep s;
    s.mode = modeOfText(cell(ColMode));
    s.modeText = cell(ColMode);
    const double typed = number(cell(ColSet));
    // The record and the table keep the value the load was sent.
    s.sent = s.mode == 0 ? typed : m_ctx.writer.bounded(s.mode, typed);
    s.item = cell(ColItem);
    s.max = number(cell(ColMax));
    s.min = number(cell(ColMin));
    s.holdSeconds = number(cell(ColDelay));
    return s;
}

QList<autotest::TestStep> AutoTestPage::tableSteps() const
{
    QList<TestStep> steps;
    for (int step = 1; step <= m_model->stepCount(); ++step)
        steps.append(tableStep(step));
    return steps;
}

void AutoTestPage::lockForRun(bool run)
{
    m_session.begin({m_runPanel}, run);
    if (run) {
        m_runButtonPanel->hide();
        m_stopButtonPanel->show();
    } else {
        m_run->setEnabled(false);
    }
    m_step->setEnabled(false);
    enableRecordControls(false);
}

bool AutoTestPage::modesKnown(int first, int last)
{
    for (int step = first; step <= last; ++step) {
        const QString mode = m_model->cell(step, ColMode);
        if (isModeText(mode))
            continue;
        // A blank or unknown mode would run as CV 0 V: on a live source the load's maximum current.
        const QString text =
            TextsIn(m_language).translate("AutoTestPage", "Step %1: unknown mode \"%2\"").arg(step).arg(mode);
        qCWarning(lcAutoTest).noquote() << "refused, step" << step << "has no known mode:" << mode;
        m_grid->selectStep(step);
        m_ctx.dialogs.showError(errorCaption(), text);
        return false;
    }
    return true;
}

void AutoTestPage::ButtonTestRunClick()
{
    if (m_test.running() || !modesKnown(1, m_model->stepCount()) || !resultDatabaseUsable() ||
        m_session.commFailed())
        return;
    m_table->scrollToTop();
    m_grid->selectStep(1);
    lockForRun(true);
    // The poll goes on reading the protection flags: a trip ends the run (RunSession).
    m_session.progress(0);
    m_test.start(tableSteps());
    // A test may run for hours: the computer stays awake until it ends.
    m_awake = power::SleepInhibitor::system().hold(QStringLiteral("Automatic test running"));
}

void AutoTestPage::ButtonTestStepClick()
{
    if (m_test.running())
        return;
    const int s = m_grid->selectedStep();
    if (!modesKnown(s, s) || !resultDatabaseUsable() || m_session.commFailed())
        return;
    lockForRun(false);
    m_test.startSingle(tableStep(s), s);
}

void AutoTestPage::stepSet(int step, double sent)
{
    // The table shows what the load was sent.
    m_model->setCell(step, ColSet, format(sent));
    if (m_test.single())
        return;
    // The step just measured stays in view above the one now set.
    showRow(step, step == 1 ? step : step - 1);
}

void AutoTestPage::stepMeasured(int step, double value, bool passed)
{
    m_model->setCell(step, ColActual, format(value, 4));
    m_model->setCell(step, ColPass, passed ? kPass : kFail);
}

void AutoTestPage::runFinished(autotest::TestOutcome outcome)
{
    if (outcome == TestOutcome::Stopped)
        return; // Stop has ended the page's side already
    // The load leaves the test's setting first: a last step SHORT or a high current does not stay
    // on the load while the results are stored and the verdict waits for the operator.
    m_ctx.engine.run(LinkTarget::SetPoint, this, restoreThenReport(outcome));
}

LinkSequence AutoTestPage::restoreThenReport(autotest::TestOutcome outcome)
{
    // 1. The front panel's setting, 2. once the line is let go, the results and the verdict.
    co_await m_ctx.setPoint.operatorWriteSteps();
    QMetaObject::invokeMethod(
        this, [this, outcome] { report(outcome); }, Qt::QueuedConnection);
}

void AutoTestPage::report(autotest::TestOutcome outcome)
{
    m_awake.release();
    if (outcome == TestOutcome::LinkLost) {
        // Steps measured before the load fell silent are stored; the others have no verdict.
        if (!m_test.single())
            saveRun();
        endRun(false);
        m_ctx.dialogs.showError(
            errorCaption(),
            TextsIn(m_language)
                .translate("AutoTestPage", "The load stopped answering, the test ended: link lost"));
        return;
    }
    if (m_test.single()) {
        const int s = m_grid->selectedStep();
        // A record that could not be stored keeps the selection on its step.
        if (saveSingleStep()) {
            if (s < m_model->stepCount()) {
                showRow(s + 1, s);
            } else {
                m_table->scrollToTop();
                m_grid->selectStep(1);
            }
        }
        endRun(false);
        return;
    }
    if (!saveRun()) {
        // No verdict: the page stays locked until the operator presses Stop.
        return;
    }
    endRun(false);
    if (outcome == TestOutcome::Passed)
        m_ctx.dialogs.showInfo(TextsIn(m_language).translate("AutoTestPage", "Information"),
                               TextsIn(m_language).translate("AutoTestPage", "Pass the test!"));
    else
        m_ctx.dialogs.showError(errorCaption(), failVerdict());
}

QString AutoTestPage::failVerdict() const
{
    QList<int> failed;
    for (int step = 1; step <= m_model->stepCount(); ++step) {
        if (m_model->cell(step, ColPass) == kFail)
            failed.append(step);
    }
    return TextsIn(m_language).translate("AutoTestPage", "Fail the test! Failed steps: ") + stepList(failed);
}

void AutoTestPage::ButtonTestStopClick()
{
    const bool wasBusy = m_session.running();
    m_test.stop();
    endRun(wasBusy);
}

void AutoTestPage::endRun(bool restore)
{
    m_awake.release();
    m_session.end();
    m_stopButtonPanel->hide();
    m_runButtonPanel->show();
    m_run->setEnabled(true);
    m_step->setEnabled(true);
    enableRecordControls(true);
    // The load leaves the test's setting for the front panel's; a short circuit ends with it.
    if (restore)
        m_ctx.setPoint.write();
}

// ---- records ------------------------------------------------------------------------------------

QString AutoTestPage::errorCaption() const
{
    return TextsIn(m_language).translate("AutoTestPage", "Error");
}

bool AutoTestPage::OpenTestDatabase()
{
    EditTestDBNameExit();
    const TDataModule1::Opened opened = m_data.openDatabase(records::testTable(), m_dbName->text());
    if (!opened.ok) {
        qCWarning(lcAutoTest).noquote() << "the result database cannot be used:" << opened.why;
        m_ctx.dialogs.showError(errorCaption(),
                                TextsIn(m_language).translate("AutoTestPage", "File error, save failed!"));
    }
    return opened.ok;
}

bool AutoTestPage::resultDatabaseUsable()
{
    // Results that could not be stored would be lost at the end of the run: the name and the
    // file are checked before anything is sent, and the run or step is refused with the message
    // its saving would give.
    if (!OpenTestDatabase())
        return false;
    m_data.closeDatabase(records::testTable());
    return true;
}

bool AutoTestPage::saveRun()
{
    if (!OpenTestDatabase())
        return false;
    // The run's record holds what the load was sent and what was measured; a step left without a
    // fresh reading (the load fell silent) has no verdict and no record.
    const QString stamp = records::timeStamp();
    QList<QStringList> rows;
    for (int k = 1; k <= m_test.steps().size(); ++k) {
        const TestStep &s = m_test.steps().at(k - 1);
        const StepResult &r = m_test.results().at(k - 1);
        if (!r.measured)
            continue;
        rows.append({stamp, s.modeText, format(s.sent), s.item, format(r.value, 4), format(s.max),
                     format(s.min), format(s.holdSeconds), r.passed ? kPass : kFail});
    }
    QString error;
    // A run is stored whole or not at all, and a failure is reported, never passed over.
    const bool stored = rows.isEmpty() || m_data.appendRows(records::testTable(), rows, &error);
    if (!stored)
        MyErrorProc(m_ctx.dialogs, error);
    m_data.closeDatabase(records::testTable());
    return stored;
}

bool AutoTestPage::saveSingleStep()
{
    if (!OpenTestDatabase())
        return false;
    const TestStep &step = m_test.steps().at(0);
    const StepResult &r = m_test.results().at(0);
    const QStringList row{records::timeStamp(),    step.modeText.toUpper(),
                          format(step.sent),       step.item,
                          format(r.value, 4),      format(step.max),
                          format(step.min),        format(m_test.singleHoldMs() / 1000.0),
                          r.passed ? kPass : kFail};
    QString error;
    const bool stored = m_data.appendRows(records::testTable(), {row}, &error);
    if (!stored)
        MyErrorProc(m_ctx.dialogs, error);
    m_data.closeDatabase(records::testTable());
    return stored;
}
