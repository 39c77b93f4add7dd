// The subcommands of loadctl.

#include "load_ctl.h"

#include "common/texts.h"
#include "link/address_map.h"
#include "link/frames.h"
#include "link/model_limits.h"
#include "link/port_discovery.h"
#include "runs/discharge_run.h"
#include "runs/list_run.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Fixed-point text with four decimals by default: fixed(12.3) gives "12.3000" and fixed(0.123456,
// 5) gives "0.12346".
QString fixed(double v, int decimals = 4)
{
    return QString::number(v, 'f', decimals);
}

QString isoNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Converting to an offset-from-UTC time makes the ISO text state the local offset explicitly,
    // with milliseconds, in every row.
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// Where rows go: a file, or standard output. Each row is flushed as it is written.
class RowSink
{
public:
    // An empty path keeps standard output and opens nothing; a named file is opened in text mode
    // and truncated, so an earlier log of that name is replaced.
    bool open(const QString &path)
    {
        if (path.isEmpty())
            return true;
        m_file.setFileName(path);
        return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    }
    // True only when a path was given and its open succeeded; log uses it to keep progress lines
    // off standard output whenever rows go there.
    bool toFile() const { return m_file.isOpen(); }
    QString error() const { return m_file.errorString(); }
    bool write(const QString &row)
    {
        // Each row gets one newline and is flushed at once, so a reader of the pipe or file sees
        // it immediately; the result is false when not every byte went out or the flush failed.
        const QByteArray bytes = row.toUtf8() + '\n';
        if (!m_file.isOpen()) {
            std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
            return std::fflush(stdout) == 0;
        }
        return m_file.write(bytes) == bytes.size() && m_file.flush();
    }

private:
    QFile m_file;
};

} // namespace

// Opens no port and needs no load, so it returns Done even when no port is found and nothing is
// printed.
int LoadCtl::ports()
{
    QStringList list;
    EnumComPorts(list);
    for (const QString &p : list)
        print(p);
    return Done;
}

