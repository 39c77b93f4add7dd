#include "panel/link_texts.h"

#include "common/dialogs.h"
#include "common/language.h"
#include "link/request_engine.h"

namespace {

struct Protection
{
    bool LoadState::*flag;
    const char16_t *lamp;    // the lamp's caption
    const char16_t *chinese; // the protection's name
    const char16_t *english;
};

// In the order of the lamp column.
const Protection kProtections[] = {
    {&LoadState::faultRV, u"RV", u"反接", u"reverse-voltage"},
    {&LoadState::faultOV, u"OV", u"过压", u"over-voltage"},
    {&LoadState::faultOC, u"OC", u"过流", u"over-current"},
    {&LoadState::faultOP, u"OP", u"过功率", u"over-power"},
    {&LoadState::faultOT, u"OT", u"过温", u"over-temperature"},
};

} // namespace

QString commStatusText(bool ok, int language, bool stale)
{
    if (ok)
        return tr2(language, u"通信正常", u"Comm Sucessful");
    return stale ? tr2(language, u"通信等待...（读数已过时）", u"Comm Waiting... (readings stale)")
                 : tr2(language, u"通信等待...", u"Comm Waiting...");
}

bool MessageDlgCommFailed(const RequestEngine &engine, Dialogs &dialogs, int language)
{
    if (engine.commOk())
        return false;
    dialogs.showError(tr2(language, u"错误", u"Error"),
                      tr2(language, u"通讯失败，请排除故障后再试！",
                          u"Communction failed,please retry it after debugging."));
    return true;
}

bool protectionTripped(const LoadState &load)
{
    for (const Protection &p : kProtections) {
        if (load.*(p.flag))
            return true;
    }
    return false;
}

QString protectionStatusText(const LoadState &load, int language)
{
    QStringList tripped;
    for (const Protection &p : kProtections) {
        if (load.*(p.flag))
            tripped << QString::fromUtf16(language == LangChinese ? p.chinese : p.lamp);
    }
    if (tripped.isEmpty())
        return {};
    return language == LangChinese ? QStringLiteral("保护：") + tripped.join(u'、')
                                   : QStringLiteral("Protection: ") + tripped.join(QStringLiteral(", "));
}

QString protectionStopText(const LoadState &load, int language)
{
    QStringList tripped;
    for (const Protection &p : kProtections) {
        if (load.*(p.flag))
            tripped << QString::fromUtf16(language == LangChinese ? p.chinese : p.english);
    }
    return language == LangChinese
               ? QStringLiteral("已停止：%1保护动作").arg(tripped.join(u'、'))
               : QStringLiteral("Stopped: %1 protection tripped").arg(tripped.join(QStringLiteral(", ")));
}

QString setValueNotConfirmedText(const QString &modeName, const QString &value, int language)
{
    return language == LangChinese
               ? QStringLiteral("负载没有应答，设定值未写入；显示恢复为负载的设定：%1 %2。")
                     .arg(modeName, value)
               : QStringLiteral("The load did not answer: the set value was not written. The window shows "
                                "the load's setting again: %1 %2.")
                     .arg(modeName, value);
}

QString switchNotConfirmedText(const QString &label, int language)
{
    return language == LangChinese
               ? QStringLiteral("负载没有应答，未能切换到“%1”，开关保持原状态。").arg(label)
               : QStringLiteral("The load did not answer: \"%1\" was not set, the switch stays as it was.")
                     .arg(label);
}
