// The five state switches and the thirteen lamps of the front panel.

#include "panel/front_panel.h"

#include "common/dialogs.h"
#include "link/address_map.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "panel/link_texts.h"
#include "panel/panel_texts.h"
#include "widgets/led.h"
#include "widgets/switch_image.h"

#include <QScopeGuard>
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

// Long enough for any request's answer or time-out: the wait ends with the one that comes.
constexpr int kAnswerOrTimeOutMs = 2000;

} // namespace

bool FrontPanel::answeredSince(const RequestCount &mark)
{
    m_ctx.engine.WaitWhileBusy(kAnswerOrTimeOutMs);
    const quint64 sent = m_requestsSent - mark.sent;
    return sent > 0 && m_requestsAnswered - mark.answered == sent;
}

// Every switch: what it is to do is decided at the click, from the state the window shows; it
// goes out when the line is free, with the poll paused, and the picture changes as its request
// leaves. A second click before then replaces the first. The state is stored only when the load
// answered: a write it did not answer puts the picture back to what the load has.
void FrontPanel::switchAction(LinkTarget target, int index, bool on, std::function<bool()> action)
{
    SwitchImage *image = m_switches[index];
    m_ctx.engine.submit(target, this, [this, image, index, on, action = std::move(action)] {
        bool answered = false;
        {
            image->setEnabled(false);
            const auto enable = qScopeGuard([image] { image->setEnabled(true); });
            LinkHold hold(m_ctx.engine);
            answered = action();
        }
        if (answered)
            return;
        showSwitchStates();
        // Told once the line is free again, not from inside the action's turn.
        const PanelTexts &texts = panelTexts(m_language);
        const QString label = on ? texts.switchOn[index] : texts.switchOff[index];
        QTimer::singleShot(0, this, [this, label] {
            m_ctx.dialogs.showWarning(m_language == 0 ? QStringLiteral("警告") : QStringLiteral("Warning"),
                                      switchNotConfirmedText(label, m_language));
        });
    });
}

void FrontPanel::ImageRemoteStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool on = !m_ctx.load.remote;
    switchAction(LinkTarget::RemoteSwitch, 0, on, [this, on] {
        const RequestCount mark = requestCount();
        SetImageControlState(ImageRemoteState(), on);
        m_ctx.engine.SendLoadSetRemoteState(on, 200);
        if (!answeredSince(mark))
            return false;
        m_ctx.load.remote = on;
        return true;
    });
}

void FrontPanel::ImageOutputStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool on = !m_ctx.load.inputOn;
    switchAction(LinkTarget::InputSwitch, 1, on, [this, on] {
        const RequestCount mark = requestCount();
        const bool before = m_ctx.load.inputOn;
        SetImageControlState(ImageOutputState(), on);
        // The input command's answer decides; the set value follows only an input the load took.
        bool answered = false;
        m_ctx.writer.switchInput(on, [this, &mark, &answered] {
            answered = answeredSince(mark);
            if (answered)
                writeSetPoint();
        });
        if (!on)
            answered = answeredSince(mark);
        if (!answered)
            m_ctx.load.inputOn = before;
        return answered;
    });
}

void FrontPanel::ImageShortCircuitStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool on = !m_ctx.load.shortActive;
    switchAction(LinkTarget::ShortSwitch, 2, on, [this, on] {
        const RequestCount mark = requestCount();
        SetImageControlState(ImageShortCircuitState(), on);
        if (on) {
            m_ctx.engine.SendLoadWriteCMD(addr::CmdShort, 200);
        } else {
            // No command ends a short: the mode's set value and command again do.
            writeSetPoint();
        }
        if (!answeredSince(mark))
            return false;
        m_ctx.load.shortActive = on;
        return true;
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
    switchAction(LinkTarget::LockSwitch, 3, allowed, [this, allowed] {
        const RequestCount mark = requestCount();
        SetImageControlState(ImageRWLockState(), allowed);
        m_ctx.engine.SendLoadSetRWLockState(allowed, 200);
        if (!answeredSince(mark))
            return false;
        m_ctx.load.localAllowed = allowed;
        return true;
    });
}

void FrontPanel::ImageSenseStateMouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    const bool remote = !m_ctx.load.remoteSense;
    switchAction(LinkTarget::SenseSwitch, 4, remote, [this, remote] {
        const RequestCount mark = requestCount();
        SetImageControlState(ImageSenseState(), remote);
        m_ctx.engine.SendLoadSetSenseState(remote, 200, 200);
        if (!answeredSince(mark))
            return false;
        m_ctx.load.remoteSense = remote;
        // The load drops its input when the sense changes.
        m_ctx.load.inputOn = false;
        SetImageControlState(ImageOutputState(), false);
        return true;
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
