#pragma once
// The manual: one HTML page per window and task, in a folder per language, delivered with the
// program (help/<language>/ beside the executable in the build folder or a portable copy,
// share/loadmon/help/<language>/ when installed). The page names are the same in both languages.

#include <QString>
#include <QStringList>

namespace help {

inline const QString Index = QStringLiteral("index");
inline const QString FrontPanel = QStringLiteral("front-panel");
inline const QString QuickSet = QStringLiteral("quick-set");
inline const QString Program = QStringLiteral("program");
inline const QString AutoTest = QStringLiteral("autotest");
inline const QString Battery = QStringLiteral("battery");
inline const QString Query = QStringLiteral("query");
inline const QString Plot = QStringLiteral("plot");
inline const QString Config = QStringLiteral("config");

// Every page of the manual, index first.
QStringList pages();

// The folder name of a language's manual: "zh_CN" for Chinese, "en" for English.
QString languageFolder(int language);

// `deliveredFolder`/help/<language>/<page>.html.
QString pagePath(const QString &deliveredFolder, int language, const QString &page);

// The page in the delivered files of this run (programFolders().delivered).
QString pagePath(int language, const QString &page);

} // namespace help
