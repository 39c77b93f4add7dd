#include "config/file_io.h"

#include "config/config_log.h"

#include <QFile>
#include <QSaveFile>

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
    if (!file.commit()) {
        qCWarning(lcConfig) << "cannot replace" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace configio
