// The rules of a battery discharge as tables: step currents and holds, the step order, the end
// conditions with their margins, the run-time read-out.

#include "runs/discharge_rules.h"

#include <QTest>
#include <cmath>

using namespace discharge;

// Registers EndReason with Qt's meta-type system so that QTest::addColumn and QFETCH can carry it
// as a data column in endConditions_data.
Q_DECLARE_METATYPE(discharge::EndReason)

class TestDischargeRules : public QObject
{
    Q_OBJECT

private slots:
    // stepCurrent keeps a requested current within 0 and ccMax. For example, 31 A against a 30 A
    // maximum sends 30 A, and a negative current or NaN sends 0.
    void stepCurrents_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("ccMax");
        QTest::addColumn<double>("sent");
        QTest::newRow("within the maximum") << 2.5 << 30.0 << 2.5;
        QTest::newRow("the maximum itself") << 30.0 << 30.0 << 30.0;
        QTest::newRow("above the maximum: the maximum") << 31.0 << 30.0 << 30.0;
        QTest::newRow("negative: 0") << -1.0 << 30.0 << 0.0;
        QTest::newRow("no number: 0") << std::nan("") << 30.0 << 0.0;
        // A negative maximum does not flip the range: the floor of 0 wins, so 1 A against -5 A
        // sends 0.
        QTest::newRow("a maximum below 0 leaves 0") << 1.0 << -5.0 << 0.0;
    }
    void stepCurrents()
    {
        QFETCH(double, current);
        QFETCH(double, ccMax);
        QFETCH(double, sent);
        QCOMPARE(stepCurrent(current, ccMax), sent);
    }

    // stepHoldMs rounds seconds to the nearest millisecond and raises the result to at least 100
    // ms. So 2.3456 s is 2345.6 ms and becomes 2346, 0.0995 s is 99.5 ms and becomes 100, and 0.05
    // s is 50 ms and is raised to 100.
    void stepHolds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("ms");
        QTest::newRow("0.05 s: the 100 ms minimum") << 0.05 << 100;
        QTest::newRow("2.3456 s rounds to 2346 ms") << 2.3456 << 2346;
        QTest::newRow("2.3454 s rounds to 2345 ms") << 2.3454 << 2345;
        QTest::newRow("0.0995 s rounds to 100 ms") << 0.0995 << 100;
        QTest::newRow("0 s") << 0.0 << 100;
        QTest::newRow("negative") << -2.0 << 100;
        QTest::newRow("no number") << std::nan("") << 100;
        // 1e12 s is 1e15 ms, which is past the int range, so the result saturates at the int
        // maximum instead of overflowing.
        QTest::newRow("beyond the clock") << 1e12 << std::numeric_limits<int>::max();
    }
    void stepHolds()
    {
        QFETCH(double, seconds);
        QFETCH(int, ms);
        QCOMPARE(stepHoldMs(seconds), ms);
    }

    // Steps count from 1: index 0 and any index past the list give a current of 0 and the 100 ms
    // minimum hold. Step 2 shows that both clamps also apply through these lookups: 40 A becomes
    // ccMax 30, and 0.01 s becomes 100 ms.
    void rowsOutsideTheList()
    {
        const QList<DischargeStep> steps{{1.0, 2.0}, {40.0, 0.01}};
        QCOMPARE(GetTestCurrent(steps, 0, 30.0), 0.0);
        QCOMPARE(GetTestCurrent(steps, 3, 30.0), 0.0);
        QCOMPARE(GetTestCurrent(steps, 1, 30.0), 1.0);
        QCOMPARE(GetTestCurrent(steps, 2, 30.0), 30.0);
        QCOMPARE(GetTestDelayTime(steps, 0), 100);
        QCOMPARE(GetTestDelayTime(steps, 3), 100);
        QCOMPARE(GetTestDelayTime(steps, 1), 2000);
        QCOMPARE(GetTestDelayTime(steps, 2), 100);
    }

    // nextStep gives the step number to move to, or 0 to stay on the current step. The last step
    // wraps to step 1 only when repeat is set, and a one-step list returns 0 even with repeat.
    void stepOrder_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("next");
        QTest::newRow("one step stays") << 1 << 1 << true << 0;
        QTest::newRow("the next step") << 1 << 3 << false << 2;
        QTest::newRow("the last step stays without repeat") << 3 << 3 << false << 0;
        QTest::newRow("step 1 follows the last with repeat") << 3 << 3 << true << 1;
    }
    void stepOrder()
    {
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(bool, repeat);
        QFETCH(int, next);
        QCOMPARE(nextStep(current, count, repeat), next);
    }

    void endConditions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<unsigned>("alsoWatched");
        QTest::addColumn<double>("measV");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("capacity");
        QTest::addColumn<discharge::EndReason>("reason");
        // alsoWatched is a bit mask indexed by the End* constants; with none set, only the
        // condition chosen by index is checked.
        const unsigned none = 0;
        // Safe voltage 10 V, run time 0:01:30, capacity 2 AH.
        QTest::newRow("voltage above the margin goes on")
            << 0 << none << 10.0002 << 0.0 << 0.0 << EndReason::None;
        // The cutoff includes its margin: a reading equal to the safe voltage plus 0.0001 V
        // already stops, and a NaN reading counts as reached.
        QTest::newRow("voltage exactly at safe + 0.0001 stops")
            << 0 << none << 10.0 + 0.0001 << 0.0 << 0.0 << EndReason::SafeVoltageReached;
        QTest::newRow("voltage below stops")
            << 0 << none << 9.0 << 0.0 << 0.0 << EndReason::SafeVoltageReached;
        QTest::newRow("voltage that is no number stops")
            << 0 << none << std::nan("") << 0.0 << 0.0 << EndReason::SafeVoltageReached;
        // The run time is RunTimeM * 60 + RunTimeS, which is 90 s here, and it must be strictly
        // passed: 90 s goes on, 90.001 s stops.
        QTest::newRow("time exactly reached goes on") << 1 << none << 5.0 << 90.0 << 0.0 << EndReason::None;
        QTest::newRow("time strictly passed stops") << 1 << none << 5.0 << 90.001 << 0.0 << EndReason::TimeUp;
        // Capacity is inclusive: 2.0 AH stops, 1.99999 AH goes on.
        QTest::newRow("capacity below goes on") << 2 << none << 5.0 << 0.0 << 1.99999 << EndReason::None;
        QTest::newRow("capacity reached stops")
            << 2 << none << 5.0 << 0.0 << 2.0 << EndReason::CapacityReached;
        // With run time chosen and no cutoff bit set, the voltage is ignored, so 1 V continues.
        QTest::newRow("time only: a low voltage goes on")
            << 1 << none << 1.0 << 10.0 << 0.0 << EndReason::None;
        // An index that matches no End* constant checks nothing, even with huge elapsed time and
        // capacity.
        QTest::newRow("an unknown index checks nothing") << 7 << none << 0.0 << 1e9 << 1e9 << EndReason::None;
        // Setting the cutoff bit lets 9 V end a run-time test well before its 90 s.
        QTest::newRow("time with the cutoff watched: the cutoff")
            << 1 << (1u << EndSafeVoltage) << 9.0 << 10.0 << 0.0 << EndReason::SafeVoltageReached;
        QTest::newRow("cutoff with capacity watched: the capacity")
            << 0 << (1u << EndCapacity) << 11.0 << 10.0 << 2.5 << EndReason::CapacityReached;
        // When both the chosen and the watched condition hold (100 s is past 90 s, and 9 V is
        // below 10 V), the chosen one's reason, TimeUp, is returned.
        QTest::newRow("the chosen condition is told first")
            << 1 << (1u << EndSafeVoltage) << 9.0 << 100.0 << 0.0 << EndReason::TimeUp;
    }
    void endConditions()
    {
        QFETCH(int, index);
        QFETCH(unsigned, alsoWatched);
        QFETCH(double, measV);
        QFETCH(double, elapsed);
        QFETCH(double, capacity);
        QFETCH(discharge::EndReason, reason);
        DischargePara para;
        para.EndConditionIndex = index;
        para.alsoWatched = alsoWatched;
        para.SafeVoltage = 10.0;
        para.RunTimeM = 1;
        para.RunTimeS = 30;
        para.RunCapacity = 2.0;
        QCOMPARE(endConditionMet(para, measV, elapsed, capacity), reason);
    }

    // On a default DischargePara, 0.1 s already passes the run time and 0 AH already meets the
    // capacity, so both conditions stop at once.
    void zeroLimitsStopAtOnce()
    {
        DischargePara para;
        para.EndConditionIndex = EndRunTime;
        QCOMPARE(endConditionMet(para, 12.0, 0.1, 0.0), EndReason::TimeUp);
        para.EndConditionIndex = EndCapacity;
        QCOMPARE(endConditionMet(para, 12.0, 0.0, 0.0), EndReason::CapacityReached);
    }

    // runTimeText writes whole seconds as hours:minutes:seconds with at least two digits each; for
    // example, 3661 s is 1 h, 1 min and 1 s. Hours are not capped, so 100 h keeps three digits.
    void runTimes_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00:00:00";
        QTest::newRow("1:01:01") << qint64(3661) << "01:01:01";
        QTest::newRow("hours beyond two digits") << qint64(100 * 3600 + 59) << "100:00:59";
    }
    void runTimes()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(runTimeText(seconds), text);
    }

    // Each listed reason needs non-empty text in language 0 and language 1, different between the
    // two, plus a non-empty key. The last check pins language 1 to English.
    void reasonsInBothLanguages()
    {
        for (EndReason r :
             {EndReason::SafeVoltageReached, EndReason::TimeUp, EndReason::CapacityReached,
              EndReason::StoppedByOperator, EndReason::LinkLost, EndReason::ProtectionTripped}) {
            QVERIFY(!endReasonText(r, 0).isEmpty());
            QVERIFY(!endReasonText(r, 1).isEmpty());
            QVERIFY(endReasonText(r, 0) != endReasonText(r, 1));
            QVERIFY(!endReasonKey(r).isEmpty());
        }
        QCOMPARE(endReasonText(EndReason::SafeVoltageReached, 1), QStringLiteral("safe voltage reached"));
    }
};

// QTEST_GUILESS_MAIN runs the tests on a QCoreApplication, with no window system. The .moc include
// supplies the Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestDischargeRules)
#include "tst_discharge_rules.moc"
