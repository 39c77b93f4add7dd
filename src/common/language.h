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

// The application's translators in the program's language: the program's own Chinese texts
// (common/texts.h) and Qt's, the standard buttons (OK, Cancel, Yes, No) and the file and print
// dialogs. Chinese installs both in the application, English removes them; installing or removing
// sends every window QEvent::LanguageChange. Qt's translation is qtbase_zh_CN.qm from `folder`
// (Debian's qt6-translations-l10n); when it cannot be loaded Qt's texts stay English and the
// program runs on, which is logged once.
class QtTranslations
{
public:
    explicit QtTranslations(QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    void apply(int language);
    bool isInstalled() const { return m_installed; }
    bool isProgramInstalled() const { return m_programInstalled; }

private:
    QString m_folder;
    QTranslator m_translator;
    QTranslator m_program;
    bool m_programInstalled = false;
    bool m_triedLoad = false;
    bool m_loaded = false;
    bool m_installed = false;
};
