#include "setpoint/operator_set_point.h"

#include "common/session.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"

#include <algorithm>
#include <cmath>
#include <utility>

OperatorSetPoint::OperatorSetPoint(LoadState &load, RequestEngine &engine, SetValueWriter &writer,
                                   const Session &session, QObject *parent)
    : QObject(parent), m_load(load), m_engine(engine), m_writer(writer), m_session(session)
{
    // What the load reports of its mode and set values is what an unanswered write goes back to.
    connect(&engine, &RequestEngine::modeModelDecoded, this,
            [this] { m_confirmed.mode = m_load.operationMode; });
    connect(&engine, &RequestEngine::presetsDecoded, this, [this] {
        for (int m = ModeCV; m <= ModeCW; ++m) {
            m_confirmed.setValue[m - 1] = m_load.*(modes::of(m)->setValue);
            m_confirmed.known[m - 1] = true;
        }
    });
}

int OperatorSetPoint::mode() const
{
    return m_load.operationMode;
}

void OperatorSetPoint::setMode(int mode)
{
    if (mode < ModeCV || mode > ModeCW)
        return;
    if (m_load.operationMode != ModeCW && mode == ModeCW)
        m_cwEntryPending = true;
    m_load.operationMode = std::uint8_t(mode);
    // What the operator sees for the mode: its stored value, within its maximum.
    const double stored = value(mode);
    m_entry = std::isnan(stored) ? 0.0 : std::clamp(stored, 0.0, std::max(0.0, maximum(mode)));
    emit modeChanged(mode);
}

double OperatorSetPoint::value(int mode) const
{
    const modes::Mode *m = modes::of(mode);
    return m != nullptr ? m_load.*(m->setValue) : 0.0;
}

double OperatorSetPoint::maximum(int mode) const
{
    return m_writer.maximum(mode);
}

QString OperatorSetPoint::unitText(int mode) const
{
    const modes::Mode *m = modes::of(mode);
    if (m == nullptr)
        return {};
    return m->unit != nullptr ? QLatin1String(m->unit) : m_session.ResistanceUnitText;
}

void OperatorSetPoint::storeValue(int mode, double value)
{
    const modes::Mode *m = modes::of(mode);
    if (m == nullptr)
        return;
    m_load.*(m->setValue) = value;
    emit valueChanged(mode, value);
}

void OperatorSetPoint::enter(double value)
{
    m_entry = value;
}

void OperatorSetPoint::apply(double value)
{
    m_entry = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, std::max(0.0, maximum(mode())));
    emit applied(mode(), value);
    write();
}

void OperatorSetPoint::write()
{
    // While another action holds the line this one waits its turn; a later change replaces it, so
    // what finally goes out is what the window shows then.
    QObject *owner = m_view != nullptr ? m_view.data() : this;
    m_engine.run(LinkTarget::SetPoint, owner, operatorWriteSteps());
}

LinkSequence OperatorSetPoint::applySteps(double value, bool *confirmed)
{
    m_entry = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, std::max(0.0, maximum(mode())));
    emit applied(mode(), value);
    co_await writeSteps(confirmed);
}

LinkSequence OperatorSetPoint::writeSteps(bool *confirmed)
{
    // Read at the sequence's turn: a mode click or a knob turn while it waited for the line is
    // what goes out.
    const int mode = this->mode();
    const double entry = m_entry;
    emit writing(mode, entry);
    const double before = value(mode);
    co_await m_writer.writeSteps(mode, entry, std::exchange(m_cwEntryPending, false), confirmed);
    if (modes::of(mode) != nullptr && value(mode) != before)
        emit valueChanged(mode, value(mode));
}

LinkSequence OperatorSetPoint::operatorWriteSteps()
{
    // 1. The write of what the window shows at this turn, 2. the load's answer decides what the
    //    setting keeps: a write it did not take is not left on screen as if it had.
    const int mode = this->mode();
    bool confirmed = false;
    co_await writeSteps(&confirmed);
    if (mode < ModeCV || mode > ModeCW)
        co_return;
    if (confirmed) {
        m_confirmed.mode = mode;
        m_confirmed.setValue[mode - 1] = value(mode);
        m_confirmed.known[mode - 1] = true;
        co_return;
    }
    for (int m = ModeCV; m <= ModeCW; ++m) {
        if (m_confirmed.known[m - 1] && value(m) != m_confirmed.setValue[m - 1])
            storeValue(m, m_confirmed.setValue[m - 1]);
    }
    emit writeRefused(m_confirmed.mode != 0 ? m_confirmed.mode : mode);
}
