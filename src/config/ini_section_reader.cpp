#include "config/ini_section_reader.h"

IniSectionReader::IniSectionReader(const IniFile &file, const DecimalRules &rules, const QString &section)
    : m_file(file), m_rules(rules), m_section(section)
{
}

bool IniSectionReader::contains(const QString &key) const
{
    return m_file.contains(m_section, key);
}

QString IniSectionReader::readText(const QString &key, const QString &defaultValue) const
{
    return m_file.readString(m_section, key, defaultValue);
}

QString IniSectionReader::textLongerThanRead(const QString &key) const
{
    const std::optional<QString> whole = m_file.storedValue(m_section, key);
    if (!whole || IniFile::cutToBuffer(*whole) == *whole)
        return {};
    return *whole;
}

QString IniSectionReader::readNumberText(const QString &key, const QString &defaultValue) const
{
    return m_rules.IniText(readText(key, defaultValue));
}

int IniSectionReader::readInt(const QString &key, int defaultValue) const
{
    return m_file.readInt(m_section, key, defaultValue);
}

bool IniSectionReader::readFlag(const QString &key, bool defaultValue) const
{
    return readInt(key, defaultValue ? 1 : 0) != 0;
}

double IniSectionReader::readReal(const QString &key, double defaultValue) const
{
    const std::optional<QString> text = m_file.value(m_section, key);
    return text ? m_rules.IniNumber(*text) : defaultValue;
}
