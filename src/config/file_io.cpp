#include "config/file_io.h"

#include "config/config_log.h"

#include "common/part_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace configio {

std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcConfig) << "cannot open" << path << file.errorString();
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        qCWarning(lcConfig) << path << "is too large for a parameter file:" << file.size() << "bytes";
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcConfig) << "cannot read" << path << file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool replaceFile(const QString &path, const QByteArray &bytes)
{
    // The program's one way of saving: the part file, synced, renamed over the old file, the folder
    // synced after it.
    partfile::PartFile file(path);
    QString why;
    if (!file.open(&why)) {
        qCWarning(lcConfig) << "cannot write" << path << why;
        return false;
    }
    if (file.device().write(bytes) != bytes.size()) {
        qCWarning(lcConfig) << "cannot write" << path << file.device().errorString();
        return false;
    }
    if (!file.commit(&why)) {
        qCWarning(lcConfig) << "cannot replace" << path << why;
        return false;
    }
    return true;
}

int removeInterruptedReplacements(const QString &path)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + QLatin1Char('.');
    const auto isTemporaryName = [&prefix](const QString &name) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            return false;
        bool upper = false;
        bool lower = false;
        for (const QChar c : QStringView(name).sliced(prefix.size())) {
            if (c >= u'A' && c <= u'Z')
                upper = true;
            else if (c >= u'a' && c <= u'z')
                lower = true;
            else
                return false;
        }
        return upper && lower;
    };
    int removed = 0;
    const QDir folder = target.absoluteDir();
    if (QFile::remove(partfile::partPath(target.absoluteFilePath()))) {
        qCInfo(lcConfig) << "removed the part file an interrupted write left beside" << target.fileName();
        ++removed;
    }
    for (const QString &name :
         folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden)) {
        if (isTemporaryName(name) && QFile::remove(folder.filePath(name))) {
            qCInfo(lcConfig) << "removed" << name << "left by an interrupted write";
            ++removed;
        }
    }
    return removed;
}

} // namespace configio
