// loadctl: the load from a script. See `loadctl --help` and the README's usage section.

#include "command_line.h"
#include "load_ctl.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The link's own reports are for a trace (QT_LOGGING_RULES turns them on); the tool says
    // what went wrong in one line of its own. Which folder holds syscfg.ini is the window's log
    // line, not the tool's.
    QLoggingCategory::setFilterRules(
        QStringLiteral("loadmon.link.info=false\nloadmon.link.warning=false\nloadmon.folder.info=false"));

    const CommandLine commandLine = parseCommandLine(app.arguments().mid(1));
    int signalFd = -1;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        signalFd = g_signalPipe[1];
        struct sigaction action = {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
    LoadCtl ctl(commandLine, signalFd);
    return ctl.run();
}
