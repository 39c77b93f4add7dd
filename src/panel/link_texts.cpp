#include "panel/link_texts.h"

#include "common/dialogs.h"
#include "common/language.h"
#include "link/request_engine.h"

QString commStatusText(bool ok, int language)
{
    return ok ? tr2(language, u"通信正常", u"Comm Sucessful")
              : tr2(language, u"通信等待...", u"Comm Waiting...");
}

bool MessageDlgCommFailed(const RequestEngine &engine, Dialogs &dialogs, int language)
{
    if (engine.linkState().commOk)
        return false;
    dialogs.showError(tr2(language, u"错误", u"Error"),
                      tr2(language, u"通讯失败，请排除故障后再试！",
                          u"Communction failed,please retry it after debugging."));
    return true;
}
