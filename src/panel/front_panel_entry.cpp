// The front panel's modes and limits, and the set-value entry that ends in the one write.

#include "panel/front_panel.h"
#include "panel/link_texts.h"

#include "common/dialogs.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/address_map.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "panel/panel_texts.h"
#include "widgets/image_button.h"
#include "widgets/knob.h"
#include "widgets/seven_segment_display.h"

#include <QLabel>
#include <QPushButton>

int FrontPanel::operationMode() const
{
    return m_ctx.load.operationMode;
}

double FrontPanel::modeMax(int mode) const
{
    return m_ctx.writer.maximum(mode);
}

QString FrontPanel::modeUnitText(int mode) const
{
    const modes::Mode *m = modes::of(mode);
    if (m == nullptr)
        return {};
    return m->unit != nullptr ? QLatin1String(m->unit) : m_ctx.session.ResistanceUnitText;
}

double FrontPanel::modeSetValue(int mode) const
{
    const modes::Mode *m = modes::of(mode);
    return m != nullptr ? m_ctx.load.*(m->setValue) : 0.0;
}

void FrontPanel::SetLoadOperationMode(int mode)
{
    if (mode < ModeCV || mode > ModeCW)
        return;
    QWidget *shown = window();
    const bool repaint = shown->updatesEnabled();
    shown->setUpdatesEnabled(false);
    if (m_ctx.load.operationMode != ModeCW && mode == ModeCW)
        m_cwEntryPending = true;
    m_ctx.load.operationMode = std::uint8_t(mode);

    for (int i = 0; i < 4; ++i)
        m_modeButtons[i]->setLit(i + 1 == mode);

    // The knob steps are half the stored values.
    const SystemPara &sys = m_ctx.params.systemPara();
    const double steps[4][3] = {{sys.CV_DirectKey, sys.CV_PageUpDown, sys.CV_MouseScroll},
                                {sys.CC_DirectKey, sys.CC_PageUpDown, sys.CC_MouseScroll},
                                {sys.CR_DirectKey, sys.CR_PageUpDown, sys.CR_MouseScroll},
                                {sys.CW_DirectKey, sys.CW_PageUpDown, sys.CW_MouseScroll}};
    m_knob->setArrowStep(steps[mode - 1][0] / 2);
    m_knob->setPageStep(steps[mode - 1][1] / 2);
    m_knob->setWheelStep(steps[mode - 1][2] / 2);
    // The knob clamps the shown position; the stored set value stays as it is.
    m_knob->setMaximum(modeMax(mode));
    m_knob->setPosition(modeSetValue(mode));

    const LoadState &load = m_ctx.load;
    const double readings[4] = {load.measV, load.measI, load.measR, load.measP};
    m_realValue->setDecimals(mode == ModeCC ? 5 : 4);
    m_realValue->setValue(readings[mode - 1]);

    showModeUnit(mode);

    m_setValue->setValue(m_knob->position());
    showKeypadValue(m_knob->position());
    m_keypadEntry.clear();

    emit operationModeChanged(mode);
    shown->setUpdatesEnabled(repaint);
}

void FrontPanel::showModeUnit(int mode)
{
    const QString unit = modeUnitText(mode);
    m_knob->setUnitText(unit); // the knob puts one blank between its figure and the unit
    for (QLabel *label : {m_realUnit, m_setUnit, m_keypadUnit}) {
        label->setText(unit);
        label->adjustSize();
    }
}

void FrontPanel::modeClick(int mode)
{
    if (mode == operationMode())
        return;
    SetLoadOperationMode(mode);
    m_ctx.params.WriteSystemPara(m_ctx.load.operationMode);
    iKnobVCRPPositionChangeFinished();
}

void FrontPanel::ImageOperationModeCVClick()
{
    modeClick(ModeCV);
}
void FrontPanel::ImageOperationModeCCClick()
{
    modeClick(ModeCC);
}
void FrontPanel::ImageOperationModeCRClick()
{
    modeClick(ModeCR);
}
void FrontPanel::ImageOperationModeCWClick()
{
    modeClick(ModeCW);
}

// ---- the one write -------------------------------------------------------------------------------

void FrontPanel::iKnobVCRPPositionChangeFinished()
{
    // While another action holds the line this one waits its turn; a later change replaces it, so
    // what finally goes out is what the window shows then.
    m_ctx.engine.run(LinkTarget::SetPoint, this, operatorWriteSteps());
}

LinkSequence FrontPanel::operatorWriteSteps()
{
    // 1. The write of what the window shows at this turn, 2. the load's answer decides what the
    //    window keeps: a write it did not take is not left on screen as if it had.
    const int mode = operationMode();
    bool confirmed = false;
    co_await writeSetPointSteps(&confirmed);
    if (mode < ModeCV || mode > ModeCW)
        co_return;
    if (confirmed) {
        m_confirmed.mode = mode;
        m_confirmed.setValue[mode - 1] = m_ctx.load.*(modes::of(mode)->setValue);
        m_confirmed.known[mode - 1] = true;
        co_return;
    }
    showConfirmedSetting(mode);
}

