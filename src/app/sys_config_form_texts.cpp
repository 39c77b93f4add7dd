#include "app/sys_config_form_texts.h"

#include "common/language.h"

namespace {

SysConfigFormTexts chinese()
{
    SysConfigFormTexts t;
    t.title = QStringLiteral("系统配置");
    t.comm[0] = QStringLiteral("通信端口");
    t.comm[1] = QStringLiteral("地址");
    t.comm[2] = QStringLiteral("波特率");
    t.comm[3] = QStringLiteral("端口");
    t.comm[4] = QStringLiteral("校验位");
    t.parity[0] = QStringLiteral("无");
    t.parity[1] = QStringLiteral("奇");
    t.parity[2] = QStringLiteral("偶");
    t.language = QStringLiteral("语言设置");
    t.autoLanguage = QStringLiteral("自动设置");
    t.manualLanguage = QStringLiteral("手动设置");
    t.chinese = QStringLiteral("中文");
    t.english = QStringLiteral("英文");
    t.steps[0] = QStringLiteral("方向键");
    t.steps[1] = QStringLiteral("翻页键");
    t.steps[2] = QStringLiteral("鼠标滚动");
    t.maxima[0] = QStringLiteral("最大电压");
    t.maxima[1] = QStringLiteral("最大电流");
    t.maxima[2] = QStringLiteral("最大电阻");
    t.maxima[3] = QStringLiteral("最大功率");
    t.ok = QStringLiteral("确定");
    t.cancel = QStringLiteral("取消");
    t.invalidInteger = QStringLiteral("'%1' 不是有效的整数值");
    t.writeFailed = QStringLiteral("参数文件写入失败：%1");
    return t;
}

SysConfigFormTexts english()
{
    SysConfigFormTexts t;
    t.title = QStringLiteral("System Config");
    t.comm[0] = QStringLiteral("Comm Set");
    t.comm[1] = QStringLiteral("Address");
    t.comm[2] = QStringLiteral("BaudRate");
    t.comm[3] = QStringLiteral("CommPort");
    t.comm[4] = QStringLiteral("Parity");
    t.parity[0] = QStringLiteral("None");
    t.parity[1] = QStringLiteral("Odd");
    t.parity[2] = QStringLiteral("Even");
    t.language = QStringLiteral("Language");
    t.autoLanguage = QStringLiteral("Auto Detect");
    t.manualLanguage = QStringLiteral("Manual  Set");
    t.chinese = QStringLiteral("Chinese");
    t.english = QStringLiteral("English");
    t.steps[0] = QStringLiteral("Key-Arrow");
    t.steps[1] = QStringLiteral("Key-Page");
    t.steps[2] = QStringLiteral("Mouse-Wheel");
    t.maxima[0] = QStringLiteral("Max Voltage");
    t.maxima[1] = QStringLiteral("Max Current");
    t.maxima[2] = QStringLiteral("Max Res.");
    t.maxima[3] = QStringLiteral("Max Power");
    t.ok = QStringLiteral("OK");
    t.cancel = QStringLiteral("Cancel");
    t.invalidInteger = QStringLiteral("'%1' is not a valid integer value");
    t.writeFailed = QStringLiteral("The parameter file could not be written: %1");
    return t;
}

} // namespace

const SysConfigFormTexts &sysConfigFormTexts(int language)
{
    static const SysConfigFormTexts zh = chinese();
    static const SysConfigFormTexts en = english();
    return language == LangChinese ? zh : en;
}
