#include "common/language.h"

int GetSysLanguage(int autoDetectLanguage, int manualLanguage, const QLocale &systemLocale)
{
    if (autoDetectLanguage != 0) {
        const bool prc = systemLocale.language() == QLocale::Chinese &&
                         systemLocale.territory() == QLocale::China &&
                         systemLocale.script() != QLocale::TraditionalHanScript;
        return prc ? LangChinese : LangEnglish;
    }
    return manualLanguage == 0 ? LangChinese : LangEnglish;
}

QString ResistanceUnitText(int language)
{
    return language == LangChinese ? QStringLiteral("Ω") : QStringLiteral("Oh");
}
