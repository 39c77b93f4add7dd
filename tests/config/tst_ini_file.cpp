// IniFile: the private-profile semantics the program relies on, the layout a write keeps, and a
// failed write that loses nothing.

#include "config/ini_file.h"
#include "file_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <dlfcn.h>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Every fsync of this process: the path of what was synced and, at that moment, the content of the
// file under test (what a crash right then would leave under its name).
struct Sync
{
    QString path;
    QByteArray fileThen;
};
QList<Sync> g_syncs;
QString g_watched;

QString pathOfDescriptor(int fd)
{
    char target[4096];
    const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target,
                                 sizeof target - 1);
    return n > 0 ? QFile::decodeName(QByteArray(target, n)) : QString();
}

} // namespace

// Stands in for the C library's fsync in this test: records the call, then syncs.
extern "C" int fsync(int fd)
{
    if (!g_watched.isEmpty())
        g_syncs.append({pathOfDescriptor(fd), readRaw(g_watched)});
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

// Bytes of a literal that holds NULs.
#define RAW(text) QByteArray(text, sizeof(text) - 1)

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readString_data();
    void readString();
    void readInt_data();
    void readInt();
    void missingFileGivesDefaults();

    void write_data();
    void write();
    void writeCreatesMissingFile();
    void writeRejectsUnstorableNames_data();
    void writeRejectsUnstorableNames();
    void batchIsOneReplacement();

    void followsChangesOnDisk();
    void failedWriteKeepsOldFile();
    void writeIntoMissingFolderFails();
    void unreadableFileIsNeverReplaced();
    void replacementReachesTheDiskBeforeTheWriteReturns();
    void utf16File_data();
    void utf16File();
    void utf16FileThatWouldNotComeBackIsLeftAlone();

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("syscfg.ini"));
}

void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString fallback = QStringLiteral("<default>");
    QTest::newRow("plain") << QByteArray("[SystemPara]\nCommPort=COM3\n") << "SystemPara"
                           << "CommPort"
                           << "COM3";
    QTest::newRow("names ignore case") << QByteArray("[systempara]\nCOMMPORT=COM3\n") << "SystemPara"
                                       << "CommPort"
                                       << "COM3";
    QTest::newRow("blanks around key and value") << QByteArray("[S]\n  Key \t=  two words  \n") << "S"
                                                 << "Key"
                                                 << "two words";
    QTest::newRow("blanks around section name") << QByteArray("  [ S ]  ; note\nK=v\n") << "S"
                                                << "K"
                                                << "v";
    QTest::newRow("40 characters read as 29")
        << QByteArray("[S]\nK=0123456789012345678901234567890123456789\n") << "S"
        << "K"
        << "01234567890123456789012345678";
    QTest::newRow("CRLF") << QByteArray("[S]\r\nK=v\r\nL=w\r\n") << "S"
                          << "L"
                          << "w";
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[S]\nK=v\n") << "S"
                                     << "K"
                                     << "v";
    QTest::newRow("empty value is not missing") << QByteArray("[S]\nK=\n") << "S"
                                                << "K" << QString();
    QTest::newRow("value holding '='") << QByteArray("[S]\nK=a=b\n") << "S"
                                       << "K"
                                       << "a=b";
    QTest::newRow("value ends at NUL") << RAW("[S]\nK=ab\0cd\n") << "S"
                                       << "K"
                                       << "ab";
    QTest::newRow("UTF-8 text") << QByteArray("[S]\nK=\xE7\xB3\xBB\xE7\xBB\x9F\n") << "S"
                                << "K" << QStringLiteral("系统");
    QTest::newRow("first of repeated keys") << QByteArray("[S]\nK=1\nK=2\n") << "S"
                                            << "K"
                                            << "1";
    QTest::newRow("first of repeated sections") << QByteArray("[S]\nK=1\n[T]\n[s]\nK=2\nL=3\n") << "S"
                                                << "L" << fallback;
    QTest::newRow("key before any section") << QByteArray("K=1\n[S]\n") << "S"
                                            << "K" << fallback;
    QTest::newRow("key of another section") << QByteArray("[S]\n[T]\nK=1\n") << "S"
                                            << "K" << fallback;
    QTest::newRow("commented key") << QByteArray("[S]\n;K=1\n#K=2\n") << "S"
                                   << "K" << fallback;
    QTest::newRow("line without '='") << QByteArray("[S]\nK\n") << "S"
                                      << "K" << fallback;
    QTest::newRow("header without ']' is no section") << QByteArray("[S\nK=1\n") << "S"
                                                      << "K" << fallback;
    QTest::newRow("after a very long line")
        << QByteArray("[S]\nX=" + QByteArray(200000, 'x') + "\nK=v") << "S"
        << "K"
        << "v";
    QTest::newRow("CR alone is not a line break") << QByteArray("[S]\nK=a\rL=b\n") << "S"
                                                  << "L" << fallback;
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QVERIFY(writeRaw(m_path, content));
    const IniFile ini(m_path);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::readInt_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");

    QTest::newRow("digits") << QByteArray("K=9600") << 9600;
    QTest::newRow("negative") << QByteArray("K=-5") << -5;
    QTest::newRow("plus sign") << QByteArray("K=+7") << 7;
    QTest::newRow("blanks") << QByteArray("K=  12  ") << 12;
    QTest::newRow("number then text") << QByteArray("K=12abc") << 12;
    QTest::newRow("real") << QByteArray("K=3.9") << 3;
    QTest::newRow("no number") << QByteArray("K=abc") << 0;
    QTest::newRow("sign without digits") << QByteArray("K=- 5") << 0;
    QTest::newRow("hexadecimal is not read") << QByteArray("K=0x10") << 0;
    QTest::newRow("above the range") << QByteArray("K=99999999999") << std::numeric_limits<int>::max();
    QTest::newRow("below the range") << QByteArray("K=-99999999999") << std::numeric_limits<int>::min();
    QTest::newRow("digits past the buffer") << QByteArray("K=" + QByteArray(29, '0') + "12") << 0;
    QTest::newRow("empty value") << QByteArray("K=") << 77;
    QTest::newRow("missing key") << QByteArray("L=5") << 77;
}

