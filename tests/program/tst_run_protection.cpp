// A protection of the load that trips while a run goes on: the list program, the voltage scan and
// the automatic test, each in the real main window against the simulated load, end as their Stop
// ends them, write no further step after that, and tell the operator why, in both languages.

#include "autotest/auto_test_page.h"
#include "frame_text.h"
#include "loadsim_process.h"
#include "panel/front_panel.h"
#include "person_click.h"
#include "program_fixture.h"
#include "quick/quick_set_page.h"
#include "quick/voltage_scan_panel.h"
#include "records/data_module.h"
#include "records/record_tables.h"

#include <QPushButton>
#include <QTest>

namespace {

// The front panel's set value: the only one the load may be sent once a run has ended.
constexpr double kFrontPanelValue = 1.0;

// Each run writes steps of 2 A and more, holding each 0.2 s or 0.3 s, and would run for 12 s or
// more (the list loops): it is still running when the flag is raised and long after.
QString runSections()
{
    QString ini = QStringLiteral("[ProgramPara]\nRunListModeIndex=2\nCC_ProgramStepTotalIndex=1\n"
                                 "CC_GrdSet1=2\nCC_GrdDelay1=0.2\nCC_GrdSet2=3\nCC_GrdDelay2=0.2\n"
                                 "[ScanPara]\nCC_Start=2\nCC_Stop=29\nCC_Step=0.25\nCC_Delay=0.2\n"
                                 "[TestPara]\nTestStepTotalIndex=39\n");
    for (int n = 1; n <= 40; ++n)
        ini += QStringLiteral("Grd1_%1=CC\nGrd2_%1=%2\nGrd3_%1=C\nGrd5_%1=100\nGrd6_%1=0\nGrd7_%1=0.3\n")
                   .arg(n)
                   .arg(2 + n % 10);
    return ini;
}

} // namespace

class TestRunProtection : public QObject
{
    Q_OBJECT

private slots:
    void tripEndsTheRun_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("list, over-voltage") << "list"
                                            << "ov" << 1 << "Stopped: over-voltage protection tripped";
        QTest::newRow("list, reverse voltage, Chinese") << "list"
                                                        << "rv" << 0 << "已停止：反接保护动作";
        QTest::newRow("scan, over-current") << "scan"
                                            << "oc" << 1 << "Stopped: over-current protection tripped";
        QTest::newRow("scan, over-temperature")
            << "scan"
            << "ot" << 1 << "Stopped: over-temperature protection tripped";
        QTest::newRow("test, over-power") << "test"
                                          << "op" << 1 << "Stopped: over-power protection tripped";
        QTest::newRow("test, over-voltage, Chinese") << "test"
                                                     << "ov" << 0 << "已停止：过压保护动作";
    }
    void tripEndsTheRun()
    {
        QFETCH(QString, run);
        QFETCH(QString, flag);
        QFETCH(int, language);
        QFETCH(QString, reason);

        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        Program program(iniFor(sim.path(), language) +
                        QStringLiteral("OperationMode=2\nCV_MAX=120\nCC_MAX=30\nCR_MAX=300\nCW_MAX=1000\n") +
                        runSections());
        // The automatic test opens its result database before its first step.
        QString error;
        QVERIFY2(TDataModule1::writeTemplate(program.dir->filePath(QStringLiteral("testdb.dll")),
                                             records::testTable(), &error),
                 qPrintable(error));
        TMainForm &window = program.window();
        window.show(); // laid out, so that a click lands where a person's would
        QVERIFY(QTest::qWaitFor([&] { return program.engine->isPolling(); }, 5000));
        window.frontPanel().applySetValue(kFrontPanelValue);

        const auto running = [&] {
            if (run == QLatin1String("list"))
                return !window.findChild<QPushButton *>("ButtonProgramRun")->isEnabled();
            if (run == QLatin1String("scan"))
                return window.quickSetPage().scan().ScanRunning();
            return window.autoTestPage().busy();
        };
        // The set values the load was sent, and those sent once the run had ended.
        QList<double> steps;
        QList<double> afterEnd;
        bool started = false;
        connect(program.engine.get(), &RequestEngine::requestSent, this, [&](const QByteArray &frame) {
            const QString what = frame_text::describe(frame);
            if (!what.startsWith(QLatin1String("ISet ")))
                return;
            const double value = what.section(u' ', 1).toDouble();
            if (started && !running())
                afterEnd << value;
            else
                steps << value;
        });

        const char *button = run == QLatin1String("list")   ? "ButtonProgramRun"
                             : run == QLatin1String("scan") ? "ButtonVoltageRun"
                                                            : "ButtonTestRun";
        const char *tab = run == QLatin1String("list")   ? "LabelSelectPage2"
                          : run == QLatin1String("scan") ? "LabelSelectPage1"
                                                         : "LabelSelectPage3";
        personClick(window.findChild<QWidget *>(tab));
        personClick(window.findChild<QPushButton *>(button));
        QVERIFY(running());
        started = true;
        QVERIFY(QTest::qWaitFor([&] { return steps.contains(2.0); }, 5000));

        QVERIFY(sim.command(QStringLiteral("flag %1 on").arg(flag)));
        QVERIFY(QTest::qWaitFor([&] { return !running(); }, 5000));
        // Ended as Stop ends it: every function group back.
        QVERIFY(window.findChild<QWidget *>("PanelControlStateMain")->isEnabled());
        QVERIFY(window.findChild<QWidget *>("iKnobVCRP")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!program.dialogs.shown.isEmpty(), 2000);
        QCOMPARE(program.dialogs.shown.last().kind, QStringLiteral("warning"));
        QCOMPARE(program.dialogs.shown.last().text, reason);

        // Longer than any step's hold: no step follows the end, only the front panel's own value.
        QTest::qWait(1000);
        for (double value : afterEnd)
            QCOMPARE(value, kFrontPanelValue);
        QVERIFY(!running());
    }
};

QTEST_MAIN(TestRunProtection)
#include "tst_run_protection.moc"
