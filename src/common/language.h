#pragma once
// Which language the program speaks: 0 Chinese, 1 English.

#include <QLocale>
#include <QString>

enum Language : int { LangChinese = 0, LangEnglish = 1, LangNone = 2 };

// Automatic detection takes Chinese only for the locale of the People's Republic of China;
// otherwise the manual choice decides (0 Chinese, anything else English).
int GetSysLanguage(int autoDetectLanguage, int manualLanguage,
                   const QLocale &systemLocale = QLocale::system());

// "Ω" in Chinese, "Oh" in English: the unit shown wherever a resistance is.
QString ResistanceUnitText(int language);

// Picks the text of the language from a pair (Chinese, English).
inline QString tr2(int language, const char16_t *chinese, const char16_t *english)
{
    return QString::fromUtf16(language == LangChinese ? chinese : english);
}
