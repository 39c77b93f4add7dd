#include "quick/dynamic_panel.h"

#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/help_pages.h"
#include "common/main_shell.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/address_map.h"
#include "link/frames.h"
#include "link/request_engine.h"
#include "panel/front_panel.h"
#include "panel/link_texts.h"
#include "quick/quick_look.h"
#include "quick/quick_set_texts.h"
#include "quick/right_press.h"
#include "quick/set_dynamic_form.h"
#include "quick/write_failure.h"
#include "setpoint/operator_set_point.h"
#include "widgets/help_window.h"
#include "widgets/led.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

void keepSpaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

DynamicPanel::DynamicPanel(AppContext &context, MainShell &shell, FrontPanel &frontPanel, QWidget *panel,
                           QObject *parent)
    : QObject(parent), m_ctx(context), m_shell(shell), m_front(frontPanel), m_panel(panel)
{
    panel->setStyleSheet(quick_look::groupStyle(panel->objectName()));
    m_caption = quick_look::caption(panel, QStringLiteral("LabelDynamic"));
    m_title = quick_look::label(panel, QStringLiteral("LabelDynamicTitle"));
    m_title->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(panel);
    quick_look::setGroupMargins(layout);
    layout->addWidget(m_caption);
    layout->addWidget(m_title);
    for (int i = 0; i < DynamicPresets::kPresets; ++i) {
        buildPreset(i, panel);
        layout->addWidget(m_presetPanels[i], 1);
    }

    m_optionPanel = new QFrame(panel);
    m_optionPanel->setObjectName(QStringLiteral("PanelDynamicOption"));
    m_optionLabel = quick_look::label(m_optionPanel, QStringLiteral("LabelDynamicOption"));
    // The caption above the three choices: at the window's smallest size one row cannot hold all four.
    auto *options = new QGridLayout(m_optionPanel);
    options->setContentsMargins(0, 0, 0, 0);
    options->setVerticalSpacing(1);
    options->addWidget(m_optionLabel, 0, 0, 1, 3);
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(m_optionPanel);
        m_options[i]->setObjectName(QStringLiteral("RadioButtonDynamicOption%1").arg(i + 1));
        m_options[i]->setFocusPolicy(Qt::NoFocus);
        options->addWidget(m_options[i], 1, i);
        // clicked comes only from the operator, never from SetDynamicPara's setChecked.
        connect(m_options[i], &QRadioButton::clicked, this, &DynamicPanel::RadioButtonDynamicOption1Click);
    }
    layout->addWidget(m_optionPanel);

    m_triggerPanel = new QFrame(panel);
    m_triggerPanel->setObjectName(QStringLiteral("PanelDynamicTrigger"));
    m_trigger = new QPushButton(m_triggerPanel);
    m_trigger->setObjectName(QStringLiteral("ButtonDynamicTrigger"));
    m_trigger->setFocusPolicy(Qt::NoFocus);
    auto *triggerLayout = new QHBoxLayout(m_triggerPanel);
    triggerLayout->setContentsMargins(0, 0, 0, 0);
    triggerLayout->addWidget(m_trigger);
    keepSpaceWhenHidden(m_triggerPanel);
    m_triggerPanel->hide();
    m_stop = new QPushButton(panel);
    m_stop->setObjectName(QStringLiteral("ButtonDynamicStop"));
    m_stop->setFocusPolicy(Qt::NoFocus);
    m_stop->setEnabled(false);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(m_triggerPanel, 1);
    runRow->addWidget(m_stop, 1);
    layout->addLayout(runRow);

    connect(m_trigger, &QPushButton::clicked, this, &DynamicPanel::ButtonDynamicTriggerClick);
    connect(m_stop, &QPushButton::clicked, this, &DynamicPanel::ButtonDynamicStopClick);
}

