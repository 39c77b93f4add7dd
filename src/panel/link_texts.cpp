#include "panel/link_texts.h"

#include "common/dialogs.h"
#include "common/language.h"
#include "common/texts.h"
#include "link/request_engine.h"

#include <QCoreApplication>

namespace {

struct Protection
{
    bool LoadState::*flag;
    // The lamp's caption, which the English status line shows, and the protection's name; in
    // Chinese both read as the protection's name.
    const char *lamp;
    const char *name;
};

// In the order of the lamp column.
const Protection kProtections[] = {
    {&LoadState::faultRV, QT_TRANSLATE_NOOP("Link", "RV"), QT_TRANSLATE_NOOP("Link", "reverse-voltage")},
    {&LoadState::faultOV, QT_TRANSLATE_NOOP("Link", "OV"), QT_TRANSLATE_NOOP("Link", "over-voltage")},
    {&LoadState::faultOC, QT_TRANSLATE_NOOP("Link", "OC"), QT_TRANSLATE_NOOP("Link", "over-current")},
    {&LoadState::faultOP, QT_TRANSLATE_NOOP("Link", "OP"), QT_TRANSLATE_NOOP("Link", "over-power")},
    {&LoadState::faultOT, QT_TRANSLATE_NOOP("Link", "OT"), QT_TRANSLATE_NOOP("Link", "over-temperature")},
};

// The tripped protections, each as `text` of it says, joined as a list of the language.
template <typename Text> QString trippedList(const LoadState &load, int language, Text text)
{
    const TextsIn in(language);
    QStringList tripped;
    for (const Protection &p : kProtections) {
        if (load.*(p.flag))
            tripped << in.translate("Link", text(p));
    }
    return tripped.join(in.translate("Link", ", ", "list separator"));
}

} // namespace

QString commStatusText(bool ok, int language, bool stale)
{
    if (ok)
        return TextsIn(language).translate("Link", "Comm Sucessful");
    return stale ? TextsIn(language).translate("Link", "Comm Waiting... (readings stale)")
                 : TextsIn(language).translate("Link", "Comm Waiting...");
}

bool MessageDlgCommFailed(const RequestEngine &engine, Dialogs &dialogs, int language)
{
    if (engine.commOk())
        return false;
    dialogs.showError(
        TextsIn(language).translate("Link", "Error"),
        TextsIn(language).translate("Link", "Communction failed,please retry it after debugging."));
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
    const QString tripped = trippedList(load, language, [](const Protection &p) { return p.lamp; });
    if (tripped.isEmpty())
        return {};
    return TextsIn(language).translate("Link", "Protection: %1").arg(tripped);
}

QString protectionStopText(const LoadState &load, int language)
{
    const QString tripped = trippedList(load, language, [](const Protection &p) { return p.name; });
    return TextsIn(language).translate("Link", "Stopped: %1 protection tripped").arg(tripped);
}

QString setValueNotConfirmedText(const QString &modeName, const QString &value, int language)
{
    return TextsIn(language)
        .translate("Link", "The load did not answer: the set value was not written. The window shows "
                           "the load's setting again: %1 %2.")
        .arg(modeName, value);
}

QString switchNotConfirmedText(const QString &label, int language)
{
    return TextsIn(language)
        .translate("Link", "The load did not answer: \"%1\" was not set, the switch stays as it was.")
        .arg(label);
}
