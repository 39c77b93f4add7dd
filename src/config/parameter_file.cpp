#include "config/parameter_file.h"

#include "common/program_folder.h"
#include "config/config_log.h"
#include "config/file_io.h"

#include <QDir>

namespace {

const QString kSystemSection = QStringLiteral("SystemPara");
const QString kPreSysDecimal = QStringLiteral("PreSysDecimal");

} // namespace

// The system's separator is CurrentDecimal from the start: the windows built before
// ReadSysDecimalPara (the keypad's separator key) show it too.
ParameterFile::ParameterFile(const QString &iniPath, const QString &systemDecimal)
    : m_ini(iniPath), m_rules(systemDecimal), m_systemDecimal(systemDecimal)
{
}

QString ParameterFile::defaultIniPath()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("syscfg.ini"));
}

IniSectionReader ParameterFile::reader(const QString &section) const
{
    return IniSectionReader(m_ini, m_rules, section);
}

IniSectionWriter ParameterFile::writer(const QString &section)
{
    return IniSectionWriter(m_ini, m_rules, section);
}

void ParameterFile::ReadSystemPara()
{
    const IniSectionReader r = reader(kSystemSection);
    const SystemPara defaults;
    SystemPara &p = m_system;

    p.CommPort = r.readText(QStringLiteral("CommPort"), defaults.CommPort);
    const QString baud = r.readText(QStringLiteral("CommBaud"));
    p.CommBaud = baud.isEmpty() ? defaults.CommBaud : IniFile::int64FromText(baud);
    p.CommParity = r.readInt(QStringLiteral("CommParity"), defaults.CommParity);
    const QString retries = r.readText(QStringLiteral("CommRetries")).trimmed();
    bool retriesOk = false;
    const int retriesRead = retries.toInt(&retriesOk);
    retriesOk = retriesOk && retriesRead >= 0 && retriesRead <= 10;
    p.CommRetries = retriesOk ? retriesRead : defaults.CommRetries;
    if (!retries.isEmpty() && !retriesOk)
        qCWarning(lcConfig).noquote()
            << "CommRetries" << retries << "is no number from 0 to 10: using" << defaults.CommRetries;
    p.LoadAddress = static_cast<quint8>(r.readInt(QStringLiteral("LoadAddress"), defaults.LoadAddress));
    const int mode = r.readInt(QStringLiteral("OperationMode"), defaults.OperationMode);
    p.OperationMode = static_cast<quint8>(mode == 1 || mode == 3 || mode == 4 ? mode : 2);
    p.AutoDetectLanguage = r.readFlag(QStringLiteral("AutoDetectLanguage"), defaults.AutoDetectLanguage);
    p.ManualLanguage = r.readInt(QStringLiteral("ManualLanguage"), defaults.ManualLanguage);
    for (const SystemParaRealKey &real : kSystemParaRealKeys)
        p.*real.field = r.readReal(QLatin1String(real.key), defaults.*real.field);
}

bool ParameterFile::WriteSystemPara()
{
    IniSectionWriter w = writer(kSystemSection);
    const SystemPara &p = m_system;
    w.writeText(QStringLiteral("CommPort"), p.CommPort);
    w.writeInt(QStringLiteral("CommBaud"), p.CommBaud);
    w.writeInt(QStringLiteral("CommParity"), p.CommParity);
    w.writeInt(QStringLiteral("LoadAddress"), p.LoadAddress);
    w.writeInt(QStringLiteral("OperationMode"), p.OperationMode);
    w.writeFlag(QStringLiteral("AutoDetectLanguage"), p.AutoDetectLanguage);
    w.writeInt(QStringLiteral("ManualLanguage"), p.ManualLanguage);
    for (const SystemParaRealKey &real : kSystemParaRealKeys)
        w.writeReal(QLatin1String(real.key), p.*real.field);
    return w.commit();
}

void ParameterFile::ReadSysDecimalPara()
{
    // Start-up: a write the program was killed in may have left its temporary file beside ours.
    configio::removeInterruptedReplacements(m_ini.path());
    m_rules.setPreSysDecimal(m_ini.readString(kSystemSection, kPreSysDecimal, QStringLiteral(".")));
    m_rules.setCurrentDecimal(m_systemDecimal);
}

void ParameterFile::readDecimalParaOnly()
{
    m_rules.setPreSysDecimal(m_ini.readString(kSystemSection, kPreSysDecimal, QStringLiteral(".")));
    m_rules.setCurrentDecimal(m_systemDecimal);
}

bool ParameterFile::WriteSysDecimalPara()
{
    return m_ini.writeString(kSystemSection, kPreSysDecimal, m_rules.currentDecimal());
}

bool ParameterFile::saveParameterSet(const QString &target)
{
    const std::optional<QByteArray> bytes = configio::readWholeFile(m_ini.path());
    return bytes && configio::replaceFile(target, *bytes);
}

bool ParameterFile::openParameterSet(const QString &source)
{
    const std::optional<QByteArray> bytes = configio::readWholeFile(source);
    if (!bytes || !configio::replaceFile(m_ini.path(), *bytes))
        return false;
    m_rules.setPreSysDecimal(m_ini.readString(kSystemSection, kPreSysDecimal, QStringLiteral(".")));
    qCInfo(lcConfig) << "opened parameter set" << source << "written with decimal separator"
                     << m_rules.preSysDecimal();
    return true;
}