void DynamicPanel::buildPreset(int index, QWidget *parent)
{
    const int number = index + 1;
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("PanelDynamic%1").arg(number));
    // The running mark lies under the button; hiding the button uncovers it.
    auto *mark = new QFrame(frame);
    mark->setObjectName(QStringLiteral("ImageDynamicON%1").arg(number));
    mark->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #141a20; border-radius: 3px; "
                                       "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3fbf5a, "
                                       "stop:1 #1f7a33); }")
                            .arg(mark->objectName()));
    auto *label = quick_look::label(frame, QStringLiteral("LabelDynamicON%1").arg(number));
    label->setStyleSheet(QStringLiteral("color: #ffffff; font-weight: bold;"));
    auto *button = new QPushButton(frame);
    button->setObjectName(QStringLiteral("ButtonDynamic%1").arg(number));
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *stack = new QGridLayout(frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(mark, 0, 0);
    stack->addWidget(label, 0, 0, Qt::AlignCenter);
    stack->addWidget(button, 0, 0);
    button->raise();
    connect(button, &QPushButton::clicked, this, [this, number] { SetLoadDynamicMode(number); });
    watchRightPress(button, this, [this, number] { ButtonDynamicMouseDown(number, Qt::RightButton); });

    m_presetPanels[index] = frame;
    m_runningMarks[index] = mark;
    m_runningLabels[index] = label;
    m_presetButtons[index] = button;
}

void DynamicPanel::ReadDynamicPara()
{
    m_presets.ReadDynamicPara(m_ctx.params);
}

void DynamicPanel::WriteDynamicPara()
{
    writeSection(m_ctx, m_presets, &DynamicPresets::WriteDynamicPara);
}

void DynamicPanel::SetDynamicPara()
{
    for (int number = 1; number <= DynamicPresets::kPresets; ++number) {
        const QString caption = dynamicCaption(m_ctx.params.decimalRules(), m_presets.preset(number));
        m_presetButtons[number - 1]->setText(caption);
        m_runningLabels[number - 1]->setText(caption);
    }
    m_options[m_presets.DynamicTrigger]->setChecked(true);
    SetLabelDynamicPosition();
}

void DynamicPanel::SetLabelDynamicPosition()
{
    // The layout keeps each running label centred in its panel at any size; this settles the
    // label's size to its new text so the centre is that of the text.
    for (QLabel *label : m_runningLabels)
        label->adjustSize();
}

void DynamicPanel::SetLoadDynamicMode(int number)
{
    if (m_runningPreset != 0)
        return;
    RequestEngine &engine = m_ctx.engine;
    if (MessageDlgCommFailed(engine, m_ctx.dialogs, m_ctx.session.Language))
        return;
    // The question comes before the start is queued: nothing waits on the line behind a dialog.
    const bool switchInputOn = !m_ctx.load.inputOn;
    if (switchInputOn) {
        const QuickSetTexts &texts = quickSetTexts(m_ctx.session.Language);
        const bool yes = m_ctx.dialogs.askYesNo(texts.inputOffWarning, texts.inputOffQuestion);
        if (!yes)
            return;
    }
    // The presets and the option are taken from the operator at once: what starts is this preset
    // with the option shown now, and no second start can follow it.
    for (QFrame *frame : m_presetPanels)
        frame->setEnabled(false);
    m_optionPanel->setEnabled(false);
    engine.run(LinkTarget::Dynamic, this, startSteps(number, switchInputOn));
}

