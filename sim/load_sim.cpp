#include "load_sim.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace loadsim {

namespace {

constexpr std::int64_t kRxGiveUpUs = 20000; // an unfinished request is dropped after this silence
constexpr std::int64_t kHangupPauseUs = 10000;

std::string hex(const Bytes &bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool makeRaw(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

template <class... F> struct Overloaded : F...
{
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>; // clang 14 needs the guide

} // namespace

LoadSim::LoadSim(Options options)
    : m_options(std::move(options)), m_model(m_options.model), m_slave(m_options.address, m_options.baud),
      m_epoch(std::chrono::steady_clock::now())
{
}

LoadSim::~LoadSim()
{
    if (!m_options.link.empty() && !m_slavePath.empty()) {
        char target[4096];
        const ssize_t n = readlink(m_options.link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == m_slavePath)
            unlink(m_options.link.c_str());
    }
    if (!m_controlPath.empty()) {
        struct stat st
        {
        };
        if (lstat(m_controlPath.c_str(), &st) == 0 && st.st_dev == m_controlDevice &&
            st.st_ino == m_controlInode)
            unlink(m_controlPath.c_str());
    }
    for (int fd : {m_master, m_slaveFd, m_signalFd, m_control.fd})
        if (fd >= 0)
            close(fd);
}

LoadSim::Us LoadSim::now() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_epoch)
        .count();
}

// 10 bits a character on the line; none unpaced.
LoadSim::Us LoadSim::wireTime(std::size_t bytes) const
{
    return m_options.unpaced ? 0 : static_cast<Us>(bytes) * 10'000'000 / m_options.baud;
}

// The silence that ends a frame: 3.5 characters, but 1.75 ms above 19200 baud; none unpaced.
LoadSim::Us LoadSim::silenceTime() const
{
    if (m_options.unpaced)
        return 0;
    return m_options.baud > 19200 ? 1750 : 35'000'000 / m_options.baud;
}

bool LoadSim::start(std::string &error)
{
    if (!m_slave.error().empty()) {
        error = m_slave.error();
        return false;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    m_signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    std::signal(SIGPIPE, SIG_IGN);

    char name[256] = {};
    if (openpty(&m_master, &m_slaveFd, name, nullptr, nullptr) != 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    m_slavePath = name;
    for (int fd : {m_master, m_slaveFd})
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (!makeRaw(m_slaveFd) || !makeRaw(m_master)) {
        error = std::string("raw mode: ") + std::strerror(errno);
        return false;
    }
    if (!m_options.link.empty()) {
        struct stat st
        {
        };
        if (lstat(m_options.link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = m_options.link + " exists and is not a symbolic link";
                m_options.link.clear();
                return false;
            }
            unlink(m_options.link.c_str());
        }
        if (symlink(m_slavePath.c_str(), m_options.link.c_str()) != 0) {
            error = "symlink " + m_options.link + ": " + std::strerror(errno);
            m_options.link.clear();
            return false;
        }
    }
    if (!makeControl(error))
        return false;
    std::printf("%s\n", m_slavePath.c_str());
    log("CONTROL", m_controlPath);
    return true;
}

bool LoadSim::makeControl(std::string &error)
{
    const std::string path = m_options.control.empty()
                                 ? "/tmp/loadsim-" + std::to_string(getpid()) + ".control"
                                 : m_options.control;
    struct stat st
    {
    };
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISFIFO(st.st_mode)) {
            error = path + " exists and is not a FIFO";
            return false;
        }
        unlink(path.c_str()); // left by a load that was killed
    }
    if (mkfifo(path.c_str(), 0600) != 0) {
        error = "mkfifo " + path + ": " + std::strerror(errno);
        return false;
    }
    // Read and write: a writer closing its end (every `echo` does) is then no end of the channel.
    m_control.fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_control.fd < 0 || fstat(m_control.fd, &st) != 0) {
        error = "open " + path + ": " + std::strerror(errno);
        unlink(path.c_str());
        return false;
    }
    m_controlPath = path;
    m_controlDevice = st.st_dev;
    m_controlInode = st.st_ino;
    return true;
}