// Only reads: takeLoad is never called, so m_took stays false and the close sends no hand-back,
// leaving the load as it was found.
int LoadCtl::status()
{
    if (!connectLoad())
        return LoadFailed;
    const std::uint8_t a = m_engine.address();
    runToEnd(LinkTarget::Connect, askAll({m_engine.request(frame::readFaultState(a), rkFaultCoils, 200),
                                          m_engine.request(frame::readUI(a), rkMeasUI, 200)}));
    // The interrupt is checked before the link state, so a command cut short reports the interrupt
    // and not a lost load.
    if (m_engine.closing())
        return interruptedMessage();
    if (!m_engine.commOk()) {
        fail(texts().translate("LoadCtl", "the load stopped answering (%1)").arg(portText()));
        return LoadFailed;
    }
    const LoadState &l = m_load;
    const SystemPara &sys = m_params.systemPara();
    // The rated voltage, current and power come from a table keyed by the reported model code; the
    // maxima printed below are the ones the load reported at connect.
    const model::Limits limits = model::limitsFor(l.modelCode);
    const QString modeName = QLatin1String(modes::of(l.operationMode)->name);
    const QString modelName = QStringLiteral("DC Electronic Load");
    if (m_cl.options.contains("--json")) {
        QJsonObject maxima, presets, protection, readings;
        for (const modes::Mode &m : modes::kModes) {
            maxima.insert(QLatin1String(m.name), sys.maximumOf(m.mode));
            // setValue points to the LoadState member that holds this mode's preset, so one loop
            // covers every mode.
            presets.insert(QLatin1String(m.name), l.*(m.setValue));
        }
        protection = {{"OC", l.faultOC}, {"OV", l.faultOV}, {"OP", l.faultOP},
                      {"OT", l.faultOT}, {"RV", l.faultRV}, {"UNREG", l.faultUnreg}};
        readings = {{"V", l.measV}, {"I", l.measI}, {"R", l.measR}, {"P", l.measP}};
        const QJsonObject model{{"code", l.modelCode},
                                {"name", modelName},
                                {"maxVoltage", limits.voltage},
                                {"maxCurrent", limits.current},
                                {"maxPower", limits.power}};
        const QJsonObject all{{"port", m_port},
                              {"baud", m_baud},
                              {"address", m_address},
                              {"mode", modeName},
                              {"model", model},
                              {"maxima", maxima},
                              {"presets", presets},
                              {"input", l.inputOn},
                              {"remote", l.remote},
                              {"panelLocked", !l.localAllowed},
                              {"remoteSense", l.remoteSense},
                              {"short", l.shortActive},
                              {"protection", protection},
                              {"readings", readings}};
        // toJson ends in a newline; trimming it lets print add exactly one.
        print(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented)).trimmed());
        return Done;
    }
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    QStringList maxima, presets;
    for (const modes::Mode &m : modes::kModes) {
        maxima << QStringLiteral("%1 %2 %3")
                      .arg(QLatin1String(m.name))
                      .arg(sys.maximumOf(m.mode))
                      .arg(unitOf(m.mode));
        presets
            << QStringLiteral("%1 %2 %3").arg(QLatin1String(m.name)).arg(l.*(m.setValue)).arg(unitOf(m.mode));
    }
    print(QStringLiteral("port:       %1").arg(portText()));
    print(QStringLiteral("model:      %1 %2 (%3 V, %4 A, %5 W)")
              .arg(l.modelCode)
              .arg(modelName)
              .arg(limits.voltage)
              .arg(limits.current)
              .arg(limits.power));
    print(QStringLiteral("mode:       %1").arg(modeName));
    print(QStringLiteral("maxima:     %1").arg(maxima.join(", ")));
    print(QStringLiteral("presets:    %1").arg(presets.join(", ")));
    print(QStringLiteral("input:      %1").arg(onOff(l.inputOn)));
    print(QStringLiteral("remote:     %1").arg(onOff(l.remote)));
    print(QStringLiteral("panel lock: %1").arg(onOff(!l.localAllowed)));
    print(QStringLiteral("sense:      %1").arg(l.remoteSense ? "remote" : "local"));
    print(QStringLiteral("protection: OC %1, OV %2, OP %3, OT %4, RV %5, UNREG %6")
              .arg(onOff(l.faultOC), onOff(l.faultOV), onOff(l.faultOP), onOff(l.faultOT), onOff(l.faultRV),
                   onOff(l.faultUnreg)));
    // Readings get four decimals, while the maxima and presets above use QString::arg's default
    // form for doubles.
    print(QStringLiteral("readings:   %1 V, %2 A, %3 ohm, %4 W")
              .arg(fixed(l.measV), fixed(l.measI), fixed(l.measR), fixed(l.measP)));
    return Done;
}

// The mode word and the number are checked before any port is opened, so a usage error sends
// nothing; the parser guarantees two arguments, so at(1) exists.
int LoadCtl::set()
{
    const int mode = modeOf(m_cl.arguments.at(0));
    double value = 0;
    if (mode == 0 || !parseNumber(m_cl.arguments.at(1), &value) || value < 0) {
        fail(texts().translate(
            "LoadCtl",
            "usage: set cc|cv|cr|cw VALUE, a number of at least 0 with \".\" as the decimal separator"));
        return BadUsage;
    }
    if (!connectLoad())
        return LoadFailed;
    // The maximum can only be checked after connect, because the writer reads the system maxima
    // that the load's reported values overwrite there; a value above it returns before takeLoad,
    // so not even PC control is requested.
    const double maximum = m_writer.maximum(mode);
    const QString name = QLatin1String(modes::of(mode)->name);
    if (value > maximum) {
        fail(texts()
                 .translate("LoadCtl", "%1 %2 %3 is above the maximum %4 %3: nothing was sent")
                 .arg(name)
                 .arg(value)
                 .arg(unitOf(mode))
                 .arg(maximum));
        return BadUsage;
    }
    takeLoad();
    bool confirmed = false;
    runToEnd(LinkTarget::SetPoint,
             m_writer.writeSteps(mode, value, mode == ModeCW && m_load.operationMode != ModeCW, &confirmed));
    if (m_engine.closing())
        return interruptedMessage();
    // Only a write the load confirmed counts; an unanswered or refused write exits 1.
    if (!confirmed) {
        fail(texts()
                 .translate("LoadCtl", "the load did not confirm the write of %1 (%2)")
                 .arg(name, portText()));
        return LoadFailed;
    }
    print(QStringLiteral("%1 %2 %3").arg(name).arg(value).arg(unitOf(mode)));
    return Done;
}

