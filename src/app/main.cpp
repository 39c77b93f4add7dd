// loadmon: the program. Creates the shared objects, the main window, and runs the event loop.
// It reads no command-line options: everything comes from syscfg.ini in the program's own folder,
// beside the executable or, for an installed program, in the user's data folder (XDG_DATA_HOME).
// The one environment variable it knows, LOADMON_FRAME_TRACE, only asks the request engine for a
// trace of the link.

#include "app/close_on_signal.h"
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

#include <QSessionManager>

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
    // The session ending closes the window as its close button does.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.close(); });
    window.show();
    return QApplication::exec();
}
