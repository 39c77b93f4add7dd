#pragma once
// The line commands the test bench types on loadsim's standard input, parsed but not yet applied.

#include "load_map.h"
#include "operating_point.h"
#include "rtu_frame_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace loadsim::console {

struct SetSource
{
    Source source;
};
struct SetBattery
{
    std::optional<Battery> battery; // none: back to the fixed source
};
struct ForceReadings
{
    std::optional<Reading> reading; // none: computed again
};
struct SetModel
{
    int code;
};
struct SetMode
{
    int code;
};
struct SetFlag
{
    Flag flag;
    bool on;
};
struct SetCoil
{
    int address;
    bool on;
};
struct SetReg
{
    int address;
    float value;
};
struct SetSilent
{
    bool on;
};
struct SetDrop
{
    double percent;
};
struct SetCorrupt
{
    double percent;
};
struct SetSplit
{
    int pieces;
    double gapMs;
};
struct SendGarbage
{
    Bytes bytes;
};
struct SetDelay
{
    double ms;
};
struct Quit
{
};

using Command = std::variant<SetSource, SetBattery, ForceReadings, SetModel, SetMode, SetFlag, SetCoil,
                             SetReg, SetSilent, SetDrop, SetCorrupt, SetSplit, SendGarbage, SetDelay, Quit>;

struct Parsed
{
    std::optional<Command> command;
    std::string error; // why the line was refused, when there is no command
};

Parsed parse(std::string_view line);

} // namespace loadsim::console
