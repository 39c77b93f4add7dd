#include "quick/quick_set_texts.h"

#include "common/language.h"

namespace {

QuickSetTexts chinese()
{
    QuickSetTexts t;
    t.hotKeyCaption = QStringLiteral("热键");
    t.dynamicCaption = QStringLiteral("动态");
    t.dynamicTitle = QStringLiteral("电流A  脉宽A  上升沿  电流B  脉宽B  下降沿");
    t.dynamicTrigger = QStringLiteral("触发");
    t.dynamicOptions[0] = QStringLiteral("连续");
    t.dynamicOptions[1] = QStringLiteral("脉冲");
    t.dynamicOptions[2] = QStringLiteral("翻转");
    t.dynamicTriggerOnce = QStringLiteral("触发一次");
    t.dynamicStop = QStringLiteral("停止动态");
    t.inputOffWarning = QStringLiteral("警告");
    t.inputOffQuestion = QStringLiteral("当前是输入关闭状态！\r\n是否输入打开？");
    t.scanCaption = QStringLiteral("扫描");
    t.scanInputs[0] = QStringLiteral("开始值");
    t.scanInputs[1] = QStringLiteral("停止值");
    t.scanInputs[2] = QStringLiteral("电压步进");
    t.scanInputs[3] = QStringLiteral("延时");
    t.scanScanning[0] = QStringLiteral("所有步骤");
    t.scanScanning[1] = QStringLiteral("当前步骤");
    t.scanScanning[2] = QStringLiteral("当前扫描");
    t.scanRun = QStringLiteral("运行");
    t.scanStop = QStringLiteral("停止");
    t.scanPause = QStringLiteral("暂停");
    t.scanResume = QStringLiteral("继续");
    t.stopNotAboveStart = QStringLiteral("停止值要大于开始值，请重新设置！");
    t.stepNotPositive = QStringLiteral("步进要大于0，请重新设置！");
    t.errorCaption = QStringLiteral("错误");
    t.writeFailed = QStringLiteral("参数文件写入失败：%1");
    return t;
}

QuickSetTexts english()
{
    QuickSetTexts t;
    t.hotKeyCaption = QStringLiteral("HotKey");
    t.dynamicCaption = QStringLiteral("Transition");
    t.dynamicTitle = QStringLiteral("LevelA WidthA Rising LevelB WidthB Falling");
    t.dynamicTrigger = QStringLiteral("Trigger Set");
    t.dynamicOptions[0] = QStringLiteral("Continuous");
    t.dynamicOptions[1] = QStringLiteral("Pulse");
    t.dynamicOptions[2] = QStringLiteral("Toggle");
    t.dynamicTriggerOnce = QStringLiteral("Trigger");
    t.dynamicStop = QStringLiteral("Stop");
    t.inputOffWarning = QStringLiteral("Warning");
    t.inputOffQuestion =
        QStringLiteral("The input state is OFF presently.\r\nDo you want to turn ON and continue?");
    t.scanCaption = QStringLiteral("Scan");
    t.scanInputs[0] = QStringLiteral("Begin Value");
    t.scanInputs[1] = QStringLiteral("End Value");
    t.scanInputs[2] = QStringLiteral("Step Value");
    t.scanInputs[3] = QStringLiteral("Delay Time");
    t.scanScanning[0] = QStringLiteral("All Steps");
    t.scanScanning[1] = QStringLiteral("Current Step");
    t.scanScanning[2] = QStringLiteral("Current Scanning");
    t.scanRun = QStringLiteral("Run");
    t.scanStop = QStringLiteral("Stop");
    t.scanPause = QStringLiteral("Pause");
    t.scanResume = QStringLiteral("Resume");
    t.stopNotAboveStart =
        QStringLiteral("Ending value should be bigger than beginning value, please reset it.");
    t.stepNotPositive = QStringLiteral("The step value should be bigger than 0, please reset it.");
    t.errorCaption = QStringLiteral("Error");
    t.writeFailed = QStringLiteral("The parameter file could not be written: %1");
    return t;
}

} // namespace

const QuickSetTexts &quickSetTexts(int language)
{
    static const QuickSetTexts zh = chinese();
    static const QuickSetTexts en = english();
    return language == LangChinese ? zh : en;
}
