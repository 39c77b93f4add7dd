/*
 * Picks the program's language from the system locale or the operator's choice. When the language
 * changes, it installs or removes the Chinese translators.
 */
#include "common/language.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLanguage, "loadmon.language", QtInfoMsg)

int GetSysLanguage(int autoDetectLanguage, int manualLanguage, const QLocale &systemLocale)
{
    if (autoDetectLanguage != 0) {
        // Only simplified Chinese for China counts. Taiwan, Hong Kong and traditional script all
        // fall to English.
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

QtTranslations::QtTranslations(QString folder) : m_folder(std::move(folder)) {}

void QtTranslations::apply(int language)
{
    // Only translators this object installed are removed, and the flags are reset so a later
    // switch back to Chinese installs them again.
    if (language != LangChinese) {
        if (m_installed)
            QCoreApplication::removeTranslator(&m_translator);
        if (m_programInstalled)
            QCoreApplication::removeTranslator(&m_program);
        m_installed = false;
        m_programInstalled = false;
        return;
    }
    // The program's translation is loaded only while it is still empty, so a failed load is tried
    // again at the next Chinese apply.
    if (!m_programInstalled &&
        (!m_program.isEmpty() || m_program.load(QStringLiteral(":/i18n/loadmon_zh_CN.qm"))))
        m_programInstalled = QCoreApplication::installTranslator(&m_program);
    // Qt's file is tried once per object: a missing file warns once, and later switches do not
    // search again.
    if (!m_triedLoad) {
        m_triedLoad = true;
        m_loaded = m_translator.load(QStringLiteral("qtbase_zh_CN"), m_folder);
        if (!m_loaded)
            qCWarning(lcLanguage).noquote()
                << "Qt's Chinese texts (qtbase_zh_CN.qm) not found in" << m_folder
                << "- standard buttons and dialogs stay English (package qt6-translations-l10n)";
    }
    // The flag keeps the same translator from being installed twice.
    if (m_loaded && !m_installed)
        m_installed = QCoreApplication::installTranslator(&m_translator);
}
