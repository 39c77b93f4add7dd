// The front panel's modes and limits, and the set-value entry that ends in the one write.

#include "panel/front_panel.h"
#include "panel/link_texts.h"

#include "common/dialogs.h"
#include "common/session.h"
#include "common/texts.h"
#include "config/parameter_file.h"
#include "link/address_map.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "panel/panel_texts.h"
#include "setpoint/operator_set_point.h"
#include "widgets/image_button.h"
#include "widgets/knob.h"
#include "widgets/seven_segment_display.h"

#include <QLabel>
#include <QPushButton>

int FrontPanel::operationMode() const
{
    return m_setPoint.mode();
}

bool FrontPanel::CwEntryPending() const
{
    return m_setPoint.cwEntryPending();
}

void FrontPanel::SetLoadOperationMode(int mode)
{
    if (mode < ModeCV || mode > ModeCW)
        return;
    QWidget *shown = window();
    const bool repaint = shown->updatesEnabled();
    shown->setUpdatesEnabled(false);
    // The panel and the pages follow through modeChanged.
    m_setPoint.setMode(mode);
    shown->setUpdatesEnabled(repaint);
}

void FrontPanel::showMode(int mode)
{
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
    m_knob->setMaximum(m_setPoint.maximum(mode));
    showEntry(m_setPoint.value(mode));

    const LoadState &load = m_ctx.load;
    const double readings[4] = {load.measV, load.measI, load.measR, load.measP};
    m_realValue->setDecimals(mode == ModeCC ? 5 : 4);
    m_realValue->setValue(readings[mode - 1]);

    showModeUnit(mode);

    m_setValue->setValue(m_knob->position());
    showKeypadValue(m_knob->position());
    m_keypadEntry.clear();

    emit operationModeChanged(mode);
}

void FrontPanel::showEntry(double value)
{
    m_knob->setPosition(value);
    m_setPoint.enter(m_knob->position());
}

void FrontPanel::showModeUnit(int mode)
{
    const QString unit = m_setPoint.unitText(mode);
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
    m_setPoint.write();
}

void FrontPanel::showConfirmedSetting(int shownMode)
{
    // The set-point holds again what the load last confirmed; the panel shows it.
    if (shownMode != operationMode()) {
        SetLoadOperationMode(shownMode);
        m_ctx.params.WriteSystemPara(m_ctx.load.operationMode);
    } else {
        showEntry(m_setPoint.value(shownMode));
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
            QString::number(m_knob->position()) + QLatin1Char(' ') + m_setPoint.unitText(operationMode());
        m_ctx.dialogs.showWarning(TextsIn(m_language).translate("Panel", "Warning"),
                                  setValueNotConfirmedText(modeName, value, m_language));
    });
}

void FrontPanel::showWriting(int mode, double value)
{
    m_keypadEntry.clear();
    if (m_limitNotice.shown && (mode != m_limitNotice.mode || value != m_limitNotice.maximum)) {
        m_limitNotice.shown = false;
        showNotice();
    }
    m_setValue->setValue(value);
    showKeypadValue(value);
}

void FrontPanel::applySetValue(double value)
{
    m_setPoint.apply(value);
}

LinkSequence FrontPanel::applySetValueSteps(double value, bool *confirmed)
{
    return m_setPoint.applySteps(value, confirmed);
}

void FrontPanel::noteEnteredValue(double value)
{
    // The knob holds the value within the maximum, as it always has; the operator is told so.
    const int mode = operationMode();
    const double maximum = m_setPoint.maximum(mode);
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
                                               m_setPoint.unitText(m_limitNotice.mode),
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
