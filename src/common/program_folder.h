#pragma once
// The program's own folder: where it keeps syscfg.ini, the record folders Test/ and Battery/, and
// where the file dialogs for exports, parameter sets and plot files start.
//
// A program run from a writable folder of its own (the build folder, a portable copy) keeps all of
// this beside its executable. An installed program (its files in <prefix>/share/loadmon beside
// <prefix>/bin) or one in a folder this user cannot write keeps it in the user's data folder,
// $XDG_DATA_HOME/loadmon (by default ~/.local/share/loadmon): created on first start, with the
// record database templates copied there from the delivered files whenever one is missing.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcFolder)

struct ProgramFolders
{
    QString own;                  // the program's own folder, absolute, without a trailing separator
    QString delivered;            // where the files delivered with the program lie: templates, help files
    bool besideExecutable = true; // `own` is the executable's folder
    QStringList copied;           // templates copied into `own` by this start
    QString error;                // empty, or why `own` could not be made ready
};

// The root of a user's data folders: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share (a relative XDG_DATA_HOME is ignored, as the XDG rules say).
QString userDataHome();

// Chooses the folders for an executable in `executableDir` whose delivered files, if installed,
// lie in `executableDir`/`deliveredFromBin`, and makes the own folder ready: when it is the user's
// folder (`dataHome`/loadmon) it is created if missing, and each name of `templates` present in
// the delivered folder and missing in the own folder is copied there, writable by its owner.
// Existing files are never replaced.
ProgramFolders setUpProgramFolders(const QString &executableDir, const QString &deliveredFromBin,
                                   const QString &dataHome, const QStringList &templates);

// The folders of this run: set up on the first call from the running executable, the
// environment and the templates the build delivers, logged once (category loadmon.folder), and
// the same for the rest of the run. Needs the QCoreApplication.
const ProgramFolders &programFolders();

// programFolders().own: the folder syscfg.ini, Test/, Battery/ and the operator's files live in.
QString ProgramFolder();

// The record database templates the build delivers beside the executable and installs with the
// program (see LOADMON_DATA_TEMPLATES in the top-level CMakeLists.txt).
QStringList deliveredTemplates();