LoadSim::Us LoadSim::log(const std::string &kind, const std::string &text)
{
    const Us stamp = now();
    std::printf("%lld %s%s%s\n", static_cast<long long>(stamp), kind.c_str(), text.empty() ? "" : " ",
                text.c_str());
    if (std::fflush(stdout) != 0)
        m_quit = true; // nobody reads the log any more
    return stamp;
}

void LoadSim::advanceModel()
{
    const Us t = now();
    m_model.advance(static_cast<double>(t - m_modelTime) / 1e6);
    m_modelTime = t;
}

bool LoadSim::roll(double percent)
{
    // xorshift32: repeatable from the fixed seed
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return percent >= 100 || static_cast<double>(m_random % 10000) < percent * 100;
}

void LoadSim::run()
{
    const Us silence = silenceTime();
    const Us rxGiveUp = std::max(silence, kRxGiveUpUs);
    while (!m_quit) {
        Us deadline = now() + 1'000'000;
        if (!m_writes.empty())
            deadline = std::min(deadline, m_writes.front().due);
        else if (!m_requests.empty())
            deadline = std::min(deadline, std::max(m_readyAt, m_requests.front().complete));
        if (m_reader.holdsBytes())
            deadline = std::min(deadline, m_lastRx + rxGiveUp);
        const bool lineOpen = now() >= m_hangupUntil;
        if (!lineOpen)
            deadline = std::min(deadline, m_hangupUntil);

        pollfd fds[4] = {{m_signalFd, POLLIN, 0},
                         {m_stdin.fd, POLLIN, 0},
                         {m_control.fd, POLLIN, 0},
                         {lineOpen ? m_master : -1, POLLIN, 0}};
        const Us wait = std::max<Us>(0, deadline - now());
        const timespec timeout{static_cast<time_t>(wait / 1'000'000),
                               static_cast<long>(wait % 1'000'000) * 1000};
        if (ppoll(fds, 4, &timeout, nullptr) < 0 && errno != EINTR)
            break;
        if ((fds[0].revents & POLLIN) != 0)
            break;
        if ((fds[1].revents & POLLNVAL) != 0)
            m_stdin.fd = -1;
        else if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            readConsole(m_stdin);
        if ((fds[2].revents & POLLIN) != 0)
            readConsole(m_control);
        if ((fds[3].revents & POLLIN) != 0)
            readLine();
        else if ((fds[3].revents & (POLLHUP | POLLERR)) != 0)
            m_hangupUntil = now() + kHangupPauseUs;

        if (m_reader.holdsBytes() && now() >= m_lastRx + rxGiveUp)
            receivedEvents(m_reader.silence());
        sendDueWrites();
        while (m_writes.empty() && !m_requests.empty() && !m_quit) {
            const Us start = std::max(m_readyAt, m_requests.front().complete);
            if (start > now())
                break;
            const Request request = std::move(m_requests.front());
            m_requests.pop_front();
            serve(request, start);
            sendDueWrites();
        }
    }
}

