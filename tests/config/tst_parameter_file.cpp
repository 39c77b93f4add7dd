// ParameterFile: the SystemPara record and its rules, the decimal separator kept across a change of
// the system's separator (also with a comma LC_NUMERIC in force), and parameter sets.

#include "config/parameter_file.h"
#include "file_helpers.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>

namespace {

// LC_NUMERIC with a comma separator while the object lives. Takes an installed German or French
// locale, or builds a German one into a private folder with localedef; active() is false when
// neither works.
class CommaNumericLocale
{
public:
    // setlocale with a null name only queries the current LC_NUMERIC. The returned text is copied
    // into m_saved at once because later setlocale calls may overwrite it.
    CommaNumericLocale() : m_saved(std::setlocale(LC_NUMERIC, nullptr))
    {
        // An installed comma locale is used as is; building one is only the fallback.
        if (tryNames())
            return;
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        // Without localedef or a usable temporary folder, m_active stays false and the caller can
        // skip.
        if (localedef.isEmpty() || !m_dir.isValid())
            return;
        // Builds de_DE with UTF-8 into m_dir under the first name tryNames asks for. The exit code
        // is ignored: whether it worked is decided by the tryNames call that follows.
        QProcess::execute(localedef,
                          {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                           QStringLiteral("UTF-8"), m_dir.filePath(QStringLiteral("de_DE.UTF-8"))});
        // The C library looks for locales under LOCPATH. m_ownPath records that it was set here,
        // so the destructor removes it again.
        qputenv("LOCPATH", QFile::encodeName(m_dir.path()));
        m_ownPath = true;
        // If this attempt also fails, m_active stays false and LC_NUMERIC is back at its saved
        // value.
        tryNames();
    }
    ~CommaNumericLocale()
    {
        // The saved locale is restored even when inactive. The destructor body runs before m_dir
        // is removed, so the built locale is no longer in use when its folder goes.
        std::setlocale(LC_NUMERIC, m_saved.constData());
        if (m_ownPath)
            qunsetenv("LOCPATH");
    }
    bool active() const { return m_active; }

private:
    // A name counts only if setlocale accepts it and the decimal point is exactly ",". After a
    // full miss the saved locale is restored, because a loop step may have set a locale whose
    // separator is a point.
    bool tryNames()
    {
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point == QByteArray(",")) {
                m_active = true;
                return true;
            }
        }
        std::setlocale(LC_NUMERIC, m_saved.constData());
        return false;
    }

    // Name of LC_NUMERIC before construction; it is restored by tryNames on failure and by the
    // destructor.
    QByteArray m_saved;
    // Holds a locale built by localedef; it must outlive every use of that locale, which it does
    // as a member.
    QTemporaryDir m_dir;
    bool m_ownPath = false;
    bool m_active = false;
};

// Section name that the SystemPara record is read from and written to in the raw file checks
// below.
const QString kSystem = QStringLiteral("SystemPara");

} // namespace

class TestParameterFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void emptyFileGivesDefaults();
    void defaultsWrittenInTableOrder();
    void integerKeys_data();
    void integerKeys();
    void longPortNameReadAs29();
    void roundTrip();
    void writeKeepsOtherSections();

    void commaSystemReadsPointFile_data();
    void commaSystemReadsPointFile();
    void pointSystemReadsCommaFile();

    void parameterSetRoundTrip();
    void openParameterSet();
    void openSetWrittenWithOtherSeparator();
    void failedCopiesLoseNothing();
    void interruptedWritesAreRemovedAtStart();
    void baudBeyondIntKeepsItsNumber();

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestParameterFile::init()
{
    // init runs before each test function. Assigning a new unique_ptr deletes the previous
    // QTemporaryDir and its folder, so each test starts empty.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the path is chosen; the file is not created, and several tests rely on its absence.
    m_path = m_dir->filePath(QStringLiteral("syscfg.ini"));
}

void TestParameterFile::emptyFileGivesDefaults()
{
    ParameterFile params(m_path, QStringLiteral("."));
    // A non-default value shows that the read resets every field, not just the keys found in the
    // file.
    params.systemPara().CV_MAX = 5; // overwritten by the read
    params.ReadSysDecimalPara();
    params.ReadSystemPara();
    QCOMPARE(params.systemPara(), SystemPara{});
    QCOMPARE(params.decimalRules().preSysDecimal(), QStringLiteral("."));
    QVERIFY(!params.decimalChanged());
    // Reading a missing file does not create it.
    QVERIFY(!QFile::exists(m_path));
}

