#include "common/texts.h"

#include "common/language.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTexts, "loadmon.texts", QtInfoMsg)

const QTranslator &ProgramChineseTranslation()
{
    static QTranslator *const translator = [] {
        auto *t = new QTranslator;
        if (!t->load(QStringLiteral(":/i18n/loadmon_zh_CN.qm")))
            qCWarning(lcTexts)
                << "the Chinese texts (:/i18n/loadmon_zh_CN.qm) are missing; texts stay English";
        return t;
    }();
    return *translator;
}

QString TextsIn::translate(const char *context, const char *sourceText, const char *disambiguation,
                           int n) const
{
    if (m_language == LangChinese) {
        const QString chinese = ProgramChineseTranslation().translate(context, sourceText, disambiguation, n);
        if (!chinese.isEmpty())
            return chinese;
    }
    QString english = QString::fromUtf8(sourceText);
    if (n >= 0)
        english.replace(QStringLiteral("%n"), QString::number(n));
    return english;
}
