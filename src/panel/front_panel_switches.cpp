// The five state switches and the thirteen lamps of the front panel.

#include "panel/front_panel.h"

#include "common/dialogs.h"
#include "link/address_map.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "panel/panel_texts.h"
#include "widgets/led.h"
#include "widgets/switch_image.h"

#include <QScopeGuard>
#include <QWidget>

void FrontPanel::SetImageControlState(SwitchImage *image, bool on)
{
    if (image != nullptr)
        image->setOn(on);
}

void FrontPanel::showSwitchStates()
{
    const LoadState &load = m_ctx.load;
    SetImageControlState(ImageRemoteState(), load.remote);
    SetImageControlState(ImageOutputState(), load.inputOn);
    SetImageControlState(ImageShortCircuitState(), load.shortActive);
    SetImageControlState(ImageRWLockState(), load.localAllowed);
    SetImageControlState(ImageSenseState(), load.remoteSense);
}

// Every switch: what it is to do is decided at the click, from the state the window shows; it
// goes out when the line is free, with the poll paused, and the picture changes as its request
// leaves. A second click before then replaces the first.
void FrontPanel::switchAction(LinkTarget target, SwitchImage *image, std::function<void()> action)
{
    m_ctx.engine.submit(target, this, [this, image, action = std::move(action)] {
        image->setEnabled(false);
        const auto enable = qScopeGuard([image] { image->setEnabled(true); });
        LinkHold hold(m_ctx.engine);
        action();
    });
}

void FrontPanel::ImageRemoteStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool on = !m_ctx.load.remote;
    switchAction(LinkTarget::RemoteSwitch, ImageRemoteState(), [this, on] {
        SetImageControlState(ImageRemoteState(), on);
        m_ctx.engine.SendLoadSetRemoteState(on, 200);
        m_ctx.load.remote = on;
    });
}

void FrontPanel::ImageOutputStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool on = !m_ctx.load.inputOn;
    switchAction(LinkTarget::InputSwitch, ImageOutputState(), [this, on] {
        SetImageControlState(ImageOutputState(), on);
        m_ctx.writer.switchInput(on, [this] { writeSetPoint(); });
    });
}

void FrontPanel::ImageShortCircuitStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool on = !m_ctx.load.shortActive;
    switchAction(LinkTarget::ShortSwitch, ImageShortCircuitState(), [this, on] {
        if (!on) {
            // No command ends a short: the mode's set value and command again do.
            SetImageControlState(ImageShortCircuitState(), false);
            writeSetPoint();
            m_ctx.load.shortActive = false;
        } else {
            SetImageControlState(ImageShortCircuitState(), true);
            m_ctx.engine.SendLoadWriteCMD(addr::CmdShort, 200);
            m_ctx.load.shortActive = true;
        }
    });
}

void FrontPanel::ImageRWLockStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // The front panel can be locked or released only under PC control.
    if (m_ctx.load.localAllowed && !m_ctx.load.remote) {
        m_ctx.dialogs.showWarning(m_language == 0 ? QStringLiteral("警告") : QStringLiteral("Warning"),
                                  panelTexts(m_language).localOperationWarning);
        return;
    }
    const bool allowed = !m_ctx.load.localAllowed;
    switchAction(LinkTarget::LockSwitch, ImageRWLockState(), [this, allowed] {
        SetImageControlState(ImageRWLockState(), allowed);
        m_ctx.engine.SendLoadSetRWLockState(allowed, 200);
        m_ctx.load.localAllowed = allowed;
    });
}

void FrontPanel::ImageSenseStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool remote = !m_ctx.load.remoteSense;
    switchAction(LinkTarget::SenseSwitch, ImageSenseState(), [this, remote] {
        SetImageControlState(ImageSenseState(), remote);
        m_ctx.engine.SendLoadSetSenseState(remote, 200, 200);
        m_ctx.load.remoteSense = remote;
        // The load drops its input when the sense changes.
        m_ctx.load.inputOn = false;
        SetImageControlState(ImageOutputState(), false);
    });
}

void FrontPanel::refreshIndicators()
{
    const LoadState &load = m_ctx.load;
    const bool modeLampsDark = load.shortActive || load.faultUnreg || !m_ctx.engine.linkState().commOk;
    const Lamp modeLamps[] = {LampCV, LampCC, LampCR, LampCW};
    for (int i = 0; i < 4; ++i)
        m_leds[modeLamps[i]]->setActive(!modeLampsDark && load.inputOn && load.operationMode == i + 1);
    m_leds[LampSense]->setActive(load.remoteSense);
    m_leds[LampTrigger]->setActive(false);
    m_leds[LampRV]->setActive(load.faultRV);
    m_leds[LampOV]->setActive(load.faultOV);
    m_leds[LampOC]->setActive(load.faultOC);
    m_leds[LampOP]->setActive(load.faultOP);
    m_leds[LampOT]->setActive(load.faultOT);
    m_leds[LampUnreg]->setActive(load.faultUnreg);
}

void FrontPanel::showLamps(bool tx, bool rx)
{
    m_leds[LampTX]->setActive(tx);
    m_leds[LampRX]->setActive(rx);
}