int LoadCtl::input()
{
    const QString word = m_cl.arguments.at(0);
    if (word != QLatin1String("on") && word != QLatin1String("off")) {
        fail(texts().translate("LoadCtl", "usage: input on|off"));
        return BadUsage;
    }
    if (!connectLoad())
        return LoadFailed;
    takeLoad();
    // The load takes up the mode's set value with the input: the one it reported.
    const int mode = m_load.operationMode;
    bool switched = false;
    // Only the set-value write changes this flag, so an input switch that makes no write is judged
    // by the switch alone; only a write that was made but not confirmed fails here.
    bool setPointWritten = true;
    // The writer gets a factory instead of a ready sequence and builds the set-value write only
    // when its switch sequence asks for it, reading the preset from m_load at that moment.
    runToEnd(LinkTarget::InputSwitch, m_writer.switchInputSteps(
                                          word == QLatin1String("on"),
                                          [this, mode, &setPointWritten] {
                                              return m_writer.writeSteps(mode,
                                                                         m_load.*(modes::of(mode)->setValue),
                                                                         false, &setPointWritten);
                                          },
                                          &switched));
    if (m_engine.closing())
        return interruptedMessage();
    if (!switched || !setPointWritten) {
        fail(texts().translate("LoadCtl", "the load did not confirm the input switch (%1)").arg(portText()));
        return LoadFailed;
    }
    print(QStringLiteral("input %1").arg(word));
    return Done;
}

int LoadCtl::remote()
{
    const QString word = m_cl.arguments.at(0);
    if (word != QLatin1String("on") && word != QLatin1String("off")) {
        fail(texts().translate("LoadCtl", "usage: remote on|off"));
        return BadUsage;
    }
    if (!connectLoad())
        return LoadFailed;
    // For off, the load is marked as taken and the engine set closing first, so handBack sends its
    // frame and nothing else goes out.
    if (word == QLatin1String("off")) {
        // The hand-back of the close is the frame asked for.
        m_took = true;
        m_engine.setClosing();
        handBack();
        print(QStringLiteral("remote off"));
        return Done;
    }
    // For on, the remote frame is sent directly instead of through takeLoad, so m_took stays false
    // and the close leaves the load under PC control for later commands.
    const Reply taken =
        ask(m_engine.request(frame::setRemoteState(m_engine.address(), true), rkWriteAck, 200));
    if (m_engine.closing())
        return interruptedMessage();
    // Only an answered write counts as taken; an unanswered request also exits 1.
    if (!taken->ok()) {
        fail(texts().translate("LoadCtl", "the load did not confirm PC control (%1)").arg(portText()));
        return LoadFailed;
    }
    print(QStringLiteral("remote on"));
    return Done;
}

