// The list program's rules without a window: the hold of a step and the order of the steps.

#include "listrun/list_run.h"

#include <QTest>
#include <cmath>
#include <limits>

// Table-driven checks of the pure list helpers: holdMsOf turns seconds into whole milliseconds,
// heldMs applies the shortest hold, and turnAt picks the step that comes next.
class TestListRun : public QObject
{
    Q_OBJECT

private slots:
    void holdOfAStep_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("heldMs");
        QTest::newRow("2.5 s") << 2.5 << 2500 << 2500;
        // 2.3456 s is 2345.6 ms, and the expected 2345 shows that the fraction is dropped.
        QTest::newRow("truncated, not rounded") << 2.3456 << 2345 << 2345;
        // holdMsOf keeps the asked 50 ms, and heldMs raises it to the 100 ms floor.
        QTest::newRow("0.05 s is held the shortest hold") << 0.05 << 50 << 100;
        QTest::newRow("no hold") << 0.0 << 0 << 100;
        QTest::newRow("negative") << -3.0 << 0 << 100;
        QTest::newRow("exactly the shortest") << 0.1 << 100 << 100;
        // 1e12 s would be 1e15 ms, which is past int, so both results are expected to clamp to the
        // int maximum.
        QTest::newRow("beyond the clock")
            << 1e12 << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
        // NaN is expected to give a hold of 0, which is then raised to the 100 ms floor, as zero
        // and negative inputs are.
        QTest::newRow("no number") << std::nan("") << 0 << 100;
    }
    void holdOfAStep()
    {
        QFETCH(double, seconds);
        QFETCH(int, holdMs);
        QFETCH(int, heldMs);
        QCOMPARE(listrun::holdMsOf(seconds), holdMs);
        // heldMs is fed holdMsOf's result, so the two are checked as a chain.
        QCOMPARE(listrun::heldMs(listrun::holdMsOf(seconds)), heldMs);
    }

    void turns_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("finishing");
        QTest::newRow("a step in the list") << 2 << 1 << 3 << false << 2 << false;
        QTest::newRow("the last step") << 3 << 1 << 3 << false << 3 << false;
        // Past the last step without a loop, the last step is expected again with finishing set.
        QTest::newRow("after the last: written again, the end") << 4 << 1 << 3 << false << 3 << true;
        // With loop set, index 4 past last 3 wraps to first 1, and nothing finishes.
        QTest::newRow("after the last in a loop: the first") << 4 << 1 << 3 << true << 1 << false;
        QTest::newRow("a one-step list") << 2 << 1 << 1 << false << 1 << true;
        QTest::newRow("a one-step loop") << 2 << 1 << 1 << true << 1 << false;
    }
    void turns()
    {
        QFETCH(int, current);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, loop);
        QFETCH(int, step);
        QFETCH(bool, finishing);
        const listrun::Turn turn = listrun::turnAt(current, first, last, loop);
        QCOMPARE(turn.step, step);
        QCOMPARE(turn.finishing, finishing);
    }
};

QTEST_GUILESS_MAIN(TestListRun)
#include "tst_list_run.moc"