void TestIniFile::readInt()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);

    QVERIFY(writeRaw(m_path, "[S]\n" + line + "\n"));
    const IniFile ini(m_path);
    QCOMPARE(ini.readInt(QStringLiteral("S"), QStringLiteral("K"), 77), expected);
}

void TestIniFile::missingFileGivesDefaults()
{
    const IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("COM1")),
             QStringLiteral("COM1"));
    QCOMPARE(ini.readInt(QStringLiteral("S"), QStringLiteral("K"), 9600), 9600);
    QVERIFY(!ini.contains(QStringLiteral("S"), QStringLiteral("K")));
    QVERIFY(!QFile::exists(m_path));
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QByteArray two("[A]\nx=1\ny=2\n[B]\nz=3\n");
    QTest::newRow("replaced in place") << two << "A"
                                       << "x"
                                       << "9" << QByteArray("[A]\nx=9\ny=2\n[B]\nz=3\n");
    QTest::newRow("replaced whatever the case") << two << "a"
                                                << "X"
                                                << "9" << QByteArray("[A]\nx=9\ny=2\n[B]\nz=3\n");
    QTest::newRow("appended to its section") << two << "A"
                                             << "w"
                                             << "5" << QByteArray("[A]\nx=1\ny=2\nw=5\n[B]\nz=3\n");
    QTest::newRow("appended after the last key")
        << QByteArray("[A]\nx=1\n\n; B follows\n[B]\nz=3\n") << "A"
        << "n"
        << "2" << QByteArray("[A]\nx=1\nn=2\n\n; B follows\n[B]\nz=3\n");
    QTest::newRow("into an empty section") << QByteArray("[A]\n[B]\nz=3\n") << "A"
                                           << "x"
                                           << "1" << QByteArray("[A]\nx=1\n[B]\nz=3\n");
    QTest::newRow("new section at the end") << two << "C"
                                            << "k"
                                            << "v" << QByteArray("[A]\nx=1\ny=2\n[B]\nz=3\n[C]\nk=v\n");
    QTest::newRow("comments and unknown lines kept")
        << QByteArray("; top\n[A]\njunk line\n\nx=1\n# end\n") << "A"
        << "x"
        << "2" << QByteArray("; top\n[A]\njunk line\n\nx=2\n# end\n");
    QTest::newRow("blanks around '=' dropped") << QByteArray("[A]\n  x = 1 \n") << "A"
                                               << "x"
                                               << "2" << QByteArray("[A]\nx=2\n");
    QTest::newRow("CRLF kept") << QByteArray("[A]\r\nx=1\r\n") << "A"
                               << "y"
                               << "2" << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
    QTest::newRow("CRLF for a new section") << QByteArray("[A]\r\nx=1\r\n") << "B"
                                            << "y"
                                            << "2" << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBF[A]\nx=1\n") << "A"
                                          << "x"
                                          << "2" << QByteArray("\xEF\xBB\xBF[A]\nx=2\n");
    QTest::newRow("no final line break, key replaced") << QByteArray("[A]\nx=1") << "A"
                                                       << "x"
                                                       << "5" << QByteArray("[A]\nx=5");
    QTest::newRow("no final line break, key appended") << QByteArray("[A]\nx=1") << "A"
                                                       << "y"
                                                       << "2" << QByteArray("[A]\nx=1\ny=2\n");
    QTest::newRow("NUL and invalid UTF-8 elsewhere kept") << RAW("[A]\nj\0u\xFF"
                                                                 "nk\nx=1\n")
                                                          << "A"
                                                          << "x"
                                                          << "2"
                                                          << RAW("[A]\nj\0u\xFF"
                                                                 "nk\nx=2\n");
    QTest::newRow("line break in a value becomes a blank")
        << two << "B"
        << "z"
        << "a\r\n[A]\nx=7" << QByteArray("[A]\nx=1\ny=2\n[B]\nz=a  [A] x=7\n");
    QTest::newRow("repeated section: first one written") << QByteArray("[A]\nx=1\n[A]\ny=2\n") << "A"
                                                         << "y"
                                                         << "3" << QByteArray("[A]\nx=1\ny=3\n[A]\ny=2\n");
    QTest::newRow("same value leaves the line as it is") << QByteArray("[A]\n x = 1\n") << "A"
                                                         << "x"
                                                         << "1" << QByteArray("[A]\n x = 1\n");
}