void LoadSim::readLine()
{
    std::uint8_t buf[4096];
    const ssize_t n = read(m_master, buf, sizeof buf);
    if (n > 0) {
        m_lastRx = now();
        receivedEvents(m_reader.feed(buf, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        m_hangupUntil = now() + kHangupPauseUs;
    }
}

void LoadSim::receivedEvents(const std::vector<RxEvent> &events)
{
    // A request counts as complete at the time its RX line carries: pacing starts from there.
    for (const RxEvent &e : events) {
        const Us stamp = log(e.good ? "RX" : "RXBAD", hex(e.bytes));
        if (m_echo) {
            // The adapter hears its own request: it is on the master's line at once.
            log("ECHO", hex(e.bytes));
            writeLine(e.bytes);
        }
        if (e.good)
            m_requests.push_back({e.bytes, stamp});
    }
}

void LoadSim::serve(const Request &request, Us start)
{
    const Us silence = silenceTime();
    const Us answerStart = start + wireTime(request.frame.size()) + silence;
    m_readyAt = answerStart; // unless an answer goes out
    const int address = request.frame[0];
    if (m_silent || (address != m_options.address && address != 0))
        return;
    Bytes answer;
    LogLines lead;
    if (m_exceptionCode) {
        // The load refuses the request without acting on it.
        answer = {request.frame[0], static_cast<std::uint8_t>(request.frame[1] | 0x80),
                  static_cast<std::uint8_t>(*m_exceptionCode)};
        appendCrc(answer);
        lead.emplace_back("EXCEPTION", hex({answer[2]}));
    } else {
        advanceModel();
        std::string problem;
        answer = m_slave.answer(request.frame, m_model, problem);
        if (!problem.empty())
            log("ERROR", problem);
    }
    if (address == 0 || answer.empty()) // a broadcast is never answered, only obeyed if not refused
        return;
    const Us late = std::llround(m_delayMs * 1000);
    if (m_delayCount > 0 && --m_delayCount == 0)
        m_delayMs = 0;
    schedule(answer, answerStart + late, std::move(lead));
}

void LoadSim::schedule(const Bytes &answer, Us begin, LogLines lead)
{
    const Us silence = silenceTime();
    if (!m_inject.empty()) {
        // Another slave's frame takes the line first, then the silence that ends it.
        begin += wireTime(m_inject.size());
        m_writes.push_back({begin, m_inject, {{"INJECT", hex(m_inject)}}});
        begin += silence;
        m_inject.clear();
    }
    const bool drop = roll(m_dropPercent);
    if (m_dropCount > 0 && --m_dropCount == 0)
        m_dropPercent = 0;
    const bool corrupt = !drop && roll(m_corruptPercent);
    Bytes actual = answer;
    if (m_foreignAddress) {
        actual[0] = static_cast<std::uint8_t>(*m_foreignAddress);
        actual.resize(actual.size() - 2);
        appendCrc(actual);
    }
    const Bytes foreign = actual;
    if (corrupt)
        actual[actual.size() - 3] ^= 0xFF; // a data byte: the length stays, the CRC fails

    Write first{begin + wireTime(answer.size()), m_garbage, std::move(lead)};
    if (!m_garbage.empty())
        first.log.emplace_back("GARBAGE", hex(m_garbage));
    first.log.emplace_back("TX", hex(answer));
    if (m_foreignAddress)
        first.log.emplace_back("FOREIGN", hex(foreign));
    if (corrupt)
        first.log.emplace_back("CORRUPT", hex(actual));
    m_garbage.clear();
    if (drop) {
        first.log.emplace_back("DROP", "");
        m_readyAt = first.due + silence;
        m_writes.push_back(std::move(first));
        return;
    }
    const std::size_t pieces = std::min<std::size_t>(static_cast<std::size_t>(m_pieces), actual.size());
    const Us gap = std::llround(m_gapMs * 1000);
    for (std::size_t j = 0; j < pieces; ++j) {
        const auto from = static_cast<std::ptrdiff_t>(j * actual.size() / pieces);
        const auto to = static_cast<std::ptrdiff_t>((j + 1) * actual.size() / pieces);
        const Bytes piece(actual.begin() + from, actual.begin() + to);
        Write w = j == 0 ? std::move(first) : Write{};
        w.due = begin + wireTime(static_cast<std::size_t>(to)) + static_cast<Us>(j) * gap;
        w.bytes.insert(w.bytes.end(), piece.begin(), piece.end());
        if (pieces > 1)
            w.log.emplace_back("TXPART", hex(piece));
        m_readyAt = w.due + silence;
        m_writes.push_back(std::move(w));
    }
    if (m_doubleMs) {
        // The same answer once more: in the same write, or that much later.
        const Us again = std::llround(*m_doubleMs * 1000);
        if (again == 0) {
            m_writes.back().bytes.insert(m_writes.back().bytes.end(), actual.begin(), actual.end());
            m_writes.back().log.emplace_back("DOUBLE", hex(actual));
        } else {
            m_writes.push_back({m_writes.back().due + again, actual, {{"DOUBLE", hex(actual)}}});
            std::stable_sort(m_writes.begin(), m_writes.end(),
                             [](const Write &a, const Write &b) { return a.due < b.due; });
        }
    }
}

void LoadSim::sendDueWrites()
{
    while (!m_writes.empty() && m_writes.front().due <= now()) {
        const Write w = std::move(m_writes.front());
        m_writes.pop_front();
        for (const auto &[kind, text] : w.log)
            log(kind, text);
        writeLine(w.bytes);
    }
}

void LoadSim::writeLine(const Bytes &bytes)
{
    // The line is non-blocking: with no reader on the slave side a full buffer loses the rest.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

void LoadSim::readConsole(Console &console)
{
    char buf[4096];
    const ssize_t n = read(console.fd, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n > 0)
        console.buffer.append(buf, static_cast<std::size_t>(n));
    for (auto nl = console.buffer.find('\n'); nl != std::string::npos; nl = console.buffer.find('\n')) {
        const std::string line = console.buffer.substr(0, nl);
        console.buffer.erase(0, nl + 1);
        handleConsoleLine(line);
        if (m_quit)
            return;
    }
    // End of standard input (a script's `loadsim &`, `</dev/null`): a last line without its newline
    // still counts, and the load serves on; the control FIFO still takes commands.
    if (n <= 0) {
        if (!trimmed(console.buffer).empty())
            handleConsoleLine(console.buffer);
        console.buffer.clear();
        if (console.fd == 0)
            log("STDIN", "closed");
        else
            close(console.fd);
        console.fd = -1;
    }
}

void LoadSim::handleConsoleLine(const std::string &raw)
{
    const std::string line = trimmed(raw);
    const console::Parsed parsed = console::parse(line);
    if (!parsed.command) {
        log("ERR", line + ": " + parsed.error);
        return;
    }
    advanceModel();
    const std::string refusal = apply(*parsed.command);
    if (refusal.empty())
        log("OK", line);
    else
        log("ERR", line + ": " + refusal);
}

std::string LoadSim::apply(const console::Command &command)
{
    using namespace console;
    const std::string ok;
    return std::visit(
        Overloaded{
            [&](const SetSource &c) {
                m_model.setSource(c.source);
                return ok;
            },
            [&](const SetBattery &c) {
                m_model.setBattery(c.battery);
                return ok;
            },
            [&](const ForceReadings &c) {
                m_model.forceReadings(c.reading);
                return ok;
            },
            [&](const SetModel &c) {
                m_model.setModelCode(c.code);
                return ok;
            },
            [&](const SetMode &c) {
                m_model.setModeCode(c.code);
                return ok;
            },
            [&](const SetFlag &c) {
                m_model.setFlag(c.flag, c.on);
                return ok;
            },
            [&](const SetCoil &c) { return m_model.setCoil(c.address, c.on) ? ok : "no such coil"; },
            [&](const SetReg &c) {
                return m_model.setFloat(c.address, c.value) ? ok : "not a float set-up register";
            },
            [&](const SetSilent &c) {
                m_silent = c.on;
                return ok;
            },
            [&](const SetDrop &c) {
                m_dropPercent = c.percent;
                m_dropCount = c.count;
                return ok;
            },
            [&](const SetCorrupt &c) {
                m_corruptPercent = c.percent;
                return ok;
            },
            [&](const SetSplit &c) {
                m_pieces = c.pieces;
                m_gapMs = c.gapMs;
                return ok;
            },
            [&](const SendGarbage &c) {
                m_garbage = c.bytes;
                return ok;
            },
            [&](const SetDelay &c) {
                m_delayMs = c.ms;
                m_delayCount = c.count;
                return ok;
            },
            [&](const SendLeftover &c) {
                // At once, unasked: the bytes wait in the master's input for its next request.
                log("LEFTOVER", hex(c.bytes));
                writeLine(c.bytes);
                return ok;
            },
            [&](const SetForeign &c) {
                m_foreignAddress = c.address;
                return ok;
            },
            [&](const InjectFrame &c) {
                m_inject = c.frame;
                return ok;
            },
            [&](const SetException &c) {
                m_exceptionCode = c.code;
                return ok;
            },
            [&](const SetEcho &c) {
                m_echo = c.on;
                return ok;
            },
            [&](const SetDouble &c) {
                m_doubleMs = c.ms;
                return ok;
            },
            [&](const Quit &) {
                m_quit = true;
                return ok;
            },
        },
        command);
}

} // namespace loadsim
