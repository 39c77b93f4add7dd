#include "quick/quick_set_texts.h"

#include "common/language.h"
#include "common/texts.h"

namespace {

QuickSetTexts texts(int language)
{
    const TextsIn in(language);
    QuickSetTexts t;
    t.hotKeyCaption = in.translate("QuickSet", "HotKey");
    t.dynamicCaption = in.translate("QuickSet", "Transition");
    t.dynamicTitle = in.translate("QuickSet", "LevelA WidthA Rising LevelB WidthB Falling");
    t.dynamicTrigger = in.translate("QuickSet", "Trigger Set");
    t.dynamicOptions[0] = in.translate("QuickSet", "Continuous");
    t.dynamicOptions[1] = in.translate("QuickSet", "Pulse");
    t.dynamicOptions[2] = in.translate("QuickSet", "Toggle");
    t.dynamicTriggerOnce = in.translate("QuickSet", "Trigger");
    t.dynamicStop = in.translate("QuickSet", "Stop", "transition");
    t.inputOffWarning = in.translate("QuickSet", "Warning");
    t.inputOffQuestion =
        in.translate("QuickSet", "The input state is OFF presently.\r\nDo you want to turn ON and continue?");
    t.scanCaption = in.translate("QuickSet", "Scan");
    t.scanInputs[0] = in.translate("QuickSet", "Begin Value");
    t.scanInputs[1] = in.translate("QuickSet", "End Value");
    t.scanInputs[2] = in.translate("QuickSet", "Step Value");
    t.scanInputs[3] = in.translate("QuickSet", "Delay Time");
    t.scanScanning[0] = in.translate("QuickSet", "All Steps");
    t.scanScanning[1] = in.translate("QuickSet", "Current Step");
    t.scanScanning[2] = in.translate("QuickSet", "Current Scanning");
    t.scanRun = in.translate("QuickSet", "Run");
    t.scanStop = in.translate("QuickSet", "Stop");
    t.scanPause = in.translate("QuickSet", "Pause");
    t.scanResume = in.translate("QuickSet", "Resume");
    t.stopNotAboveStart =
        in.translate("QuickSet", "Ending value should be bigger than beginning value, please reset it.");
    t.stepNotPositive = in.translate("QuickSet", "The step value should be bigger than 0, please reset it.");
    t.errorCaption = in.translate("QuickSet", "Error");
    t.writeFailed = in.translate("QuickSet", "The parameter file could not be written: %1");
    return t;
}

} // namespace

const QuickSetTexts &quickSetTexts(int language)
{
    static const QuickSetTexts zh = texts(LangChinese);
    static const QuickSetTexts en = texts(LangEnglish);
    return language == LangChinese ? zh : en;
}
