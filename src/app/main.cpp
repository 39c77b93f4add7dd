// loadmon: the program. Creates the shared objects, the main window, and runs the event loop.
// It reads no command-line options: everything comes from syscfg.ini in the program's own folder,
// beside the executable or, for an installed program, in the user's data folder (XDG_DATA_HOME).
// The one environment variable it knows, LOADMON_FRAME_TRACE, only asks the request engine for a
// trace of the link.

#include "app/error_report.h"
#include "app/main_form.h"
#include "app/qt_dialogs.h"
#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/program_folder.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "setpoint/operator_set_point.h"

#include <QSocketNotifier>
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

// SIGTERM and SIGINT close the main window the normal way, so the load goes back to its front
// panel and the parameter file is written.
void closeOnTerminate(QWidget &window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(g_signalPipe[1], &byte, 1);
        window.close();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    LoadMonApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(LOADMON_VERSION));
    // Chosen, made ready and logged before anything reads or writes there.
    programFolders();

    QtDialogs dialogs;
    ParameterFile params;
    LoadState load;
    Session session;
    RequestEngine engine(load);
    SetValueWriter writer(engine, load, [&params](int mode) { return params.systemPara().maximumOf(mode); });
    OperatorSetPoint setPoint(load, engine, writer, session);
    AppContext context{params, load, engine, dialogs, session, writer, setPoint};
    app.setErrorHandler(
        [&dialogs, &session](const QString &message) { MyErrorProc(dialogs, message, session.Language); });

    TMainForm window(context);
    dialogs.setParent(&window);
    closeOnTerminate(window);
    window.show();
    return QApplication::exec();
}
