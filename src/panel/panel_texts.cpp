#include "panel/panel_texts.h"

#include "common/language.h"

namespace {

PanelTexts chinese()
{
    PanelTexts t;
    t.realValue = QStringLiteral("实际值");
    t.setValue = QStringLiteral("设置值");
    t.notice = QStringLiteral("注意：你可以通过鼠标滚动及方向键或翻页键来设置值");
    t.affirm = QStringLiteral("设置");
    const QString modes[] = {QStringLiteral("电压"), QStringLiteral("电流"), QStringLiteral("电阻"),
                             QStringLiteral("功率")};
    std::copy(std::begin(modes), std::end(modes), t.modeNames);
    const QString on[] = {QStringLiteral("PC 控制"), QStringLiteral("输入打开"), QStringLiteral("短路"),
                          QStringLiteral("本地允许"), QStringLiteral("远程量测")};
    const QString off[] = {QStringLiteral("面板控制"), QStringLiteral("输入关闭"), QStringLiteral("开路"),
                           QStringLiteral("本地禁止"), QStringLiteral("本地量测")};
    std::copy(std::begin(on), std::end(on), t.switchOn);
    std::copy(std::begin(off), std::end(off), t.switchOff);
    t.localOperationWarning = QStringLiteral("请在PC控制模式下操作！");
    t.plotCurrentTitle = QStringLiteral("电流(A)");
    t.plotVRPTitle = QStringLiteral("电压/电阻/功率");
    t.timeAxis = QStringLiteral("时间(S)");
    t.valueAxis = QStringLiteral("值");
    t.currentChannel = QStringLiteral("电流");
    const QString vrp[] = {QStringLiteral("电压"), QStringLiteral("电阻"), QStringLiteral("功率")};
    std::copy(std::begin(vrp), std::end(vrp), t.vrpChannels);
    const QString menu[] = {QStringLiteral("自动跟踪(&R)"), QStringLiteral("自动刻度(&S)"),
                            QStringLiteral("放大曲线(&I)"), QStringLiteral("缩小曲线(&O)"),
                            QStringLiteral("放大图表(&P)")};
    std::copy(std::begin(menu), std::end(menu), t.menu);
    return t;
}

PanelTexts english()
{
    PanelTexts t;
    t.realValue = QStringLiteral("Actual Value");
    t.setValue = QStringLiteral("Setting Value");
    t.notice = QStringLiteral("Use Mouse wheel , Arrow or Page Up/Down key to change the setting value");
    t.affirm = QStringLiteral("Enter");
    const QString modes[] = {QStringLiteral("Voltage"), QStringLiteral("Current"),
                             QStringLiteral("Resistance"), QStringLiteral("Power")};
    std::copy(std::begin(modes), std::end(modes), t.modeNames);
    const QString on[] = {QStringLiteral("PC Control"), QStringLiteral("Input ON"),
                          QStringLiteral("Short-circuit"), QStringLiteral("Local Enable"),
                          QStringLiteral("Remote Sense")};
    const QString off[] = {QStringLiteral("Panel Control"), QStringLiteral("Input OFF"),
                           QStringLiteral("Open-circuit"), QStringLiteral("Local Disable"),
                           QStringLiteral("Local Sense")};
    std::copy(std::begin(on), std::end(on), t.switchOn);
    std::copy(std::begin(off), std::end(off), t.switchOff);
    t.localOperationWarning = QStringLiteral("Please switch to PC control mode for operation!");
    t.plotCurrentTitle = QStringLiteral("Current(A)");
    t.plotVRPTitle = QStringLiteral("Voltage/Resistance/Power");
    t.timeAxis = QStringLiteral("Time(S)");
    t.valueAxis = QStringLiteral("值");
    t.currentChannel = QStringLiteral("电流");
    const QString vrp[] = {QStringLiteral("Volt."), QStringLiteral("Res."), QStringLiteral("Power")};
    std::copy(std::begin(vrp), std::end(vrp), t.vrpChannels);
    const QString menu[] = {QStringLiteral("Resume Tracking(&R)"), QStringLiteral("AutoScale(&S)"),
                            QStringLiteral("Zoom In(&I)"), QStringLiteral("Zoom Out(&O)"),
                            QStringLiteral("Display Plot(&P)")};
    std::copy(std::begin(menu), std::end(menu), t.menu);
    return t;
}

} // namespace

const PanelTexts &panelTexts(int language)
{
    static const PanelTexts texts[2] = {chinese(), english()};
    return texts[language == 0 ? 0 : 1];
}

QString setValueLimitedText(int language, double entered, double maximum, const QString &unit,
                            const QString &decimal)
{
    const auto number = [&](double v) {
        QString text = QString::number(v, 'f', 3);
        return text.replace(u'.', decimal) + u' ' + unit;
    };
    return tr2(language, u"%1 超过最大值 %2，已设为 %2", u"%1 is above the maximum %2; %2 set")
        .arg(number(entered), number(maximum));
}

QString keypadButtonStyle()
{
    return QStringLiteral(
        "QPushButton { color: #e8eef4; font-weight: bold; border: 1px solid #10151a; border-radius: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #55616f, stop:1 #36404b); }"
        "QPushButton:pressed { background: #2a323c; }"
        "QPushButton:disabled { color: #7d8894; }");
}