int LoadCtl::log()
{
    bool ok = false;
    // The interval defaults to 1 s; option returns the fallback when the option is absent and
    // clears ok when its text is no number.
    const double interval = option("--interval", 1.0, &ok);
    if (!ok || interval < 0.01) {
        fail(texts().translate("LoadCtl", "--interval needs a number of seconds, at least 0.01"));
        return BadUsage;
    }
    // The fallback of -1 means no duration: the log runs until an interrupt or a failure. An
    // explicit negative value is refused.
    const double duration = option("--duration", -1.0, &ok);
    if (!ok || (m_cl.options.contains("--duration") && duration < 0)) {
        fail(texts().translate("LoadCtl", "--duration needs a number of seconds, at least 0"));
        return BadUsage;
    }
    RowSink sink;
    // The file is opened before the port, so a path that cannot be written is a usage error with
    // nothing sent.
    if (!sink.open(m_cl.options.value("--csv"))) {
        fail(texts()
                 .translate("LoadCtl", "cannot write %1: %2")
                 .arg(m_cl.options.value("--csv"), sink.error()));
        return BadUsage;
    }
    if (!connectLoad())
        return LoadFailed;
    takeLoad();
    ask(m_engine.request(frame::readUI(m_engine.address()), rkMeasUI, 200));
    m_engine.startPolling();

    sink.write(QStringLiteral("time,seconds,voltage_V,current_A,resistance_ohm,power_W"));
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    int rows = 0;
    bool lost = false;
    // Rounded to whole milliseconds: 0.25 s gives 250, and 0.0125 s gives 13.
    const qint64 intervalMs = qRound64(interval * 1000.0);
    // Each row writes the readings m_load holds when it runs; the row itself asks the load
    // nothing.
    const auto writeRow = [&] {
        const double seconds = double(clock.elapsed()) / 1000.0;
        const QString row = QStringLiteral("%1,%2,%3,%4,%5,%6")
                                .arg(isoNow(), fixed(seconds, 3), fixed(m_load.measV), fixed(m_load.measI),
                                     fixed(m_load.measR), fixed(m_load.measP));
        if (!sink.write(row)) {
            fail(texts().translate("LoadCtl", "cannot write the rows"));
            lost = true;
            loop.quit();
            return;
        }
        ++rows;
        if (sink.toFile()) {
            // Progress goes to standard error only while rows go to a file; the carriage return
            // keeps it on one line.
            std::fprintf(stderr, "\rlog: %d rows, %.1f s", rows, seconds);
            std::fflush(stderr);
        }
        // The rows keep to the start's grid, however late one was written.
        const qint64 due = qint64(rows) * intervalMs;
        // With an interval of 1 s and a duration of 3 s, rows are written at 0, 1, 2 and 3 s;
        // after the fourth, due is 4000 ms, above 3000.5, and the log ends. A duration of 0 gives
        // a single row, and the half millisecond absorbs rounding at the limit.
        if (duration >= 0 && double(due) > duration * 1000.0 + 0.5) {
            loop.quit();
            return;
        }
        // A late row shortens the next wait instead of shifting the grid; a row that is already
        // overdue is started with a zero wait.
        tick.start(int(std::max<qint64>(0, due - clock.elapsed())));
    };
    connect(&tick, &QTimer::timeout, &loop, writeRow);
    connect(this, &LoadCtl::interrupted, &loop, &QEventLoop::quit);
    // A link that stops answering counts as lost, but a change seen while the engine is closing
    // does not.
    connect(&m_engine, &RequestEngine::commStateChanged, &loop, [&](bool answering) {
        if (!answering && !m_engine.closing()) {
            lost = true;
            loop.quit();
        }
    });
    // A failed port counts as lost; its message comes from the link check after the loop when the
    // link is also down.
    connect(&m_engine, &RequestEngine::portFailed, &loop, [&] {
        lost = true;
        loop.quit();
    });
    // The first row is written at once, at 0 s. The loop is entered only when that row armed the
    // next tick, so a duration of 0 or a failed write returns without waiting.
    writeRow();
    // An interrupt that came while the load was read ends the log after its first row.
    if (!lost && tick.isActive() && m_interrupts == 0)
        loop.exec();
    tick.stop();
    if (sink.toFile()) {
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }
    // A lost link gets this message. A failed write or port while the link still answers exits 1
    // with no extra message, and an interrupt leaves lost false and returns Done.
    if (lost && !m_engine.commOk()) {
        fail(texts().translate("LoadCtl", "the load stopped answering (%1)").arg(portText()));
        return LoadFailed;
    }
    return lost ? LoadFailed : Done;
}

