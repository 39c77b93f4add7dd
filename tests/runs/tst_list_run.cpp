// The list program's rules without a window: the hold of a step and the order of the steps.

#include "runs/list_timing.h"

#include <QTest>
#include <cmath>
#include <limits>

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
        QTest::newRow("truncated, not rounded") << 2.3456 << 2345 << 2345;
        QTest::newRow("0.05 s is held the shortest hold") << 0.05 << 50 << 100;
        QTest::newRow("no hold") << 0.0 << 0 << 100;
        QTest::newRow("negative") << -3.0 << 0 << 100;
        QTest::newRow("exactly the shortest") << 0.1 << 100 << 100;
        QTest::newRow("beyond the clock")
            << 1e12 << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
        QTest::newRow("no number") << std::nan("") << 0 << 100;
    }
    void holdOfAStep()
    {
        QFETCH(double, seconds);
        QFETCH(int, holdMs);
        QFETCH(int, heldMs);
        QCOMPARE(listrun::holdMsOf(seconds), holdMs);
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
        QTest::newRow("after the last: written again, the end") << 4 << 1 << 3 << false << 3 << true;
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

    // A run's writes, each as (went out, through) on the run's clock, with the holds of the steps:
    // when each next step is due and how long it waits after the write before it.
    void timeline_data()
    {
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<QList<int>>("ends");
        QTest::addColumn<QList<int>>("due");
        QTest::addColumn<QList<int>>("waits");
        // 0.1 s holds, writes of 80 ms: the next step is due 100 ms after the one before, not 180.
        QTest::newRow("write time taken out of the hold")
            << QList<int>{100, 100, 100} << QList<int>{200, 300, 400} << QList<int>{280, 380, 480}
            << QList<int>{300, 400, 500} << QList<int>{20, 20, 20};
        QTest::newRow("a timer that fires late is caught up")
            << QList<int>{100, 100} << QList<int>{203, 301} << QList<int>{213, 311} << QList<int>{300, 400}
            << QList<int>{87, 89};
        // A 0.1 s hold after a write of 150 ms: the next step goes out at once, the one after it
        // is on time again.
        QTest::newRow("a write longer than its hold")
            << QList<int>{100, 500, 100} << QList<int>{200, 350, 800} << QList<int>{350, 360, 810}
            << QList<int>{300, 800, 900} << QList<int>{0, 440, 90};
        // The line was held until 700 ms: the first step keeps its whole hold from its write.
        QTest::newRow("a whole step behind")
            << QList<int>{300, 300} << QList<int>{700, 1010} << QList<int>{710, 1020}
            << QList<int>{1010, 1310} << QList<int>{300, 290};
        QTest::newRow("late by less than a hold: still caught up")
            << QList<int>{300, 300} << QList<int>{450, 500} << QList<int>{460, 510} << QList<int>{500, 800}
            << QList<int>{40, 290};
        QTest::newRow("a 200-step list of 0.1 s ends at 20.2 s") << QList<int>(200, 100) <<
            [] {
                QList<int> s;
                for (int k = 0; k < 200; ++k)
                    s << 200 + 100 * k + 2;
                return s;
            }() <<
            [] {
                QList<int> e;
                for (int k = 0; k < 200; ++k)
                    e << 200 + 100 * k + 82;
                return e;
            }() << QList<int>{20'200} << QList<int>{};
    }
    void timeline()
    {
        QFETCH(QList<int>, held);
        QFETCH(QList<int>, starts);
        QFETCH(QList<int>, ends);
        QFETCH(QList<int>, due);
        QFETCH(QList<int>, waits);
        listrun::Timeline timeline;
        QCOMPARE(timeline.dueMs(), std::int64_t(listrun::kFirstStepMs));
        QList<int> dueSeen;
        QList<int> waitsSeen;
        for (int k = 0; k < held.size(); ++k) {
            waitsSeen << timeline.stepWritten(starts.at(k), ends.at(k), held.at(k));
            dueSeen << int(timeline.dueMs());
        }
        if (waits.isEmpty()) { // only the end counts
            QCOMPARE(dueSeen.last(), due.last());
            return;
        }
        QCOMPARE(dueSeen, due);
        QCOMPARE(waitsSeen, waits);
    }
};

QTEST_GUILESS_MAIN(TestListRun)
#include "tst_list_run.moc"
