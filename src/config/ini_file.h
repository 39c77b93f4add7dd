#pragma once
// One INI file on disk with the private-profile semantics the program relies on:
// - a key that is missing, in a missing section or a missing file, reads as the caller's default;
// - a text value is read into a 30-character buffer, so at most 29 characters come back;
// - an integer is the decimal number at the start of the value (optional sign, then digits; no digit
//   gives 0); an empty value reads as the default, like a missing one;
// - section and key names compare without regard to case;
// - writing a key replaces its value in its line or adds it after the last key of its section; a
//   missing section is added at the end of the file, a missing file is created.
// Each write has reached the disk when it returns true. The file is replaced as a whole through a
// temporary file, so a crash never leaves it torn, and a failed write leaves it as it was.
//
// A file that starts with a UTF-16 byte order mark is read and written as UTF-16 in its byte order;
// one that would not come back unchanged through that (a lone surrogate, an odd length) counts as
// unreadable, so no UTF-8 line is ever added to a UTF-16 file.
//
// The file is read once and kept in memory while it stays unchanged on disk (same inode, size and
// modification time); a change by anyone else is picked up by the next call. A file that exists but
// cannot be read reads as defaults and refuses every write, so that its content is never replaced by
// the few keys of one write.

#include "config/ini_document.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class IniFile
{
public:
    static constexpr int MaxValueLength = 29;

    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };

    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    // The value (at most MaxValueLength characters), or nothing when the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // The value as stored, not cut: what value() would lose of it is seen here.
    std::optional<QString> storedValue(const QString &section, const QString &key) const;
    bool contains(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    int readInt(const QString &section, const QString &key, int defaultValue) const;

    // Each call is one replacement of the file. False when the file could not be written (it is
    // then unchanged) or a section or key name cannot be stored (nothing is written).
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeSection(const QString &section, const QList<QPair<QString, QString>> &keyValues);
    bool writeEntries(const QList<Entry> &entries);

    // The value text cut to MaxValueLength characters (a surrogate pair is never split).
    static QString cutToBuffer(const QString &text);
    // The decimal number at the start of text: blanks, an optional sign, digits; 0 without a digit.
    // Numbers beyond the int range give its nearest end.
    static int intFromText(const QString &text);
    // The same for 64 bits: numbers beyond the qint64 range give its nearest end.
    static qint64 int64FromText(const QString &text);

private:
    enum class State { Unknown, Missing, Loaded, Unreadable };
    enum class Encoding { Utf8, Utf16Le, Utf16Be };

    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 mtimeSec = 0;
        qint64 mtimeNsec = 0;
        bool operator==(const Stamp &) const = default;
    };

    void refresh() const;
    // The file's bytes as UTF-8 for the document (m_encoding set from its byte order mark), or
    // nothing for UTF-16 that would not be written back as it is.
    std::optional<QByteArray> utf8Of(const QByteArray &bytes) const;
    // The document's UTF-8 as the file's bytes, in the file's encoding.
    QByteArray fileBytesOf(const QByteArray &utf8) const;

    QString m_path;
    mutable IniDocument m_doc;
    mutable State m_state = State::Unknown;
    mutable Encoding m_encoding = Encoding::Utf8;
    mutable Stamp m_stamp;
};
