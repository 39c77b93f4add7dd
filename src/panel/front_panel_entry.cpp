// The front panel's modes and limits, and the set-value entry that ends in the one write.

#include "panel/front_panel.h"

#include "common/dialogs.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/address_map.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "panel/system_para_io.h"
#include "widgets/image_button.h"
#include "widgets/knob.h"
#include "widgets/seven_segment_display.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Clears a flag when the scope ends, also on an exception.
struct FlagGuard
{
    bool &flag;
    explicit FlagGuard(bool &f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

} // namespace

int FrontPanel::operationMode() const
{
    return m_ctx.load.operationMode;
}

double FrontPanel::modeMax(int mode) const
{
    const SystemPara &sys = m_ctx.params.systemPara();
    switch (mode) {
    case ModeCV:
        return sys.CV_MAX;
    case ModeCC:
        return sys.CC_MAX;
    case ModeCR:
        return sys.CR_MAX;
    case ModeCW:
        return sys.CW_MAX;
    default:
        return 0;
    }
}

QString FrontPanel::modeUnitText(int mode) const
{
    switch (mode) {
    case ModeCV:
        return QStringLiteral("V");
    case ModeCC:
        return QStringLiteral("A");
    case ModeCR:
        return m_ctx.session.ResistanceUnitText;
    case ModeCW:
        return QStringLiteral("W");
    default:
        return {};
    }
}

double FrontPanel::modeSetValue(int mode) const
{
    const LoadState &load = m_ctx.load;
    switch (mode) {
    case ModeCV:
        return load.setValueCV;
    case ModeCC:
        return load.setValueCC;
    case ModeCR:
        return load.setValueCR;
    case ModeCW:
        return load.setValueCW;
    default:
        return 0;
    }
}

void FrontPanel::storeModeSetValue(int mode, double value)
{
    LoadState &load = m_ctx.load;
    switch (mode) {
    case ModeCV:
        load.setValueCV = value;
        break;
    case ModeCC:
        load.setValueCC = value;
        break;
    case ModeCR:
        load.setValueCR = value;
        break;
    case ModeCW:
        load.setValueCW = value;
        break;
    default:
        break;
    }
}

void FrontPanel::SetLoadOperationMode(int mode)
{
    if (mode < ModeCV || mode > ModeCW)
        return;
    const bool repaint = m_window->updatesEnabled();
    m_window->setUpdatesEnabled(false);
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
    m_window->setUpdatesEnabled(repaint);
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
    WriteSystemPara(m_ctx.params, m_ctx.load);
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
    // A change that arrives while a write is under way is dropped, not queued.
    if (m_writeGuard)
        return;
    FlagGuard guard(m_writeGuard);
    m_keypadEntry.clear();
    const double value = m_knob->position();
    m_setValue->setValue(value);
    showKeypadValue(value);

    RequestEngine &engine = m_ctx.engine;
    ExclusiveLink link(engine);
    const int mode = operationMode();
    storeModeSetValue(mode, value);
    switch (mode) {
    case ModeCV:
        engine.SendLoadWriteXRAMFloat(addr::RegUSet, addr::CmdCV, value, 160, 160);
        break;
    case ModeCC:
        engine.SendLoadWriteXRAMFloat(addr::RegISet, addr::CmdCC, value, 160, 160);
        break;
    case ModeCR:
        engine.SendLoadWriteXRAMFloat(addr::RegRSet, addr::CmdCR, value, 160, 160);
        break;
    case ModeCW:
        // Entering CW with the input on: the load takes the new power only with its input off.
        if (m_ctx.load.inputOn && m_cwEntryPending)
            engine.SendLoadWriteCMD(addr::CmdInputOff, 160);
        engine.SendLoadWriteXRAMFloat(addr::RegPSet, addr::CmdCW, value, 160, 160);
        if (m_ctx.load.inputOn && m_cwEntryPending)
            engine.SendLoadWriteCMD(addr::CmdInputOn, 160);
        m_cwEntryPending = false;
        break;
    default:
        break;
    }
}

void FrontPanel::applySetValue(double value)
{
    m_knob->setPosition(value);
    iKnobVCRPPositionChangeFinished();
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