void TestParameterFile::defaultsWrittenInTableOrder()
{
    ParameterFile params(m_path, QStringLiteral("."));
    // On a new file, the defaults are written with bare '\n' line breaks in the fixed key order
    // checked below.
    QVERIFY(params.WriteSystemPara());
    QCOMPARE(readRaw(m_path),
             QByteArray("[SystemPara]\n"
                        "CommPort=COM1\nCommBaud=9600\nCommParity=0\nLoadAddress=1\n"
                        "OperationMode=2\nAutoDetectLanguage=1\nManualLanguage=0\n"
                        "CV_DirectKey=0.01\nCV_PageUpDown=1\nCV_MouseScroll=0.01\nCV_MAX=120\n"
                        "CC_DirectKey=0.01\nCC_PageUpDown=1\nCC_MouseScroll=0.01\nCC_MAX=30\n"
                        "CR_DirectKey=0.01\nCR_PageUpDown=1\nCR_MouseScroll=0.01\nCR_MAX=300\n"
                        "CW_DirectKey=0.01\nCW_PageUpDown=1\nCW_MouseScroll=0.01\nCW_MAX=150\n"));
}

void TestParameterFile::integerKeys_data()
{
    // key is the SystemPara entry, stored its raw text in the file, read the value expected after
    // ReadSystemPara, and written the text found after WriteSystemPara.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("read");
    QTest::addColumn<QString>("written");

    // The rows show that OperationMode keeps 1, 3 and 4, and that anything else, including 0, 259,
    // text and an empty value, becomes 2.
    QTest::newRow("OperationMode 7 is CC") << "OperationMode"
                                           << "7" << 2 << "2";
    QTest::newRow("OperationMode 3 is CR") << "OperationMode"
                                           << "3" << 3 << "3";
    QTest::newRow("OperationMode 1 is CV") << "OperationMode"
                                           << "1" << 1 << "1";
    QTest::newRow("OperationMode 4 is CW") << "OperationMode"
                                           << "4" << 4 << "4";
    QTest::newRow("OperationMode 0 is CC") << "OperationMode"
                                           << "0" << 2 << "2";
    QTest::newRow("OperationMode 259 is CC, not its low byte") << "OperationMode"
                                                               << "259" << 2 << "2";
    QTest::newRow("OperationMode text is CC") << "OperationMode"
                                              << "CV" << 2 << "2";
    QTest::newRow("OperationMode empty is the default") << "OperationMode"
                                                        << "" << 2 << "2";
    QTest::newRow("LoadAddress 247") << "LoadAddress"
                                     << "247" << 247 << "247";
    // Keeps the value modulo 256: 300 - 256 = 44, and -1 wraps to 255.
    QTest::newRow("LoadAddress 300 keeps its low byte") << "LoadAddress"
                                                        << "300" << 44 << "44";
    QTest::newRow("LoadAddress -1 keeps its low byte") << "LoadAddress"
                                                       << "-1" << 255 << "255";
    QTest::newRow("AutoDetectLanguage 5 is on") << "AutoDetectLanguage"
                                                << "5" << 1 << "1";
    QTest::newRow("AutoDetectLanguage 0 is off") << "AutoDetectLanguage"
                                                 << "0" << 0 << "0";
    QTest::newRow("CommBaud with a unit") << "CommBaud"
                                          << "19200bps" << 19200 << "19200";
    QTest::newRow("CommParity") << "CommParity"
                                << "2" << 2 << "2";
    QTest::newRow("ManualLanguage") << "ManualLanguage"
                                    << "1" << 1 << "1";
    // Read only: the operator's line stays as it was written.
    QTest::newRow("CommRetries 0") << "CommRetries"
                                   << "0" << 0 << "0";
    QTest::newRow("CommRetries 10") << "CommRetries"
                                    << " 10 " << 10 << "10";
    // CommRetries outside 0 to 10, or not a number, reads as 3, while its line is left as the
    // operator wrote it.
    QTest::newRow("CommRetries 11 is the default") << "CommRetries"
                                                   << "11" << 3 << "11";
    QTest::newRow("CommRetries -1 is the default") << "CommRetries"
                                                   << "-1" << 3 << "-1";
    QTest::newRow("CommRetries text is the default") << "CommRetries"
                                                     << "many" << 3 << "many";
    QTest::newRow("CommRetries empty is the default") << "CommRetries"
                                                      << "" << 3 << "";
}

