#include "config/file_io.h"

#include "config/config_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    QSaveFile file(path);
    // Unbuffered, so that a short write shows in write()'s answer: with Qt's buffer a failing flush
    // inside commit() goes unnoticed and a truncated file would replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCWarning(lcConfig) << "cannot write" << path << file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        qCWarning(lcConfig) << "cannot write" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    // QSaveFile syncs the file itself but ignores a failure; the new content must be on the disk
    // before its name replaces the old file.
    if (::fsync(file.handle()) != 0) {
        qCWarning(lcConfig) << "cannot flush" << path << "to the disk:" << qt_error_string(errno);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCWarning(lcConfig) << "cannot replace" << path << file.errorString();
        return false;
    }
    // The rename is an entry of the folder: only syncing the folder puts it on the disk.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)) {
        qCWarning(lcConfig) << "cannot flush the folder of" << path
                            << "to the disk:" << qt_error_string(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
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
