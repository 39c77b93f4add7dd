#include "config/ini_file.h"

#include "config/config_log.h"
#include "config/file_io.h"

#include <QFile>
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
    if (!bytes) {
        m_doc = IniDocument();
        m_state = State::Unreadable;
        return;
    }
    m_doc = IniDocument::parse(*bytes);
    m_state = State::Loaded;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    refresh();
    const std::optional<QByteArray> raw = m_doc.value(section, key);
    if (!raw)
        return std::nullopt;
    return cutToBuffer(QString::fromUtf8(*raw));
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

    if (!configio::replaceFile(m_path, next.serialize()))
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
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        magnitude = std::min(limit, magnitude * 10 + (text.at(i).unicode() - u'0'));
    if (negative)
        return static_cast<int>(-magnitude);
    return static_cast<int>(std::min<qint64>(magnitude, std::numeric_limits<int>::max()));
}
