#pragma once
// The program's parameter file syscfg.ini in its own folder: its decimal separator rules, the
// SystemPara record, and the copying of whole parameter sets (*.Par) to and from it. main creates one
// and hands it to the windows; the owners of the other sections read and write them through
// reader() and writer().
//
// Start-up: ReadSysDecimalPara first, then ReadSystemPara and the other sections. At close, when
// decimalChanged(), SystemPara, HotKeyPara, DynamicPara and ScanPara are written again so that all
// their numbers use the current separator; then ProgramPara and TestPara; last WriteSysDecimalPara.
// Before a parameter set is saved the same applies: WriteSysDecimalPara records the current separator,
// so numbers left in the old one would no longer read back, in the copy or in syscfg.ini.

#include "config/decimal_rules.h"
#include "config/ini_file.h"
#include "config/ini_section_reader.h"
#include "config/ini_section_writer.h"
#include "config/system_para.h"

class ParameterFile
{
public:
    // iniPath: the file to use (syscfg.ini in the program's own folder by default). systemDecimal: the
    // separator ReadSysDecimalPara takes as CurrentDecimal (the system locale's by default).
    explicit ParameterFile(const QString &iniPath = defaultIniPath(),
                           const QString &systemDecimal = DecimalRules::systemDecimal());
    Q_DISABLE_COPY_MOVE(ParameterFile)

    // syscfg.ini in the program's own folder (ProgramFolder(): beside the executable, or the
    // user's data folder for an installed program).
    static QString defaultIniPath();

    QString iniPath() const { return m_ini.path(); }
    IniFile &iniFile() { return m_ini; }
    const IniFile &iniFile() const { return m_ini; }
    DecimalRules &decimalRules() { return m_rules; }
    const DecimalRules &decimalRules() const { return m_rules; }
    SystemPara &systemPara() { return m_system; }
    const SystemPara &systemPara() const { return m_system; }

    IniSectionReader reader(const QString &section) const;
    IniSectionWriter writer(const QString &section);

    // Reads every SystemPara key of the record (not PreSysDecimal). OperationMode other than 1, 3, 4
    // reads as 2. LoadAddress keeps the low byte of the stored number, as a one-byte field does (300
    // reads as 44). The caller resets the program page's mode and takes OperationMode into LoadState.
    void ReadSystemPara();
    // Writes the record in the order of the table, reals with the current separator.
    bool WriteSystemPara();
    // The operation mode in memory lives with the load's state: it is taken into the section first.
    bool WriteSystemPara(int operationMode)
    {
        m_system.OperationMode = quint8(operationMode);
        return WriteSystemPara();
    }
    // PreSysDecimal from the file ("." when missing or empty); CurrentDecimal from the system. Being
    // the first call at start, it also removes what interrupted writes left beside the file.
    void ReadSysDecimalPara();
    // The same separators for a reader beside the running program (loadctl): it leaves whatever
    // lies beside the file alone, for the program may be writing it.
    void readDecimalParaOnly();
    // Writes CurrentDecimal as PreSysDecimal. PreSysDecimal in memory keeps the separator of the
    // numbers read at start, so decimalChanged() still tells the close that sections need rewriting.
    bool WriteSysDecimalPara();

    double IniNumber(const QString &text) const { return m_rules.IniNumber(text); }
    QString IniText(const QString &text) const { return m_rules.IniText(text); }
    double NumberFromText(const QString &text) const { return m_rules.NumberFromText(text); }
    bool decimalChanged() const { return m_rules.decimalChanged(); }

    // Copies syscfg.ini (as it is on disk) to target, replacing an existing file atomically. False,
    // with target untouched, when syscfg.ini cannot be read or target cannot be written.
    bool saveParameterSet(const QString &target);
    // Copies source over syscfg.ini atomically. False, with syscfg.ini untouched, when source cannot
    // be read or syscfg.ini cannot be replaced. After a successful copy PreSysDecimal is taken from
    // the opened set, so a set written under another decimal separator reads with the separator its
    // numbers use (and is rewritten with the current one at close). The caller reads the sections
    // again.
    bool openParameterSet(const QString &source);

private:
    IniFile m_ini;
    DecimalRules m_rules;
    QString m_systemDecimal;
    SystemPara m_system;
};