void TestParameterFile::integerKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, read);
    QFETCH(QString, written);

    // A file with a single key in SystemPara, so every other field keeps its default.
    QVERIFY(writeRaw(m_path, "[SystemPara]\n" + key.toUtf8() + '=' + stored.toUtf8() + '\n'));
    ParameterFile params(m_path, QStringLiteral("."));
    params.ReadSystemPara();
    const SystemPara &p = params.systemPara();
    // Each field is widened to qint64, since CommBaud can exceed the int range. The -1000 fallback
    // makes an unknown key fail the compare.
    const QHash<QString, qint64> values{{QStringLiteral("OperationMode"), p.OperationMode},
                                        {QStringLiteral("LoadAddress"), p.LoadAddress},
                                        {QStringLiteral("AutoDetectLanguage"), p.AutoDetectLanguage ? 1 : 0},
                                        {QStringLiteral("CommBaud"), p.CommBaud},
                                        {QStringLiteral("CommParity"), p.CommParity},
                                        {QStringLiteral("ManualLanguage"), p.ManualLanguage},
                                        {QStringLiteral("CommRetries"), p.CommRetries}};
    QCOMPARE(values.value(key, -1000), qint64(read));

    QVERIFY(params.WriteSystemPara());
    // IniFile reads the raw text after the write, so formatting as well as value is checked.
    QCOMPARE(IniFile(m_path).readString(kSystem, key, {}), written);
}

void TestParameterFile::longPortNameReadAs29()
{
    // 40 characters, of which the read keeps only the first 29.
    const QByteArray port = "COM3 (USB Serial Port adapter, 40 chars)";
    QCOMPARE(port.size(), 40);
    QVERIFY(writeRaw(m_path, "[SystemPara]\nCommPort=" + port + "\n"));
    ParameterFile params(m_path, QStringLiteral("."));
    params.ReadSystemPara();
    QCOMPARE(params.systemPara().CommPort, QString::fromLatin1(port.left(29)));
}

void TestParameterFile::roundTrip()
{
    SystemPara p;
    p.CommPort = QStringLiteral("ttyUSB0 (USB)");
    p.CommBaud = 115200;
    p.CommParity = 1;
    p.LoadAddress = 17;
    p.OperationMode = 4;
    p.AutoDetectLanguage = false;
    p.ManualLanguage = 1;
    // Sixteen values in the same order as fields, including 1.5e-7, 123456.25 and -1, so small,
    // large and negative numbers must survive both separators exactly.
    const double values[] = {0.005,  2.5,  0.001,  99.999, 1e-6,     1.5e-7, 0.125,     1234.5678,
                             0.0001, 0.02, 0.0005, 0.333,  299.9999, 0.5,    123456.25, -1};
    double *fields[] = {&p.CV_DirectKey, &p.CV_PageUpDown, &p.CV_MouseScroll, &p.CV_MAX,
                        &p.CC_DirectKey, &p.CC_PageUpDown, &p.CC_MouseScroll, &p.CC_MAX,
                        &p.CR_DirectKey, &p.CR_PageUpDown, &p.CR_MouseScroll, &p.CR_MAX,
                        &p.CW_DirectKey, &p.CW_PageUpDown, &p.CW_MouseScroll, &p.CW_MAX};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = values[i];

    // Each pass removes the file, writes SystemPara and then the separator record, and reads both
    // back in the same order. QCOMPARE requires exact equality of every double.
    for (const QString &separator : {QStringLiteral("."), QStringLiteral(",")}) {
        QFile::remove(m_path);
        ParameterFile writer(m_path, separator);
        writer.ReadSysDecimalPara();
        writer.systemPara() = p;
        QVERIFY(writer.WriteSystemPara());
        QVERIFY(writer.WriteSysDecimalPara());

        ParameterFile reader(m_path, separator);
        reader.ReadSysDecimalPara();
        reader.ReadSystemPara();
        QCOMPARE(reader.systemPara(), p);
    }
}