int LoadCtl::runList()
{
    // A missing --mode gives an empty word, which matches no mode and is refused like a wrong one.
    const int mode = modeOf(m_cl.options.value("--mode"));
    if (mode == 0) {
        fail(texts().translate("LoadCtl", "run needs --mode cc|cv|cr|cw"));
        return BadUsage;
    }
    bool ok = false;
    const double loops = option("--loop", 1.0, &ok);
    // Only whole numbers from 0 to 1e9 pass, so the int conversion below cannot overflow; "2.5"
    // and "-1" are refused.
    if (!ok || loops < 0 || loops != std::floor(loops) || loops > 1e9) {
        fail(texts().translate("LoadCtl", "--loop needs a whole number, at least 0"));
        return BadUsage;
    }
    const QString path = m_cl.arguments.at(0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(texts().translate("LoadCtl", "cannot read %1: %2").arg(path, file.errorString()));
        return BadUsage;
    }
    struct Row
    {
        double value;
        double hold;
    };
    QList<Row> rows;
    // Every line read is counted, blank and comment lines too, so an error names the line an
    // editor shows.
    int lineNumber = 0;
    bool first = true;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Cells are split on every comma: "1,2,3" has three cells and fails, and a value written
        // with a decimal comma splits into extra cells.
        const QStringList cells = line.split(QLatin1Char(','));
        Row row{0, 0};
        const bool numbers =
            cells.size() == 2 && parseNumber(cells.at(0), &row.value) && parseNumber(cells.at(1), &row.hold);
        // The first row is a header only when it holds no number at all: "l,0.5" is a row with a
        // typo, not a header to skip.
        const bool noNumber = std::none_of(cells.cbegin(), cells.cend(), [](const QString &cell) {
            double v = 0;
            return parseNumber(cell, &v);
        });
        // Only the first data row can be a header: "value,hold" is skipped there, while the same
        // text on a later line fails with that line's number.
        if (first && noNumber) {
            first = false;
            continue;
        }
        first = false;
        // Negative values and holds are refused here; a value above the mode's maximum can only be
        // caught after connect.
        if (!numbers || row.value < 0 || row.hold < 0) {
            fail(texts()
                     .translate("LoadCtl",
                                "%1 line %2: needs \"set value,hold seconds\", two numbers of at least 0")
                     .arg(path)
                     .arg(lineNumber));
            return BadUsage;
        }
        rows << row;
    }
    // An empty list, a list with only a header, or one with more than 200 rows is refused before
    // the port opens.
    if (rows.isEmpty() || rows.size() > 200) {
        fail(texts().translate("LoadCtl", "%1: needs 1 to 200 rows").arg(path));
        return BadUsage;
    }
    if (!connectLoad())
        return LoadFailed;
    const double maximum = m_writer.maximum(mode);
    const QString name = QLatin1String(modes::of(mode)->name);
    // Every row is checked before takeLoad, so one bad row refuses the whole list with nothing
    // sent: with a maximum of 30 A, a 35 on the fourth row fails as step 4.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).value > maximum) {
            fail(texts()
                     .translate("LoadCtl", "step %1: %2 %3 %4 is above the maximum %5 %4: nothing was sent")
                     .arg(i + 1)
                     .arg(name)
                     .arg(rows.at(i).value)
                     .arg(unitOf(mode))
                     .arg(maximum));
            return BadUsage;
        }
    }
    takeLoad();
    m_engine.startPolling();

    // As in set, only a write that moves the load into CW from another mode carries this flag.
    bool enteringCw = mode == ModeCW && m_load.operationMode != ModeCW;
    bool failed = false;
    bool stopped = false;
    QEventLoop loop;
    // The same engine steps the program page's lists: one stepping loop for both.
    listrun::ListRun run(
        m_engine,
        [this, mode, &enteringCw](double value, bool *confirmed) {
            // The exchange hands the flag to the first step written and clears it, so later steps
            // and passes run without it.
            return listStep(mode, value, std::exchange(enteringCw, false), confirmed);
        },
        QStringLiteral("TimerProgramRun"));
    QList<listrun::ListStep> steps;
    // Holds become whole milliseconds, truncated: 0.5 s gives 500, and 0.0004 s gives 0, which is
    // then held for listrun's 100 ms minimum.
    for (const Row &row : rows)
        steps.append({row.value, listrun::holdMsOf(row.hold)});
    connect(&run, &listrun::ListRun::stepWritten, &loop,
            [&](int step, int pass, double value, int heldMs, bool confirmed, bool finishing) {
                // The first unconfirmed step stops the run and fails the command; the steps
                // already written stay on the load.
                if (!confirmed) {
                    fail(texts()
                             .translate("LoadCtl", "the load did not confirm the write of step %1 (%2)")
                             .arg(step)
                             .arg(portText()));
                    failed = true;
                    run.stop();
                    return;
                }
                // The closing write repeats the last step's value after its hold and is printed as
                // the end, with no hold of its own.
                if (finishing) {
                    print(QStringLiteral("end: step %1 %2 %3 %4 written again")
                              .arg(step)
                              .arg(name)
                              .arg(value)
                              .arg(unitOf(mode)));
                    return;
                }
                // The hold printed is the one listrun applied, in seconds with three decimals: 500
                // ms prints as 0.500.
                print(QStringLiteral("pass %1 step %2: %3 %4 %5, held %6 s")
                          .arg(pass)
                          .arg(step)
                          .arg(name)
                          .arg(value)
                          .arg(unitOf(mode))
                          .arg(fixed(heldMs / 1000.0, 3)));
            });
    connect(&run, &listrun::ListRun::finished, &loop, &QEventLoop::quit);
    // The notifier has already handled the engine's closing; here the run is stopped and the exit
    // marked as cut short.
    connect(this, &LoadCtl::interrupted, &loop, [&] {
        stopped = true;
        run.stop();
    });
    connect(&m_engine, &RequestEngine::portFailed, &loop, [&] {
        fail(texts().translate("LoadCtl", "the port failed (%1)").arg(portText()));
        failed = true;
        run.stop();
    });
    // An interrupt during parsing or connect came before this handler was connected, so
    // m_interrupts is checked and the list never starts.
    if (m_interrupts > 0)
        stopped = true;
    else if (run.start(steps, 1, listrun::Option::Loop, int(loops)))
        loop.exec();
    run.stop();
    // An interrupt takes precedence over a failure for the message; both exit 1.
    if (stopped) {
        fail(texts().translate("LoadCtl", "interrupted before the list was through"));
        return LoadFailed;
    }
    return failed ? LoadFailed : Done;
}

