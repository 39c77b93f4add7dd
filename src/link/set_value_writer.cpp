#include "link/set_value_writer.h"

#include "link/address_map.h"
#include "link/frames.h"
#include "link/request_engine.h"

#include <algorithm>

namespace modes {

const std::array<Mode, 4> kModes = {{
    {ModeCV, "CV", "V", addr::RegUSet, addr::CmdCV, &LoadState::setValueCV},
    {ModeCC, "CC", "A", addr::RegISet, addr::CmdCC, &LoadState::setValueCC},
    {ModeCR, "CR", nullptr, addr::RegRSet, addr::CmdCR, &LoadState::setValueCR},
    {ModeCW, "CW", "W", addr::RegPSet, addr::CmdCW, &LoadState::setValueCW},
}};

const Mode *of(int mode)
{
    return mode >= ModeCV && mode <= ModeCW ? &kModes[std::size_t(mode - 1)] : nullptr;
}

} // namespace modes

SetValueWriter::SetValueWriter(RequestEngine &engine, LoadState &load, std::function<double(int)> maximumOf)
    : m_engine(engine), m_load(load), m_maximumOf(std::move(maximumOf))
{
}

double SetValueWriter::maximum(int mode) const
{
    return modes::of(mode) != nullptr && m_maximumOf ? m_maximumOf(mode) : 0.0;
}

double SetValueWriter::bounded(int mode, double value) const
{
    // A maximum below zero (a broken file) leaves only zero.
    return std::clamp(value, 0.0, std::max(0.0, maximum(mode)));
}

LinkSequence SetValueWriter::writeSteps(int mode, double value, bool enteringCw, bool *confirmed)
{
    return sendSteps(mode, value, enteringCw, true, confirmed);
}

LinkSequence SetValueWriter::applySteps(int mode, double value, bool *confirmed)
{
    return sendSteps(mode, value, false, false, confirmed);
}

LinkSequence SetValueWriter::sendSteps(int mode, double value, bool enteringCw, bool store, bool *confirmed)
{
    if (confirmed != nullptr)
        *confirmed = false;
    const modes::Mode *m = modes::of(mode);
    if (m == nullptr)
        co_return;
    const double sent = bounded(mode, value);
    if (store)
        m_load.*(m->setValue) = sent;
    const std::uint8_t a = m_engine.address();
    const bool cycleInput = mode == ModeCW && enteringCw && m_load.inputOn;
    bool ok = true;
    // 1. With the input on, CW takes a new power only between an input off and an input on.
    if (cycleInput)
        ok = (co_await m_engine.request(frame::writeCommand(a, addr::CmdInputOff), rkWriteAck, 160))->ok() &&
             ok;
    // 2. The set value into the mode's register, 3. the mode's command.
    ok = (co_await m_engine.request(frame::writeFloat(a, m->setRegister, float(sent)), rkWriteAck, 160))
             ->ok() &&
         ok;
    ok = (co_await m_engine.request(frame::writeCommand(a, m->command), rkWriteAck, 160))->ok() && ok;
    // 4. The input back on.
    if (cycleInput)
        ok = (co_await m_engine.request(frame::writeCommand(a, addr::CmdInputOn), rkWriteAck, 160))->ok() &&
             ok;
    if (confirmed != nullptr)
        *confirmed = ok;
}

LinkSequence SetValueWriter::switchInputSteps(bool on, std::function<LinkSequence()> writeSetPoint,
                                              bool *confirmed)
{
    if (confirmed != nullptr)
        *confirmed = false;
    const std::uint8_t a = m_engine.address();
    const Reply command = co_await m_engine.request(
        frame::writeCommand(a, on ? addr::CmdInputOn : addr::CmdInputOff), rkWriteAck, 200);
    if (!command->ok())
        co_return;
    // The load takes up the set value with the input; the input counts as on once it has.
    if (on && writeSetPoint)
        co_await writeSetPoint();
    m_load.inputOn = on;
    if (confirmed != nullptr)
        *confirmed = true;
}
