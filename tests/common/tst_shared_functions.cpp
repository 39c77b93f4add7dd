// The small shared functions: field splitting, file lists, ranges, timer restarts, port names.

#include "common/shared_functions.h"
#include "link/port_discovery.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestSharedFunctions : public QObject
{
    Q_OBJECT

private slots:
    void splitField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("field");
        QTest::newRow("port before the parenthesis") << "COM3 (USB)"
                                                     << "(" << 0 << "COM3 ";
        QTest::newRow("kind after it") << "COM3 (USB)"
                                       << "(" << 1 << "USB)";
        QTest::newRow("blanks do not split") << "a b,c d"
                                             << "," << 1 << "c d";
        QTest::newRow("blank delimiter splits at blanks") << "a b,c d"
                                                          << " " << 1 << "b,c";
        QTest::newRow("no delimiter: the whole text") << "1,\"x, y\",3"
                                                      << ";" << 0 << "1,\"x, y\",3";
        QTest::newRow("quoted field") << "1;\"x y\";3"
                                      << ";" << 1 << "x y";
        QTest::newRow("empty field") << "1,,3"
                                     << "," << 1 << "";
        QTest::newRow("too few fields keeps the old value") << "1,2"
                                                            << "," << 5 << "unchanged";
        QTest::newRow("negative index keeps the old value") << "1,2"
                                                            << "," << -1 << "unchanged";
    }
    void splitField()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(int, index);
        QFETCH(QString, field);
        QString out = QStringLiteral("unchanged");
        SplitField(text, delimiter, index, out);
        QCOMPARE(out, field);
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::newRow("with kind") << "ttyUSB0 (USB)"
                                   << "ttyUSB0";
        QTest::newRow("windows style") << "COM3 (USB)"
                                       << "COM3";
        QTest::newRow("bare") << "COM12"
                              << "COM12";
        QTest::newRow("path") << " /dev/pts/3 "
                              << "/dev/pts/3";
        QTest::newRow("empty") << ""
                               << "";
    }
    void portNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QCOMPARE(portNameOf(stored), name);
    }

    void listFiles()
    {
        QTemporaryDir dir;
        for (const char *name : {"b.mdb", "a.mdb", "c.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir("d.mdb")); // a directory is not a file
        QCOMPARE(ListFiles(dir.filePath("*.mdb"), true), (QStringList{"a.mdb", "b.mdb"}));
        QCOMPARE(ListFiles(dir.filePath("*.txt"), false), QStringList{dir.filePath("c.txt")});
        QVERIFY(ListFiles(dir.filePath("missing/*.mdb"), true).isEmpty());
    }

    void isBetween_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("inside");
        QTest::newRow("inside") << 1.0 << 3.0 << 2.0 << true;
        QTest::newRow("lower end") << 1.0 << 3.0 << 1.0 << true;
        QTest::newRow("upper end") << 1.0 << 3.0 << 3.0 << true;
        QTest::newRow("reversed ends") << 3.0 << 1.0 << 2.0 << true;
        QTest::newRow("below") << 1.0 << 3.0 << 0.999 << false;
        QTest::newRow("above, reversed") << 3.0 << 1.0 << 3.001 << false;
    }
    void isBetween()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, x);
        QFETCH(bool, inside);
        QCOMPARE(IsBetween(a, b, x), inside);
    }

    void resetTimer()
    {
        QTimer timer;
        timer.setInterval(1000);
        ResetTimer(&timer, false, 50); // not running, not forced: untouched
        QVERIFY(!timer.isActive());
        QCOMPARE(timer.interval(), 1000);
        ResetTimer(&timer, true, 50);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 50);
        ResetTimer(&timer, false, 0); // running: restarted, interval kept
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 50);
    }
};

QTEST_GUILESS_MAIN(TestSharedFunctions)
#include "tst_shared_functions.moc"
