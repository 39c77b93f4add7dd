/*
 * Writes a file under "<name>.part" and makes it the real file by one rename. PartFile opens the
 * part file truncated and unbuffered. finish flushes it, fsyncs it, closes it and marks it kept.
 * putInPlace renames it over the target with the old file's permissions, then fsyncs the folder.
 * The order is open, writes to device(), then finish and putInPlace, or commit for both. A
 * PartFile dropped without a successful finish deletes its part file.
 */
#include "common/part_file.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace partfile {

namespace {

bool fail(QString *error, const QString &why)
{
    // The error text is optional. fail always returns false so callers can return it directly.
    if (error != nullptr)
        *error = why;
    return false;
}

bool syncDescriptor(int fd)
{
    // Descriptors that cannot be synced at all report EINVAL or ENOTSUP, and these count as
    // synced. Any other failure does not.
    return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

} // namespace

QString partPath(const QString &path)
{
    return path + QStringLiteral(".part");
}

bool sync(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(partPath(path));
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("%1: %2").arg(partPath(path), qt_error_string(errno)));
    const bool synced = syncDescriptor(fd);
    // errno is saved before close, which may overwrite it.
    const int why = errno;
    ::close(fd);
    if (!synced)
        return fail(error, QStringLiteral("%1: %2").arg(partPath(path), qt_error_string(why)));
    return true;
}

bool putInPlace(const QString &path, QString *error)
{
    const QString part = partPath(path);
    const QFileInfo previous(path);
    if (previous.exists())
        QFile::setPermissions(part, previous.permissions());
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString why = qt_error_string(errno);
        // A refused rename removes the part file, so the target stays as it was and no half-placed
        // copy remains.
        QFile::remove(part);
        return fail(error, QStringLiteral("%1 could not be replaced: %2").arg(path, why));
    }
    // The rename is an entry of the folder: only syncing the folder puts it on the disk.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || !syncDescriptor(fd)) {
        const QString why = qt_error_string(errno);
        if (fd >= 0)
            ::close(fd);
        return fail(error, QStringLiteral("%1: the folder could not be synced: %2").arg(path, why));
    }
    ::close(fd);
    return true;
}

void discard(const QString &path)
{
    QFile::remove(partPath(path));
}

PartFile::PartFile(const QString &path) : m_path(path), m_file(partPath(path)) {}

PartFile::~PartFile()
{
    if (m_file.isOpen())
        m_file.close();
    // m_kept is false after an unfinished or failed write, so the part file goes. After finish it
    // stays for putInPlace.
    if (!m_kept)
        m_file.remove();
}

bool PartFile::open(QString *error)
{
    // Unbuffered: a short write shows in write()'s answer, not in a flush nobody checks.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(error, QStringLiteral("%1: %2").arg(m_path, m_file.errorString()));
    return true;
}

bool PartFile::finish(QString *error)
{
    if (!m_file.isOpen())
        return fail(error, QStringLiteral("%1: not written").arg(m_path));
    if (!m_file.flush() || !syncDescriptor(m_file.handle())) {
        // A failed fsync leaves QFile with no error of its own, so errno explains it.
        const QString why =
            m_file.error() != QFileDevice::NoError ? m_file.errorString() : qt_error_string(errno);
        m_file.close();
        return fail(error, QStringLiteral("%1: %2").arg(m_path, why));
    }
    m_file.close();
    m_kept = true;
    return true;
}

bool PartFile::commit(QString *error)
{
    if (!finish(error))
        return false;
    m_kept = false; // putInPlace removes a part file it could not rename
    const bool placed = putInPlace(m_path, error);
    // After putInPlace no part file is left to remove: the rename moved it, or a refused rename
    // deleted it.
    m_kept = true;
    return placed;
}

} // namespace partfile
