#pragma once
// A whole program run for window tests: its parameter file in a temporary folder, the shared
// objects main makes, scripted dialogs, and the main window built on first use; and the frame
// helpers the window tests share.

#include "app/main_form.h"
#include "link/frames.h"
#include "loadsim_process.h"
#include "program_objects.h"

#include <QLabel>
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

// One program run: the objects main makes and the main window, built on first use.
struct Program : ProgramObjects
{
    using ProgramObjects::ProgramObjects;
    TMainForm &window()
    {
        if (!form)
            form = std::make_unique<TMainForm>(*context);
        return *form;
    }
    QString label(const char *name) { return window().findChild<QLabel *>(QLatin1String(name))->text(); }

    std::unique_ptr<TMainForm> form;
};

inline QString iniFor(const QString &port, int language = 1)
{
    return QStringLiteral(
               "[SystemPara]\nCommPort=%1\nCommBaud=115200\nAutoDetectLanguage=0\nManualLanguage=%2\n")
        .arg(port)
        .arg(language);
}
