#pragma once
// Which language the program speaks: 0 Chinese, 1 English.

#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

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

// Qt's own texts in the program's language: the standard buttons (OK, Cancel, Yes, No) and the
// file and print dialogs. Chinese installs Qt's Chinese translation (qtbase_zh_CN.qm from `folder`,
// Debian's qt6-translations-l10n) in the application, English removes it. When the translation
// cannot be loaded Qt's texts stay English and the program runs on; that is logged once.
class QtTranslations
{
public:
    explicit QtTranslations(QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    void apply(int language);
    bool isInstalled() const { return m_installed; }

private:
    QString m_folder;
    QTranslator m_translator;
    bool m_triedLoad = false;
    bool m_loaded = false;
    bool m_installed = false;
};
