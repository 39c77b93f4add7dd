// What a test step's texts mean: the setting of a mode text, the reading of an item text, the
// pass rule with its inclusive limits in either order, and the hold times of a run and of a
// single step; the list of failed steps a verdict names.

#include "link/load_state.h"
#include "runs/test_steps.h"

#include <QTest>

using namespace autotest;

class TestTestSteps : public QObject
{
    Q_OBJECT

private slots:
    void modeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::newRow("CV") << "CV" << int(ModeCV);
        QTest::newRow("cc lower case") << "cc" << int(ModeCC);
        QTest::newRow("CR") << "CR" << int(ModeCR);
        QTest::newRow("CW") << "CW" << int(ModeCW);
        QTest::newRow("short") << "Short" << 0;
        QTest::newRow("empty runs as CV") << "" << int(ModeCV);
        QTest::newRow("unknown runs as CV") << "XX" << int(ModeCV);
    }
    void modeTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QCOMPARE(modeOfText(text), mode);
    }

    void itemTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("V") << "V" << 12.0;
        QTest::newRow("C") << "C" << 2.0;
        QTest::newRow("r lower case") << "r" << 6.0;
        QTest::newRow("W") << "W" << 24.0;
        QTest::newRow("empty measures voltage") << "" << 12.0;
    }
    void itemTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        LoadState load;
        load.measV = 12;
        load.measI = 2;
        load.measR = 6;
        load.measP = 24;
        QCOMPARE(measuredValue(text, load), value);
    }

    void passRule_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("passed");
        QTest::newRow("between") << 2.0 << 1.0 << 1.5 << true;
        QTest::newRow("limits reversed") << 1.0 << 2.0 << 1.5 << true;
        QTest::newRow("on the maximum") << 2.0 << 1.0 << 2.0 << true;
        QTest::newRow("on the minimum") << 2.0 << 1.0 << 1.0 << true;
        QTest::newRow("above") << 2.0 << 1.0 << 2.0001 << false;
        QTest::newRow("below") << 2.0 << 1.0 << 0.9999 << false;
        QTest::newRow("negative limits") << -1.0 << -3.0 << -2.0 << true;
        // The load's single-precision readings, judged as the table shows them (four decimals).
        QTest::newRow("12.1 A read as a float, on the maximum") << 12.1 << 0.7 << double(12.1f) << true;
        QTest::newRow("12.1 A read as a float, maximum second") << 0.7 << 12.1 << double(12.1f) << true;
        QTest::newRow("0.7 A read as a float, on the minimum") << 12.1 << 0.7 << double(0.7f) << true;
        QTest::newRow("0.7 A read as a float, minimum first") << 0.7 << 12.1 << double(0.7f) << true;
        QTest::newRow("shown above the maximum") << 12.1 << 0.7 << 12.10006 << false;
        QTest::newRow("shown below the minimum") << 12.1 << 0.7 << 0.69994 << false;
    }
    void passRule()
    {
        QFETCH(double, max);
        QFETCH(double, min);
        QFETCH(double, value);
        QFETCH(bool, passed);
        QCOMPARE(passes(max, min, shownReading(value)), passed);
    }

    void holds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("run");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("poll");
        QTest::newRow("0.05 s") << 0.05 << 100 << 300 << 50;
        QTest::newRow("0 s") << 0.0 << 100 << 300 << 50;
        QTest::newRow("negative") << -2.0 << 100 << 300 << 50;
        QTest::newRow("0.3 s") << 0.3 << 300 << 300 << 150;
        QTest::newRow("0.301 s") << 0.301 << 301 << 301 << 100;
        QTest::newRow("2 s") << 2.0 << 2000 << 2000 << 100;
        QTest::newRow("2.3456 s cut") << 2.3456 << 2345 << 2345 << 100;
        QTest::newRow("beyond a timer") << 1e12 << INT_MAX << INT_MAX << 100;
        QTest::newRow("not a number") << qQNaN() << 100 << 300 << 50;
    }
    void holds()
    {
        QFETCH(double, seconds);
        QFETCH(int, run);
        QFETCH(int, single);
        QFETCH(int, poll);
        QCOMPARE(runHoldMs(seconds), run);
        QCOMPARE(singleStepHoldMs(seconds), single);
        QCOMPARE(firstPollMs(run), poll);
    }

    void stepLists_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << QList<int>{5} << "5";
        QTest::newRow("apart") << QList<int>{2, 5} << "2, 5";
        QTest::newRow("two in a row stay apart") << QList<int>{2, 3} << "2, 3";
        QTest::newRow("three in a row") << QList<int>{7, 8, 9} << "7-9";
        QTest::newRow("mixed") << QList<int>{1, 2, 3, 4, 6, 9, 10} << "1-4, 6, 9, 10";
        QTest::newRow("unordered with a repeat") << QList<int>{9, 2, 8, 2, 7} << "2, 7-9";
        QTest::newRow("none") << QList<int>{} << "";
    }
    void stepLists()
    {
        QFETCH(QList<int>, steps);
        QFETCH(QString, text);
        QCOMPARE(stepList(steps), text);
    }
};

QTEST_GUILESS_MAIN(TestTestSteps)
#include "tst_test_steps.moc"
