// The five state switches and the thirteen lamps of the front panel.

#include "panel/front_panel.h"

#include "common/dialogs.h"
#include "common/texts.h"
#include "link/address_map.h"
#include "link/frames.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "panel/link_texts.h"
#include "panel/panel_texts.h"
#include "setpoint/operator_set_point.h"
#include "widgets/led.h"
#include "widgets/switch_image.h"

#include <QTimer>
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

namespace {

// A request whose reply waits for its answer or the line's own time-out, whichever comes: the
// last write of a switch, whose answer alone decides what the window keeps.
constexpr int kAnswerOrTimeOut = 0;

} // namespace

// Every switch: what it is to do is decided at the click, from the state the window shows; it
// goes out when the line is free, with the poll paused, and the picture changes as its request
// leaves. A second click before then replaces the first. The state is stored only when the load
// answered: a write it did not answer puts the picture back to what the load has.
void FrontPanel::switchAction(LinkTarget target, int index, bool on,
                              std::function<LinkSequence(bool *answered)> steps)
{
    m_ctx.engine.run(target, this, switchSteps(index, on, std::move(steps)));
}

LinkSequence FrontPanel::switchSteps(int index, bool on, std::function<LinkSequence(bool *answered)> steps)
{
    SwitchImage *image = m_switches[index];
    // 1. The switch is held still while its writes are on the line.
    image->setEnabled(false);
    // 2. The writes, which store the state the load answered.
    bool answered = false;
    co_await steps(&answered);
    image->setEnabled(true);
    if (answered)
        co_return;
    // 3. Not answered: the switches show what the load has, and the operator is told once the
    //    sequence has ended and the line is free again.
    showSwitchStates();
    const PanelTexts &texts = panelTexts(m_language);
    const QString label = on ? texts.switchOn[index] : texts.switchOff[index];
    QTimer::singleShot(0, this, [this, label] {
        m_ctx.dialogs.showWarning(TextsIn(m_language).translate("Panel", "Warning"),
                                  switchNotConfirmedText(label, m_language));
    });
}

void FrontPanel::ImageRemoteStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool on = !m_ctx.load.remote;
    switchAction(LinkTarget::RemoteSwitch, 0, on,
                 [this, on](bool *answered) { return remoteSteps(on, answered); });
}

LinkSequence FrontPanel::remoteSteps(bool on, bool *answered)
{
    RequestEngine &engine = m_ctx.engine;
    SetImageControlState(ImageRemoteState(), on);
    const Reply coil =
        co_await engine.request(frame::setRemoteState(engine.address(), on), rkWriteAck, kAnswerOrTimeOut);
    if (!coil->ok())
        co_return;
    m_ctx.load.remote = on;
    *answered = true;
}

void FrontPanel::ImageOutputStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool on = !m_ctx.load.inputOn;
    switchAction(LinkTarget::InputSwitch, 1, on,
                 [this, on](bool *answered) { return inputSteps(on, answered); });
}

LinkSequence FrontPanel::inputSteps(bool on, bool *answered)
{
    RequestEngine &engine = m_ctx.engine;
    SetImageControlState(ImageOutputState(), on);
    // 1. The input command; its answer decides.
    const Reply command = co_await engine.request(
        frame::writeCommand(engine.address(), on ? addr::CmdInputOn : addr::CmdInputOff), rkWriteAck,
        kAnswerOrTimeOut);
    if (!command->ok())
        co_return;
    m_ctx.load.inputOn = on;
    *answered = true;
    // 2. An input the load took on takes up the set value the window shows.
    if (on)
        co_await m_setPoint.writeSteps();
}

void FrontPanel::ImageShortCircuitStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool on = !m_ctx.load.shortActive;
    switchAction(LinkTarget::ShortSwitch, 2, on,
                 [this, on](bool *answered) { return shortSteps(on, answered); });
}

LinkSequence FrontPanel::shortSteps(bool on, bool *answered)
{
    RequestEngine &engine = m_ctx.engine;
    SetImageControlState(ImageShortCircuitState(), on);
    bool ok = false;
    if (on) {
        const Reply command = co_await engine.request(frame::writeCommand(engine.address(), addr::CmdShort),
                                                      rkWriteAck, kAnswerOrTimeOut);
        ok = command->ok();
    } else {
        // No command ends a short: the mode's set value and command again do.
        co_await m_setPoint.writeSteps(&ok);
    }
    if (!ok)
        co_return;
    m_ctx.load.shortActive = on;
    *answered = true;
}

void FrontPanel::ImageRWLockStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // The front panel can be locked or released only under PC control.
    if (m_ctx.load.localAllowed && !m_ctx.load.remote) {
        m_ctx.dialogs.showWarning(TextsIn(m_language).translate("Panel", "Warning"),
                                  panelTexts(m_language).localOperationWarning);
        return;
    }
    const bool allowed = !m_ctx.load.localAllowed;
    switchAction(LinkTarget::LockSwitch, 3, allowed,
                 [this, allowed](bool *answered) { return lockSteps(allowed, answered); });
}

LinkSequence FrontPanel::lockSteps(bool allowed, bool *answered)
{
    RequestEngine &engine = m_ctx.engine;
    SetImageControlState(ImageRWLockState(), allowed);
    const Reply coil = co_await engine.request(frame::setRWLockState(engine.address(), allowed), rkWriteAck,
                                               kAnswerOrTimeOut);
    if (!coil->ok())
        co_return;
    m_ctx.load.localAllowed = allowed;
    *answered = true;
}

void FrontPanel::ImageSenseStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool remote = !m_ctx.load.remoteSense;
    switchAction(LinkTarget::SenseSwitch, 4, remote,
                 [this, remote](bool *answered) { return senseSteps(remote, answered); });
}

LinkSequence FrontPanel::senseSteps(bool remote, bool *answered)
{
    RequestEngine &engine = m_ctx.engine;
    const std::uint8_t a = engine.address();
    SetImageControlState(ImageSenseState(), remote);
    // 1. The sense coil, 2. the command that makes the load apply it.
    const Reply coil = co_await engine.request(frame::setSenseState(a, remote), rkWriteAck, 200);
    const Reply apply =
        co_await engine.request(frame::writeCommand(a, addr::CmdApplySettings), rkWriteAck, kAnswerOrTimeOut);
    if (!coil->ok() || !apply->ok())
        co_return;
    m_ctx.load.remoteSense = remote;
    // The load drops its input when the sense changes.
    m_ctx.load.inputOn = false;
    SetImageControlState(ImageOutputState(), false);
    *answered = true;
}

void FrontPanel::refreshIndicators()
{
    const LoadState &load = m_ctx.load;
    const bool modeLampsDark = load.shortActive || load.faultUnreg || !m_ctx.engine.commOk();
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