void TestParameterFile::writeKeepsOtherSections()
{
    // A CRLF file with a comment, another section, a recorded separator and a key ParameterFile
    // does not know.
    const QByteArray before("; Load Monitor settings\r\n[HotKeyPara]\r\nCV_HotKey1=1.5\r\n\r\n"
                            "[SystemPara]\r\nPreSysDecimal=.\r\nCommBaud=4800\r\nVendorKey=kept\r\n");
    QVERIFY(writeRaw(m_path, before));
    ParameterFile params(m_path, QStringLiteral("."));
    params.ReadSysDecimalPara();
    params.ReadSystemPara();
    QVERIFY(params.WriteSystemPara());

    const QByteArray after = readRaw(m_path);
    // Existing lines stay in place and the unknown key survives. Missing keys are appended after
    // the last line of SystemPara in table order, using the file's CRLF breaks.
    QVERIFY(after.startsWith(
        "; Load Monitor settings\r\n[HotKeyPara]\r\nCV_HotKey1=1.5\r\n\r\n"
        "[SystemPara]\r\nPreSysDecimal=.\r\nCommBaud=4800\r\nVendorKey=kept\r\nCommPort=COM1\r\n"));
    QVERIFY(after.endsWith("CW_MAX=150\r\n"));
    // Every '\n' is part of a "\r\n", so no bare LF was introduced.
    QCOMPARE(after.count("\r\n"), after.count('\n'));
}

void TestParameterFile::commaSystemReadsPointFile_data()
{
    QTest::addColumn<bool>("commaCLocale");
    QTest::newRow("C locale") << false;
    QTest::newRow("comma LC_NUMERIC") << true;
}

void TestParameterFile::commaSystemReadsPointFile()
{
    QFETCH(bool, commaCLocale);
    // The optional sets the comma locale only for that row and restores it when the function
    // returns.
    std::optional<CommaNumericLocale> locale;
    if (commaCLocale) {
        locale.emplace();
        if (!locale->active())
            QSKIP("no locale with a comma separator can be set up here");
    }

    // CC_MAX uses an exponent and CR_MAX a trailing unit; the expected values show 1e-6 and 12.5.
    QVERIFY(writeRaw(m_path, "[SystemPara]\nPreSysDecimal=.\nCommPort=COM2\nCV_DirectKey=0.05\nCV_MAX=120.5\n"
                             "CC_MAX=1E-6\nCR_MAX=12.5V\n[HotKeyPara]\nCV_HotKey1=1.5\n"));
    ParameterFile params(m_path, QStringLiteral(","));
    params.ReadSysDecimalPara();
    // The file records "." while the system separator given is ",", so a change is reported.
    QVERIFY(params.decimalChanged());
    params.ReadSystemPara();

    SystemPara expected;
    expected.CommPort = QStringLiteral("COM2");
    expected.CV_DirectKey = 0.05;
    expected.CV_MAX = 120.5;
    expected.CC_MAX = 1e-6;
    expected.CR_MAX = 12.5;
    QCOMPARE(params.systemPara(), expected); // missing keys keep 0.01 and 1, not 0
    QCOMPARE(params.reader(QStringLiteral("HotKeyPara")).readReal(QStringLiteral("CV_HotKey1"), 0), 1.5);

    // The close: the sections with numbers are written again, then the separator is recorded.
    QVERIFY(params.WriteSystemPara());
    // Sections other than SystemPara are written through writer(), which uses the system's comma.
    params.writer(QStringLiteral("HotKeyPara")).writeReal(QStringLiteral("CV_HotKey1"), 1.5);
    QVERIFY(params.WriteSysDecimalPara());
    QVERIFY(params.decimalChanged());
    const IniFile file(m_path);
    QCOMPARE(file.readString(kSystem, QStringLiteral("CV_DirectKey"), {}), QStringLiteral("0,05"));
    QCOMPARE(file.readString(kSystem, QStringLiteral("CV_MAX"), {}), QStringLiteral("120,5"));
    QCOMPARE(file.readString(kSystem, QStringLiteral("CV_MouseScroll"), {}), QStringLiteral("0,01"));
    // An exponent without a fraction has no separator to convert, so it keeps its text.
    QCOMPARE(file.readString(kSystem, QStringLiteral("CC_MAX"), {}), QStringLiteral("1E-6"));
    QCOMPARE(file.readString(kSystem, QStringLiteral("PreSysDecimal"), {}), QStringLiteral(","));
    QCOMPARE(file.readString(QStringLiteral("HotKeyPara"), QStringLiteral("CV_HotKey1"), {}),
             QStringLiteral("1,5"));

    // The next start reads the same values.
    ParameterFile next(m_path, QStringLiteral(","));
    // The record now says ",", matching the system, so no change is reported.
    next.ReadSysDecimalPara();
    QVERIFY(!next.decimalChanged());
    next.ReadSystemPara();
    QCOMPARE(next.systemPara(), expected);
    QCOMPARE(next.reader(QStringLiteral("HotKeyPara")).readReal(QStringLiteral("CV_HotKey1"), 0), 1.5);
}

