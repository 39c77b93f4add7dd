#include "load_ctl.h"

#include "common/language.h"
#include "common/texts.h"
#include "link/connect_exchange.h"
#include "link/frames.h"
#include "link/port_discovery.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

LoadCtl::LoadCtl(const CommandLine &commandLine, int signalFd)
    : m_cl(commandLine), m_engine(m_load),
      m_writer(m_engine, m_load, [this](int mode) { return m_params.systemPara().maximumOf(mode); }),
      m_signalFd(signalFd)
{
    if (m_signalFd >= 0) {
        m_signals = new QSocketNotifier(m_signalFd, QSocketNotifier::Read, this);
        connect(m_signals, &QSocketNotifier::activated, this, [this] {
            char byte = 0;
            [[maybe_unused]] const auto got = ::read(m_signalFd, &byte, 1);
            // The first ends the command: nothing leaves after it but the hand-back. A discharge
            // under way ends its own way first (its input goes off); a second interrupt ends
            // that at once as well.
            if (++m_interrupts > 1 || !m_discharging)
                m_engine.setClosing();
            emit interrupted();
        });
    }
    // The load reports its maxima at connect; the writer's limits follow them, as the window's do.
    connect(&m_engine, &RequestEngine::maximaDecoded, this, [this](double cc, double cv, double cw) {
        SystemPara &sys = m_params.systemPara();
        sys.CC_MAX = cc;
        sys.CV_MAX = cv;
        sys.CW_MAX = cw;
    });
}

LoadCtl::~LoadCtl() = default;

int LoadCtl::run()
{
    if (m_cl.help) {
        print(helpText(m_cl.command).trimmed());
        return Done;
    }
    // The settings the program uses: its parameter file, read without writing it.
    m_params.readDecimalParaOnly();
    m_params.ReadSystemPara();
    const SystemPara &sys = m_params.systemPara();
    m_language = GetSysLanguage(sys.AutoDetectLanguage ? 1 : 0, sys.ManualLanguage);
    if (!m_cl.error.isEmpty()) {
        fail(m_cl.error + QStringLiteral(" (loadctl --help)"));
        return BadUsage;
    }
    m_port = m_cl.options.contains("--port") ? m_cl.options.value("--port") : portNameOf(sys.CommPort);
    m_address = sys.LoadAddress;
    // The program opens its port at 1200 baud at the least, and so does the tool: every wait of
    // the link grows with the time a frame takes on the wire.
    m_baud = std::max<qint64>(sys.CommBaud, kMinBaud);
    if (m_cl.options.contains("--baud")) {
        bool ok = false;
        m_baud = m_cl.options.value("--baud").toLongLong(&ok);
        if (!ok || m_baud < kMinBaud || m_baud > RequestEngine::MaxBaudRate) {
            fail(texts().translate("LoadCtl", "--baud needs a whole number from 1200 to 4000000"));
            return BadUsage;
        }
    }
    if (m_cl.options.contains("--address")) {
        bool ok = false;
        m_address = m_cl.options.value("--address").toInt(&ok);
        if (!ok || m_address < 0 || m_address > 255) {
            fail(texts().translate("LoadCtl", "--address needs a whole number from 0 to 255"));
            return BadUsage;
        }
    }
    const int code = dispatch();
    finish();
    return code;
}

int LoadCtl::dispatch()
{
    const QString &c = m_cl.command;
    if (c == QLatin1String("ports"))
        return ports();
    if (c == QLatin1String("status"))
        return status();
    if (c == QLatin1String("set"))
        return set();
    if (c == QLatin1String("input"))
        return input();
    if (c == QLatin1String("remote"))
        return remote();
    if (c == QLatin1String("log"))
        return log();
    if (c == QLatin1String("run"))
        return runList();
    return battery();
}

namespace {

constexpr int kAnswerMs = 200;

// `steps`, and at their end the word that they ran through.
LinkSequence throughout(LinkSequence steps, bool *ended, QEventLoop *loop)
{
    co_await std::move(steps);
    *ended = true;
    loop->quit();
}

} // namespace

Reply LoadCtl::ask(const LinkRequest &request)
{
    const Reply reply = m_engine.send(request);
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply.get(), &LinkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return reply;
}

