#pragma once
// Raw file access for the parameter file tests: what is on disk, byte for byte.

#include <QByteArray>
#include <QFile>
#include <QString>

inline bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The content, or a null QByteArray when the file cannot be read.
inline QByteArray readRaw(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    return bytes.isNull() ? QByteArray("") : bytes;
}
