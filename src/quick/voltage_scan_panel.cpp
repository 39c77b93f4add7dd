#include "quick/voltage_scan_panel.h"

#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/request_engine.h"
#include "panel/front_panel.h"
#include "panel/link_texts.h"
#include "plot/trend_plot.h"
#include "quick/quick_look.h"
#include "quick/quick_set_texts.h"
#include "quick/write_failure.h"
#include "runview/program_run_gauge.h"
#include "setpoint/operator_set_point.h"
#include "widgets/knob.h"
#include "widgets/numeric_input.h"
#include "widgets/seven_segment_display.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char *kInputNames[4] = {"Start", "Stop", "Step", "Delay"};

// The first step runs at once only when the delay is this long or longer.
constexpr double kImmediateFirstStepDelay = 1.0;

NumericInput *makeInput(QWidget *parent, const char *name, int decimals)
{
    auto *input = new NumericInput(parent);
    input->setObjectName(QStringLiteral("iAnalogVoltageScan") + QLatin1String(name));
    input->setDecimals(decimals);
    input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return input;
}

void keepSpaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

VoltageScanPanel::VoltageScanPanel(AppContext &context, MainShell &shell, FrontPanel &frontPanel,
                                   ProgramRunGauge &gauge, QWidget *panel, QObject *parent)
    : QObject(parent), m_ctx(context), m_shell(shell), m_front(frontPanel), m_panel(panel),
      m_session(context, shell, gauge, QStringLiteral("TimerVoltageScan"))
{
    panel->setStyleSheet(quick_look::groupStyle(panel->objectName()));
    m_caption = quick_look::caption(panel, QStringLiteral("LabelVoltageScan"));

    m_start = makeInput(panel, kInputNames[0], 3);
    m_stop = makeInput(panel, kInputNames[1], 3);
    m_step = makeInput(panel, kInputNames[2], 3);
    m_delay = makeInput(panel, kInputNames[3], 2);
    m_delay->setRange(0.1, 86400.0);
    NumericInput *inputs[4] = {m_start, m_stop, m_step, m_delay};

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 4; ++i) {
        m_inputLabels[i] =
            quick_look::label(panel, QStringLiteral("bsLabelVoltageScan") + QLatin1String(kInputNames[i]));
        m_unitLabels[i] = quick_look::label(
            panel, QStringLiteral("LabelVoltageScan%1Unit").arg(QLatin1String(kInputNames[i])));
        m_unitLabels[i]->setMinimumWidth(18);
        grid->addWidget(m_inputLabels[i], i, 0);
        grid->addWidget(inputs[i], i, 1);
        grid->addWidget(m_unitLabels[i], i, 2);
    }
    m_unitLabels[3]->setText(QStringLiteral("S"));

    m_runButton = new QPushButton(panel);
    m_runButton->setObjectName(QStringLiteral("ButtonVoltageRun"));
    m_pauseButton = new QPushButton(panel);
    m_pauseButton->setObjectName(QStringLiteral("ButtonVoltagePause"));
    m_pauseButton->hide();
    m_stopButton = new QPushButton(panel);
    m_stopButton->setObjectName(QStringLiteral("ButtonVoltageStop"));
    m_stopButton->setEnabled(false);
    for (QPushButton *button : {m_runButton, m_pauseButton, m_stopButton}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Run and Pause share one place: Run while idle, Pause while running.
    grid->addWidget(m_runButton, 0, 3, 2, 1);
    grid->addWidget(m_pauseButton, 0, 3, 2, 1);
    grid->addWidget(m_stopButton, 2, 3, 2, 1);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);

    m_scanning = new QFrame(panel);
    m_scanning->setObjectName(QStringLiteral("PanelVoltageScanning"));
    const char *const scanningNames[3] = {"bsLabelVoltageScanStepCount", "bsLabelVoltageScanStepNow",
                                          "bsLabelVoltageScanVoltageStepNow"};
    for (int i = 0; i < 3; ++i)
        m_scanningLabels[i] = quick_look::label(m_scanning, QLatin1String(scanningNames[i]));
    m_stepCountValue = quick_look::label(m_scanning, QStringLiteral("LabelVoltageScanStepCountValue"));
    m_stepNowValue = quick_look::label(m_scanning, QStringLiteral("LabelVoltageScanStepNowValue"));
    m_stepDisplay = new SevenSegmentDisplay(m_scanning);
    m_stepDisplay->setObjectName(QStringLiteral("iAnalogVoltageScanStepNow"));
    m_stepDisplay->setDigitCount(9);
    m_stepDisplay->setDecimals(4);
    m_stepDisplay->setMinimumHeight(18);
    auto *scanning = new QGridLayout(m_scanning);
    scanning->setContentsMargins(0, 0, 0, 0);
    scanning->setVerticalSpacing(1);
    scanning->addWidget(m_scanningLabels[0], 0, 0);
    scanning->addWidget(m_stepCountValue, 0, 1);
    scanning->addWidget(m_scanningLabels[1], 0, 2);
    scanning->addWidget(m_stepNowValue, 0, 3);
    scanning->addWidget(m_scanningLabels[2], 1, 0);
    scanning->addWidget(m_stepDisplay, 1, 1, 1, 3);
    scanning->setColumnStretch(1, 1);
    scanning->setColumnStretch(3, 1);
    keepSpaceWhenHidden(m_scanning);
    m_scanning->hide();

    auto *layout = new QVBoxLayout(panel);
    quick_look::setGroupMargins(layout);
    layout->addWidget(m_caption);
    layout->addLayout(grid, 1);
    layout->addWidget(m_scanning);

    // A point is held for its whole delay: the session's clock is a precise one.
    m_session.setStepInterval(500);
    connect(&m_session, &RunSession::step, this, &VoltageScanPanel::TimerVoltageScanTimer);
    connect(&m_session, &RunSession::stopRequested, this, &VoltageScanPanel::ButtonVoltageStopClick);
    connect(m_runButton, &QPushButton::clicked, this, &VoltageScanPanel::ButtonVoltageRunClick);
    connect(m_pauseButton, &QPushButton::clicked, this, &VoltageScanPanel::ButtonVoltagePauseClick);
    connect(m_stopButton, &QPushButton::clicked, this, &VoltageScanPanel::ButtonVoltageStopClick);

    // Only the operator's edits are stored: what SetScanPara shows never echoes back into the file.
    const std::pair<NumericInput *, double ScanModeSettings::*> fields[4] = {
        {m_start, &ScanModeSettings::Start},
        {m_stop, &ScanModeSettings::Stop},
        {m_step, &ScanModeSettings::Step},
        {m_delay, &ScanModeSettings::Delay}};
    for (const auto &[input, field] : fields) {
        connect(input, &NumericInput::valueChangedByUser, this,
                [this, field = field](double value) { inputChangedByUser(field, value); });
    }
}

