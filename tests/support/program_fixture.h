#pragma once
// A whole program run for window tests: its parameter file in a temporary folder, the shared
// objects main makes, scripted dialogs, and the main window built on first use; and the frame
// helpers the window tests share.

#include "app/main_form.h"
#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "link/frames.h"
#include "link/load_state.h"
#include "link/request_engine.h"
#include "link/set_value_writer.h"
#include "loadsim_process.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <memory>

inline QString frameText(const QByteArray &frame)
{
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

inline QString withCrc(const char *body)
{
    QByteArray f = hex(body);
    const Crc crc = GetCRC(f);
    f.append(char(crc.low));
    f.append(char(crc.high));
    return frameText(f);
}

// One program run: its parameter file in a temporary folder and the shared objects main makes, on a
// system whose decimal separator is `systemDecimal`.
struct Program
{
    explicit Program(const QString &iniText, const QString &systemDecimal = QStringLiteral("."))
    {
        // A short folder name: the port path must fit the 29 characters a stored text keeps.
        dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/lmXXXXXX"));
        QFile ini(dir->filePath(QStringLiteral("syscfg.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(iniText.toUtf8());
        ini.close();
        params = std::make_unique<ParameterFile>(ini.fileName(), systemDecimal);
        engine = std::make_unique<RequestEngine>(load);
        writer = std::make_unique<SetValueWriter>(
            *engine, load, [this](int mode) { return params->systemPara().maximumOf(mode); });
    }
    TMainForm &window()
    {
        if (!form) {
            context =
                std::make_unique<AppContext>(AppContext{*params, load, *engine, dialogs, session, *writer});
            form = std::make_unique<TMainForm>(*context);
        }
        return *form;
    }
    QString iniText() const
    {
        QFile ini(params->iniPath());
        return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
    }
    QString label(const char *name) { return window().findChild<QLabel *>(QLatin1String(name))->text(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ParameterFile> params;
    LoadState load;
    Session session;
    ScriptedDialogs dialogs;
    std::unique_ptr<RequestEngine> engine;
    std::unique_ptr<SetValueWriter> writer;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TMainForm> form;
};

inline QString iniFor(const QString &port, int language = 1)
{
    return QStringLiteral(
               "[SystemPara]\nCommPort=%1\nCommBaud=115200\nAutoDetectLanguage=0\nManualLanguage=%2\n")
        .arg(port)
        .arg(language);
}
