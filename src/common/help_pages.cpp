/*
 * Lists the manual's page names, and builds a page's file path from the delivered folder, the
 * language's folder and the page name.
 */
#include "common/help_pages.h"

#include "common/language.h"
#include "common/program_folder.h"

#include <QDir>

namespace help {

QStringList pages()
{
    return {Index,
            QStringLiteral("first-start"),
            FrontPanel,
            QuickSet,
            Program,
            AutoTest,
            Battery,
            Query,
            Plot,
            Config,
            QStringLiteral("loadctl"),
            QStringLiteral("real-load"),
            QStringLiteral("messages")};
}

QString languageFolder(int language)
{
    // Any language other than Chinese, LangNone included, reads the English manual.
    return language == LangChinese ? QStringLiteral("zh_CN") : QStringLiteral("en");
}

QString pagePath(const QString &deliveredFolder, int language, const QString &page)
{
    // Example: English and "battery" give "<delivered>/help/en/battery.html".
    return QDir(deliveredFolder)
        .filePath(QStringLiteral("help/%1/%2.html").arg(languageFolder(language), page));
}

QString pagePath(int language, const QString &page)
{
    return pagePath(programFolders().delivered, language, page);
}

} // namespace help
