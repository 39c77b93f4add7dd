// The INI round trip of the fuzz target, in the ordinary build: awkward files written by hand, then
// files assembled at random from the pieces that matter to the reader.

#include "config/fuzz/ini_case.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// RAW keeps embedded NUL bytes. QByteArray built from a plain char pointer stops at the first NUL,
// but sizeof of a string literal counts every byte plus the terminator. Subtracting one takes
// exactly the literal's bytes, so RAW("k\0=1") is 4 bytes rather than 1.
#define RAW(text) QByteArray(text, sizeof(text) - 1)

class TestIniRandom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void awkwardFiles_data();
    void awkwardFiles();
    void randomFiles();

private:
    // Every case replaces a file; memory-backed when the system has such a folder.
    QTemporaryDir m_dir{QDir(QStringLiteral("/dev/shm")).exists()
                            ? QStringLiteral("/dev/shm/tst_ini_random-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/tst_ini_random-XXXXXX")};
};

void TestIniRandom::initTestCase()
{
    // Every case passes m_dir.path() to checkIniCase, so the folder must exist before any row
    // runs.
    QVERIFY(m_dir.isValid());
    // Turns off warning-level messages of the loadmon.config category for the rest of the process,
    // which covers both test functions below.
    QLoggingCategory::setFilterRules(QStringLiteral("loadmon.config.warning=false"));
}

void TestIniRandom::awkwardFiles_data()
{
    // Each row is the whole content of one file, handed to checkIniCase unchanged.
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("line breaks only") << QByteArray("\n\r\n\n");
    QTest::newRow("CR only") << QByteArray("\r\r[A]\rk=v\r");
    QTest::newRow("no final line break") << QByteArray("[A]\nk=v");
    QTest::newRow("header without ']'") << QByteArray("[A\nk=v\n");
    QTest::newRow("empty section name") << QByteArray("[]\nk=v\n");
    QTest::newRow("']' inside the name") << QByteArray("[a]b]\nk=v\n");
    QTest::newRow("keys before any section") << QByteArray("k=v\n=\n[A]\n");
    // RAW is needed here: a plain QByteArray would end at the first NUL, right after "[A]\nk".
    QTest::newRow("NUL in key and value") << RAW("[A]\nk\0=1\nj=\0\n");
    QTest::newRow("invalid UTF-8 names") << QByteArray("[\xFF\xFE]\n\xC3=1\n");
    QTest::newRow("repeated sections and keys") << QByteArray("[A]\nk=1\nK=2\n[a]\nk=3\n");
    QTest::newRow("mixed line endings") << QByteArray("[A]\r\nk=1\nj=2\r\n\n");
    // The value is 300000 bytes of '7', so the line is 300004 bytes before its line break.
    QTest::newRow("very long line") << QByteArray("[A]\nk=" + QByteArray(300000, '7') + "\n");
    QTest::newRow("blank names") << QByteArray("[ ]\n \t=1\n");
    // Found by fuzz_ini: a key line of a vertical tab, a byte order mark and bytes that are not
    // UTF-8; rewritten without the tab, the line starts with the mark.
    QTest::newRow("vertical tab and byte order mark before a key")
        << QByteArray::fromBase64("CgoK8Apbo10AdwAKWwoL77u/uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLg9Cgo=");
    // The two adjacent literals are joined before sizeof is taken, so RAW still counts every byte
    // of both halves, NULs included.
    QTest::newRow("UTF-16, little endian") << RAW("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0"
                                                  "1\0\r\0\n\0");
    QTest::newRow("UTF-16, big endian") << RAW("\xFE\xFF\0[\0A\0]\0\n\0k\0=\0"
                                               "1\0\n");
    QTest::newRow("UTF-16 with a lone surrogate") << RAW("\xFF\xFE[\0A\0]\0\n\0k\0=\0\x00\xD8\n\0");
    // The data ends on the '\n' byte without the NUL that would pair with it, giving 9 bytes after
    // the two-byte mark, an odd count.
    QTest::newRow("UTF-16 of odd length") << RAW("\xFF\xFE[\0A\0]\0\n");
    QTest::newRow("byte order mark starting a key") << QByteArray("[A]\n \xEF\xBB\xBFk=1\n");
}

void TestIniRandom::awkwardFiles()
{
    QFETCH(QByteArray, bytes);
    // An empty string means the round trip held; anything else is the message shown by QVERIFY2.
    const QString failure = checkIniCase(bytes, m_dir.path());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestIniRandom::randomFiles()
{
    const QList<QByteArray> pieces{"[",
                                   "]",
                                   "=",
                                   "\n",
                                   "\r\n",
                                   "\r",
                                   " ",
                                   "\t",
                                   ";",
                                   "#",
                                   QByteArray(1, '\0'),
                                   "\xEF\xBB\xBF",
                                   "\xFF",
                                   "A",
                                   "a",
                                   "k",
                                   "K",
                                   "SystemPara",
                                   "CommPort",
                                   "1.5",
                                   "é",
                                   "[A]\n",
                                   "k=v\n",
                                   "[SystemPara]\r\n"};
    // A fixed seed builds the same 1500 files on every run, so a failing round reproduces.
    QRandomGenerator random(20240531);
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes;
        // bounded(40) yields 0 to 39, so some rounds test an empty file.
        const int count = random.bounded(40);
        for (int i = 0; i < count; ++i)
            bytes += pieces.at(random.bounded(static_cast<int>(pieces.size())));
        const QString failure = checkIniCase(bytes, m_dir.path());
        // Stops at the first failing round. The hex dump keeps NULs, CR and invalid UTF-8 bytes
        // readable in the log, and it gives the exact input to add as a new row of awkwardFiles.
        QVERIFY2(failure.isEmpty(),
                 qPrintable(failure + QStringLiteral(" in ") + QString::fromLatin1(bytes.toHex())));
    }
}

QTEST_GUILESS_MAIN(TestIniRandom)
#include "tst_ini_random.moc"
