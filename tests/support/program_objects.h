#pragma once
// The objects main makes for one program run, for every fixture that builds the program: the
// parameter file in a temporary folder on a system whose decimal separator is `systemDecimal`,
// the load's state, the session, scripted dialogs, the request engine, the set-value writer, the
// operator's set-point and the context the windows are handed.

#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "setpoint/operator_set_point.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

struct ProgramObjects
{
    explicit ProgramObjects(const QString &iniText, const QString &systemDecimal = QStringLiteral("."))
        // A short folder name: the port path must fit the 29 characters a stored text keeps.
        : dir(std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/lmXXXXXX")))
    {
        writeIni(iniText);
        params = std::make_unique<ParameterFile>(dir->filePath(QStringLiteral("syscfg.ini")), systemDecimal);
        engine = std::make_unique<RequestEngine>(load);
        writer = std::make_unique<SetValueWriter>(
            *engine, load, [this](int mode) { return params->systemPara().maximumOf(mode); });
        setPoint = std::make_unique<OperatorSetPoint>(load, *engine, *writer, session);
        context = std::make_unique<AppContext>(
            AppContext{*params, load, *engine, dialogs, session, *writer, *setPoint});
    }
    virtual ~ProgramObjects() = default;

    QString iniText() const
    {
        QFile ini(dir->filePath(QStringLiteral("syscfg.ini")));
        return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
    }
    void writeIni(const QString &text)
    {
        QFile ini(dir->filePath(QStringLiteral("syscfg.ini")));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(text.toUtf8());
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ParameterFile> params;
    LoadState load;
    Session session;
    ScriptedDialogs dialogs;
    std::unique_ptr<RequestEngine> engine;
    std::unique_ptr<SetValueWriter> writer;
    std::unique_ptr<OperatorSetPoint> setPoint;
    std::unique_ptr<AppContext> context;
};
