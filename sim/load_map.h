#pragma once
// The simulated load's own copy of its address map and wire codes. The sim keeps it apart from the
// program's map on purpose: a wrong address on either side then shows up as an exception answer.

#include <bit>
#include <cstdint>
#include <utility>

namespace loadsim {

namespace coil {
inline constexpr int Remote = 0x0500;
inline constexpr int PanelLock = 0x0501;
inline constexpr int Trigger = 0x0502;
inline constexpr int RemoteSense = 0x0503;
inline constexpr int Input = 0x0510;
inline constexpr int FlagFirst = 0x0520; // OC, OV, OP, OT, RV, unregulated follow in this order
inline constexpr int FlagCount = 6;
} // namespace coil

namespace reg {
inline constexpr int Command = 0x0A00;
inline constexpr int ISet = 0x0A01;
inline constexpr int USet = 0x0A03;
inline constexpr int PSet = 0x0A05;
inline constexpr int RSet = 0x0A07;
inline constexpr int DynLevelA = 0x0A21;
inline constexpr int DynLevelB = 0x0A23;
inline constexpr int DynWidthA = 0x0A25;
inline constexpr int DynWidthB = 0x0A27;
inline constexpr int DynRising = 0x0A29;
inline constexpr int DynFalling = 0x0A2B;
inline constexpr int DynTrigger = 0x0A2D;
inline constexpr int BattVoltage = 0x0A2E;
inline constexpr int BattCapacity = 0x0A30;
inline constexpr int IMax = 0x0A34;
inline constexpr int UMax = 0x0A36;
inline constexpr int PMax = 0x0A38;
inline constexpr int UMeas = 0x0B00;
inline constexpr int IMeas = 0x0B02;
inline constexpr int ModeCode = 0x0B04;
inline constexpr int Reserved = 0x0B05;
inline constexpr int ModelCode = 0x0B06;

// The set-up block 0x0A00..0x0A39 as one array in the model.
inline constexpr int SetupFirst = 0x0A00;
inline constexpr int SetupCount = 0x3A;
} // namespace reg

// Wire codes of the mode register; commands 1..4 use the same numbers.
namespace mode {
inline constexpr int CC = 1;
inline constexpr int CV = 2;
inline constexpr int CW = 3;
inline constexpr int CR = 4;
inline constexpr int Short = 26;
} // namespace mode

namespace cmd {
inline constexpr int Dynamic = 25;
inline constexpr int Short = 26;
inline constexpr int BatteryTest = 38;
inline constexpr int ApplySettings = 41;
inline constexpr int InputOn = 42;
inline constexpr int InputOff = 43;
} // namespace cmd

enum class Flag { OC, OV, OP, OT, RV, Unreg };

// A float travels as IEEE-754 single precision, most significant byte first, in two registers.
inline std::pair<std::uint16_t, std::uint16_t> floatToRegisters(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFF)};
}

inline float registersToFloat(std::uint16_t high, std::uint16_t low)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(high) << 16 | low);
}

} // namespace loadsim