void TestParameterFile::pointSystemReadsCommaFile()
{
    // The record says ",", yet CV_MAX is written with a point; both read correctly.
    QVERIFY(writeRaw(m_path, "[SystemPara]\nPreSysDecimal=,\nCV_DirectKey=1,5\nCV_MAX=2.5\n"));
    ParameterFile params(m_path, QStringLiteral("."));
    params.ReadSysDecimalPara();
    params.ReadSystemPara();
    QCOMPARE(params.systemPara().CV_DirectKey, 1.5);
    QCOMPARE(params.systemPara().CV_MAX, 2.5);
    // IniText converts a comma to the system's point.
    QCOMPARE(params.IniText(QStringLiteral("1,500")), QStringLiteral("1.500"));
}

void TestParameterFile::parameterSetRoundTrip()
{
    // CRLF breaks and a comment show that the set is copied byte for byte; the target already
    // holds other bytes, which are replaced.
    const QByteArray content("; comment\r\n[SystemPara]\r\nCommBaud=4800\r\n[TestPara]\r\nGrd2_1=1.000\r\n");
    QVERIFY(writeRaw(m_path, content));
    const QString target = m_dir->filePath(QStringLiteral("bench.Par"));
    QVERIFY(writeRaw(target, "an older set"));

    ParameterFile params(m_path, QStringLiteral("."));
    QVERIFY(params.saveParameterSet(target));
    QCOMPARE(readRaw(target), content);

    params.ReadSystemPara();
    params.systemPara().CommBaud = 38400;
    QVERIFY(params.WriteSystemPara());
    // Opening replaces syscfg.ini with the set, discarding the 38400 written just before.
    // ReadSystemPara must run again to see it.
    QVERIFY(params.openParameterSet(target));
    QCOMPARE(readRaw(m_path), content);
    params.ReadSystemPara();
    QCOMPARE(params.systemPara().CommBaud, 4800);
}

void TestParameterFile::openParameterSet()
{
    QVERIFY(writeRaw(m_path, "[SystemPara]\nCommBaud=4800\nOperationMode=1\n"));
    const QByteArray set("[SystemPara]\nCommBaud=19200\nCV_MAX=80\n[ScanPara]\nCV_Start=1\n");
    const QString source = m_dir->filePath(QStringLiteral("bench.Par"));
    QVERIFY(writeRaw(source, set));

    ParameterFile params(m_path, QStringLiteral("."));
    params.ReadSysDecimalPara();
    params.ReadSystemPara();
    QCOMPARE(params.systemPara().CommBaud, 4800);

    QVERIFY(params.openParameterSet(source));
    QCOMPARE(readRaw(m_path), set);
    params.ReadSystemPara();
    QCOMPARE(params.systemPara().CommBaud, 19200);
    // The set has no OperationMode, so the default 2 is read rather than the previous 1; the whole
    // file was replaced, not merged.
    QCOMPARE(params.systemPara().OperationMode, quint8(2));
    QCOMPARE(params.systemPara().CV_MAX, 80.0);
    QCOMPARE(params.reader(QStringLiteral("ScanPara")).readReal(QStringLiteral("CV_Start"), 0), 1.0);
}

