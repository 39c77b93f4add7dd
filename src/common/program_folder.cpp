#include "common/program_folder.h"

#include "delivered_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcFolder, "loadmon.folder", QtInfoMsg)

namespace {

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// Copies `source` to `target` unless `target` exists. The copy gets the permissions of a file the
// program makes (read and write as far as the umask allows), not the installed template's, and is
// always writable by its owner: a template installed read-only still has to take records.
bool copyMissing(const QString &source, const QString &target, QString *error)
{
    if (QFileInfo::exists(target))
        return false;
    QFile from(source);
    if (!from.copy(target)) {
        *error = QStringLiteral("cannot copy %1 to %2: %3").arg(source, target, from.errorString());
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(target).constData(), (0666 & ~mask) | 0600);
    return true;
}

} // namespace

QString userDataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
}

ProgramFolders setUpProgramFolders(const QString &executableDir, const QString &deliveredFromBin,
                                   const QString &dataHome, const QStringList &templates)
{
    ProgramFolders folders;
    const QString exeDir = cleanAbsolute(executableDir);
    const QString installed = cleanAbsolute(QDir(exeDir).filePath(deliveredFromBin));
    const bool isInstalled =
        !deliveredFromBin.isEmpty() && installed != exeDir && QFileInfo(installed).isDir();
    folders.delivered = isInstalled ? installed : exeDir;

    // An installed program keeps nothing in bin/, even where its user may write there (root, or
    // a staging root): that folder is shared by every user of the machine.
    if (!isInstalled && QFileInfo(exeDir).isWritable()) {
        folders.own = exeDir;
        folders.besideExecutable = true;
        return folders;
    }

    folders.besideExecutable = false;
    folders.own = cleanAbsolute(QDir(dataHome).filePath(QStringLiteral("loadmon")));
    if (!QDir().mkpath(folders.own)) {
        folders.error = QStringLiteral("cannot create the folder %1").arg(folders.own);
        return folders;
    }
    for (const QString &name : templates) {
        const QString source = QDir(folders.delivered).filePath(name);
        if (!QFileInfo(source).isFile())
            continue;
        QString error;
        if (copyMissing(source, QDir(folders.own).filePath(name), &error))
            folders.copied << name;
        else if (!error.isEmpty())
            folders.error = error;
    }
    return folders;
}

QStringList deliveredTemplates()
{
    return QStringList{LOADMON_DATA_TEMPLATES};
}

const ProgramFolders &programFolders()
{
    static const ProgramFolders folders = [] {
        ProgramFolders f =
            setUpProgramFolders(QCoreApplication::applicationDirPath(), QStringLiteral(LOADMON_DATA_FROM_BIN),
                                userDataHome(), deliveredTemplates());
        if (f.besideExecutable)
            qCInfo(lcFolder).noquote() << "data folder" << f.own << "(beside the executable)";
        else
            qCInfo(lcFolder).noquote() << "data folder" << f.own << "(the user's data folder)";
        for (const QString &name : std::as_const(f.copied))
            qCInfo(lcFolder).noquote() << "copied the template" << name << "from" << f.delivered;
        if (!f.error.isEmpty())
            qCWarning(lcFolder).noquote() << f.error;
        return f;
    }();
    return folders;
}

QString ProgramFolder()
{
    return programFolders().own;
}