void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QVERIFY(writeRaw(m_path, before));
    IniFile ini(m_path);
    QVERIFY(ini.writeString(section, key, value));
    QCOMPARE(readRaw(m_path), after);
}

void TestIniFile::writeCreatesMissingFile()
{
    IniFile ini(m_path);
    QVERIFY(
        ini.writeString(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), QStringLiteral("9600")));
    QCOMPARE(readRaw(m_path), QByteArray("[SystemPara]\nCommBaud=9600\n"));
    QCOMPARE(ini.readInt(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), 0), 9600);
}

void TestIniFile::writeRejectsUnstorableNames_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    QTest::newRow("empty section") << "  "
                                   << "k";
    QTest::newRow("']' in section") << "a]b"
                                    << "k";
    QTest::newRow("line break in section") << "a\nb"
                                           << "k";
    QTest::newRow("empty key") << "A"
                               << "";
    QTest::newRow("'=' in key") << "A"
                                << "a=b";
    QTest::newRow("key read as a comment") << "A"
                                           << ";k";
    QTest::newRow("key read as a section") << "A"
                                           << "[k]";
    QTest::newRow("line break in key") << "A"
                                       << "a\nb=c";
}

void TestIniFile::writeRejectsUnstorableNames()
{
    QFETCH(QString, section);
    QFETCH(QString, key);

    const QByteArray before("[A]\nx=1\n");
    QVERIFY(writeRaw(m_path, before));
    IniFile ini(m_path);
    QVERIFY(!ini.writeEntries({{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")},
                               {section, key, QStringLiteral("v")}}));
    QCOMPARE(readRaw(m_path), before);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), {}), QStringLiteral("1"));
}

void TestIniFile::batchIsOneReplacement()
{
    QVERIFY(writeRaw(m_path, "[A]\nx=1\n; keep\n[B]\nz=3\n"));
    IniFile ini(m_path);
    QVERIFY(ini.writeSection(QStringLiteral("A"), {{QStringLiteral("w"), QStringLiteral("0")},
                                                   {QStringLiteral("x"), QStringLiteral("2")},
                                                   {QStringLiteral("y"), QStringLiteral("3")}}));
    QVERIFY(ini.writeEntries({{QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("4")},
                              {QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("5")}}));
    QCOMPARE(readRaw(m_path), QByteArray("[A]\nx=2\nw=0\ny=3\n; keep\n[B]\nz=4\n[C]\nk=5\n"));
}

void TestIniFile::followsChangesOnDisk()
{
    QVERIFY(writeRaw(m_path, "[A]\nx=1\n"));
    IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), {}), QStringLiteral("1"));

    // Replaced by another program (a new file, same size).
    QSaveFile other(m_path);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("[A]\nx=2\n");
    QVERIFY(other.commit());
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), {}), QStringLiteral("2"));

    // Rewritten in place with another length.
    QVERIFY(writeRaw(m_path, "[A]\nx=33\n"));
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), {}), QStringLiteral("33"));

    // A write keeps what the other program added.
    QVERIFY(writeRaw(m_path, "[A]\nx=33\nadded=yes\n"));
    QVERIFY(ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("4")));
    QCOMPARE(readRaw(m_path), QByteArray("[A]\nx=4\nadded=yes\n"));

    QVERIFY(QFile::remove(m_path));
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("gone")),
             QStringLiteral("gone"));
}

void TestIniFile::failedWriteKeepsOldFile()
{
    const QByteArray before("[A]\nx=1\n");
    QVERIFY(writeRaw(m_path, before));
    IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), {}), QStringLiteral("1"));

    // A file size limit makes the replacement fail half-way through writing the new content. The new
    // content is smaller than Qt's write buffer, so the failure shows only when the buffer is flushed.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QString(8000, u'9'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QCOMPARE(readRaw(m_path), before);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), {}), QStringLiteral("1"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("syscfg.ini")});
}

