#include "load_model.h"

#include "link/model_limits.h"

#include <algorithm>
#include <cmath>

namespace loadsim {

namespace {

struct Range
{
    int first;
    int last;
};

// How long the battery voltage stays at or under the load's own end voltage before the load ends
// the discharge.
constexpr double kEndVoltageFilterS = 0.5;
constexpr std::array<Range, 3> kSetupRanges{{{0x0A00, 0x0A08}, {0x0A21, 0x0A31}, {0x0A34, 0x0A39}}};
constexpr std::array<Range, 4> kReadableRegisters{
    {{0x0A00, 0x0A08}, {0x0A21, 0x0A31}, {0x0A34, 0x0A39}, {0x0B00, 0x0B06}}};
constexpr std::array<Range, 3> kReadableCoils{{{0x0500, 0x0503}, {0x0510, 0x0510}, {0x0520, 0x0525}}};
constexpr std::array<Range, 1> kWritableCoils{{{0x0500, 0x0503}}};
constexpr std::array<int, 15> kFloatRegisters{
    reg::ISet,        reg::USet,         reg::PSet,      reg::RSet,      reg::DynLevelA,
    reg::DynLevelB,   reg::DynWidthA,    reg::DynWidthB, reg::DynRising, reg::DynFalling,
    reg::BattVoltage, reg::BattCapacity, reg::IMax,      reg::UMax,      reg::PMax};

template <std::size_t N> bool within(const std::array<Range, N> &ranges, int address, int count)
{
    if (count < 1)
        return false;
    const int last = address + count - 1;
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const Range &r) { return address >= r.first && last <= r.last; });
}

double finiteOrZero(float v)
{
    return std::isfinite(v) ? static_cast<double>(v) : 0.0;
}

std::uint8_t flagBit(Flag f)
{
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(f));
}

} // namespace

LoadModel::LoadModel(int modelCode)
{
    setModelCode(modelCode);
}

bool LoadModel::coilsReadable(int address, int count) const
{
    return within(kReadableCoils, address, count);
}

bool LoadModel::coilsWritable(int address, int count) const
{
    return within(kWritableCoils, address, count);
}

bool LoadModel::registersReadable(int address, int count) const
{
    return within(kReadableRegisters, address, count);
}

bool LoadModel::registersWritable(int address, int count) const
{
    return within(kSetupRanges, address, count);
}

bool LoadModel::coil(int address) const
{
    if (address >= coil::Remote && address <= coil::RemoteSense)
        return m_control[static_cast<std::size_t>(address - coil::Remote)];
    if (address == coil::Input)
        return m_input;
    if (address >= coil::FlagFirst && address < coil::FlagFirst + coil::FlagCount)
        return flag(static_cast<Flag>(address - coil::FlagFirst));
    return false;
}

bool LoadModel::flag(Flag f) const
{
    return ((m_flagsForced | m_flagsTripped) & flagBit(f)) != 0;
}

std::uint16_t LoadModel::setup(int address) const
{
    if (address == reg::BattCapacity || address == reg::BattCapacity + 1) {
        const auto [high, low] = floatToRegisters(static_cast<float>(m_capacityAh));
        return address == reg::BattCapacity ? high : low;
    }
    return m_setup[static_cast<std::size_t>(address - reg::SetupFirst)];
}

void LoadModel::setSetup(int address, std::uint16_t value)
{
    m_setup[static_cast<std::size_t>(address - reg::SetupFirst)] = value;
}

float LoadModel::floatAt(int address) const
{
    return registersToFloat(reg(address), reg(address + 1));
}

std::uint16_t LoadModel::reg(int address) const
{
    if (registersWritable(address, 1))
        return setup(address);
    if (address >= reg::UMeas && address < reg::ModeCode) {
        const Reading r = readings();
        const double value = address < reg::IMeas ? r.voltage : r.current;
        const auto [high, low] = floatToRegisters(static_cast<float>(value));
        return (address - reg::UMeas) % 2 == 0 ? high : low;
    }
    switch (address) {
    case reg::ModeCode:
        return static_cast<std::uint16_t>(m_mode & 0xFF);
    case reg::ModelCode:
        return static_cast<std::uint16_t>(m_modelCode & 0xFF);
    default:
        return 0;
    }
}

