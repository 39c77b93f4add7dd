#include "config/fuzz/ini_case.h"

#include "config/ini_document.h"
#include "config/ini_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace {

QString foldedPair(const IniDocument::KeyRef &ref)
{
    return ref.section.trimmed().toCaseFolded() + QChar(u'\n') + ref.key.trimmed().toCaseFolded();
}

// The text the reader sees: the bytes themselves, or for a file with a UTF-16 byte order mark its
// text in UTF-8; nothing for UTF-16 that does not come back unchanged (such a file reads as empty and
// refuses writes).
std::optional<QByteArray> readerText(const QByteArray &bytes)
{
    const bool little = bytes.startsWith("\xFF\xFE");
    if (!little && !bytes.startsWith("\xFE\xFF"))
        return bytes;
    const auto encoding = little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    QStringDecoder decoder(encoding,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QByteArray utf8 = QString(decoder.decode(QByteArrayView(bytes).sliced(2))).toUtf8();
    QStringEncoder encoder(encoding, QStringEncoder::Flag::Stateless);
    const QByteArray back = encoder.encode(IniDocument::decode(utf8));
    if (decoder.hasError() || bytes.first(2) + back != bytes)
        return std::nullopt;
    return utf8;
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

    const std::optional<QByteArray> text = readerText(bytes);
    if (!text) {
        IniFile refused(path);
        if (refused.writeString(QStringLiteral("FuzzSection"), QStringLiteral("FuzzKey"),
                                QStringLiteral("v")))
            return QStringLiteral("UTF-16 that does not come back was written");
        return fileBytes(path) == bytes ? QString() : QStringLiteral("a refused write changed the file");
    }
    const IniDocument doc = IniDocument::parse(*text);
    if (doc.serialize() != *text)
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
    // UTF-16 stays UTF-16, UTF-8 stays UTF-8.
    const QByteArray written = fileBytes(path).value_or(QByteArray());
    const std::optional<QByteArray> after = readerText(written);
    if (!after || (*text != bytes) != (*after != written))
        return QStringLiteral("the write changed the file's encoding");
    const qsizetype grown = IniDocument::parse(*after).keys().size() - keys.size();
    if (grown != 0 && grown != 1)
        return QStringLiteral("the number of keys changed by %1").arg(grown);
    return {};
}
