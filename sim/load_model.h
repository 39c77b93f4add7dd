#pragma once
// LoadModel: the electronic load behind the address map, with no I/O. It keeps the coils and the
// set-up registers, acts on the command codes written to the command register, computes the
// measurement registers from the source under test at every read, counts the discharged capacity
// over the time it is advanced by, and raises its protection flags. The executable feeds it the
// Modbus reads and writes; tests drive it directly.

#include "load_map.h"
#include "operating_point.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace loadsim {

class LoadModel
{
public:
    explicit LoadModel(int modelCode = 0);

    // The Modbus view. An access is allowed only when every address it touches is on the map.
    bool coilsReadable(int address, int count) const;
    bool coilsWritable(int address, int count) const;
    bool registersReadable(int address, int count) const;
    bool registersWritable(int address, int count) const;
    bool coil(int address) const;
    std::uint16_t reg(int address) const;
    void writeCoil(int address, bool on);
    void writeRegisters(int address, std::span<const std::uint16_t> values);

    // Lets `seconds` of real time pass: capacity counting, battery discharge, dynamic levels.
    void advance(double seconds);

    Reading readings() const;
    int modeCode() const { return m_mode; }
    int modelCode() const { return m_modelCode; }
    bool inputOn() const { return m_input; }
    bool dynamicActive() const { return m_dynamic; }
    bool batteryTestActive() const { return m_batteryTest; }
    double capacityAh() const { return m_capacityAh; }
    bool flag(Flag f) const;
    float floatAt(int address) const;

    // Test bench controls, beyond what the wire can do.
    void setSource(Source s);
    void setBattery(std::optional<Battery> b);
    const std::optional<Battery> &battery() const { return m_battery; }
    void forceReadings(std::optional<Reading> r) { m_forced = r; }
    void setModelCode(int code);
    void setModeCode(int code) { m_mode = code; }
    void setFlag(Flag f, bool on);
    // Any coil on the map, the read-only ones included; false for an address off the map.
    bool setCoil(int address, bool on);
    // A float in a writable register pair; false for an address that is not one.
    bool setFloat(int address, float value);

private:
    void command(int code);
    void protect();
    Source source() const;
    Reading computed() const;
    double dynamicLevel() const;
    std::uint16_t setup(int address) const;
    void setSetup(int address, std::uint16_t value);

    std::array<std::uint16_t, reg::SetupCount> m_setup{};
    std::array<bool, 4> m_control{}; // coils 0x0500..0x0503
    std::uint8_t m_flagsForced = 0;  // raised from the test bench: stay until it lowers them
    std::uint8_t m_flagsTripped = 0; // raised by the protection: cleared by the next input on
    int m_modelCode = 0;
    int m_mode = mode::CC;
    bool m_input = false;
    bool m_dynamic = false;
    bool m_batteryTest = false;
    double m_capacityAh = 0.0;
    double m_atEndVoltageS = 0.0; // how long the battery voltage has been at or under its end voltage
    double m_time = 0.0;
    double m_dynamicStart = 0.0;
    double m_triggerTime = -1.0; // last ON write of the trigger coil, or < 0 if none yet
    bool m_toggleAtB = false;
    Source m_source;
    std::optional<Battery> m_battery;
    std::optional<Reading> m_forced;
};

} // namespace loadsim
