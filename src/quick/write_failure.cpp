#include "quick/write_failure.h"

#include "common/app_context.h"
#include "common/dialogs.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "quick/quick_set_texts.h"

void reportWriteFailure(AppContext &context)
{
    const QuickSetTexts &texts = quickSetTexts(context.session.Language);
    context.dialogs.showError(texts.errorCaption, texts.writeFailed.arg(context.params.iniPath()));
}
