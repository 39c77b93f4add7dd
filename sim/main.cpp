// loadsim [--baud N] [--unpaced] [--address A] [--model CODE] [--link PATH] [--control PATH]
// The simulated load: prints the path of its pseudo-terminal, then logs the path of its control
// FIFO and serves Modbus RTU on the terminal, paced as a serial line at N baud or, unpaced, as
// fast as it can. Console commands come on standard input or through the FIFO
// (`echo 'readings 12 3' > PATH`).

#include "load_sim.h"

#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <string_view>

namespace {

constexpr const char *kUsage =
    "usage: loadsim [--baud N] [--unpaced] [--address 1..247] [--model 0..255] [--link PATH]\n"
    "               [--control PATH]\n"
    "  --unpaced  answer as soon as a request is complete, as a load behind a USB or network\n"
    "             serial port: no wire time and no silence at the baud rate\n";

bool readInt(std::string_view text, int lo, int hi, int &out)
{
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Started with a standard descriptor closed (`<&-`), the stack's socket or the pseudo-terminal
    // would take its number and be read as the console or written as the log.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            return 1;
    loadsim::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--unpaced") {
            options.unpaced = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "loadsim: %s needs a value\n%s", argv[i], kUsage);
            return 2;
        }
        const std::string_view value = argv[++i];
        bool ok = true;
        if (arg == "--baud")
            ok = readInt(value, 50, 4'000'000, options.baud);
        else if (arg == "--address")
            ok = readInt(value, 1, 247, options.address);
        else if (arg == "--model")
            ok = readInt(value, 0, 255, options.model);
        else if (arg == "--link")
            options.link = value;
        else if (arg == "--control") {
            options.control = value;
            ok = !value.empty();
        } else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "loadsim: bad argument %s %s\n%s", argv[i - 1], argv[i], kUsage);
            return 2;
        }
    }

    loadsim::LoadSim sim(options);
    std::string error;
    if (!sim.start(error)) {
        std::fprintf(stderr, "loadsim: %s\n", error.c_str());
        return 1;
    }
    sim.run();
    return 0;
}
