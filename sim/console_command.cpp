/*
 * Turns one console line into a Command, or into the reason it was refused, without applying
 * anything. parse splits the line into words, picks a helper by the first word, and each helper
 * checks the word count and the value ranges before building its Command. The validators number,
 * integer and onOff return nullopt on any flaw, so a helper folds every failure into one usage
 * message. No state is kept between calls, so lines may be parsed in any order.
 */
#include "console_command.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace loadsim::console {

namespace {

// Only spaces and tabs separate words, and runs of them count as one: "  drop\t5  " gives {"drop",
// "5"}. A blank line gives no words, which parse refuses.
std::vector<std::string> split(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i)
            words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// strtod must consume the whole word, so "1.5x" is refused, and a NaN or infinite result is
// refused as well.
std::optional<double> number(const std::string &word)
{
    char *end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Both bounds are inclusive. Base 16 also takes an optional 0x or 0X prefix: "0x1A" gives 26,
// while "0x" alone is empty after the prefix and is refused. from_chars reports a value too large
// for int as an error, so that is refused too.
std::optional<int> integer(const std::string &word, int base, int lo, int hi)
{
    std::string_view text = word;
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X")))
        text.remove_prefix(2);
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::optional<bool> onOff(const std::string &word)
{
    if (word == "on")
        return true;
    if (word == "off")
        return false;
    return std::nullopt;
}

// Names must match exactly and in lower case.
std::optional<Flag> flagNamed(const std::string &word)
{
    constexpr std::array<std::pair<std::string_view, Flag>, 6> names{{{"oc", Flag::OC},
                                                                      {"ov", Flag::OV},
                                                                      {"op", Flag::OP},
                                                                      {"ot", Flag::OT},
                                                                      {"rv", Flag::RV},
                                                                      {"unreg", Flag::Unreg}}};
    for (const auto &[name, flag] : names)
        if (word == name)
            return flag;
    return std::nullopt;
}

// A refusal always has no command and a non-empty reason.
Parsed refuse(std::string why)
{
    return {std::nullopt, std::move(why)};
}

// Numbers of a command that takes a fixed count of them; nullopt if any is missing or malformed.
std::optional<std::vector<double>> numbers(const std::vector<std::string> &w, std::size_t count)
{
    // count + 1 because w[0] is the verb, so extra words are refused rather than ignored.
    if (w.size() != count + 1)
        return std::nullopt;
    std::vector<double> v;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const auto n = number(w[i]);
        if (!n)
            return std::nullopt;
        v.push_back(*n);
    }
    return v;
}

Parsed percent(const std::vector<std::string> &w, bool drop)
{
    if (drop) {
        // drop <percent> [answers]: the next answers only, or all until the next `drop`.
        const auto share = w.size() == 2 || w.size() == 3 ? number(w[1]) : std::nullopt;
        // With only the percent given, count is 0, which the receiver takes as every answer until
        // the next drop. So "drop 50" gives {50, 0} and "drop 50 3" gives {50, 3}.
        const auto count = w.size() == 3 ? integer(w[2], 10, 1, 1'000'000) : std::optional<int>(0);
        if (!share || *share < 0 || *share > 100 || !count)
            return refuse("usage: drop <percent 0..100> [answers 1..1000000]");
        return {SetDrop{*share, *count}, {}};
    }
    const auto v = numbers(w, 1);
    // Used for corrupt; w[0] names the verb in the usage message.
    if (!v || (*v)[0] < 0 || (*v)[0] > 100)
        return refuse("usage: " + w[0] + " <percent 0..100>");
    return {SetCorrupt{(*v)[0]}, {}};
}

Parsed source(const std::vector<std::string> &w)
{
    const auto v = numbers(w, 2);
    if (!v)
        return refuse("usage: source <Voc> <Rint>");
    // A source of 0 V is allowed, but the internal resistance must be strictly positive.
    if ((*v)[0] < 0 || (*v)[1] <= 0)
        return refuse("needs Voc >= 0 and Rint > 0");
    return {SetSource{{(*v)[0], (*v)[1]}}, {}};
}

Parsed battery(const std::vector<std::string> &w)
{
    // "off" is tested before the numbers, since number("off") would fail and give the usage error
    // instead.
    if (w.size() == 2 && w[1] == "off")
        return {SetBattery{std::nullopt}, {}};
    const auto v = numbers(w, 4);
    if (!v)
        return refuse("usage: battery <capacityAh> <fullV> <emptyV> <Rint> | battery off");
    Battery b{(*v)[0], (*v)[1], (*v)[2], (*v)[3], 0.0};
    // fullV equal to emptyV passes.
    if (b.capacityAh <= 0 || b.emptyV < 0 || b.fullV < b.emptyV || b.rint <= 0)
        return refuse("needs capacity > 0, fullV >= emptyV >= 0 and Rint > 0");
    return {SetBattery{b}, {}};
}

Parsed readings(const std::vector<std::string> &w)
{
    if (w.size() == 2 && w[1] == "auto")
        return {ForceReadings{std::nullopt}, {}};
    const auto v = numbers(w, 2);
    if (!v)
        return refuse("usage: readings <V> <I> | readings auto");
    // The forced values have no range check, so negative volts or amps are accepted.
    return {ForceReadings{Reading{(*v)[0], (*v)[1]}}, {}};
}

Parsed code(const std::vector<std::string> &w, bool isModel)
{
    // model and mode share this 0..255 check and differ only in which Command is built.
    const auto c = w.size() == 2 ? integer(w[1], 10, 0, 255) : std::nullopt;
    if (!c)
        return refuse("usage: " + w[0] + " <code 0..255>");
    return isModel ? Parsed{SetModel{*c}, {}} : Parsed{SetMode{*c}, {}};
}

Parsed flag(const std::vector<std::string> &w)
{
    const auto f = w.size() == 3 ? flagNamed(w[1]) : std::nullopt;
    const auto on = w.size() == 3 ? onOff(w[2]) : std::nullopt;
    if (!f || !on)
        return refuse("usage: flag <oc|ov|op|ot|rv|unreg> <on|off>");
    return {SetFlag{*f, *on}, {}};
}

Parsed coilOrReg(const std::vector<std::string> &w, bool isCoil)
{
    // The address is hex: "coil 1A on" sets address 26.
    const auto address = w.size() == 3 ? integer(w[1], 16, 0, 0xFFFF) : std::nullopt;
    if (isCoil) {
        const auto on = w.size() == 3 ? onOff(w[2]) : std::nullopt;
        if (!address || !on)
            return refuse("usage: coil <hex address> <on|off>");
        return {SetCoil{*address, *on}, {}};
    }
    const auto value = w.size() == 3 ? number(w[2]) : std::nullopt;
    if (!address || !value)
        return refuse("usage: reg <hex address> <float>");
    // The value is checked as a double and only then narrowed to float.
    return {SetReg{*address, static_cast<float>(*value)}, {}};
}

Parsed split(const std::vector<std::string> &w)
{
    // One piece is allowed, and a gap of 0 is accepted.
    const auto pieces = w.size() == 3 ? integer(w[1], 10, 1, 256) : std::nullopt;
    const auto gap = w.size() == 3 ? number(w[2]) : std::nullopt;
    if (!pieces || !gap || *gap < 0)
        return refuse("usage: split <pieces 1..256> <gap_ms >= 0>");
    return {SetSplit{*pieces, *gap}, {}};
}

// The hex bytes after the verb; nullopt with `why` set if one is not a hex byte.
std::optional<Bytes> hexBytes(const std::vector<std::string> &w, std::string &why)
{
    Bytes bytes;
    for (std::size_t i = 1; i < w.size(); ++i) {
        // A word longer than two characters is refused before it is parsed. So only one or two hex
        // digits pass, e.g. "F" or "1f"; "0x" strips to empty and fails.
        const auto b = w[i].size() <= 2 ? integer(w[i], 16, 0, 0xFF) : std::nullopt;
        if (!b) {
            why = "not a hex byte: " + w[i];
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(*b));
    }
    return bytes;
}

// The longest frame the protocol allows, its CRC included.
constexpr std::size_t kMaxFrame = 256;

Parsed garbage(const std::vector<std::string> &w, bool leftover)
{
    std::string why;
    auto bytes = hexBytes(w, why);
    if (!bytes)
        return refuse(why);
    // A verb with no bytes after it gives an empty list, which is refused here rather than
    // producing a command that does nothing.
    if (bytes->empty())
        return refuse("usage: " + w[0] + " <hex bytes...>");
    return leftover ? Parsed{SendLeftover{std::move(*bytes)}, {}}
                    : Parsed{SendGarbage{std::move(*bytes)}, {}};
}

Parsed inject(const std::vector<std::string> &w)
{
    std::string why;
    auto frame = hexBytes(w, why);
    if (!frame)
        return refuse(why);
    // Address and function are the least a frame can hold. The upper limit of 254 plus the CRC
    // gives kMaxFrame: 254 + 2 = 256.
    if (frame->size() < 2 || frame->size() > kMaxFrame - 2)
        return refuse("usage: inject <address> <function> [hex bytes...], 2..254 bytes before the CRC");
    appendCrc(*frame);
    return {InjectFrame{std::move(*frame)}, {}};
}

// "<verb> <n> on", "<verb> <n> off" or "<verb> off": a fault with a number, or none.
Parsed numberedFault(const std::vector<std::string> &w, int lo, int hi, const std::string &what)
{
    // "foreign off" and "exception off" stand alone. With a number, the on or off word is
    // required.
    const bool offAlone = w.size() == 2 && w[1] == "off";
    const auto n = w.size() == 3 ? integer(w[1], 10, lo, hi) : std::nullopt;
    const auto on = w.size() == 3 ? onOff(w[2]) : std::nullopt;
    if (!offAlone && (!n || !on))
        return refuse("usage: " + w[0] + " <" + what + " " + std::to_string(lo) + ".." + std::to_string(hi) +
                      "> <on|off> | " + w[0] + " off");
    // An off with a number clears the fault just like off alone, and the number is dropped:
    // "foreign 5 off" gives nullopt.
    const std::optional<int> value = offAlone || !*on ? std::nullopt : n;
    // Every verb other than "foreign" yields SetException; parse sends only foreign and exception
    // here.
    return w[0] == "foreign" ? Parsed{SetForeign{value}, {}} : Parsed{SetException{value}, {}};
}

Parsed delay(const std::vector<std::string> &w)
{
    // Same shape as drop: "delay 200" gives count 0 (until the next delay), while "delay 200 5"
    // gives count 5.
    const auto ms = w.size() == 2 || w.size() == 3 ? number(w[1]) : std::nullopt;
    const auto count = w.size() == 3 ? integer(w[2], 10, 1, 1'000'000) : std::optional<int>(0);
    if (!ms || *ms < 0 || !count)
        return refuse("usage: delay <ms >= 0> [answers 1..1000000]");
    return {SetDelay{*ms, *count}, {}};
}

} // namespace

// Verbs are case-sensitive and must match exactly; anything else falls through to "unknown
// command".
Parsed parse(std::string_view line)
{
    const std::vector<std::string> w = split(line);
    if (w.empty())
        return refuse("empty command");
    const std::string &verb = w[0];
    if (verb == "source")
        return source(w);
    if (verb == "battery")
        return battery(w);
    if (verb == "readings")
        return readings(w);
    if (verb == "model" || verb == "mode")
        return code(w, verb == "model");
    if (verb == "flag")
        return flag(w);
    if (verb == "coil" || verb == "reg")
        return coilOrReg(w, verb == "coil");
    if (verb == "silent") {
        // silent takes exactly one word, on or off.
        const auto on = w.size() == 2 ? onOff(w[1]) : std::nullopt;
        return on ? Parsed{SetSilent{*on}, {}} : refuse("usage: silent <on|off>");
    }
    if (verb == "drop" || verb == "corrupt")
        return percent(w, verb == "drop");
    if (verb == "split")
        return split(w);
    if (verb == "garbage" || verb == "leftover")
        return garbage(w, verb == "leftover");
    if (verb == "inject")
        return inject(w);
    if (verb == "foreign")
        return numberedFault(w, 0, 255, "address");
    if (verb == "exception")
        return numberedFault(w, 1, 255, "code");
    if (verb == "delay")
        return delay(w);
    if (verb == "echo") {
        const auto on = w.size() == 2 ? onOff(w[1]) : std::nullopt;
        return on ? Parsed{SetEcho{*on}, {}} : refuse("usage: echo <on|off>");
    }
    if (verb == "double") {
        // off is tested first, as in battery, and 0 ms is a valid delay for the second copy.
        if (w.size() == 2 && w[1] == "off")
            return {SetDouble{std::nullopt}, {}};
        const auto ms = w.size() == 2 ? number(w[1]) : std::nullopt;
        if (!ms || *ms < 0)
            return refuse("usage: double <ms >= 0> | double off");
        return {SetDouble{*ms}, {}};
    }
    if (verb == "quit")
        return w.size() == 1 ? Parsed{Quit{}, {}} : refuse("usage: quit");
    return refuse("unknown command");
}

} // namespace loadsim::console
