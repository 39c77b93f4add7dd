#pragma once
// The load's address map: coils, registers and command codes as the load knows them.

#include <cstdint>

namespace addr {

// Coils
inline constexpr std::uint16_t CoilRemote = 0x0500;      // ON = PC control
inline constexpr std::uint16_t CoilPanelLock = 0x0501;   // ON = front panel locked
inline constexpr std::uint16_t CoilTrigger = 0x0502;     // dynamic-mode trigger, written only
inline constexpr std::uint16_t CoilRemoteSense = 0x0503; // ON = four-wire sense
inline constexpr std::uint16_t CoilInput = 0x0510;       // ON = input on; switched by commands 42/43
inline constexpr std::uint16_t CoilOC = 0x0520;
inline constexpr std::uint16_t CoilOV = 0x0521;
inline constexpr std::uint16_t CoilOP = 0x0522;
inline constexpr std::uint16_t CoilOT = 0x0523;
inline constexpr std::uint16_t CoilRV = 0x0524;
inline constexpr std::uint16_t CoilUnreg = 0x0525;

// Set-up registers (floats take two registers)
inline constexpr std::uint16_t RegCommand = 0x0A00;
inline constexpr std::uint16_t RegISet = 0x0A01;
inline constexpr std::uint16_t RegUSet = 0x0A03;
inline constexpr std::uint16_t RegPSet = 0x0A05;
inline constexpr std::uint16_t RegRSet = 0x0A07;
inline constexpr std::uint16_t RegDynLevelA = 0x0A21;
inline constexpr std::uint16_t RegDynLevelB = 0x0A23;
inline constexpr std::uint16_t RegDynWidthA = 0x0A25;
inline constexpr std::uint16_t RegDynWidthB = 0x0A27;
inline constexpr std::uint16_t RegDynRising = 0x0A29;
inline constexpr std::uint16_t RegDynFalling = 0x0A2B;
inline constexpr std::uint16_t RegDynTrigger = 0x0A2D;
inline constexpr std::uint16_t RegBattVoltage = 0x0A2E;
inline constexpr std::uint16_t RegBattCapacity = 0x0A30;
inline constexpr std::uint16_t RegIMax = 0x0A34;
inline constexpr std::uint16_t RegUMax = 0x0A36;
inline constexpr std::uint16_t RegPMax = 0x0A38;

// Measurement and status registers (read only)
inline constexpr std::uint16_t RegUMeas = 0x0B00;
inline constexpr std::uint16_t RegIMeas = 0x0B02;
inline constexpr std::uint16_t RegModeCode = 0x0B04;
inline constexpr std::uint16_t RegModelCode = 0x0B06;

// Command codes written to RegCommand
inline constexpr int CmdCC = 1;
inline constexpr int CmdCV = 2;
inline constexpr int CmdCW = 3;
inline constexpr int CmdCR = 4;
inline constexpr int CmdDynamic = 25;
inline constexpr int CmdShort = 26;
inline constexpr int CmdBatteryTest = 38;
inline constexpr int CmdApplySettings = 41;
inline constexpr int CmdInputOn = 42;
inline constexpr int CmdInputOff = 43;

// Mode codes on the wire (mode register and commands): not the program's own numbering.
inline constexpr int WireModeCC = 1;
inline constexpr int WireModeCV = 2;
inline constexpr int WireModeCW = 3;
inline constexpr int WireModeCR = 4;
inline constexpr int WireModeShort = 26;

} // namespace addr
