#include "quick/hot_key_panel.h"

#include "common/app_context.h"
#include "common/help_pages.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "panel/front_panel.h"
#include "quick/quick_look.h"
#include "quick/quick_set_texts.h"
#include "quick/right_press.h"
#include "quick/set_hot_key_form.h"
#include "quick/write_failure.h"
#include "setpoint/operator_set_point.h"
#include "widgets/help_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HotKeyPanel::HotKeyPanel(AppContext &context, FrontPanel &frontPanel, QWidget *panel, QObject *parent)
    : QObject(parent), m_ctx(context), m_front(frontPanel), m_panel(panel)
{
    panel->setStyleSheet(quick_look::groupStyle(panel->objectName()));
    m_caption = quick_look::caption(panel, QStringLiteral("LabelHotKey"));
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    for (int i = 0; i < HotKeys::kButtons; ++i) {
        auto *button = new QPushButton(QStringLiteral("0 A"), panel);
        button->setObjectName(QStringLiteral("ButtonHotKey%1").arg(i + 1));
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_buttons[i] = button;
        grid->addWidget(button, i / 4, i % 4);
        const int number = i + 1;
        connect(button, &QPushButton::clicked, this, [this, number] { ButtonHotKeyClick(number); });
        // The buttons answer a left click themselves; a right press edits the value.
        watchRightPress(button, this, [this, number] { ButtonHotKeyMouseDown(number, Qt::RightButton); });
    }
    auto *layout = new QVBoxLayout(panel);
    quick_look::setGroupMargins(layout);
    layout->addWidget(m_caption);
    layout->addLayout(grid, 1);
}

void HotKeyPanel::ReadHotKeyPara()
{
    m_hotKeys.ReadHotKeyPara(m_ctx.params);
}

void HotKeyPanel::WriteHotKeyPara()
{
    writeSection(m_ctx, m_hotKeys, &HotKeys::WriteHotKeyPara);
}

void HotKeyPanel::SetHotKeyPara()
{
    const int mode = m_ctx.setPoint.mode();
    const QString unit = m_ctx.setPoint.unitText(mode);
    for (int number = 1; number <= HotKeys::kButtons; ++number)
        m_buttons[number - 1]->setText(
            hotKeyCaption(m_ctx.params.decimalRules(), m_hotKeys.at(mode, number), unit));
}

void HotKeyPanel::ButtonHotKeyClick(int number)
{
    // The caption is what counts: the unit after the number is dropped, and the knob holds the
    // value within 0 .. MAX of the mode.
    m_ctx.setPoint.apply(m_ctx.params.IniNumber(m_buttons[number - 1]->text()));
}

void HotKeyPanel::ButtonHotKeyMouseDown(int number, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    m_hotKeyIndex = number;
    ModifyHotKeyPara();
}

void HotKeyPanel::ModifyHotKeyPara()
{
    const int mode = m_ctx.setPoint.mode();
    TSetHotKeyForm form(m_ctx.session.Language, mode, m_ctx.setPoint.unitText(mode),
                        m_ctx.setPoint.maximum(mode), m_hotKeys.at(mode, m_hotKeyIndex), m_panel->window());
    addHelpKey(
        &form, m_ctx.dialogs, [this] { return m_ctx.session.Language; }, help::QuickSet);
    if (form.exec() != QDialog::Accepted)
        return;
    m_hotKeys.at(mode, m_hotKeyIndex) = form.value();
    WriteHotKeyPara();
    SetHotKeyPara();
}

void HotKeyPanel::ChangeLanguage(int language)
{
    m_caption->setText(quickSetTexts(language).hotKeyCaption);
    // The resistance unit follows the language.
    SetHotKeyPara();
}
