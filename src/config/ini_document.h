#pragma once
// The text of one INI file held as lines, with the lookups and edits of the private-profile
// functions. Every line the program does not change is written back byte for byte: comments, blank
// lines, unknown lines, line endings, a UTF-8 byte order mark, bytes that are not valid UTF-8.
//
// Reading rules: a section starts at a line whose first non-blank character is '[' and which holds a
// ']' (the name is the text up to the last ']', trimmed); a key line is any other line with an '='
// whose text before it, trimmed, is not empty and does not start with ';' or '#'. Key and value are
// trimmed; a value ends at a NUL byte. Names compare without regard to case. Lines before the first
// section belong to no section. When a section name or a key repeats, the first one counts, for
// reading and for writing, as with the system's profile functions.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class IniDocument
{
public:
    enum class Edit { Unchanged, Changed, Rejected };

    struct KeyRef
    {
        QString section;
        QString key;
    };

    static IniDocument parse(const QByteArray &bytes);
    QByteArray serialize() const;

    // The trimmed value text, or nothing when the section or the key is missing.
    std::optional<QByteArray> value(const QString &section, const QString &key) const;

    // Replaces the key's value in its line, or adds the key after the last key of its section, or
    // adds the section at the end of the document. A value that already reads back as `value` leaves
    // the document as it is. Line breaks and NULs in the value become blanks, because they would
    // split the line. Rejected for a name that cannot be written as one (see isValidSection/Key).
    Edit setValue(const QString &section, const QString &key, const QString &value);

    // Section names: not empty after trimming, no ']', no line break, no NUL.
    static bool isValidSection(const QString &section);
    // Keys: not empty after trimming, no '=', no line break, no NUL, not starting with '[', ';', '#'.
    static bool isValidKey(const QString &key);

    // Every key a reader can see (first section of a name, first key of a name), in file order.
    QList<KeyRef> keys() const;

    // Names and values as text. A byte order mark is a character like any other here: where a line
    // starts with one, it is part of the name, as it is anywhere else in the line, so a key reads
    // the same before and after its line is rewritten without the blanks in front of it.
    static QString decode(QByteArrayView bytes);

private:
    enum class Eol : quint8 { None, Lf, CrLf };

    struct Line
    {
        QByteArray text; // without its line ending
        Eol eol = Eol::Lf;
    };

    struct Section
    {
        Line header;                    // unused by the lines before the first section
        QList<Line> lines;              // the lines up to the next section header
        QHash<QString, qsizetype> keys; // folded key -> index into lines, first occurrence
        qsizetype lastKey = -1;         // index of the last key line, -1 when there is none
    };

    static QString fold(const QString &name);
    void indexLine(Section &section, qsizetype index);
    const Section *findSection(const QString &section) const;

    QList<Section> m_sections;                // [0]: the lines before the first section
    QHash<QString, qsizetype> m_sectionIndex; // folded name -> index into m_sections, first occurrence
    bool m_bom = false;
    Eol m_eol = Eol::Lf; // ending of the lines this program adds
};
