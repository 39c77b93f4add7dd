#include "quick/write_failure.h"

#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/language.h"
#include "common/session.h"
#include "config/parameter_file.h"

void reportWriteFailure(AppContext &context)
{
    const int language = context.session.Language;
    context.dialogs.showError(
        tr2(language, u"错误", u"Error"),
        tr2(language, u"参数文件写入失败：%1", u"The parameter file could not be written: %1")
            .arg(context.params.iniPath()));
}