// The requested mode is recorded as the load's only once the write is confirmed, so an unconfirmed
// write leaves the reported mode as it was.
LinkSequence LoadCtl::listStep(int mode, double value, bool enteringCw, bool *confirmed)
{
    co_await m_writer.writeSteps(mode, value, enteringCw, confirmed);
    if (*confirmed)
        m_load.operationMode = std::uint8_t(mode);
}

int LoadCtl::battery()
{
    using namespace discharge;
    bool ok = false;
    // Both options are checked for presence first, because their fallback of 0 would otherwise
    // pass the value checks below; every check here runs before the port opens.
    if (!m_cl.options.contains("--current") || !m_cl.options.contains("--cutoff")) {
        fail(texts().translate("LoadCtl", "battery needs --current A and --cutoff V"));
        return BadUsage;
    }
    const double current = option("--current", 0, &ok);
    if (!ok || current < 0) {
        fail(texts().translate("LoadCtl", "--current needs a current in A, at least 0"));
        return BadUsage;
    }
    const double cutoff = option("--cutoff", 0, &ok);
    if (!ok || cutoff < 0) {
        fail(texts().translate("LoadCtl", "--cutoff needs a voltage in V, at least 0"));
        return BadUsage;
    }
    // An absent --capacity gives 0 and is watched as an end only when given.
    const double capacity = option("--capacity", 0, &ok);
    if (!ok || capacity < 0) {
        fail(texts().translate("LoadCtl", "--capacity needs a capacity in AH, at least 0"));
        return BadUsage;
    }
    DischargePara para;
    para.SafeVoltage = cutoff;
    para.RunCapacity = capacity;
    para.CheckTestRepeat = false;
    if (m_cl.options.contains("--time")) {
        // Three colon-separated whole numbers are needed: "1:05:00" gives 1 h 5 min 0 s, while
        // "90:00" has two parts, leaves the flags false and is refused.
        const QStringList parts = m_cl.options.value("--time").split(QLatin1Char(':'));
        bool okH = false, okM = false, okS = false;
        if (parts.size() == 3) {
            para.RunTimeH = parts.at(0).toInt(&okH);
            para.RunTimeM = parts.at(1).toInt(&okM);
            para.RunTimeS = parts.at(2).toInt(&okS);
        }
        if (!okH || !okM || !okS || para.RunTimeH < 0 || para.RunTimeH > 99 || para.RunTimeM < 0 ||
            para.RunTimeM > 59 || para.RunTimeS < 0 || para.RunTimeS > 59) {
            fail(texts().translate("LoadCtl", "--time needs H:M:S (0..99:0..59:0..59)"));
            return BadUsage;
        }
    }
    // The cutoff is always watched; a time or a capacity ends the test earlier when reached.
    para.EndConditionIndex = EndSafeVoltage;
    // Each extra end condition sets one bit of alsoWatched, at the position of its end condition.
    if (m_cl.options.contains("--time"))
        para.alsoWatched |= 1u << EndRunTime;
    if (m_cl.options.contains("--capacity"))
        para.alsoWatched |= 1u << EndCapacity;
    RowSink sink;
    if (!sink.open(m_cl.options.value("--csv"))) {
        fail(texts()
                 .translate("LoadCtl", "cannot write %1: %2")
                 .arg(m_cl.options.value("--csv"), sink.error()));
        return BadUsage;
    }
    if (!connectLoad())
        return LoadFailed;
    // CC_MAX holds the maximum the load reported at connect, so the current can only be checked
    // now; a current above it returns before takeLoad.
    const double ccMax = m_params.systemPara().CC_MAX;
    if (current > ccMax) {
        fail(texts()
                 .translate("LoadCtl", "current %1 A is above the maximum %2 A: nothing was sent")
                 .arg(current)
                 .arg(ccMax));
        return BadUsage;
    }
    takeLoad();
    ask(m_engine.request(frame::readUI(m_engine.address()), rkMeasUI, 200));
    if (m_engine.closing())
        return interruptedMessage();
    m_engine.startPolling();

    // The run reads the CC maximum through this callback, so it sees the value connect stored.
    DischargeRun run(m_engine, [this] { return m_params.systemPara().CC_MAX; });
    run.setPara(para);
    run.setSteps({DischargeStep{current, 0}});
    QEventLoop loop;
    bool interrupted = false;
    // While m_discharging is set, the notifier does not set the engine closing on a first
    // interrupt, so the run can still switch the input off; the local flag records the interrupt
    // and the loop ends.
    connect(this, &LoadCtl::interrupted, &loop, [&] {
        interrupted = true;
        // A start under way goes no step further: the frame on the wire is its last.
        if (run.starting())
            run.abandon();
        loop.quit();
    });
    connect(&run, &DischargeRun::ended, &loop, &QEventLoop::quit);
    // Set before the start, so any interrupt from here on lets the discharge end its own way
    // first.
    m_discharging = true;
    const bool started = run.start();
    if (!started) {
        fail(texts().translate("LoadCtl", "the load did not answer (%1)").arg(portText()));
        return LoadFailed;
    }
    // The start is the load's sequence: it is through before anything else is asked.
    while (run.starting() && !m_engine.closing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (interrupted && !run.batteryTestRunning()) {
        // Interrupted during the start: the battery-test command or the input-on may have reached
        // the load, so its input goes off before it is handed back.
        m_discharging = false;
        // A closing engine here means a second interrupt came, and then the input-off is not sent
        // either.
        if (!m_engine.closing())
            ask(m_engine.request(frame::writeCommand(m_engine.address(), addr::CmdInputOff), rkWriteAck,
                                 200));
        return interruptedMessage();
    }
    if (!run.writesConfirmed()) {
        // A load that refused the start may still be discharging: its input goes off.
        bool stopped = !run.batteryTestRunning();
        connect(&run, &DischargeRun::ended, &loop, [&stopped] { stopped = true; });
        run.stop(EndReason::StoppedByOperator);
        while (!stopped && !m_engine.closing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        fail(texts()
                 .translate("LoadCtl", "the load did not confirm the start of the discharge (%1)")
                 .arg(portText()));
        return LoadFailed;
    }
    // The header is written only after the start was confirmed, so a refused start leaves no CSV
    // rows.
    sink.write(QStringLiteral("time,seconds,voltage_V,current_A,capacity_AH"));
    QTimer save;
    save.setTimerType(Qt::PreciseTimer);
    // Each sample takes the run's own elapsed time and the capacity held in m_load, in AH with
    // five decimals.
    const auto writeSample = [&] {
        sink.write(QStringLiteral("%1,%2,%3,%4,%5")
                       .arg(isoNow(), fixed(double(run.elapsedMs()) / 1000.0, 3), fixed(m_load.measV),
                            fixed(m_load.measI), fixed(m_load.battCapacity, 5)));
    };
    connect(&save, &QTimer::timeout, &loop, writeSample);
    // Sampling runs only while the test runs and no interrupt has come; m_interrupts also catches
    // an interrupt from before the handler was connected. The first sample is written at once,
    // then one each second until the run ends or an interrupt quits the loop.
    if (run.batteryTestRunning() && !interrupted && m_interrupts == 0) {
        writeSample();
        save.start(1000);
        loop.exec();
    }
    save.stop();
    bool stopped = false;
    connect(&run, &DischargeRun::ended, &loop, [&stopped] { stopped = true; });
    // The test may still be running after an interrupt; stopping it as the operator switches the
    // input off before the capacity is read.
    if (run.batteryTestRunning()) {
        run.stop(EndReason::StoppedByOperator);
        // The input-off is the load's sequence: it is through before the capacity is read.
        while (!stopped && !m_engine.closing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The input is off: an interrupt from here on ends the command at once.
    m_discharging = false;
    // The capacity at the end, as the load counted it.
    m_engine.stopPolling();
    // The capacity is read only while the link answers and the engine is not closing; otherwise
    // the value m_load already holds is printed.
    if (!m_engine.closing() && m_engine.commOk())
        ask(m_engine.request(frame::readBatteryCapacity(m_engine.address()), rkBattCapacity, 200));
    // A final sample after the stop, carrying the capacity just read.
    writeSample();
    const EndReason reason = run.endReason();
    print(QStringLiteral("end reason: %1 (%2)").arg(endReasonText(reason, m_language), endReasonKey(reason)));
    print(QStringLiteral("capacity:   %1 AH").arg(fixed(m_load.battCapacity, 5)));
    // Truncated to whole seconds before formatting: 3725400 ms gives 3725.
    print(QStringLiteral("run time:   %1").arg(runTimeText(run.elapsedMs() / 1000)));
    print(QStringLiteral("start:      %1 V").arg(fixed(run.startVoltage())));
    // A load that stopped answering, whose protection tripped or whose capacity could not be read
    // did not discharge as asked; one that did not confirm the input-off may discharge still.
    const bool unconfirmed = !run.endConfirmed() && reason != EndReason::LinkLost && !m_engine.closing();
    // A missing input-off confirmation is not reported when the link was lost, which already
    // fails, nor while the engine is closing.
    if (unconfirmed)
        fail(texts().translate("LoadCtl",
                               "the load did not confirm the input-off: it may still be discharging"));
    // A lost link, a tripped protection, failed reads or an unconfirmed input-off exit 1; any
    // other end reason exits 0.
    return reason == EndReason::LinkLost || reason == EndReason::ProtectionTripped ||
                   reason == EndReason::ReadsFailed || unconfirmed
               ? LoadFailed
               : Done;
}