void LoadModel::writeCoil(int address, bool on)
{
    if (!coilsWritable(address, 1))
        return;
    m_control[static_cast<std::size_t>(address - coil::Remote)] = on;
    if (address == coil::Trigger && on) {
        m_triggerTime = m_time;
        m_toggleAtB = !m_toggleAtB;
    }
}

void LoadModel::writeRegisters(int address, std::span<const std::uint16_t> values)
{
    const int count = static_cast<int>(values.size());
    if (!registersWritable(address, count))
        return;
    // The capacity lives as a double; materialise it so a write of one half keeps the other.
    setSetup(reg::BattCapacity, setup(reg::BattCapacity));
    setSetup(reg::BattCapacity + 1, setup(reg::BattCapacity + 1));
    for (int i = 0; i < count; ++i)
        setSetup(address + i, values[static_cast<std::size_t>(i)]);
    const auto covers = [&](int a) { return a >= address && a < address + count; };
    if (covers(reg::BattCapacity) || covers(reg::BattCapacity + 1))
        m_capacityAh = finiteOrZero(registersToFloat(m_setup[reg::BattCapacity - reg::SetupFirst],
                                                     m_setup[reg::BattCapacity + 1 - reg::SetupFirst]));
    if (covers(reg::Command))
        command(m_setup[0] & 0xFF);
    protect();
}

void LoadModel::command(int code)
{
    switch (code) {
    case mode::CC:
    case mode::CV:
    case mode::CW:
    case mode::CR:
    case cmd::Short:
        m_mode = code;
        m_dynamic = false;
        m_batteryTest = false;
        break;
    case cmd::Dynamic:
        m_mode = mode::CC;
        m_dynamic = true;
        m_batteryTest = false;
        m_dynamicStart = m_time;
        m_triggerTime = -1.0;
        m_toggleAtB = false;
        break;
    case cmd::BatteryTest:
        m_atEndVoltageS = 0.0;
        m_mode = mode::CC;
        m_dynamic = false;
        m_batteryTest = true;
        m_input = true;
        break;
    case cmd::InputOn:
        m_flagsTripped = 0;
        m_input = true;
        break;
    case cmd::InputOff:
        m_input = false;
        break;
    default: // 41 (apply settings) and codes the load does not know change nothing visible
        break;
    }
}

Source LoadModel::source() const
{
    return m_battery ? m_battery->source() : m_source;
}

double LoadModel::dynamicLevel() const
{
    const double levelA = finiteOrZero(floatAt(reg::DynLevelA));
    const double levelB = finiteOrZero(floatAt(reg::DynLevelB));
    const double widthA = finiteOrZero(floatAt(reg::DynWidthA));
    const double widthB = finiteOrZero(floatAt(reg::DynWidthB));
    switch (reg(reg::DynTrigger) & 0xFF) {
    case 1: // pulse: level B for width B after each trigger
        return m_triggerTime >= 0 && (m_time - m_triggerTime) * 1000.0 < widthB ? levelB : levelA;
    case 2: // toggle: each trigger flips the level
        return m_toggleAtB ? levelB : levelA;
    default: { // continuous: A for width A, then B for width B, from the start command on
        const double period = widthA + widthB;
        if (!(period > 0))
            return levelA;
        const double phase = std::fmod((m_time - m_dynamicStart) * 1000.0, period);
        return phase < widthA ? levelA : levelB;
    }
    }
}

Reading LoadModel::computed() const
{
    const Source s = source();
    if (!m_input)
        return openCircuit(s);
    if (m_mode == mode::Short)
        return shortCircuit(s, finiteOrZero(floatAt(reg::IMax)));
    if (m_dynamic)
        return constantCurrent(s, dynamicLevel());
    switch (m_mode) {
    case mode::CC:
        return constantCurrent(s, finiteOrZero(floatAt(reg::ISet)));
    case mode::CV:
        return constantVoltage(s, finiteOrZero(floatAt(reg::USet)));
    case mode::CW:
        return constantPower(s, finiteOrZero(floatAt(reg::PSet)));
    case mode::CR:
        return constantResistance(s, finiteOrZero(floatAt(reg::RSet)));
    default: // a mode code set from the test bench that the load cannot regulate in
        return openCircuit(s);
    }
}