void TestIniFile::writeIntoMissingFolderFails()
{
    const QString path = m_dir->filePath(QStringLiteral("missing/syscfg.ini"));
    IniFile ini(path);
    QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("d")),
             QStringLiteral("d"));
}

void TestIniFile::unreadableFileIsNeverReplaced()
{
    // Too large to be a parameter file: read as defaults, and no write may replace it with a few keys.
    QFile big(m_path);
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.write("[A]\nx=1\n") == 8);
    QVERIFY(big.resize(65 * 1024 * 1024));
    big.close();

    IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("d")),
             QStringLiteral("d"));
    QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")));
    QCOMPARE(QFileInfo(m_path).size(), qint64(65 * 1024 * 1024));

    // Once the file is sound again it is read and written as usual.
    QVERIFY(writeRaw(m_path, "[A]\nx=1\n"));
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), {}), QStringLiteral("1"));
    QVERIFY(ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")));
    QCOMPARE(readRaw(m_path), QByteArray("[A]\nx=2\n"));
}

// The new content is synced under its temporary name, then renamed, then the folder is synced.
void TestIniFile::replacementReachesTheDiskBeforeTheWriteReturns()
{
    QVERIFY(writeRaw(m_path, "[SystemPara]\nCommBaud=9600\n"));
    IniFile ini(m_path);
    g_syncs.clear();
    g_watched = m_path;
    const bool written =
        ini.writeString(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), QStringLiteral("4800"));
    g_watched.clear();
    QVERIFY(written);
    const QString canonical = QFileInfo(m_path).canonicalFilePath();
    const QString folder = QFileInfo(canonical).absolutePath();
    const auto fileSync =
        std::find_if(g_syncs.cbegin(), g_syncs.cend(), [&](const Sync &s) { return s.path != folder; });
    const auto folderSync =
        std::find_if(g_syncs.cbegin(), g_syncs.cend(), [&](const Sync &s) { return s.path == folder; });
    QVERIFY2(fileSync != g_syncs.cend(), "the new content was not synced");
    QVERIFY2(folderSync != g_syncs.cend(), "the folder was not synced");
    QVERIFY(fileSync < folderSync);
    // The new content was synced in a file of its own beside the target (unnamed where the file
    // system allows), while the old content still held the name.
    QCOMPARE(QFileInfo(fileSync->path).absolutePath(), folder);
    QVERIFY2(fileSync->path != canonical, qPrintable(fileSync->path));
    QCOMPARE(fileSync->fileThen, QByteArray("[SystemPara]\nCommBaud=9600\n"));
    // The folder was synced after the rename.
    QCOMPARE(folderSync->fileThen, QByteArray("[SystemPara]\nCommBaud=4800\n"));
}

void TestIniFile::utf16File_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("little endian") << int(QStringConverter::Utf16LE);
    QTest::newRow("big endian") << int(QStringConverter::Utf16BE);
}

void TestIniFile::utf16File()
{
    QFETCH(int, encoding);
    const auto converter = QStringConverter::Encoding(encoding);
    const QByteArray bom = converter == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
    QStringEncoder encoder(converter, QStringEncoder::Flag::Stateless);
    const auto utf16 = [&](const QString &text) { return bom + QByteArray(encoder.encode(text)); };
    QVERIFY(writeRaw(m_path, utf16(QStringLiteral("[SystemPara]\r\nCommPort=串口3\r\nCommBaud=9600\r\n"))));

    IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), {}),
             QStringLiteral("串口3"));
    QCOMPARE(ini.readInt(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), 0), 9600);
    QVERIFY(
        ini.writeString(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), QStringLiteral("4800")));
    QVERIFY(ini.writeString(QStringLiteral("ScanPara"), QStringLiteral("CV_Stop"), QStringLiteral("1.5")));
    QCOMPARE(readRaw(m_path), utf16(QStringLiteral("[SystemPara]\r\nCommPort=串口3\r\nCommBaud=4800\r\n"
                                                   "[ScanPara]\r\nCV_Stop=1.5\r\n")));
    QCOMPARE(IniFile(m_path).readString(QStringLiteral("ScanPara"), QStringLiteral("CV_Stop"), {}),
             QStringLiteral("1.5"));
}

void TestIniFile::utf16FileThatWouldNotComeBackIsLeftAlone()
{
    // A lone high surrogate in the value.
    const QByteArray content = RAW("\xFF\xFE[\0A\0]\0\n\0k\0=\0\x00\xD8\n\0");
    QVERIFY(writeRaw(m_path, content));
    IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("default")),
             QStringLiteral("default"));
    QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("1")));
    QCOMPARE(readRaw(m_path), content);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"