bool LoadCtl::runToEnd(LinkTarget target, LinkSequence steps)
{
    if (m_engine.closing())
        return false;
    bool ended = false;
    QEventLoop loop;
    // The close ends a sequence at its next step without a word: the second interrupt begins it.
    connect(this, &LoadCtl::interrupted, &loop, [&] {
        if (m_engine.closing())
            loop.quit();
    });
    connect(&m_engine, &RequestEngine::actionFailed, &loop, &QEventLoop::quit);
    m_engine.run(target, this, throughout(std::move(steps), &ended, &loop));
    if (!ended && !m_engine.closing())
        loop.exec();
    return ended;
}

LinkSequence LoadCtl::connectSteps(bool *answered)
{
    *answered = false;
    // A load that is slow to answer the first time is asked again, as the program's connect
    // asks every second; three attempts take about two seconds.
    for (int attempt = 0; attempt < 3 && !*answered; ++attempt)
        co_await connect_exchange::modeAndModelSteps(m_engine, answered);
    if (*answered)
        co_await connect_exchange::readSettingsSteps(m_engine);
}

LinkSequence LoadCtl::askAll(QList<LinkRequest> requests)
{
    for (const LinkRequest &r : requests)
        co_await LinkRequest(r);
}

bool LoadCtl::connectLoad()
{
    m_engine.setAddress(m_address);
    m_engine.setNumberOfRetries(m_params.systemPara().CommRetries);
    if (!m_engine.openPort(m_port, m_baud, m_params.systemPara().CommParity)) {
        fail(texts().translate("LoadCtl", "cannot open %1: %2").arg(m_port, m_engine.openError()));
        return false;
    }
    bool answered = false;
    if (!runToEnd(LinkTarget::Connect, connectSteps(&answered)) && m_engine.closing()) {
        interruptedMessage();
        return false;
    }
    if (!answered) {
        fail(texts().translate("LoadCtl", "the load did not answer (%1)").arg(portText()));
        return false;
    }
    if (!m_engine.commOk()) {
        fail(texts().translate("LoadCtl", "the load stopped answering (%1)").arg(portText()));
        return false;
    }
    return true;
}

void LoadCtl::takeLoad()
{
    // A load already under PC control (`loadctl remote on`) was not taken here and stays so; after
    // an interrupt nothing is sent.
    if (m_load.remote || m_engine.closing())
        return;
    ask(m_engine.request(frame::setRemoteState(m_engine.address(), true), rkWriteAck, kAnswerMs));
    m_load.remote = true;
    m_took = true;
}

void LoadCtl::handBack()
{
    // The hand-back follows the answer on its way, if any; the tool ends only after it left.
    m_engine.handBack();
    if (m_engine.handBackDone())
        return;
    QEventLoop loop;
    connect(&m_engine, &RequestEngine::handedBack, &loop, &QEventLoop::quit);
    loop.exec();
}

void LoadCtl::finish()
{
    m_engine.setClosing();
    if (m_took)
        handBack();
    m_engine.stopPolling();
    m_engine.closePort();
}

int LoadCtl::interruptedMessage() const
{
    fail(texts().translate("LoadCtl", "interrupted: nothing was sent after it"));
    return LoadFailed;
}

void LoadCtl::fail(const QString &message) const
{
    std::fprintf(stderr, "loadctl: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

void LoadCtl::print(const QString &line) const
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString LoadCtl::portText() const
{
    return texts().translate("LoadCtl", "%1, %2 baud, address %3").arg(m_port).arg(m_baud).arg(m_address);
}

QString LoadCtl::unitOf(int mode) const
{
    const modes::Mode *m = modes::of(mode);
    if (m == nullptr)
        return {};
    return m->unit != nullptr ? QString::fromLatin1(m->unit) : QStringLiteral("ohm");
}

int LoadCtl::modeOf(const QString &word)
{
    for (const modes::Mode &m : modes::kModes) {
        if (word.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return m.mode;
    }
    return 0;
}

double LoadCtl::option(const QString &name, double fallback, bool *ok) const
{
    *ok = true;
    if (!m_cl.options.contains(name))
        return fallback;
    double v = 0;
    *ok = parseNumber(m_cl.options.value(name), &v);
    return v;
}