void VoltageScanPanel::ReadScanPara()
{
    m_settings.ReadScanPara(m_ctx.params);
}

void VoltageScanPanel::WriteScanPara()
{
    writeSection(m_ctx, m_settings, &ScanSettings::WriteScanPara);
}

void VoltageScanPanel::SetScanPara()
{
    const int mode = m_ctx.setPoint.mode();
    const double maximum = m_ctx.setPoint.maximum(mode);
    const ScanModeSettings &stored = m_settings.mode(mode);
    const std::pair<NumericInput *, double> bounded[3] = {
        {m_start, stored.Start}, {m_stop, stored.Stop}, {m_step, stored.Step}};
    for (const auto &[input, value] : bounded) {
        const QSignalBlocker blocker(input);
        input->setRange(0.0, maximum);
        input->setValue(value);
    }
    {
        const QSignalBlocker blocker(m_delay);
        m_delay->setValue(stored.Delay);
    }
    showUnits();
}

void VoltageScanPanel::showUnits()
{
    const QString unit = m_ctx.setPoint.unitText(m_ctx.setPoint.mode());
    for (int i = 0; i < 3; ++i)
        m_unitLabels[i]->setText(unit);
}

void VoltageScanPanel::inputChangedByUser(double ScanModeSettings::*field, double value)
{
    m_settings.mode(m_ctx.setPoint.mode()).*field = value;
    WriteScanPara();
}

