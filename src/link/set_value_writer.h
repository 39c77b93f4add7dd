#pragma once
// SetValueWriter: the one way a set value reaches the load. One table names, for each of the four
// operation modes, its name (also the prefix of its keys in the parameter file), unit, set-value
// register, command and set-value field; its maximum comes from the operator's settings through
// the writer. The writer sends a mode's value with its command, stores it in LoadState, and takes
// the load into CW with its input off when that is how the load accepts a new power.
//
// The front panel's set-value write goes through it, and with it the hotkeys, the dynamic mode's
// return to the front-panel value and the scan; the list program, the automatic test and the
// battery test do the same. Its writes are steps of the caller's sequence.

#include "link/link_sequence.h"
#include "link/load_state.h"

#include <array>
#include <cstdint>
#include <functional>

class RequestEngine;

namespace modes {

struct Mode
{
    std::uint8_t mode;           // the program's number: 1 CV, 2 CC, 3 CR, 4 CW
    const char *name;            // "CV" …, also the prefix of its keys in the parameter file
    const char *unit;            // "V", "A", "W"; nullptr for CR, whose unit follows the language
    std::uint16_t setRegister;   // where its set value goes
    int command;                 // the command that makes the load work in it
    double LoadState::*setValue; // its set value in LoadState
};

// In the program's order CV, CC, CR, CW.
extern const std::array<Mode, 4> kModes;

// The mode of a program number 1..4; nullptr for any other number.
const Mode *of(int mode);

} // namespace modes

class SetValueWriter
{
public:
    // `maximumOf(mode)`: the operator's maximum of a mode, read when a value is written.
    SetValueWriter(RequestEngine &engine, LoadState &load, std::function<double(int mode)> maximumOf);

    double maximum(int mode) const;
    // The value a mode's write sends: within 0 .. its maximum.
    double bounded(int mode, double value) const;

    // Writes `value` (bounded) as the set value of `mode` with the mode's command, and stores it:
    // steps of a sequence that holds the line. `enteringCw`: the mode has just become CW; with the
    // input on, the load then takes the power only between an input-off and an input-on command.
    // Nothing is sent for a mode outside 1..4. `confirmed`, when given, ends true only when the
    // load answered every frame.
    LinkSequence writeSteps(int mode, double value, bool enteringCw = false, bool *confirmed = nullptr);
    // The same frames for a run's step that sets the load without making the value the
    // operator's: the set value stored for the mode stays what the front panel holds.
    LinkSequence applySteps(int mode, double value, bool *confirmed = nullptr);
    // Switches the load's input: its command, then on success `writeSetPoint` (a step of the caller's) for an
    // input switched on. The input state is stored only when the load answered the command.
    LinkSequence switchInputSteps(bool on, std::function<LinkSequence()> writeSetPoint,
                                  bool *confirmed = nullptr);

private:
    LinkSequence sendSteps(int mode, double value, bool enteringCw, bool store, bool *confirmed);

    RequestEngine &m_engine;
    LoadState &m_load;
    std::function<double(int)> m_maximumOf;
};
