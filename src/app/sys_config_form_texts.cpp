#include "app/sys_config_form_texts.h"

#include "common/language.h"
#include "common/texts.h"

namespace {

SysConfigFormTexts texts(int language)
{
    const TextsIn in(language);
    SysConfigFormTexts t;
    t.title = in.translate("SysConfigForm", "System Config");
    t.comm[0] = in.translate("SysConfigForm", "Comm Set");
    t.comm[1] = in.translate("SysConfigForm", "Address");
    t.comm[2] = in.translate("SysConfigForm", "BaudRate");
    t.comm[3] = in.translate("SysConfigForm", "CommPort");
    t.comm[4] = in.translate("SysConfigForm", "Parity");
    t.parity[0] = in.translate("SysConfigForm", "None");
    t.parity[1] = in.translate("SysConfigForm", "Odd");
    t.parity[2] = in.translate("SysConfigForm", "Even");
    t.language = in.translate("SysConfigForm", "Language");
    t.autoLanguage = in.translate("SysConfigForm", "Auto Detect");
    t.manualLanguage = in.translate("SysConfigForm", "Manual  Set");
    t.chinese = in.translate("SysConfigForm", "Chinese");
    t.english = in.translate("SysConfigForm", "English");
    t.steps[0] = in.translate("SysConfigForm", "Key-Arrow");
    t.steps[1] = in.translate("SysConfigForm", "Key-Page");
    t.steps[2] = in.translate("SysConfigForm", "Mouse-Wheel");
    t.maxima[0] = in.translate("SysConfigForm", "Max Voltage");
    t.maxima[1] = in.translate("SysConfigForm", "Max Current");
    t.maxima[2] = in.translate("SysConfigForm", "Max Res.");
    t.maxima[3] = in.translate("SysConfigForm", "Max Power");
    t.ok = in.translate("SysConfigForm", "OK");
    t.cancel = in.translate("SysConfigForm", "Cancel");
    t.invalidInteger = in.translate("SysConfigForm", "'%1' is not a valid integer value");
    t.writeFailed = in.translate("SysConfigForm", "The parameter file could not be written: %1");
    return t;
}

} // namespace

const SysConfigFormTexts &sysConfigFormTexts(int language)
{
    static const SysConfigFormTexts zh = texts(LangChinese);
    static const SysConfigFormTexts en = texts(LangEnglish);
    return language == LangChinese ? zh : en;
}