void VoltageScanPanel::ButtonVoltageRunClick()
{
    if (m_session.running())
        return;
    if (m_session.commFailed())
        return;
    const double start = m_start->value();
    const double stop = m_stop->value();
    const double step = m_step->value();
    const double delay = m_delay->value();
    const QuickSetTexts &texts = quickSetTexts(m_ctx.session.Language);
    if (start >= stop) {
        m_ctx.dialogs.showError(texts.errorCaption, texts.stopNotAboveStart);
        return;
    }
    if (!(step > 0)) {
        m_ctx.dialogs.showError(texts.errorCaption, texts.stepNotPositive);
        return;
    }

    m_plan = ScanPlan::make(start, stop, step);
    m_stepNow = 1;
    m_stepCountValue->setText(QString::number(m_plan.ScanStepCount));
    m_stepNowValue->setText(QString::number(1));
    m_stepDisplay->setValue(start);

    m_scanning->show();
    m_session.begin({m_panel, &m_front.iPlotVRP(), &m_front.iPlotCurrent()}, true);
    showPauseCaption();
    m_pauseButton->show();
    m_runButton->hide();
    m_stopButton->setEnabled(true);

    // A write still under way when Run was pressed keeps the line; the first point follows it.
    // The run's delay is the clock's interval from now on, also when Pause is pressed while the
    // first step waits for the load: Resume then starts the clock at this run's delay.
    m_session.setStepInterval(int(delay * 1000.0));
    if (delay >= kImmediateFirstStepDelay)
        TimerVoltageScanTimer();
    // The first step waits for the load: Stop or Pause pressed meanwhile keep the clock off.
    m_session.nextStepIn(int(delay * 1000.0));
}

void VoltageScanPanel::TimerVoltageScanTimer()
{
    if (!m_session.running()) {
        ButtonVoltageStopClick();
        return;
    }
    const std::int32_t count = m_plan.ScanStepCount;
    if (m_stepNow > count)
        m_stepNow = count;
    m_session.progress(double(m_stepNow) / double(count));
    m_stepDisplay->setValue(m_plan.valueOf(m_stepNow));
    Knob &knob = m_front.knob();
    knob.setPosition(m_stepDisplay->value());
    m_stepNowValue->setText(QString::number(m_stepNow));
    ++m_stepNow;
    // A point that finds the line held goes out as soon as it is free; only a point the next
    // tick has already replaced meanwhile is never written.
    m_ctx.setPoint.write();
    if (m_stepNow <= count)
        return;
    ButtonVoltageStopClick();
}

void VoltageScanPanel::ButtonVoltagePauseClick()
{
    if (!m_session.running())
        return;
    // The next point follows one full delay after the resume.
    m_session.setPaused(!m_session.paused());
    showPauseCaption();
}

void VoltageScanPanel::ButtonVoltageStopClick()
{
    m_stopButton->setEnabled(false);
    m_scanning->hide();
    m_pauseButton->hide();
    m_runButton->show();
    m_session.end();
}

void VoltageScanPanel::showPauseCaption()
{
    const QuickSetTexts &texts = quickSetTexts(m_language);
    m_pauseButton->setText(m_session.paused() ? texts.scanResume : texts.scanPause);
}

void VoltageScanPanel::ChangeLanguage(int language)
{
    m_language = language;
    const QuickSetTexts &texts = quickSetTexts(language);
    m_caption->setText(texts.scanCaption);
    for (int i = 0; i < 4; ++i)
        m_inputLabels[i]->setText(texts.scanInputs[i]);
    for (int i = 0; i < 3; ++i)
        m_scanningLabels[i]->setText(texts.scanScanning[i]);
    m_runButton->setText(texts.scanRun);
    m_stopButton->setText(texts.scanStop);
    showPauseCaption();
    showUnits();
}
