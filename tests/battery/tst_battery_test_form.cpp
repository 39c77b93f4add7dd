// The battery window against the simulated load's battery: a discharge down to its safe voltage
// with its samples recorded, the end conditions that stop at the first check, the step list with
// and without repeat and its current limits, Close handing the load back to the main window's
// state, saving disabled touching no file, a lost link ending the test at once, and the plot with
// its toolbar: the rescale while it follows the test, the three axes, plot files, cursors.

#include "battery/battery_test_form.h"
#include "frame_text.h"
#include "link/address_map.h"
#include "link/frames.h"
#include "link/request_engine.h"
#include "loadsim_process.h"
#include "panel/front_panel.h"
#include "plot/plot_channel.h"
#include "plot/plot_cursors.h"
#include "plot/trend_plot.h"
#include "program_fixture.h"
#include "records/data_module.h"
#include "records/record_tables.h"
#include "steps/step_table_model.h"
#include "widgets/switch_image.h"

#include "work/long_work.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

bool rangeIs(const QCPAxis *axis, double lower, double upper)
{
    const bool same = near(axis->range().lower, lower) && near(axis->range().upper, upper);
    if (!same)
        qWarning("%s: %g .. %g, expected %g .. %g", qPrintable(axis->objectName()), axis->range().lower,
                 axis->range().upper, lower, upper);
    return same;
}

void click(QWidget &window, const char *name)
{
    auto *button = window.findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(button && !button->isHidden(), name);
    QTest::mouseClick(button, Qt::LeftButton);
    // A plot file is read or written on a worker: its end is what the tests look at.
    QVERIFY(QTest::qWaitFor([&window] { return work::LongWork::running(&window) == nullptr; }, 20000));
}

// Section BatteryTestPara: the given keys, then the steps (current, hold).
QString batteryPara(const QString &keys, const QList<QPair<const char *, const char *>> &steps)
{
    QString out =
        QStringLiteral("[BatteryTestPara]\n") + keys + QStringLiteral("TestStepTotal=%1\n").arg(steps.size());
    for (int n = 1; n <= steps.size(); ++n)
        out += QStringLiteral("Grd0_%1=%2\nGrd1_%1=%3\n")
                   .arg(n)
                   .arg(QLatin1String(steps.at(n - 1).first), QLatin1String(steps.at(n - 1).second));
    return out;
}

} // namespace

class TestBatteryTestForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoadSimProcess> m_sim;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<TBatteryTestForm> m_form;

    // The main window connected to the load (CC at 1 A, CC_MAX 30) and the battery window on
    // `para`; the load's log starts empty.
    TBatteryTestForm &start(const QString &para,
                            const QString &battery = QStringLiteral("battery 0.002 12.6 10 0.05"))
    {
        m_sim = std::make_unique<LoadSimProcess>();
        if (!m_sim->start({"--baud", "115200"}))
            qFatal("the simulated load did not come up");
        m_program = std::make_unique<Program>(
            iniFor(m_sim->path()) +
            QStringLiteral("OperationMode=2\nCV_MAX=120\nCC_MAX=30\nCR_MAX=300\nCW_MAX=1000\n") + para);
        QString error;
        if (!TDataModule1::writeTemplate(m_program->dir->filePath(QStringLiteral("battdb.dll")),
                                         records::batteryTable(), &error))
            qFatal("no template: %s", qPrintable(error));
        TMainForm &window = m_program->window();
        if (!QTest::qWaitFor([this] { return m_program->engine->isPolling(); }, 20000))
            qFatal("the program did not connect");
        window.frontPanel().SetLoadOperationMode(2);
        window.frontPanel().applySetValue(1.0);
        if (!battery.isEmpty() && !m_sim->command(battery))
            qFatal("the simulated load refused a command");
        QTest::qWait(100);
        m_form = std::make_unique<TBatteryTestForm>(*m_program->context, window.frontPanel(),
                                                    window.dataModule(), &window);
        m_sim->clearLog();
        return *m_form;
    }
    QStringList writeTexts() const
    {
        QStringList out;
        for (const SimLine &line : m_sim->lines(QStringLiteral("RX"))) {
            const QString what = frame_text::describe(line.bytes);
            if (!what.startsWith(QLatin1String("read ")))
                out << what;
        }
        return out;
    }
    // Start, and its sequence through.
    static void startTest(TBatteryTestForm &form)
    {
        form.ButtonStartClick();
        (void)QTest::qWaitFor([&form] { return !form.run().starting(); }, 5000);
    }
    bool waitEnded(int ms)
    {
        return QTest::qWaitFor([this] { return !m_form->endText().isEmpty(); }, ms);
    }
    QList<QStringList> samples(const QString &name)
    {
        QList<QStringList> rows;
        const QString path = m_program->dir->filePath(QStringLiteral("Battery/%1.mdb").arg(name));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(path);
            if (QFile::exists(path) && db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT * FROM TestBattery ORDER BY AUTOINC"));
                while (q.next())
                    rows << QStringList{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                        q.value(4).toString()};
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        return rows;
    }

private slots:
    void cleanup()
    {
        m_form.reset();
        m_program.reset();
        m_sim.reset();
    }

    // A name is no longer than the parameter file reads back (29 characters), or after a restart
    // the samples would go on in a file of the cut name: the field takes no more, and a longer
    // name in the file is refused with a word.
    void databaseNameNoLongerThanReadBack()
    {
        const QString longName = QStringLiteral("Cell7_of_the_east_hall_rack_B2"); // 30
        TBatteryTestForm &form = start(
            batteryPara(QStringLiteral("EndConditionIndex=0\nTestDBName=%1\n").arg(longName), {{"1", "5"}}));
        auto *name = form.findChild<QLineEdit *>(QStringLiteral("EditTestDBName"));
        QVERIFY(name != nullptr);
        QCOMPARE(name->text(), QStringLiteral("Sample1"));
        QStringList warnings;
        for (const auto &s : m_program->dialogs.shown)
            if (s.kind == QLatin1String("warning"))
                warnings << s.text;
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.value(0).contains(longName) && warnings.value(0).contains(QLatin1String("29")),
                 qPrintable(warnings.value(0)));
        name->clear();
        QTest::keyClicks(name, longName);
        QCOMPARE(name->text(), longName.left(29));
    }

    // One step held for the whole discharge, down to the safe voltage: the battery registers
    // cleared, the step's current with the battery-test command, input on; at the end input off.
    // The samples are in a new file made from the template, one per save period.
    void dischargeToSafeVoltage()
    {
        TBatteryTestForm &form = start(batteryPara(
            QStringLiteral("EndConditionIndex=0\nSafeVoltage=11.5\nSaveTimeInterval=200\nTestDBName=Cell1\n"),
            {{"2", "1"}}));
        startTest(form);
        QVERIFY(form.batteryTestRunning());
        QVERIFY(waitEnded(60000));
        QVERIFY(form.endText().contains(QStringLiteral("safe voltage reached")));
        QVERIFY(m_program->load.measV <= 11.5001);
        QVERIFY(m_sim->waitFor([this] { return writeTexts().contains(QStringLiteral("cmd 43")); }, 2000));
        const QStringList w = writeTexts();
        QCOMPARE(w.mid(1, 3), (QStringList{"ISet 2", "cmd 38", "cmd 42"}));
        QVERIFY(w.first().startsWith(QLatin1String("write 0A2E")));
        QCOMPARE(w.last(), QStringLiteral("cmd 43"));
        QCOMPARE(w.count(QStringLiteral("ISet 2")), 1); // one step: its current stays
        const QList<QStringList> rows = samples(QStringLiteral("Cell1"));
        QVERIFY2(rows.size() >= 3, qPrintable(QString::number(rows.size())));
        for (const QStringList &row : rows)
            QVERIFY(QDateTime::fromString(row[0], QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
        QVERIFY(rows.last()[3].toDouble() > rows.first()[3].toDouble());
        QVERIFY(!form.TimerSaveTime().isActive());
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("ButtonStart"))->isEnabled());

        // The plot followed the test: capacity from 0 to the largest, each value axis from 5 % of
        // its channel's largest value below zero, 1.15 (voltage) and 1.2 (current) of it wide.
        TrendPlot &plot = form.iPlotBattery();
        QVERIFY(plot.channel(0).pointCount() > 0);
        QCOMPARE(plot.channel(1).pointCount(), plot.channel(0).pointCount());
        plot.refresh();
        const double vMax = plot.channel(0).statistics().max;
        const double iMax = plot.channel(1).statistics().max;
        double first = 0;
        double last = 0;
        QVERIFY(plot.channel(0).timeRange(first, last));
        QVERIFY(vMax > 11.5 && iMax > 1.9 && last > 0);
        QVERIFY(rangeIs(plot.yAxis, -0.05 * vMax, 1.1 * vMax));
        QVERIFY(rangeIs(plot.yAxis2, -0.05 * iMax, 1.15 * iMax));
        QVERIFY(rangeIs(plot.xAxis, 0, last));
    }

    // Run time 0:0:0 and capacity 0 stop at the first check; the exact safe voltage stops too.
    void endConditionsAtTheFirstCheck_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("reason");
        QTest::newRow("time 0:0:0") << "EndConditionIndex=1\nRunTimeH=0\nRunTimeM=0\nRunTimeS=0\n"
                                    << "time up";
        QTest::newRow("capacity 0") << "EndConditionIndex=2\nRunCapacity=0\n"
                                    << "capacity reached";
        QTest::newRow("exact safe voltage") << "EndConditionIndex=0\nSafeVoltage=11.9999\n"
                                            << "safe voltage reached";
    }
    void endConditionsAtTheFirstCheck()
    {
        QFETCH(QString, keys);
        QFETCH(QString, reason);
        TBatteryTestForm &form = start(batteryPara(keys + QStringLiteral("CheckSaveTime=0\n"), {{"1", "5"}}),
                                       QStringLiteral("readings 12 1"));
        form.ButtonStartClick();
        QVERIFY(waitEnded(3000));
        QVERIFY2(form.endText().contains(reason), qPrintable(form.endText()));
        // Nothing was saved: no folder, no file.
        QVERIFY(!QDir(m_program->dir->filePath(QStringLiteral("Battery"))).exists());
    }

    // The list walks its steps, each held from its own write; with repeat the first follows the
    // last, without it the last stays. A current above CC_MAX goes out as CC_MAX, a negative as 0.
    void stepList_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::newRow("repeat") << true;
        QTest::newRow("no repeat") << false;
    }
    void stepList()
    {
        QFETCH(bool, repeat);
        TBatteryTestForm &form =
            start(batteryPara(
                      QStringLiteral("EndConditionIndex=1\nRunTimeS=2\nCheckSaveTime=0\nCheckTestRepeat=%1\n")
                          .arg(repeat ? 1 : 0),
                      {{"50", "0.3"}, {"-1", "0.3"}}),
                  QStringLiteral("readings 12 1"));
        // 30 A from the load's 24 V source is beyond its power maximum: raised, so that no
        // protection trips and the list runs its time.
        QVERIFY(m_sim->command(QStringLiteral("reg 0A38 5000")));
        form.ButtonStartClick();
        QVERIFY(waitEnded(6000));
        QVERIFY(form.endText().contains(QStringLiteral("time up")));
        QStringList currents;
        for (const QString &w : writeTexts()) {
            if (w.startsWith(QLatin1String("ISet")))
                currents << w;
        }
        QCOMPARE(currents.mid(0, 2), (QStringList{"ISet 30", "ISet 0"}));
        if (repeat)
            QVERIFY2(currents.size() >= 4 && currents[2] == QLatin1String("ISet 30"),
                     qPrintable(currents.join(',')));
        else
            QCOMPARE(currents.size(), 2);
    }

    // Close during a run ends the test with its input off first; the load gets the main window's
    // mode and set value again, and the input stays off.
    void closeDuringARun()
    {
        TBatteryTestForm &form = start(batteryPara(
            QStringLiteral("EndConditionIndex=0\nSafeVoltage=1\nCheckSaveTime=0\n"), {{"1", "5"}}));
        m_program->form->frontPanel().ImageOutputStateMouseDown(Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return m_program->load.inputOn; }, 2000));
        startTest(form);
        QVERIFY(form.batteryTestRunning());
        m_sim->clearLog();
        form.close();
        QVERIFY(!form.batteryTestRunning());
        QVERIFY(m_sim->waitFor([this] { return writeTexts().size() >= 3; }, 3000));
        QTest::qWait(300);
        QCOMPARE(writeTexts(), (QStringList{"cmd 43", "ISet 1", "cmd 1"}));
        QVERIFY(form.endText().isEmpty());
        QVERIFY(!m_program->load.inputOn);
        QVERIFY(!m_program->form->frontPanel().ImageOutputState()->isOn());
    }

    // Close during the start's settle: the window closes at once, the start sends nothing more
    // and reports nothing, the input goes off and the load gets the main window's set value.
    void closeDuringTheStart()
    {
        TBatteryTestForm &form = start(batteryPara(
            QStringLiteral("EndConditionIndex=0\nSafeVoltage=1\nCheckSaveTime=0\n"), {{"1", "5"}}));
        m_program->form->frontPanel().ImageOutputStateMouseDown(Qt::LeftButton);
        // The input switch is through with the set value that goes with it.
        QVERIFY(QTest::qWaitFor(
            [this] { return m_program->load.inputOn && m_program->engine->sequences() == 0; }, 2000));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QObject::connect(m_program->engine.get(), &RequestEngine::requestSent, &form,
                         [&form](const QByteArray &request) {
                             if (request == frame::writeCommand(1, addr::CmdInputOn) && form.run().starting())
                                 QTimer::singleShot(100, &form, [&form] {
                                     form.close();
                                     QVERIFY(!form.isVisible());
                                 });
                         });
        m_sim->clearLog();
        form.ButtonStartClick();
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 3000);
        QTest::qWait(1000);
        QCOMPARE(writeTexts(),
                 (QStringList{"write 0A2E x4", "ISet 1", "cmd 38", "cmd 42", "cmd 43", "ISet 1", "cmd 1"}));
        QVERIFY(!form.batteryTestRunning());
        QVERIFY(!form.run().starting());
        QVERIFY(form.endText().isEmpty());
        QVERIFY(!m_program->engine->pollPlan().capacity);
    }

    // After a test, stopped or at its end, the input stays off and the main window shows it off:
    // Close gives the load back its mode and set value, with the input off.
    void closeAfterTheEndLeavesTheInputOff_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped") << true;
        QTest::newRow("end condition") << false;
    }
    void closeAfterTheEndLeavesTheInputOff()
    {
        QFETCH(bool, stop);
        TBatteryTestForm &form =
            start(batteryPara(stop ? QStringLiteral("EndConditionIndex=0\nSafeVoltage=1\nCheckSaveTime=0\n")
                                   : QStringLiteral("EndConditionIndex=1\nCheckSaveTime=0\n"),
                              {{"1", "5"}}));
        FrontPanel &front = m_program->form->frontPanel();
        front.ImageOutputStateMouseDown(Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [this] { return m_program->load.inputOn && m_program->engine->sequences() == 0; }, 2000));
        startTest(form);
        if (stop)
            form.ButtonStopClick();
        QVERIFY(waitEnded(3000));
        QVERIFY(!m_program->load.inputOn);
        QVERIFY(!front.ImageOutputState()->isOn());
        QTest::qWait(200);
        m_sim->clearLog();
        form.close();
        QVERIFY(m_sim->waitFor([this] { return writeTexts().size() >= 3; }, 3000));
        QTest::qWait(300);
        QCOMPARE(writeTexts(), (QStringList{"cmd 43", "ISet 1", "cmd 1"}));
        QVERIFY(!m_program->load.inputOn);
        QVERIFY(!front.ImageOutputState()->isOn());
    }

    // An end the load did not carry out is not reported as one. A refused input-off is tried
    // again; when every try is refused the operator gets a box and the window says the load may
    // still be discharging, in either language. Capacity reads refused five times in a row end the
    // test with an alarm (the capacity end could never come); its input-off, refused at first, is
    // tried again until the load takes it.
    void anEndThatDidNotHappenIsNotReported_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("input-off refused") << "input-off refused";
        QTest::newRow("capacity reads refused") << "capacity reads refused";
    }
    void anEndThatDidNotHappenIsNotReported()
    {
        QFETCH(QString, what);
        const bool inputOffRefused = what == QLatin1String("input-off refused");
        TBatteryTestForm &form =
            start(batteryPara(QStringLiteral("EndConditionIndex=0\nSafeVoltage=1\nCheckSaveTime=0\n"),
                              {{"1", "50"}}),
                  QStringLiteral("battery 100 12.6 10 0.05"));
        startTest(form);
        QVERIFY(form.batteryTestRunning());
        QVERIFY(QTest::qWaitFor([this] { return m_program->load.battCapacity > 0; }, 3000));
        m_program->dialogs.shown.clear();
        if (!inputOffRefused) {
            // The load takes requests again once it has refused the first input-off.
            QObject::connect(m_sim.get(), &LoadSimProcess::lineReceived, m_form.get(),
                             [this](const SimLine &line) {
                                 if (line.kind == QLatin1String("RX") &&
                                     frame_text::describe(line.bytes) == QLatin1String("cmd 43"))
                                     m_sim->process().write("exception 4 off\n");
                             });
        }
        m_sim->clearLog();
        QVERIFY(m_sim->command(QStringLiteral("exception 4 on")));
        if (inputOffRefused)
            form.ButtonStopClick();
        QVERIFY(waitEnded(5000));
        QVERIFY(!form.batteryTestRunning());
        QTRY_COMPARE_WITH_TIMEOUT(m_program->dialogs.shown.size(), 1, 2000);
        QCOMPARE(m_program->dialogs.shown.first().kind, QStringLiteral("error"));
        QTest::qWait(300);
        const QStringList writes = writeTexts();
        if (inputOffRefused) {
            QCOMPARE(writes, (QStringList{"cmd 43", "cmd 43", "cmd 43"}));
            QCOMPARE(form.endText(),
                     QStringLiteral("The load did not confirm the input-off: it may still be discharging!"));
            QCOMPARE(m_program->dialogs.shown.first().text,
                     QStringLiteral("Test ended: stopped by the operator\n"
                                    "The load did not confirm the input-off: it may still be discharging!"));
            form.ChangeLanguage(0);
            QCOMPARE(form.endText(), QStringLiteral("负载未确认关断输入，可能仍在放电！"));
        } else {
            QVERIFY2(writes.size() >= 2 && writes.size() <= 3 && writes.count("cmd 43") == writes.size(),
                     qPrintable(writes.join(',')));
            QCOMPARE(form.run().endReason(), discharge::EndReason::ReadsFailed);
            QVERIFY(form.run().endConfirmed());
            QCOMPARE(form.endText(), QStringLiteral("Test ended: the capacity could not be read"));
            QCOMPARE(m_program->dialogs.shown.first().text,
                     QStringLiteral("Test ended: the capacity could not be read"));
            form.ChangeLanguage(0);
            QCOMPARE(form.endText(), QStringLiteral("测试结束：无法读取放电容量"));
        }
    }

    // A record file that cannot be opened (a name that is no file name, no template, no folder to
    // make) is found before the start: nothing goes to the load but the poll's reads, the operator
    // is told, and the window stays idle.
    void recordFileThatDoesNotOpenSendsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("blocker"); // what is done to the program's folder first
        QTest::newRow("name a/b") << "a/b"
                                  << "";
        QTest::newRow("missing template") << "Cell2"
                                          << "no template";
        QTest::newRow("folder cannot be made") << "Cell3"
                                               << "Battery is a file";
    }
    void recordFileThatDoesNotOpenSendsNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, blocker);
        TBatteryTestForm &form = start(batteryPara(
            QStringLiteral("EndConditionIndex=0\nSafeVoltage=1\nTestDBName=%1\n").arg(name), {{"1", "5"}}));
        const QDir dir(m_program->dir->path());
        if (blocker == QLatin1String("no template"))
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("battdb.dll"))));
        if (blocker == QLatin1String("Battery is a file")) {
            QFile file(dir.filePath(QStringLiteral("Battery")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_program->dialogs.shown.clear();
        form.ButtonStartClick();
        QVERIFY(!form.run().starting());
        QVERIFY(!form.batteryTestRunning());
        QCOMPARE(m_program->dialogs.shown.size(), 1);
        QCOMPARE(m_program->dialogs.shown.first().kind, QStringLiteral("error"));
        QCOMPARE(m_program->dialogs.shown.first().text, QStringLiteral("File error, save failed!"));
        QVERIFY(m_sim->waitForRequests(20, 3000)); // the poll goes on
        QVERIFY2(writeTexts().isEmpty(), qPrintable(writeTexts().join(',')));
        QVERIFY(!form.TestStarted());
        QVERIFY(form.findChild<QPushButton *>(QStringLiteral("ButtonStart"))->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("ButtonStop"))->isEnabled());
        QCOMPARE(form.endText(), QStringLiteral("File error, save failed!"));
    }

    // A protection that trips ends the test: the input goes off, the window names the protection
    // in the operator's language, and the main window shows the input off.
    void protectionTripEndsTheTest()
    {
        TBatteryTestForm &form =
            start(batteryPara(QStringLiteral("EndConditionIndex=0\nSafeVoltage=1\nCheckSaveTime=0\n"),
                              {{"1", "5"}}),
                  QStringLiteral("battery 100 12.6 10 0.05"));
        form.ChangeLanguage(1);
        startTest(form);
        QVERIFY(form.batteryTestRunning());
        m_sim->clearLog();
        QVERIFY(m_sim->command(QStringLiteral("flag ov on")));
        QVERIFY(waitEnded(5000));
        QCOMPARE(form.endText(), QStringLiteral("Stopped: over-voltage protection tripped"));
        form.ChangeLanguage(0);
        QCOMPARE(form.endText(), QStringLiteral("已停止：过压保护动作"));
        QVERIFY(!form.batteryTestRunning());
        QVERIFY(m_sim->waitFor([this] { return writeTexts().contains(QStringLiteral("cmd 43")); }, 2000));
        QCOMPARE(writeTexts(), QStringList{"cmd 43"});
        QVERIFY(!m_program->form->frontPanel().ImageOutputState()->isOn());
    }

    // The end of a test is recorded, whatever ends it: with a save period of a minute, a short test
    // leaves one sample, the readings at its end.
    void theEndIsRecorded_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("safe voltage") << "safe voltage";
        QTest::newRow("stop") << "stop";
        QTest::newRow("close") << "close";
    }
    void theEndIsRecorded()
    {
        QFETCH(QString, end);
        const bool safe = end == QLatin1String("safe voltage");
        TBatteryTestForm &form = start(batteryPara(
            QStringLiteral("EndConditionIndex=0\nSafeVoltage=%1\nSaveTimeInterval=60000\nTestDBName=End1\n")
                .arg(safe ? "11.5" : "1"),
            {{"2", "100"}}));
        startTest(form);
        QVERIFY(form.batteryTestRunning());
        if (safe) {
            QVERIFY(waitEnded(30000));
        } else {
            QVERIFY(QTest::qWaitFor([this] { return m_program->load.battCapacity > 0; }, 3000));
            QTest::qWait(300);
            if (end == QLatin1String("stop")) {
                form.ButtonStopClick();
                QVERIFY(waitEnded(3000));
            } else {
                form.close();
            }
        }
        QVERIFY(!form.batteryTestRunning());
        const QList<QStringList> rows = samples(QStringLiteral("End1"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][3], QString::number(m_program->load.battCapacity, 'f', 5));
        QVERIFY(rows[0][3].toDouble() > 0);
        if (safe)
            QVERIFY2(rows[0][1].toDouble() <= 11.5001, qPrintable(rows[0][1]));
    }

    // A list longer than a table of the main window is kept whole: every step is read, shown and
    // written back.
    void longStepListIsKept()
    {
        QString para = QStringLiteral("[BatteryTestPara]\nCheckSaveTime=0\nTestStepTotal=250\n");
        for (int n = 1; n <= 250; ++n)
            para += QStringLiteral("Grd0_%1=%1\nGrd1_%1=1\n").arg(n);
        TBatteryTestForm &form = start(para);
        QCOMPARE(form.steps().stepCount(), 250);
        QCOMPARE(form.steps().cell(250, 1), QStringLiteral("250"));
        form.WriteBatteryTestPara();
        const QString ini = m_program->iniText();
        QVERIFY(ini.contains(QStringLiteral("TestStepTotal=250")));
        QVERIFY(ini.contains(QStringLiteral("Grd0_250=250")));
        QVERIFY(ini.contains(QStringLiteral("Grd1_250=1")));
    }

    // A record file that stops taking samples is reported once: saving stops, the discharge goes on.
    void failingRecordFileIsReportedOnce()
    {
        TBatteryTestForm &form = start(
            batteryPara(
                QStringLiteral("EndConditionIndex=0\nSafeVoltage=1\nSaveTimeInterval=100\nTestDBName=Gone\n"),
                {{"1", "5"}}),
            QStringLiteral("battery 100 12.6 10 0.05"));
        startTest(form);
        QVERIFY(form.batteryTestRunning());
        QVERIFY(QTest::qWaitFor([this] { return samples(QStringLiteral("Gone")).size() >= 2; }, 5000));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
            db.setDatabaseName(m_program->dir->filePath(QStringLiteral("Battery/Gone.mdb")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("DROP TABLE TestBattery")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
        QVERIFY(QTest::qWaitFor([&form] { return !form.TimerSaveTime().isActive(); }, 3000));
        QTest::qWait(500);
        int reports = 0;
        for (const auto &shown : m_program->dialogs.shown)
            reports += shown.title == QLatin1String("Error") ? 1 : 0;
        QCOMPARE(reports, 1);
        QVERIFY(form.batteryTestRunning());
        form.ButtonStopClick();
        QVERIFY(!form.batteryTestRunning());
    }

    // The plot window's toolbar on the battery plot: no file opened while a test runs; a saved file
    // holds both channels; a file opened replaces both and the plot scales to it, a refused one
    // changes nothing; zooming and fitting act on all three axes; the capacity axis never starts
    // below zero under the mouse; a clicked channel takes cursors 1 and 3, and cursor 1 reads the
    // value axis of its channel.
    void plotToolbar()
    {
        TBatteryTestForm &form = start(
            batteryPara(QStringLiteral("EndConditionIndex=1\nRunTimeH=1\nCheckSaveTime=0\n"), {{"1", "10"}}));
        form.ChangeLanguage(1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TrendPlot &plot = form.iPlotBattery();
        ScriptedDialogs &dialogs = m_program->dialogs;
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("cell.plt"));

        startTest(form);
        QVERIFY(form.batteryTestRunning());
        QVERIFY(QTest::qWaitFor([&plot] { return plot.channel(0).pointCount() >= 3; }, 5000));
        dialogs.fileAnswers = {saved};
        click(form, "ImageOpen");
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(dialogs.fileAnswers.size(), 1);
        form.ButtonStopClick();

        click(form, "ImageSave");
        QCOMPARE(dialogs.shown.last().title, QStringLiteral("Save Plot File As"));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.first(), QByteArray("Voltage(V)(X)\tVoltage(V)(Y)\tCurrent(A)(X)\tCurrent(A)(Y)\r"));
        QCOMPARE(lines.size() - 2, plot.channel(0).pointCount());

        // Zoomed first, so the rescale after opening is the file's, not the tracking left running.
        click(form, "ImageZoomIn");
        QVERIFY(!plot.isTracking());
        const QString opened = dir.filePath(QStringLiteral("two.plt"));
        QFile two(opened);
        QVERIFY(two.open(QIODevice::WriteOnly));
        two.write("V(X)\tV(Y)\tC(X)\tC(Y)\r\n0\t12\t0\t2\r\n0.5\t11\t0.5\t3\r\n1\tNull\t1\t1\r\n");
        two.close();
        dialogs.fileAnswers = {opened};
        click(form, "ImageOpen");
        QCOMPARE(plot.channel(0).pointCount(), 3);
        QCOMPARE(plot.channel(1).pointCount(), 3);
        plot.refresh();
        QVERIFY(rangeIs(plot.xAxis, 0, 1));
        QVERIFY(rangeIs(plot.yAxis, -0.6, 13.2));
        QVERIFY(rangeIs(plot.yAxis2, -0.15, 3.45));

        QFile bad(dir.filePath(QStringLiteral("bad.plt")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("V(X)\tV(Y)\n7\tabc\n");
        bad.close();
        dialogs.fileAnswers = {bad.fileName()};
        click(form, "ImageOpen");
        QCOMPARE(dialogs.shown.last().kind, QStringLiteral("error"));
        QVERIFY(dialogs.shown.last().text.startsWith(QLatin1String("Error Loading Data - ")));
        QCOMPARE(plot.channel(0).pointCount(), 3);

        click(form, "ImageZoomIn");
        QVERIFY(rangeIs(plot.xAxis, 0.25, 0.75));
        QVERIFY(rangeIs(plot.yAxis, 2.85, 9.75));
        QVERIFY(rangeIs(plot.yAxis2, 0.75, 2.55));
        click(form, "ImageZoomToFit");
        QVERIFY(rangeIs(plot.xAxis, 0, 1));
        QVERIFY(rangeIs(plot.yAxis, 11, 12));
        QVERIFY(rangeIs(plot.yAxis2, 1, 3));

        // Zoom mode: dragging down by 100 pixels doubles every span about where the drag began; the
        // capacity axis, which would start at -0.5, is set back to start at zero as the mouse moves.
        click(form, "ImageipamZoom");
        const QPoint centre = plot.axisRect()->rect().center();
        QTest::mousePress(&plot, Qt::LeftButton, {}, centre);
        QMouseEvent drag(QEvent::MouseMove, QPointF(centre + QPoint(0, 100)), plot.mapToGlobal(centre),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&plot, &drag);
        QTest::mouseRelease(&plot, Qt::LeftButton, {}, centre + QPoint(0, 100));
        QCOMPARE(plot.xAxis->range().lower, 0.0);
        QVERIFY(std::abs(plot.xAxis->range().upper - 1.5) < 0.01);
        QVERIFY(std::abs(plot.yAxis->range().size() - 2.0) < 0.01);
        QVERIFY(std::abs(plot.yAxis2->range().size() - 4.0) < 0.02);
        plot.xAxis->setRange(-1, 1);
        QTest::mouseMove(&plot, centre + QPoint(5, 5));
        QCOMPARE(plot.xAxis->range(), QCPRange(0, 1));

        emit plot.channelClicked(1);
        QCOMPARE(plot.cursors().attachedChannel(PlotCursors::DeltaY), 1);
        QCOMPARE(plot.cursors().attachedChannel(PlotCursors::XYValue), 1);
        QCOMPARE(plot.cursors().attachedChannel(PlotCursors::DeltaX), 0);
        emit plot.channelClicked(2);
        QCOMPARE(plot.cursors().attachedChannel(PlotCursors::DeltaY), 1);
        plot.yAxis->setRange(0, 100);
        plot.yAxis2->setRange(0, 10);
        QCOMPARE(plot.cursors().readout(PlotCursors::DeltaY),
                 QStringLiteral("Y1=7.0000  Y2=3.0000  ΔY=4.0000"));

        click(form, "ImageClear");
        QCOMPARE(plot.channel(0).pointCount(), 0);
        QCOMPARE(plot.channel(1).pointCount(), 0);
        QCOMPARE(form.findChild<QWidget *>(QStringLiteral("ImageZoomIn"))->toolTip(),
                 QStringLiteral("Zoom In"));
        form.ChangeLanguage(0);
        QCOMPARE(form.findChild<QWidget *>(QStringLiteral("ImageZoomIn"))->toolTip(), QStringLiteral("放大"));
    }

    // A load that stops answering ends the test at once and the window says so; when it answers
    // again it is told input off before anything else.
    void lostLink()
    {
        TBatteryTestForm &form = start(batteryPara(
            QStringLiteral("EndConditionIndex=0\nSafeVoltage=1\nSaveTimeInterval=100\n"), {{"1", "5"}}));
        startTest(form);
        QVERIFY(form.batteryTestRunning());
        QVERIFY(m_sim->command(QStringLiteral("silent on")));
        QVERIFY(waitEnded(5000));
        QVERIFY(form.endText().contains(QStringLiteral("link lost")));
        const qsizetype saved = samples(QStringLiteral("Sample1")).size();
        m_sim->clearLog();
        QVERIFY(m_sim->command(QStringLiteral("silent off")));
        QVERIFY(m_sim->waitFor([this] { return writeTexts().contains(QStringLiteral("cmd 43")); }, 5000));
        QCOMPARE(writeTexts().first(), QStringLiteral("cmd 43"));
        QTest::qWait(300);
        QCOMPARE(samples(QStringLiteral("Sample1")).size(), saved); // nothing recorded after the loss
    }
};

QTEST_MAIN(TestBatteryTestForm)
#include "tst_battery_test_form.moc"