LinkSequence DynamicPanel::startSteps(int number, bool switchInputOn)
{
    RequestEngine &engine = m_ctx.engine;
    const std::uint8_t a = engine.address();
    // 1. The input on, when the operator agreed to it and it is still off; the window shows it
    //    once the load answered.
    if (switchInputOn && !m_ctx.load.inputOn) {
        const Reply input =
            co_await engine.request(frame::writeCommand(a, addr::CmdInputOn), rkWriteAck, 200);
        if (input->ok()) {
            m_ctx.load.inputOn = true;
            m_front.SetImageControlState(m_front.ImageOutputState(), true);
        }
    }
    m_shell.LockFormControls(false, {m_panel});
    // 2. The preset, its values as stored (also a level above CC_MAX read from the file), 3. the
    //    command that starts the dynamic mode.
    const DynamicPreset &p = m_presets.preset(number);
    co_await engine.request(frame::setDynamicModePara(a, m_presets.DynamicTrigger, float(p.LevelA),
                                                      float(p.WidthA), float(p.Rising), float(p.LevelB),
                                                      float(p.WidthB), float(p.Falling)),
                            rkWriteAck, 160);
    co_await engine.request(frame::writeCommand(a, addr::CmdDynamic), rkWriteAck, 160);

    m_runningPreset = number;
    m_stop->setEnabled(true);
    if (Led *lamp = m_front.iLedTran())
        lamp->setActive(true);
    m_triggerPanel->setVisible(m_presets.DynamicTrigger == 1 || m_presets.DynamicTrigger == 2);
    m_presetButtons[number - 1]->hide();
}

void DynamicPanel::ButtonDynamicMouseDown(int number, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    m_presetIndex = number;
    ModifyDynamicPara();
}

void DynamicPanel::ModifyDynamicPara()
{
    TSetDynamicForm form(m_ctx.session.Language, m_ctx.params.systemPara().CC_MAX,
                         m_presets.preset(m_presetIndex), m_panel->window());
    addHelpKey(
        &form, m_ctx.dialogs, [this] { return m_ctx.session.Language; }, help::QuickSet);
    if (form.exec() != QDialog::Accepted)
        return;
    m_presets.preset(m_presetIndex) = form.preset();
    WriteDynamicPara();
    SetDynamicPara();
}

void DynamicPanel::RadioButtonDynamicOption1Click()
{
    const int option = m_options[0]->isChecked() ? 0 : m_options[1]->isChecked() ? 1 : 2;
    if (option == m_presets.DynamicTrigger)
        return;
    m_presets.DynamicTrigger = option;
    WriteDynamicPara();
}

void DynamicPanel::ButtonDynamicTriggerClick()
{
    // The lamp answers the press at once (the lamp refresh puts it out again). Every press is a
    // trigger of its own: presses that come while the line is in use are counted, not merged,
    // and go out one after the other once it is free.
    if (Led *lamp = m_front.iLedTrigger())
        lamp->setActive(true);
    if (m_triggersToSend++ == 0)
        m_ctx.engine.run(LinkTarget::Trigger, this, triggerSteps());
}

LinkSequence DynamicPanel::triggerSteps()
{
    RequestEngine &engine = m_ctx.engine;
    while (m_triggersToSend > 0) {
        --m_triggersToSend;
        co_await engine.request(frame::setTriggerState(engine.address(), true), rkWriteAck, 160);
    }
}

void DynamicPanel::ButtonDynamicStopClick()
{
    m_shell.LockFormControls(true);
    m_stop->setEnabled(false);
    m_triggerPanel->hide();
    for (QPushButton *button : m_presetButtons)
        button->show();
    for (QFrame *frame : m_presetPanels)
        frame->setEnabled(true);
    m_optionPanel->setEnabled(true);
    if (Led *lamp = m_front.iLedTran())
        lamp->setActive(false);
    m_runningPreset = 0;
    // The load leaves the dynamic mode when it gets the front panel's set value and mode again.
    m_ctx.setPoint.write();
}

void DynamicPanel::ChangeLanguage(int language)
{
    const QuickSetTexts &texts = quickSetTexts(language);
    m_caption->setText(texts.dynamicCaption);
    m_title->setText(texts.dynamicTitle);
    m_optionLabel->setText(texts.dynamicTrigger);
    for (int i = 0; i < 3; ++i)
        m_options[i]->setText(texts.dynamicOptions[i]);
    m_trigger->setText(texts.dynamicTriggerOnce);
    m_stop->setText(texts.dynamicStop);
}
