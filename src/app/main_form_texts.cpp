/*
 * Builds the main window's texts for each language and composes the report of a serial port that
 * did not open. texts() runs every string through TextsIn for one language; mainFormTexts keeps a
 * Chinese and an English set as function-local statics, built on first use, so the reference it
 * returns stays valid for the program's life. portOpenMessage picks the plain report, or one of
 * two access reports, from whether a denied device was passed and whether the group owning that
 * device may read and write it.
 */
#include "app/main_form_texts.h"

#include "common/language.h"
#include "common/texts.h"

#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

namespace {

// Translates every string anew on each call; in this file it is called only to build the two
// cached sets.
MainFormTexts texts(int language)
{
    const TextsIn in(language);
    MainFormTexts t;
    t.title = in.translate("MainForm", "Load Monitor Software");
    t.systemButtons[0] = in.translate("MainForm", "Config");
    t.systemButtons[1] = in.translate("MainForm", "Battery");
    t.systemButtons[2] = in.translate("MainForm", "Save");
    t.systemButtons[3] = in.translate("MainForm", "Open");
    t.systemButtons[4] = in.translate("MainForm", "Help");
    t.pageTabs[0] = in.translate("MainForm", "QuickSet");
    t.pageTabs[1] = in.translate("MainForm", "Program");
    t.pageTabs[2] = in.translate("MainForm", "AutoTest");
    t.systemWorking = in.translate("MainForm", "Working Normally");
    t.modelUnknown = in.translate("MainForm", "Model: ");
    t.modelKnown = in.translate("MainForm", "Model: DC Electronic Load");
    t.saveConfigTitle = in.translate("MainForm", "Save System Config As");
    t.openConfigTitle = in.translate("MainForm", "Open System Config File");
    t.configFilter = in.translate("MainForm", "Param files (*.Par)");
    t.portOpenError = in.translate("MainForm", "Error opening serial port(%1)!");
    t.portAccessError =
        in.translate("MainForm", "Error opening serial port(%1)!\nThe user %4 may not use %2: it belongs to "
                                 "the group \"%3\".\nAdd the user to that group: sudo usermod -aG %3 %4\n"
                                 "then log out and log in again.");
    t.portAccessNoGroupError =
        in.translate("MainForm", "Error opening serial port(%1)!\nNeither the user %4 nor the group \"%3\" "
                                 "may use %2.\nThe device should belong to the group dialout (a udev "
                                 "rule), with the user in it: sudo usermod -aG dialout %4");
    return t;
}

} // namespace

const MainFormTexts &mainFormTexts(int language)
{
    // Each static is built once, on the first call; any language other than LangChinese gets the
    // English set.
    static const MainFormTexts zh = texts(LangChinese);
    static const MainFormTexts en = texts(LangEnglish);
    return language == LangChinese ? zh : en;
}

QString portOpenMessage(int language, const QString &port, const QString &deniedDevice)
{
    const MainFormTexts &texts = mainFormTexts(language);
    // No denied device: the plain report, with only %1 filled.
    if (deniedDevice.isEmpty())
        return texts.portOpenError.arg(port);
    const QFileInfo device(deniedDevice);
    QString group = device.group();
    if (group.isEmpty())
        group = QStringLiteral("dialout"); // the group serial devices belong to on Debian
    // The effective user is the one whose access failed; without a passwd entry, the literal
    // "$USER" keeps the suggested command readable.
    const passwd *user = ::getpwuid(::geteuid());
    const QString userName =
        user != nullptr ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("$USER");
    const QFileDevice::Permissions readWrite = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    // True only when both group bits are set: a device with mode rw-rw---- gives the "join the
    // group" text, while rw------- gives the text for the administrator.
    const bool groupMay = (device.permissions() & readWrite) == readWrite;
    // The multi-argument arg fills %1 to %4 in order: port, device, group, user.
    return (groupMay ? texts.portAccessError : texts.portAccessNoGroupError)
        .arg(port, deniedDevice, group, userName);
}
