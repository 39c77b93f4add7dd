#pragma once
// Reads the keys of one section of an INI file with the parameter file's rules; what every section
// reader (Read...Para) builds on:
//
//     const IniSectionReader r = parameters.reader(QStringLiteral("HotKeyPara"));
//     hotKeys[0][0] = r.readReal(QStringLiteral("CV_HotKey1"), 0);
//
// For another file (a test scheme), bind an IniFile of that path with the same DecimalRules.

#include "config/decimal_rules.h"
#include "config/ini_file.h"

class IniSectionReader
{
public:
    IniSectionReader(const IniFile &file, const DecimalRules &rules, const QString &section);

    QString section() const { return m_section; }
    bool contains(const QString &key) const;

    // At most 29 characters, as stored; the default when the key is missing.
    QString readText(const QString &key, const QString &defaultValue = {}) const;
    // The whole stored text when it is longer than readText gives back (a name that would come
    // back cut); empty otherwise.
    QString textLongerThanRead(const QString &key) const;
    // A stored number shown as text: readText passed through IniText.
    QString readNumberText(const QString &key, const QString &defaultValue = {}) const;
    // The decimal number at the start of the value; the default when the key is missing or empty.
    int readInt(const QString &key, int defaultValue) const;
    // readInt(key, default) != 0.
    bool readFlag(const QString &key, bool defaultValue) const;
    // The value through IniNumber; the default when the key is missing. The default is a number,
    // not a text converted with the current separator, so "0.01" never turns into 0 on a system
    // whose separator is a comma.
    double readReal(const QString &key, double defaultValue) const;

private:
    const IniFile &m_file;
    const DecimalRules &m_rules;
    QString m_section;
};
