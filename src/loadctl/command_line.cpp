/*
 * Turns loadctl's words into a checked CommandLine and holds the help text of each subcommand.
 * parseCommandLine first makes one pass that sorts every word into --help, an option with its
 * value, the subcommand or an argument. It then checks the result against the tables here in a
 * fixed order: a command is present, the command is known, each option is global or belongs to the
 * command, and the argument count is right. The first failure fills error and skips the remaining
 * checks, while --help anywhere skips all of them. helpText and parseNumber keep no state and can
 * be called in any order.
 */
#include "command_line.h"

#include <QLocale>
#include <cmath>

namespace {

// Each name here also needs entries in kOptions, kArgumentCount and kHelp: QMap::value gives an
// empty list or 0 for a missing key, so a command absent from kOptions would accept only the
// global options and one absent from kArgumentCount would take no arguments.
const QStringList kCommands{"ports", "status", "set", "input", "remote", "log", "run", "battery"};
// Accepted with every subcommand, and each of them takes a value.
const QStringList kGlobal{"--port", "--baud", "--address"};

// The options of each subcommand besides the global ones; those listed in kFlags take no value.
const QMap<QString, QStringList> kOptions{
    {"ports", {}},
    {"status", {"--json"}},
    {"set", {}},
    {"input", {}},
    {"remote", {}},
    {"log", {"--interval", "--duration", "--csv"}},
    {"run", {"--mode", "--loop"}},
    {"battery", {"--current", "--cutoff", "--time", "--capacity", "--csv"}},
};
// Every other word starting with "--" swallows the next word as its value, even one that itself
// starts with "--": "--port --json status" sets the port to "--json".
const QStringList kFlags{"--json"};

// How many words follow each subcommand.
const QMap<QString, int> kArgumentCount{{"ports", 0},  {"status", 0}, {"set", 2}, {"input", 1},
                                        {"remote", 1}, {"log", 0},    {"run", 1}, {"battery", 0}};

// Returned by helpText for an empty or unknown command name, so "loadctl --help" and "loadctl
// bogus --help" both print it.
const char *const kOverview =
    "usage: loadctl [--port P] [--baud B] [--address A] COMMAND [ARGS]\n"
    "\n"
    "Drives the electronic load over its serial line, as the window does.\n"
    "Without --port, --baud or --address the settings of syscfg.ini beside the program are used.\n"
    "\n"
    "commands:\n"
    "  ports                                     the serial ports of this machine\n"
    "  status [--json]                           everything the load reports\n"
    "  set cc|cv|cr|cw VALUE                     the mode and its set value\n"
    "  input on|off                              the load's input\n"
    "  remote on|off                             PC control of the load\n"
    "  log [--interval S] [--duration S] [--csv FILE]\n"
    "                                            V, I, R, P as CSV\n"
    "  run LIST.csv --mode cc|cv|cr|cw [--loop N]\n"
    "                                            a list of set values and hold times\n"
    "  battery --current A --cutoff V [--time H:M:S] [--capacity AH] [--csv FILE]\n"
    "                                            a battery discharge\n"
    "\n"
    "Numbers take \".\" as the decimal separator and no group separator (0,005 is refused).\n"
    "--baud is at least 1200, the program's slowest rate.\n"
    "\n"
    "loadctl COMMAND --help tells more. Exit codes: 0 done, 1 the load did not answer or\n"
    "refused, or SIGINT or SIGTERM cut the command short, 2 bad usage. A command that took the\n"
    "load under PC control gives it back to its front panel when it ends, also on SIGINT and\n"
    "SIGTERM; nothing else is sent after the signal.\n";

// Keyed by subcommand name; the limits these texts state (0.01 s interval, 1 to 200 rows, 1200
// baud) are checked in the command code, so a change belongs in both places.
const QMap<QString, const char *> kHelp{
    {"ports", "usage: loadctl ports\n"
              "\n"
              "Lists the serial ports of this machine, one a line, as the configuration dialog lists\n"
              "them: \"ttyUSB0 (USB)\", \"ttyS4 (PCI)\", or the bare name.\n"},
    {"status", "usage: loadctl [--port P] [--baud B] [--address A] status [--json]\n"
               "\n"
               "Reads the load without changing anything: mode, model, maxima, preset set values,\n"
               "input, remote, panel lock, sense, protection flags and V, I, R, P.\n"
               "  --json   one JSON object instead of lines of text\n"},
    {"set", "usage: loadctl [--port P] [--baud B] [--address A] set cc|cv|cr|cw VALUE\n"
            "\n"
            "Puts the load into the mode and writes its set value (A, V, ohm or W; \".\" as the\n"
            "decimal separator), as the front panel does. A value below 0 or above the mode's\n"
            "maximum is refused and nothing is sent.\n"},
    {"input", "usage: loadctl [--port P] [--baud B] [--address A] input on|off\n"
              "\n"
              "Switches the load's input. On writes the mode's set value again after the command,\n"
              "as the front panel's switch does.\n"},
    {"remote", "usage: loadctl [--port P] [--baud B] [--address A] remote on|off\n"
               "\n"
               "on: takes the load under PC control and leaves it so; later commands find it taken\n"
               "and leave it taken. off: gives the load back to its front panel.\n"},
    {"log",
     "usage: loadctl [--port P] [--baud B] [--address A] log [--interval S] [--duration S] [--csv FILE]\n"
     "\n"
     "Writes V, I, R, P as CSV with a header row: ISO-8601 time, seconds since the start,\n"
     "voltage (V), current (A), resistance (ohm), power (W). One row at the start and one\n"
     "every interval (default 1 s, at least 0.01 s), until the duration has passed or\n"
     "SIGINT or SIGTERM. Every row is flushed at once.\n"
     "  --csv FILE   the rows go into FILE, a progress line to standard error\n"},
    {"run", "usage: loadctl [--port P] [--baud B] [--address A] run LIST.csv --mode cc|cv|cr|cw [--loop N]\n"
            "\n"
            "Applies a list as the program page's list program does: each row \"set value,hold seconds\"\n"
            "is written through the same set-value path and held for its hold time, never less than\n"
            "0.1 s; the first row follows the start by 0.2 s and each row is due at the holds of the\n"
            "rows before it, so the time a write takes comes out of the hold. After the last row of\n"
            "the last pass the last value is written once more and the run ends. Blank lines, lines\n"
            "starting with # and a header row are skipped; a header is a first row with no number in\n"
            "it, any other row that is not two numbers is an error naming its line. Every row is\n"
            "checked first: a value below 0 or above the mode's maximum refuses the whole list with\n"
            "nothing sent.\n"
            "  --loop N   go through the list N times (default 1); 0 loops until SIGINT or SIGTERM\n"},
    {"battery", "usage: loadctl [--port P] [--baud B] [--address A] battery --current A --cutoff V\n"
                "                       [--time H:M:S] [--capacity AH] [--csv FILE]\n"
                "\n"
                "Discharges a battery at a constant current in the load's battery-test mode, as the\n"
                "battery window does, until the voltage falls to the cutoff (0.0001 V margin), the time\n"
                "has passed, or the discharged capacity is reached; SIGINT or SIGTERM stops it. The\n"
                "input is switched off at the end. Prints the end reason, the capacity and the run time.\n"
                "A current above the load's maximum is refused with nothing sent.\n"
                "  --csv FILE   the samples (one a second: time, seconds, V, I, capacity in AH) go into\n"
                "               FILE; without it they are printed before the result\n"},
};

} // namespace

