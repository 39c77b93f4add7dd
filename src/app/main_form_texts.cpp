#include "app/main_form_texts.h"

#include "common/language.h"

#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

namespace {

MainFormTexts chinese()
{
    MainFormTexts t;
    t.title = QStringLiteral("负载监控软件");
    t.systemButtons[0] = QStringLiteral("系统配置");
    t.systemButtons[1] = QStringLiteral("电池放电");
    t.systemButtons[2] = QStringLiteral("保存配置");
    t.systemButtons[3] = QStringLiteral("打开配置");
    t.systemButtons[4] = QStringLiteral("帮助");
    t.pageTabs[0] = QStringLiteral("快速设置");
    t.pageTabs[1] = QStringLiteral("程序");
    t.pageTabs[2] = QStringLiteral("自动测试");
    t.systemWorking = QStringLiteral("系统正常");
    t.modelUnknown = QStringLiteral("负载类型: ");
    t.modelKnown = QStringLiteral("负载类型: 可编程直流负载");
    t.saveConfigTitle = QStringLiteral("系统配置另存为");
    t.openConfigTitle = QStringLiteral("打开配置文件");
    t.configFilter = QStringLiteral("Param files (*.Par)");
    t.portOpenError = QStringLiteral("打开串口出错(%1)！\n此串口不存在或被其他程序占用！");
    t.portAccessError = QStringLiteral("打开串口出错(%1)！\n当前用户(%4)无权使用 %2：该设备属于用户组“%3”。\n"
                                       "请将用户加入该组：sudo usermod -aG %3 %4\n然后注销并重新登录。");
    t.portAccessNoGroupError = QStringLiteral("打开串口出错(%1)！\n当前用户(%4)和用户组“%3”都无权使用 %2。\n"
                                              "请管理员用 udev 规则将该设备交给 dialout 用户组，"
                                              "再将用户加入该组：sudo usermod -aG dialout %4");
    return t;
}

MainFormTexts english()
{
    MainFormTexts t;
    t.title = QStringLiteral("Load Monitor Software");
    t.systemButtons[0] = QStringLiteral("Config");
    t.systemButtons[1] = QStringLiteral("Battery");
    t.systemButtons[2] = QStringLiteral("Save");
    t.systemButtons[3] = QStringLiteral("Open");
    t.systemButtons[4] = QStringLiteral("Help");
    t.pageTabs[0] = QStringLiteral("QuickSet");
    t.pageTabs[1] = QStringLiteral("Program");
    t.pageTabs[2] = QStringLiteral("AutoTest");
    t.systemWorking = QStringLiteral("Working Normally");
    t.modelUnknown = QStringLiteral("Model: ");
    t.modelKnown = QStringLiteral("Model: DC Electronic Load");
    t.saveConfigTitle = QStringLiteral("Save System Config As");
    t.openConfigTitle = QStringLiteral("Open System Config File");
    t.configFilter = QStringLiteral("Param files (*.Par)");
    t.portOpenError = QStringLiteral("Error opening serial port(%1)!");
    t.portAccessError =
        QStringLiteral("Error opening serial port(%1)!\nThe user %4 may not use %2: it belongs to "
                       "the group \"%3\".\nAdd the user to that group: sudo usermod -aG %3 %4\n"
                       "then log out and log in again.");
    t.portAccessNoGroupError =
        QStringLiteral("Error opening serial port(%1)!\nNeither the user %4 nor the group \"%3\" "
                       "may use %2.\nThe device should belong to the group dialout (a udev "
                       "rule), with the user in it: sudo usermod -aG dialout %4");
    return t;
}

} // namespace

const MainFormTexts &mainFormTexts(int language)
{
    static const MainFormTexts zh = chinese();
    static const MainFormTexts en = english();
    return language == LangChinese ? zh : en;
}

QString portOpenMessage(int language, const QString &port, const QString &deniedDevice)
{
    const MainFormTexts &texts = mainFormTexts(language);
    if (deniedDevice.isEmpty())
        return texts.portOpenError.arg(port);
    const QFileInfo device(deniedDevice);
    QString group = device.group();
    if (group.isEmpty())
        group = QStringLiteral("dialout"); // the group serial devices belong to on Debian
    const passwd *user = ::getpwuid(::geteuid());
    const QString userName =
        user != nullptr ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("$USER");
    const QFileDevice::Permissions readWrite = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    const bool groupMay = (device.permissions() & readWrite) == readWrite;
    return (groupMay ? texts.portAccessError : texts.portAccessNoGroupError)
        .arg(port, deniedDevice, group, userName);
}
