#pragma once
// The program's texts. Every text is written in English in the sources, as the source text of a
// translate("Context", "English") call that lupdate finds; the Chinese texts live in
// translations/loadmon_zh_CN.ts, compiled by the build and carried in the program as a resource.
// A window names the language it shows, so it asks TextsIn(language) for its texts; the language
// switch also installs the Chinese translation in the application (QtTranslations), for Qt's own
// texts and for anything asking QCoreApplication::translate.

#include <QString>

class QTranslator;

class TextsIn
{
public:
    explicit TextsIn(int language) : m_language(language) {}

    // `sourceText` (English, UTF-8) in the language; a text the translation lacks stays English
    // (the translation check of the tests fails on it first).
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const;

private:
    int m_language;
};

// The program's Chinese translation, loaded once from the resources. isEmpty() when the resource is
// missing, which only a broken build causes; the texts are English then.
const QTranslator &ProgramChineseTranslation();