bool parseNumber(const QString &text, double *value)
{
    // "0,005" is no five: a group separator is refused, where the C locale would skip it.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // Surrounding blanks are trimmed first, so " 2.5 " reads as 2.5; an empty or blank text fails.
    const double v = c.toDouble(text.trimmed(), &ok);
    // Any infinite or NaN result is refused as well, and on every failure *value is left
    // untouched, so a caller's fallback survives.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cl;
    QStringList words;
    // One pass from left to right, so options may stand before or after the subcommand: "--port P
    // status" and "status --port P" give the same result.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // --help and -h set help wherever they stand and are never stored as options.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            cl.help = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            if (kFlags.contains(a)) {
                // A flag maps to an empty value; a repeated option keeps its last value, because
                // QMap::insert replaces the earlier one.
                cl.options.insert(a, QString());
            } else if (i + 1 < arguments.size()) {
                cl.options.insert(a, arguments.at(++i));
            } else {
                // A value-taking option as the last word ends the parse at once, before the
                // command is checked; a help flag seen earlier stays set.
                cl.error = QStringLiteral("%1 needs a value").arg(a);
                return cl;
            }
        } else if (cl.command.isEmpty()) {
            // The first word that is not an option becomes the subcommand and every later one an
            // argument, including words like "-1" or "-x", which do not start with "--".
            cl.command = a;
        } else {
            words << a;
        }
    }
    cl.arguments = words;
    // Help skips every check: "loadctl bogus --help" returns with command "bogus", and helpText
    // then falls back to the overview.
    if (cl.help)
        return cl;
    if (cl.command.isEmpty()) {
        cl.error = QStringLiteral("no command given");
        return cl;
    }
    if (!kCommands.contains(cl.command)) {
        cl.error = QStringLiteral("unknown command \"%1\"").arg(cl.command);
        return cl;
    }
    // Options can only be checked once the command is known, because the allowed set depends on
    // it: "--json" is a flag for every command but only status accepts it, so "log --json" fails
    // with "log takes no option --json".
    for (auto it = cl.options.cbegin(); it != cl.options.cend(); ++it) {
        if (!kGlobal.contains(it.key()) && !kOptions.value(cl.command).contains(it.key())) {
            cl.error = QStringLiteral("%1 takes no option %2").arg(cl.command, it.key());
            return cl;
        }
    }
    const int count = kArgumentCount.value(cl.command);
    // For example, "status foo" gives: status takes no arguments, got "foo"; "set cc" gives: set
    // needs 2 arguments; a bare "input" gives: input needs 1 argument, since the plural s is only
    // added for counts above one.
    if (words.size() != count) {
        cl.error = count == 0
                       ? QStringLiteral("%1 takes no arguments, got \"%2\"").arg(cl.command, words.join(' '))
                       : QStringLiteral("%1 needs %2 argument%3")
                             .arg(cl.command)
                             .arg(count)
                             .arg(count > 1 ? "s" : "");
        return cl;
    }
    return cl;
}

QString helpText(const QString &command)
{
    // The texts are stored as UTF-8 and decoded here.
    return QString::fromUtf8(kHelp.value(command, kOverview));
}
