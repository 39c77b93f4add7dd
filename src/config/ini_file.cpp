#include "config/ini_file.h"

#include "config/config_log.h"
#include "config/file_io.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>

namespace {

enum class StatResult { Exists, Missing, Failed };

StatResult statFile(const QString &path, struct stat *st)
{
    if (::stat(QFile::encodeName(path).constData(), st) == 0)
        return StatResult::Exists;
    return (errno == ENOENT || errno == ENOTDIR) ? StatResult::Missing : StatResult::Failed;
}

const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

QStringConverter::Encoding utf16Of(bool littleEndian)
{
    return littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

void IniFile::refresh() const
{
    struct stat st = {};
    switch (statFile(m_path, &st)) {
    case StatResult::Missing:
        if (m_state != State::Missing) {
            m_doc = IniDocument();
            m_state = State::Missing;
            m_encoding = Encoding::Utf8;
            m_stamp = Stamp{};
        }
        return;
    case StatResult::Failed:
        if (m_state != State::Unreadable)
            qCWarning(lcConfig) << "cannot reach" << m_path;
        m_doc = IniDocument();
        m_state = State::Unreadable;
        m_stamp = Stamp{};
        return;
    case StatResult::Exists:
        break;
    }

    const Stamp stamp{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino),
                      static_cast<qint64>(st.st_size), static_cast<qint64>(st.st_mtim.tv_sec),
                      static_cast<qint64>(st.st_mtim.tv_nsec)};
    if ((m_state == State::Loaded || m_state == State::Unreadable) && stamp == m_stamp)
        return;

    m_stamp = stamp;
    const std::optional<QByteArray> bytes =
        S_ISREG(st.st_mode) ? configio::readWholeFile(m_path) : std::nullopt;
    std::optional<QByteArray> text;
    if (bytes)
        text = utf8Of(*bytes);
    if (!text) {
        m_doc = IniDocument();
        m_state = State::Unreadable;
        return;
    }
    m_doc = IniDocument::parse(*text);
    m_state = State::Loaded;
}

std::optional<QByteArray> IniFile::utf8Of(const QByteArray &bytes) const
{
    const bool littleEndian = bytes.startsWith(kUtf16LeBom);
    if (!littleEndian && !bytes.startsWith(kUtf16BeBom)) {
        m_encoding = Encoding::Utf8;
        return bytes;
    }
    m_encoding = littleEndian ? Encoding::Utf16Le : Encoding::Utf16Be;
    const QByteArrayView body = QByteArrayView(bytes).sliced(2);
    QStringDecoder decoder(utf16Of(littleEndian),
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(body);
    if (decoder.hasError() || fileBytesOf(text.toUtf8()) != bytes) {
        qCWarning(lcConfig) << m_path
                            << "is UTF-16 text that does not convert without loss; it is read as empty and "
                               "never written";
        return std::nullopt;
    }
    return text.toUtf8();
}

QByteArray IniFile::fileBytesOf(const QByteArray &utf8) const
{
    if (m_encoding == Encoding::Utf8)
        return utf8;
    const bool littleEndian = m_encoding == Encoding::Utf16Le;
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QStringEncoder encoder(utf16Of(littleEndian), QStringEncoder::Flag::Stateless);
    const QString text = decoder.decode(utf8);
    const QByteArray body = encoder.encode(text);
    return (littleEndian ? kUtf16LeBom : kUtf16BeBom) + body;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    refresh();
    const std::optional<QByteArray> raw = m_doc.value(section, key);
    if (!raw)
        return std::nullopt;
    return cutToBuffer(IniDocument::decode(*raw));
}

std::optional<QString> IniFile::storedValue(const QString &section, const QString &key) const
{
    refresh();
    const std::optional<QByteArray> raw = m_doc.value(section, key);
    if (!raw)
        return std::nullopt;
    return IniDocument::decode(*raw);
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    refresh();
    return m_doc.value(section, key).has_value();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // The default goes through the same buffer as a stored value.
    return value(section, key).value_or(cutToBuffer(defaultValue));
}

int IniFile::readInt(const QString &section, const QString &key, int defaultValue) const
{
    const std::optional<QString> text = value(section, key);
    if (!text || text->isEmpty())
        return defaultValue;
    return intFromText(*text);
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeEntries({Entry{section, key, value}});
}

bool IniFile::writeSection(const QString &section, const QList<QPair<QString, QString>> &keyValues)
{
    QList<Entry> entries;
    entries.reserve(keyValues.size());
    for (const auto &kv : keyValues)
        entries.append(Entry{section, kv.first, kv.second});
    return writeEntries(entries);
}

bool IniFile::writeEntries(const QList<Entry> &entries)
{
    for (const Entry &entry : entries) {
        if (!IniDocument::isValidSection(entry.section) || !IniDocument::isValidKey(entry.key)) {
            qCWarning(lcConfig) << "not a storable name:" << entry.section << entry.key;
            return false;
        }
    }

    refresh();
    if (m_state == State::Unreadable) {
        qCWarning(lcConfig) << "not writing" << m_path << "because its content could not be read";
        return false;
    }

    IniDocument next = m_doc;
    bool changed = false;
    for (const Entry &entry : entries)
        changed =
            next.setValue(entry.section, entry.key, entry.value) == IniDocument::Edit::Changed || changed;
    if (!changed)
        return true;

    if (!configio::replaceFile(m_path, fileBytesOf(next.serialize())))
        return false;

    m_doc = std::move(next);
    // The next call compares against the file we just wrote; if it cannot be seen, read it again.
    struct stat st = {};
    if (statFile(m_path, &st) == StatResult::Exists) {
        m_stamp = Stamp{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino),
                        static_cast<qint64>(st.st_size), static_cast<qint64>(st.st_mtim.tv_sec),
                        static_cast<qint64>(st.st_mtim.tv_nsec)};
        m_state = State::Loaded;
    } else {
        m_state = State::Unknown;
    }
    return true;
}

QString IniFile::cutToBuffer(const QString &text)
{
    if (text.size() <= MaxValueLength)
        return text;
    qsizetype length = MaxValueLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

int IniFile::intFromText(const QString &text)
{
    return static_cast<int>(std::clamp<qint64>(int64FromText(text), std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

qint64 IniFile::int64FromText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max()) + 1;
    quint64 magnitude = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        const quint64 digit = text.at(i).unicode() - u'0';
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (negative)
        return magnitude >= limit ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
    return static_cast<qint64>(std::min<quint64>(magnitude, limit - 1));
}
