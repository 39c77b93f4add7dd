#pragma once
// The load's last-known state, the request engine's own state, and what the poll reads.

#include <QByteArray>
#include <cstdint>

// The answer the engine is waiting for: one request is on the wire at a time.
enum RequestKind : std::uint8_t {
    rkNone = 0,
    rkModeModel = 1,
    rkMeasUI = 2,
    rkMaxLimits = 3,
    rkPresets = 4,
    rkControlCoils = 5,
    rkFaultCoils = 6,
    rkInputCoil = 7,
    rkBattCapacity = 8,
    rkWriteAck = 255,
};

// The program's own numbering of the operation modes (the wire numbers them differently).
enum OperationMode : std::uint8_t { ModeCV = 1, ModeCC = 2, ModeCR = 3, ModeCW = 4 };

// Written by the decoder, read by every window.
struct LoadState
{
    std::uint8_t operationMode = ModeCC;
    bool shortActive = false;
    std::int32_t modelCode = -1; // -1 until the load has reported its model
    bool remote = false;
    bool localAllowed = true; // inverse of the panel-lock coil
    bool remoteSense = false;
    bool inputOn = false;
    bool faultOC = false;
    bool faultOV = false;
    bool faultOP = false;
    bool faultOT = false;
    bool faultRV = false;
    bool faultUnreg = false;
    double setValueCC = 0;
    double setValueCV = 0;
    double setValueCW = 0;
    double setValueCR = 0;
    double measV = 0;
    double measI = 0;
    double measR = 0;
    double measP = 0;
    double battCapacity = 0;
};

// Owned by the request engine.
struct LinkState
{
    RequestKind pending = rkNone;
    bool closing = false; // set once when the program closes; ends every wait at once
    bool commOk = false;  // the load answered recently
    bool pollEnabled = false;
    bool hostBigEndian = false;
};

// What the poll reads besides voltage and current. The windows say what they need: a battery
// test the discharged capacity, an automatic test no protection flags.
struct PollPlan
{
    bool capacity = false; // on every odd poll; the protection flags are then never read
    bool faults = true;    // one poll in twenty
};
