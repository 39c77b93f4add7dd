#pragma once
// Collects the keys of one section and writes them with one replacement of the file; what every
// section writer (Write...Para) builds on. Keys are stored in the order they are given; a key that
// is already in the file keeps its line.
//
//     IniSectionWriter w = parameters.writer(QStringLiteral("HotKeyPara"));
//     w.writeReal(QStringLiteral("CV_HotKey1"), 1.5);
//     ...
//     w.commit(); // or let it go out of scope
//
// Keys not yet committed are written when the writer is destroyed, so a section writer that returns
// has always reached the file; call commit() to learn whether it did.

#include "config/decimal_rules.h"
#include "config/ini_file.h"

class IniSectionWriter
{
public:
    IniSectionWriter(IniFile &file, const DecimalRules &rules, const QString &section);
    ~IniSectionWriter();
    IniSectionWriter(IniSectionWriter &&other) noexcept;
    IniSectionWriter(const IniSectionWriter &) = delete;
    IniSectionWriter &operator=(const IniSectionWriter &) = delete;
    IniSectionWriter &operator=(IniSectionWriter &&) = delete;

    QString section() const { return m_section; }

    void writeText(const QString &key, const QString &value);
    void writeInt(const QString &key, qint64 value);
    void writeFlag(const QString &key, bool value);   // "1" or "0"
    void writeReal(const QString &key, double value); // DecimalRules::realText

    qsizetype pendingCount() const { return m_pending.size(); }
    // Writes the pending keys as one replacement of the file; true when the file holds them all.
    // The pending keys are dropped either way.
    bool commit();

private:
    IniFile *m_file;
    const DecimalRules &m_rules;
    QString m_section;
    QList<QPair<QString, QString>> m_pending;
};
