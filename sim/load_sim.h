#pragma once
// LoadSim: the simulated load on a pseudo-terminal. One poll loop serves the line, the bench's
// console (standard input and the control FIFO) and the timing: it cuts requests out of the bytes
// the master sends, lets the
// Modbus stack answer them from the load model, and sends each answer when it would have finished
// on a real line at the configured baud rate (or at once, unpaced), whole or in pieces, late,
// damaged or not at all as the bench asks. Every request and answer is logged on standard output
// with its time.

#include "console_command.h"
#include "load_model.h"
#include "modbus_slave.h"
#include "rtu_frame_reader.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace loadsim {

struct Options
{
    int baud = 9600;
    int address = 1;
    int model = 0;
    // Answers as soon as a request is complete, as a load behind a USB or network serial port:
    // no wire time, no silence. The faults of the line still apply.
    bool unpaced = false;
    std::string link;    // symlink to the slave side, if wanted
    std::string control; // the control FIFO; empty: one under /tmp named after the process
};

class LoadSim
{
public:
    explicit LoadSim(Options options);
    ~LoadSim();
    LoadSim(const LoadSim &) = delete;
    LoadSim &operator=(const LoadSim &) = delete;

    // Opens the pseudo-terminal, prints its slave path, makes the link and the control FIFO and
    // logs the FIFO's path. False with `error` set when the load cannot be brought up.
    bool start(std::string &error);
    // Serves until quit, SIGTERM or SIGINT; the end of standard input leaves the control FIFO.
    void run();

private:
    using Us = std::int64_t;

    struct Request
    {
        Bytes frame;
        Us complete; // when it was recognised, as stamped on its RX line
    };
    using LogLines = std::vector<std::pair<std::string, std::string>>;
    // One write to the line, with the log lines that go out with it.
    struct Write
    {
        Us due;
        Bytes bytes;
        LogLines log;
    };

    Us now() const;
    Us wireTime(std::size_t bytes) const;
    Us silenceTime() const;
    Us log(const std::string &kind, const std::string &text = {});

    void readLine();
    // A source of console lines: standard input or the control FIFO.
    struct Console
    {
        int fd = -1;
        std::string buffer; // the start of a line still without its newline
    };

    bool makeControl(std::string &error);
    void readConsole(Console &console);
    void handleConsoleLine(const std::string &line);
    std::string apply(const console::Command &command);
    void receivedEvents(const std::vector<RxEvent> &events);
    void serve(const Request &request, Us start);
    void schedule(const Bytes &answer, Us start, LogLines lead);
    void sendDueWrites();
    void writeLine(const Bytes &bytes);
    bool roll(double percent);
    void advanceModel();

    Options m_options;
    LoadModel m_model;
    ModbusSlave m_slave;
    RtuFrameReader m_reader;
    std::chrono::steady_clock::time_point m_epoch;
    Us m_modelTime = 0;

    int m_master = -1;
    int m_slaveFd = -1; // held open so the master never sees a hang-up between clients
    int m_signalFd = -1;
    Console m_stdin{0, {}};
    Console m_control; // opened for reading and writing, so it never ends when a writer closes
    std::string m_controlPath;
    dev_t m_controlDevice = 0; // which file is ours to remove at exit
    ino_t m_controlInode = 0;
    bool m_quit = false;
    std::string m_slavePath;
    Us m_lastRx = 0;
    Us m_hangupUntil = 0;

    std::deque<Request> m_requests;
    std::deque<Write> m_writes;
    Us m_readyAt = 0; // the next request is not served before this

    // Faults and pacing asked for by the bench.
    bool m_silent = false;
    double m_dropPercent = 0;
    int m_dropCount = 0; // answers the share still applies to; 0: all
    double m_corruptPercent = 0;
    int m_pieces = 1;
    double m_gapMs = 0;
    double m_delayMs = 0;
    int m_delayCount = 0; // answers still to delay; 0: all of them
    Bytes m_garbage;
    Bytes m_inject;                      // another slave's frame, sent before the next answer
    std::optional<int> m_foreignAddress; // answers carry this address instead of the load's
    std::optional<int> m_exceptionCode;  // every request is refused with this exception
    bool m_echo = false;                 // every request comes back at once
    std::optional<double> m_doubleMs;    // every answer goes out twice, this long apart
    std::uint32_t m_random = 0x2545F491; // fixed seed: a run is repeatable
};

} // namespace loadsim
