#pragma once
// The line commands the test bench gives loadsim, parsed but not yet applied. They come one a line
// on its standard input or through its control FIFO (--control PATH, by default
// /tmp/loadsim-<pid>.control; the log names it on the line "CONTROL <path>" right after the pty
// path): `echo 'readings 12 3' > /tmp/loadsim-4242.control`. Standard input may end; the load then
// logs "STDIN closed" and serves on, and the FIFO still takes commands. Every line is
// acknowledged in the log with "OK <line>" or "ERR <line>: <why>". Numbers are decimal, addresses of
// coils and registers and bytes are hex.
//
// The load and its source under test:
//   source <Voc> <Rint>                       a fixed source: open-circuit voltage, internal resistance
//   battery <Ah> <fullV> <emptyV> <Rint>      a battery whose voltage falls as it discharges
//   battery off                               back to the fixed source
//   readings <V> <I> | readings auto          force the measured values, or compute them again
//   model <code> | mode <code>                model code (sets the maxima), operating mode register
//   flag <oc|ov|op|ot|rv|unreg> <on|off>      a protection flag
//   coil <hex address> <on|off>               any coil of the map
//   reg <hex address> <float>                 a float set-up register
//
// Faults of the line, for tests of the master's answer checking. The log line that shows each
// fault is given; TX always logs the answer the load meant to send, before any fault changed it.
//   silent <on|off>          answer nothing                                   (no TX)
//   drop <percent> [count]   lose that share of answers: of the next `count`   TX, then DROP
//                            answers, or of all until the next `drop`
//   corrupt <percent>        flip a data byte of that share of answers        TX, then CORRUPT <sent>
//   split <pieces> <gap_ms>  send each answer in pieces, the gap between      TXPART <piece> each
//   garbage <hex...>         these bytes right before the next answer, once   GARBAGE <bytes>, then TX
//   leftover <hex...>        these bytes at once, unasked: they wait in the   LEFTOVER <bytes>
//                            master's input until its next request
//   delay <ms> [count]       answer that much later than the wire time; the   (TX stamped late)
//                            next `count` answers, or all until `delay 0`.
//                            Requests arriving meanwhile wait their turn: a
//                            late answer is sent late, never dropped.
//   foreign <address> on     answers carry this slave address (0..255) in     TX, then FOREIGN <sent>
//   foreign off              byte 0, with the CRC made anew; or not any more
//   inject <hex...>          before the next answer, once, another slave's    INJECT <frame>, then TX
//                            frame: these bytes with their CRC added, its
//                            wire time and a silence, then the real answer
//   exception <code> on      refuse every request with this exception         EXCEPTION <code>, then
//   exception off            (function | 0x80, code, CRC) without acting on   TX <exception frame>
//                            it; broadcasts stay unanswered; or not any more
//   echo <on|off>            every request comes back on the line at once,    ECHO <request>
//                            as an RS-485 adapter that hears itself sends it
//   double <ms> | double off every answer is sent a second time, <ms> after   TX, then DOUBLE <sent>
//                            the first (0: both copies in one write)
//   quit                     end the load (as SIGINT and SIGTERM do)
//
// The faults combine: an injected frame goes out even when the answer after it is dropped, a
// foreign or exception answer can be split, delayed or corrupted like any other.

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
    int count; // answers still to judge; 0: every answer until the next `drop`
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
    int count; // answers still to delay; 0: every answer until the next `delay`
};
struct SendLeftover
{
    Bytes bytes;
};
struct SetForeign
{
    std::optional<int> address; // none: the load's own address again
};
struct InjectFrame
{
    Bytes frame; // CRC included
};
struct SetException
{
    std::optional<int> code; // none: answers again
};
struct SetEcho
{
    bool on;
};
struct SetDouble
{
    std::optional<double> ms; // none: each answer once again
};
struct Quit
{
};

using Command = std::variant<SetSource, SetBattery, ForceReadings, SetModel, SetMode, SetFlag, SetCoil,
                             SetReg, SetSilent, SetDrop, SetCorrupt, SetSplit, SendGarbage, SetDelay,
                             SendLeftover, SetForeign, InjectFrame, SetException, SetEcho, SetDouble, Quit>;

struct Parsed
{
    std::optional<Command> command;
    std::string error; // why the line was refused, when there is no command
};

Parsed parse(std::string_view line);

} // namespace loadsim::console