Reading LoadModel::readings() const
{
    return m_forced ? *m_forced : computed();
}

void LoadModel::protect()
{
    if (!m_input)
        return;
    const Reading r = computed();
    // A maximum of 0 (or less) is taken as not set rather than as "trip on anything".
    const auto over = [](double value, float limit) {
        return limit > 0 && value > static_cast<double>(limit) * (1.0 + 1e-6);
    };
    std::uint8_t trip = 0;
    if (over(r.current, floatAt(reg::IMax)))
        trip |= flagBit(Flag::OC);
    if (over(r.voltage, floatAt(reg::UMax)))
        trip |= flagBit(Flag::OV);
    if (over(r.voltage * r.current, floatAt(reg::PMax)))
        trip |= flagBit(Flag::OP);
    if (trip != 0) {
        m_flagsTripped |= trip;
        m_input = false;
    }
}

void LoadModel::advance(double seconds)
{
    if (!(seconds > 0))
        return;
    if (!m_input || (!m_battery && !m_batteryTest)) {
        m_time += seconds;
        return;
    }
    // The current may change as the battery empties: integrate in short steps.
    const int steps = static_cast<int>(std::clamp(std::ceil(seconds / 0.01), 1.0, 20000.0));
    const double h = seconds / steps;
    for (int n = 0; n < steps; ++n) {
        if (!m_input) {
            m_time += h * (steps - n);
            return;
        }
        const Reading r = readings();
        const double ah = r.current * h / 3600.0;
        if (m_battery)
            m_battery->dischargedAh += ah;
        if (m_batteryTest)
            m_capacityAh += ah;
        m_time += h;
        // A battery voltage parameter above 0 is the load's own end voltage: the discharge ends once
        // the voltage has stayed at or under it for half a second (the load filters its reading, so
        // a dip does not end it), also when nobody watches the load any more.
        const double endVoltage = finiteOrZero(floatAt(reg::BattVoltage));
        if (m_batteryTest && endVoltage > 0 && readings().voltage <= endVoltage)
            m_atEndVoltageS += h;
        else
            m_atEndVoltageS = 0.0;
        if (m_atEndVoltageS >= kEndVoltageFilterS - 1e-9) {
            m_atEndVoltageS = 0.0;
            m_input = false;
        }
        protect();
    }
}

void LoadModel::setSource(Source s)
{
    m_source = s;
    protect();
}

void LoadModel::setBattery(std::optional<Battery> b)
{
    m_battery = b;
    protect();
}

void LoadModel::setModelCode(int code)
{
    m_modelCode = code;
    const model::Limits limits = model::limitsFor(code);
    for (const auto &[address, value] :
         {std::pair{reg::IMax, limits.current}, {reg::UMax, limits.voltage}, {reg::PMax, limits.power}}) {
        const auto [high, low] = floatToRegisters(static_cast<float>(value));
        setSetup(address, high);
        setSetup(address + 1, low);
    }
    protect();
}

void LoadModel::setFlag(Flag f, bool on)
{
    if (on) {
        m_flagsForced |= flagBit(f);
    } else {
        m_flagsForced &= static_cast<std::uint8_t>(~flagBit(f));
        m_flagsTripped &= static_cast<std::uint8_t>(~flagBit(f));
    }
}

bool LoadModel::setCoil(int address, bool on)
{
    if (!coilsReadable(address, 1))
        return false;
    if (address == coil::Input)
        m_input = on;
    else if (address >= coil::FlagFirst)
        setFlag(static_cast<Flag>(address - coil::FlagFirst), on);
    else
        m_control[static_cast<std::size_t>(address - coil::Remote)] = on;
    protect();
    return true;
}

bool LoadModel::setFloat(int address, float value)
{
    if (std::find(kFloatRegisters.begin(), kFloatRegisters.end(), address) == kFloatRegisters.end())
        return false;
    const auto [high, low] = floatToRegisters(value);
    const std::array<std::uint16_t, 2> pair{high, low};
    writeRegisters(address, pair);
    return true;
}

} // namespace loadsim