void FrontPanel::showConfirmedSetting(int mode)
{
    const int shownMode = m_confirmed.mode != 0 ? m_confirmed.mode : mode;
    for (int m = ModeCV; m <= ModeCW; ++m) {
        if (m_confirmed.known[m - 1])
            m_ctx.load.*(modes::of(m)->setValue) = m_confirmed.setValue[m - 1];
    }
    if (shownMode != operationMode()) {
        SetLoadOperationMode(shownMode);
        m_ctx.params.WriteSystemPara(m_ctx.load.operationMode);
    } else {
        m_knob->setPosition(modeSetValue(shownMode));
    }
    m_setValue->setValue(m_knob->position());
    showKeypadValue(m_knob->position());
    // Told once the line is free again, and once for a burst of unanswered writes.
    if (std::exchange(m_writeWarningDue, true))
        return;
    const QString modeName = QString::fromLatin1(modes::of(shownMode)->name);
    QTimer::singleShot(0, this, [this, modeName] {
        m_writeWarningDue = false;
        const QString value =
            QString::number(m_knob->position()) + QLatin1Char(' ') + modeUnitText(operationMode());
        m_ctx.dialogs.showWarning(m_language == 0 ? QStringLiteral("警告") : QStringLiteral("Warning"),
                                  setValueNotConfirmedText(modeName, value, m_language));
    });
}

double FrontPanel::takeSetPoint(int mode)
{
    m_keypadEntry.clear();
    const double value = m_knob->position();
    if (m_limitNotice.shown && (mode != m_limitNotice.mode || value != m_limitNotice.maximum)) {
        m_limitNotice.shown = false;
        showNotice();
    }
    m_setValue->setValue(value);
    showKeypadValue(value);
    return value;
}

LinkSequence FrontPanel::writeSetPointSteps(bool *confirmed)
{
    // Read at the sequence's turn: a mode click or a knob turn while it waited for the line is
    // what goes out.
    const int mode = operationMode();
    const double value = takeSetPoint(mode);
    co_await m_ctx.writer.writeSteps(mode, value, std::exchange(m_cwEntryPending, false), confirmed);
}

void FrontPanel::applySetValue(double value)
{
    noteEnteredValue(value);
    m_knob->setPosition(value);
    iKnobVCRPPositionChangeFinished();
}

LinkSequence FrontPanel::applySetValueSteps(double value, bool *confirmed)
{
    noteEnteredValue(value);
    m_knob->setPosition(value);
    co_await writeSetPointSteps(confirmed);
}

void FrontPanel::noteEnteredValue(double value)
{
    // The knob holds the value within the maximum, as it always has; the operator is told so.
    const int mode = operationMode();
    const double maximum = modeMax(mode);
    if (!(value > maximum))
        return;
    m_limitNotice = {true, mode, value, maximum};
    showNotice();
}

void FrontPanel::showNotice()
{
    // The hint on using the knob, or what was set in place of a value above the maximum.
    if (!m_limitNotice.shown) {
        m_noticeLabel->setText(panelTexts(m_language).notice);
        return;
    }
    m_noticeLabel->setText(setValueLimitedText(m_language, m_limitNotice.entered, m_limitNotice.maximum,
                                               modeUnitText(m_limitNotice.mode),
                                               m_ctx.params.decimalRules().currentDecimal()));
}

// ---- keypad --------------------------------------------------------------------------------------

void FrontPanel::showKeypadValue(double value)
{
    m_keypadValueShown = value;
    m_keypadValue->setValue(value);
}

void FrontPanel::keypadButtonClick(int number)
{
    static const char *const appended[] = {"1", "2", "3", nullptr, "4", "5", "6", "0", "7", "8", "9"};
    const QString separator = m_ctx.params.decimalRules().currentDecimal();
    if (number == 4) {
        m_keypadEntry.clear();
    } else if (number == 12) {
        if (!m_keypadEntry.contains(separator))
            m_keypadEntry += separator;
    } else if (number >= 1 && number <= 11) {
        m_keypadEntry += QLatin1String(appended[number - 1]);
    }
    RefreshAnalogCustomSetValue();
}

void FrontPanel::RefreshAnalogCustomSetValue()
{
    if (m_keypadEntry.isEmpty()) {
        showKeypadValue(0);
        return;
    }
    double value = 0;
    if (!DecimalRules::convert(m_keypadEntry, m_ctx.params.decimalRules().currentDecimal(), &value)) {
        // The display keeps its value and the entry stays as typed.
        MyErrorProc(m_ctx.dialogs,
                    QStringLiteral("'%1' is not a valid floating point value").arg(m_keypadEntry));
        return;
    }
    showKeypadValue(value);
}

void FrontPanel::ButtonCustomSetValueAffirmClick()
{
    m_keypadEntry.clear();
    applySetValue(m_keypadValueShown);
}
