#include "panel/panel_texts.h"

#include "common/language.h"
#include "common/texts.h"

namespace {

PanelTexts texts(int language)
{
    const TextsIn in(language);
    PanelTexts t;
    t.realValue = in.translate("Panel", "Actual Value");
    t.setValue = in.translate("Panel", "Setting Value");
    t.notice =
        in.translate("Panel", "Use Mouse wheel , Arrow or Page Up/Down key to change the setting value");
    t.affirm = in.translate("Panel", "Enter");
    const QString modes[] = {in.translate("Panel", "Voltage"), in.translate("Panel", "Current"),
                             in.translate("Panel", "Resistance"), in.translate("Panel", "Power")};
    std::copy(std::begin(modes), std::end(modes), t.modeNames);
    const QString on[] = {in.translate("Panel", "PC Control"), in.translate("Panel", "Input ON"),
                          in.translate("Panel", "Short-circuit"), in.translate("Panel", "Local Enable"),
                          in.translate("Panel", "Remote Sense")};
    const QString off[] = {in.translate("Panel", "Panel Control"), in.translate("Panel", "Input OFF"),
                           in.translate("Panel", "Open-circuit"), in.translate("Panel", "Local Disable"),
                           in.translate("Panel", "Local Sense")};
    std::copy(std::begin(on), std::end(on), t.switchOn);
    std::copy(std::begin(off), std::end(off), t.switchOff);
    t.localOperationWarning = in.translate("Panel", "Please switch to PC control mode for operation!");
    t.plotCurrentTitle = in.translate("Panel", "Current(A)");
    t.plotVRPTitle = in.translate("Panel", "Voltage/Resistance/Power");
    t.timeAxis = in.translate("Panel", "Time(S)");
    // The two plots of the main window keep their Chinese value axis and current channel titles in
    // both languages.
    const TextsIn chinese(LangChinese);
    t.valueAxis = chinese.translate("Panel", "Value");
    t.currentChannel = chinese.translate("Panel", "Current");
    const QString vrp[] = {in.translate("Panel", "Volt."), in.translate("Panel", "Res."),
                           in.translate("Panel", "Power")};
    std::copy(std::begin(vrp), std::end(vrp), t.vrpChannels);
    const QString menu[] = {in.translate("Panel", "Resume Tracking(&R)"),
                            in.translate("Panel", "AutoScale(&S)"), in.translate("Panel", "Zoom In(&I)"),
                            in.translate("Panel", "Zoom Out(&O)"), in.translate("Panel", "Display Plot(&P)")};
    std::copy(std::begin(menu), std::end(menu), t.menu);
    return t;
}

} // namespace

const PanelTexts &panelTexts(int language)
{
    static const PanelTexts both[2] = {texts(LangChinese), texts(LangEnglish)};
    return both[language == 0 ? 0 : 1];
}

QString setValueLimitedText(int language, double entered, double maximum, const QString &unit,
                            const QString &decimal)
{
    const auto number = [&](double v) {
        QString text = QString::number(v, 'f', 3);
        return text.replace(u'.', decimal) + u' ' + unit;
    };
    return TextsIn(language)
        .translate("Panel", "%1 is above the maximum %2; %2 set")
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
