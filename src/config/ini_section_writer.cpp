#include "config/ini_section_writer.h"

IniSectionWriter::IniSectionWriter(IniFile &file, const DecimalRules &rules, const QString &section)
    : m_file(&file), m_rules(rules), m_section(section)
{
}

IniSectionWriter::IniSectionWriter(IniSectionWriter &&other) noexcept
    : m_file(other.m_file), m_rules(other.m_rules), m_section(std::move(other.m_section)),
      m_pending(std::move(other.m_pending))
{
    other.m_pending.clear();
}

IniSectionWriter::~IniSectionWriter()
{
    if (!m_pending.isEmpty())
        commit();
}

void IniSectionWriter::writeText(const QString &key, const QString &value)
{
    m_pending.append({key, value});
}

void IniSectionWriter::writeInt(const QString &key, qint64 value)
{
    m_pending.append({key, QString::number(value)});
}

void IniSectionWriter::writeFlag(const QString &key, bool value)
{
    m_pending.append({key, value ? QStringLiteral("1") : QStringLiteral("0")});
}

void IniSectionWriter::writeReal(const QString &key, double value)
{
    m_pending.append({key, m_rules.realText(value)});
}

bool IniSectionWriter::commit()
{
    const QList<QPair<QString, QString>> pending = std::exchange(m_pending, {});
    return m_file->writeSection(m_section, pending);
}