void TestParameterFile::openSetWrittenWithOtherSeparator()
{
    QVERIFY(writeRaw(m_path, "[SystemPara]\nPreSysDecimal=.\nCV_MAX=120\n"));
    const QString source = m_dir->filePath(QStringLiteral("german.Par"));
    QVERIFY(writeRaw(source, "[SystemPara]\nPreSysDecimal=,\nCV_MAX=99,5\n[HotKeyPara]\nCC_HotKey2=0,25\n"));

    ParameterFile params(m_path, QStringLiteral("."));
    params.ReadSysDecimalPara();
    QVERIFY(!params.decimalChanged());
    // The set's record says ",", so after opening, decimalChanged reports a change although it did
    // not before.
    QVERIFY(params.openParameterSet(source));
    params.ReadSystemPara();
    QCOMPARE(params.systemPara().CV_MAX, 99.5);
    QCOMPARE(params.reader(QStringLiteral("HotKeyPara")).readReal(QStringLiteral("CC_HotKey2"), 0), 0.25);
    QVERIFY(params.decimalChanged()); // so the close writes the set's numbers with a point

    QVERIFY(params.WriteSystemPara());
    // The number from the comma set comes back with the system's point.
    QCOMPARE(IniFile(m_path).readString(kSystem, QStringLiteral("CV_MAX"), {}), QStringLiteral("99.5"));
}

void TestParameterFile::failedCopiesLoseNothing()
{
    const QByteArray content("[SystemPara]\nCommBaud=4800\n");
    QVERIFY(writeRaw(m_path, content));
    ParameterFile params(m_path, QStringLiteral("."));

    // A missing file and a folder both fail and leave syscfg.ini unchanged.
    QVERIFY(!params.openParameterSet(m_dir->filePath(QStringLiteral("missing.Par"))));
    QVERIFY(!params.openParameterSet(m_dir->path())); // a folder, not a file
    QCOMPARE(readRaw(m_path), content);

    // The save fails without creating the missing folder.
    QVERIFY(!params.saveParameterSet(m_dir->filePath(QStringLiteral("missing/set.Par"))));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("missing"))));

    // Without syscfg.ini there is nothing to save: an existing set stays as it is.
    const QString target = m_dir->filePath(QStringLiteral("kept.Par"));
    QVERIFY(writeRaw(target, "kept"));
    QVERIFY(QFile::remove(m_path));
    QVERIFY(!params.saveParameterSet(target));
    QCOMPARE(readRaw(target), QByteArray("kept"));
}

// A save writes beside the target as "<name>.part" (earlier versions: its name, a dot and six random
// letters); a kill before the rename leaves that file.
void TestParameterFile::interruptedWritesAreRemovedAtStart()
{
    QVERIFY(writeRaw(m_path, "[SystemPara]\nCommBaud=4800\n"));
    // The removed suffixes are six letters mixing upper and lower case, or "part". Six letters of
    // one case, a digit, seven letters, a different base name and a different extension are all
    // kept.
    const QStringList leftovers{"syscfg.ini.QwErTy", "syscfg.ini.aBcdef", "syscfg.ini.ABCDEf",
                                "syscfg.ini.part"};
    const QStringList kept{"syscfg.ini.backup",  "syscfg.ini.BACKUP", "syscfg.ini.Par", "syscfg.ini.bAk1Xy",
                           "syscfg.ini.AbCdEfG", "other.ini.AbCdEf",  "syscfg.Par"};
    for (const QString &name : leftovers + kept)
        QVERIFY(writeRaw(m_dir->filePath(name), "[SystemPara]\nCommBa"));

    // The leftovers are gone by the time ReadSysDecimalPara returns.
    ParameterFile params(m_path, QStringLiteral("."));
    params.ReadSysDecimalPara();
    for (const QString &name : leftovers)
        QVERIFY2(!QFileInfo::exists(m_dir->filePath(name)), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFileInfo::exists(m_dir->filePath(name)), qPrintable(name));
    // The real file is untouched by the cleanup.
    QCOMPARE(readRaw(m_path), QByteArray("[SystemPara]\nCommBaud=4800\n"));
}

// A rate beyond the int range is not cut to 2147483647: it is read whole (the port refuses it) and
// written back as the operator wrote it.
void TestParameterFile::baudBeyondIntKeepsItsNumber()
{
    // 99999999999 is larger than 2147483647, the int maximum.
    QVERIFY(writeRaw(m_path, "[SystemPara]\nCommBaud=99999999999\n"));
    ParameterFile params(m_path, QStringLiteral("."));
    params.ReadSystemPara();
    // CommBaud holds the whole 64-bit value.
    QCOMPARE(params.systemPara().CommBaud, Q_INT64_C(99999999999));
    QVERIFY(params.WriteSystemPara());
    QCOMPARE(IniFile(m_path).readString(kSystem, QStringLiteral("CommBaud"), {}),
             QStringLiteral("99999999999"));
}

QTEST_GUILESS_MAIN(TestParameterFile)
#include "tst_parameter_file.moc"
