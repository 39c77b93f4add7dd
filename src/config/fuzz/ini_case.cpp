#include "config/fuzz/ini_case.h"

#include "config/ini_document.h"
#include "config/ini_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <optional>

namespace {

QString foldedPair(const IniDocument::KeyRef &ref)
{
    return ref.section.trimmed().toCaseFolded() + QChar(u'\n') + ref.key.trimmed().toCaseFolded();
}

std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

QString checkIniCase(const QByteArray &bytes, const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("case.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QStringLiteral("cannot prepare the file");
    }

    const IniDocument doc = IniDocument::parse(bytes);
    if (doc.serialize() != bytes)
        return QStringLiteral("an unchanged document is not written back byte for byte");

    const IniFile ini(path);
    const QList<IniDocument::KeyRef> keys = doc.keys();
    QHash<QString, QString> before;
    for (const IniDocument::KeyRef &ref : keys) {
        const std::optional<QString> value = ini.value(ref.section, ref.key);
        if (!value)
            return QStringLiteral("listed key %1/%2 does not read").arg(ref.section, ref.key);
        if (value->size() > IniFile::MaxValueLength)
            return QStringLiteral("value longer than the buffer");
        before.insert(foldedPair(ref), *value);
    }

    const size_t hash = qHash(bytes);
    IniDocument::KeyRef target{QStringLiteral("FuzzSection"), QStringLiteral("FuzzKey")};
    if (!keys.isEmpty() && hash % 4 != 0)
        target = keys.at(static_cast<qsizetype>(hash % static_cast<size_t>(keys.size())));
    const QString value = QStringLiteral("v%1").arg(hash % 1000000);
    const bool storable = IniDocument::isValidSection(target.section) && IniDocument::isValidKey(target.key);

    IniFile writer(path);
    if (writer.writeString(target.section, target.key, value) != storable)
        return QStringLiteral("write of %1/%2 answered against its name's storability")
            .arg(target.section, target.key);
    if (!storable)
        return fileBytes(path) == bytes ? QString() : QStringLiteral("a refused write changed the file");
    if (writer.readString(target.section, target.key, {}) != value)
        return QStringLiteral("the writer does not read its own value back");

    const IniFile reread(path);
    if (reread.readString(target.section, target.key, {}) != value)
        return QStringLiteral("written key %1/%2 does not read back").arg(target.section, target.key);
    for (const IniDocument::KeyRef &ref : keys) {
        if (foldedPair(ref) == foldedPair(target))
            continue;
        if (reread.value(ref.section, ref.key) != before.value(foldedPair(ref)))
            return QStringLiteral("key %1/%2 changed").arg(ref.section, ref.key);
    }
    const qsizetype grown = IniDocument::parse(*fileBytes(path)).keys().size() - keys.size();
    if (grown != 0 && grown != 1)
        return QStringLiteral("the number of keys changed by %1").arg(grown);
    return {};
}
