// The main window against the simulated load: the connect sequence and its retries, the status
// bar in both languages, what reaches syscfg.ini, the close, pages and locking, the About box.

#include "app/about_form.h"
#include "app/close_on_signal.h"
#include "app/connect_sequence.h"
#include "app/main_form.h"
#include "app/scroll_text.h"
#include "autotest/auto_test_page.h"
#include "battery/battery_test_form.h"
#include "common/dialogs.h"
#include "common/language.h"
#include "common/session.h"
#include "config/parameter_file.h"
#include "frame_text.h"
#include "link/frames.h"
#include "link/request_engine.h"
#include "loadsim_process.h"
#include "panel/front_panel.h"
#include "person_click.h"
#include "plot/display_plot_form.h"
#include "plot/trend_plot.h"
#include "program/program_page.h"
#include "program_fixture.h"
#include "quick/quick_set_page.h"
#include "quick/voltage_scan_panel.h"
#include "records/data_module.h"
#include "records/record_tables.h"
#include "unprivileged_run.h"
#include "work/long_work.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A program connected to a load whose port then goes away (the adapter is pulled out).
struct FailedPort
{
    // A short fixed template under /tmp; the link lives inside it so that a later simulator can be
    // started on the very same path, which failedPortIsReconnected and the other recovery tests
    // rely on.
    QTemporaryDir linkDir{QStringLiteral("/tmp/lmXXXXXX")};
    QString link = linkDir.filePath(QStringLiteral("p"));
    std::unique_ptr<LoadSimProcess> sim = std::make_unique<LoadSimProcess>();
    // Empty until start() succeeds; callers dereference it only after QVERIFY(start()).
    std::unique_ptr<Program> program;

    // Returns false if the simulator does not start or the program is not polling within five
    // seconds; on success the program is connected and the simulator is gone.
    bool start()
    {
        if (!sim->start({"--baud", "115200", "--link", link}))
            return false;
        program = std::make_unique<Program>(iniFor(link));
        // The connect sequence begins once the window exists, so this call is what sets the
        // program talking to the load.
        program->window();
        if (!QTest::qWaitFor([this] { return program->engine->isPolling(); }, 5000))
            return false;
        // Destroying the simulator after polling has begun is what takes the port away under a
        // connected program.
        sim.reset();
        return true;
    }
};

} // namespace

// Each slot builds its own Program from the fixture, mostly against a LoadSimProcess, and checks
// the window through labels, scripted dialogs, the request engine's state and the frames the
// simulator logged.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    // Language 1 is English and 0 Chinese, the same numbering every other test here passes to
    // iniFor and TAboutForm.
    void connectSequence_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("commOk");
        QTest::addColumn<QString>("working");
        QTest::addColumn<QString>("model");
        QTest::newRow("English") << 1 << "Comm Sucessful"
                                 << "Working Normally"
                                 << "Model: DC Electronic Load";
        QTest::newRow("Chinese") << 0 << "通信正常"
                                 << "系统正常"
                                 << "负载类型: 可编程直流负载";
    }
    void connectSequence()
    {
        QFETCH(int, language);
        QFETCH(QString, commOk);
        QFETCH(QString, working);
        QFETCH(QString, model);
        LoadSimProcess sim;
        // Model 5 is the one whose maxima the ini checks below expect: 500 V, 30 A, 600 W.
        QVERIFY(sim.start({"--baud", "115200", "--model", "5"}));
        // The simulator's mode 2 is stored as OperationMode=1 in syscfg.ini, as checked below, so
        // the two numberings differ.
        QVERIFY(sim.command("mode 2")); // the load is in CV
        Program program(iniFor(sim.path(), language));
        TMainForm &window = program.window();
        // Checked before the event loop runs: the status bar starts empty and only the finished
        // connect fills it.
        QCOMPARE(program.label("LabelStatusBarSystem"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(program.label("LabelStatusBarSystem"), working, 5000);
        QCOMPARE(program.label("LabelStatusBarComm"), commOk);
        QCOMPARE(program.label("LabelStatusBarModel"), model);
        QVERIFY(program.engine->isPolling());
        // The battery button is enabled once the load has connected.
        QVERIFY(window.findChild<QWidget *>("ImageButtonSystemBattery")->isEnabled());

        // The six frames of one connect exchange, in the order closeDuringTheConnect_data names
        // them: mode read, remote on, maxima read, set values read, switches read, input read.
        const QStringList expected{withCrc("01 03 0B 04 00 03"), withCrc("01 05 05 00 FF 00"),
                                   withCrc("01 03 0A 34 00 06"), withCrc("01 03 0A 01 00 08"),
                                   withCrc("01 01 05 00 00 04"), withCrc("01 01 05 10 00 01")};
        QStringList seen;
        // Only the first six requests are compared, because the poll's reads follow the connect in
        // the same log.
        for (const QByteArray &f : sim.requests().mid(0, expected.size()))
            seen << frameText(f);
        QCOMPARE(seen, expected);

        // The load's mode and maxima (model 5: 500 V, 30 A, 600 W) are stored.
        const QString ini = program.iniText();
        QVERIFY2(ini.contains("OperationMode=1"), qPrintable(ini));
        QVERIFY(ini.contains("CV_MAX=500"));
        QVERIFY(ini.contains("CC_MAX=30"));
        QVERIFY(ini.contains("CW_MAX=600"));
        QCOMPARE(program.session.DeviceMaxVoltage, 500.0);
        // A connect that succeeds shows no dialog of any kind.
        QVERIFY(program.dialogs.shown.isEmpty());
    }

    void lowBaudIsRaisedAndStored()
    {
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        // The fixture's 115200 is replaced with 300, below the lowest rate the program keeps.
        Program program(
            iniFor(sim.path()).replace(QStringLiteral("CommBaud=115200"), QStringLiteral("CommBaud=300")));
        program.window();
        QTRY_VERIFY_WITH_TIMEOUT(program.engine->isPolling(), 5000);
        // 300 is raised to 1200 on the open transport, and the raised rate is written back to the
        // file.
        QCOMPARE(program.engine->transport().baudRate(), 1200);
        QVERIFY2(program.iniText().contains("CommBaud=1200"), qPrintable(program.iniText()));
    }

    // A rate no serial port runs at is refused like a missing port; the file keeps the number.
    void baudNoPortTakesIsRefused()
    {
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        // A number far beyond any serial rate, so the port cannot be opened at it.
        Program program(
            iniFor(sim.path())
                .replace(QStringLiteral("CommBaud=115200"), QStringLiteral("CommBaud=99999999999")));
        program.window();
        QTRY_COMPARE_WITH_TIMEOUT(program.dialogs.shown.size(), 1, 3000);
        QCOMPARE(program.dialogs.shown.at(0).text,
                 QStringLiteral("Error opening serial port(%1)!").arg(sim.path()));
        QVERIFY(!program.engine->transport().isOpen());
        // Nothing at all reached the load, not even a mode read.
        QVERIFY(sim.requests().isEmpty());
        // The trailing newline makes sure the whole number was kept as written, not shortened or
        // replaced.
        QVERIFY2(program.iniText().contains("CommBaud=99999999999\n"), qPrintable(program.iniText()));
    }

    void silentLoadIsTriedEverySecond()
    {
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        // In silent mode the simulator logs requests but answers none, so every attempt of the
        // connect fails.
        QVERIFY(sim.command("silent on"));
        Program program(iniFor(sim.path()));
        program.window();
        // Six requests are three attempts of two mode reads each.
        QVERIFY(sim.waitForRequests(6, 5000));
        const QList<SimLine> reads = sim.lines("RX");
        const QString modeRead = withCrc("01 03 0B 04 00 03");
        for (const SimLine &line : reads.mid(0, 6))
            QCOMPARE(frameText(line.bytes), modeRead); // two mode reads per attempt, nothing else
        // Attempts are a second apart (plus the two 200 ms waits and the 100 ms settle).
        QVERIFY2(reads.at(2).us - reads.at(0).us >= 1'000'000,
                 qPrintable(QString::number(reads.at(2).us - reads.at(0).us)));
        QCOMPARE(program.label("LabelStatusBarComm"), QStringLiteral("Comm Waiting..."));
        // The model label keeps its prefix with nothing after it, since no model was ever read.
        QCOMPARE(program.label("LabelStatusBarModel"), QStringLiteral("Model: "));
        QVERIFY(!program.engine->isPolling());

        // A load that answers only the second read of an attempt still connects.
        QVERIFY(sim.command("silent off"));
        QTRY_COMPARE_WITH_TIMEOUT(program.label("LabelStatusBarSystem"), QStringLiteral("Working Normally"),
                                  5000);
    }

    void missingPortIsReportedOnce()
    {
        // A path no device exists at, so opening the port fails at once.
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort")));
        program.window();
        QTRY_COMPARE_WITH_TIMEOUT(program.dialogs.shown.size(), 1, 3000);
        QCOMPARE(program.dialogs.shown.at(0).title, QStringLiteral("Error"));
        QCOMPARE(program.dialogs.shown.at(0).text,
                 QStringLiteral("Error opening serial port(/dev/ttyNoSuchPort)!"));
        // 1.5 s is past the one-second retry interval seen in silentLoadIsTriedEverySecond, so a
        // retry would have shown a second dialog by now.
        QTest::qWait(1500); // no retry follows
        QCOMPARE(program.dialogs.shown.size(), 1);
        QCOMPARE(program.label("LabelStatusBarComm"), QStringLiteral("Comm Waiting..."));
    }

    void missingPortInChinese()
    {
        // The message names the port as "COM3": the parenthesised part of the configured name is
        // left out.
        Program program(iniFor(QStringLiteral("COM3 (USB)"), 0));
        program.window();
        QTRY_COMPARE_WITH_TIMEOUT(program.dialogs.shown.size(), 1, 3000);
        QCOMPARE(program.dialogs.shown.at(0).text,
                 QStringLiteral("打开串口出错(COM3)！\n此串口不存在或被其他程序占用！"));
    }

    // A device this user may not read and write (not in the group that owns it): the report names
    // that group and how to join it. Root may open anything, so as root each case runs again as the
    // unprivileged user nobody, in a child run of this one function.
    void portThisUserMayNotUse_data()
    {
        QTest::addColumn<int>("language");
        // Octal: 0060 lets only the group read and write, 0 lets no one; since this user owns the
        // file, the owner bits alone deny access in both rows.
        QTest::addColumn<int>("mode");     // of the device, which this user owns: the owner bits decide
        QTest::addColumn<QString>("text"); // %1 the device, %2 its group, %3 the user
        QTest::newRow("English")
            << 1 << 0060
            << "Error opening serial port(%1)!\nThe user %3 may not use %1: it belongs to the "
               "group \"%2\".\nAdd the user to that group: sudo usermod -aG %2 %3\nthen log "
               "out and log in again.";
        // Group bits allow read and write here, so joining the group is the advice; the last two
        // rows, mode 0, tell the administrator to hand the device to dialout instead.
        QTest::newRow("Chinese") << 0 << 0060
                                 << "打开串口出错(%1)！\n当前用户(%3)无权使用 %1：该设备属于用户组“%2”。\n"
                                    "请将用户加入该组：sudo usermod -aG %2 %3\n然后注销并重新登录。";
        // Joining the group would not help: the administrator has to change the device's group.
        QTest::newRow("group may not either, English") << 1 << 0
                                                       << "Error opening serial port(%1)!\nNeither the user "
                                                          "%3 nor the group \"%2\" may use %1.\nThe device "
                                                          "should belong to the group dialout (a udev rule), "
                                                          "with the user in it: sudo usermod -aG dialout %3";
        QTest::newRow("group may not either, Chinese")
            << 0 << 0
            << "打开串口出错(%1)！\n当前用户(%3)和用户组“%2”都无权使用 %1。\n请管理员用 udev "
               "规则将该设备交给 "
               "dialout 用户组，再将用户加入该组：sudo usermod -aG dialout %3";
    }
    void portThisUserMayNotUse()
    {
        QFETCH(int, language);
        QFETCH(int, mode);
        QFETCH(QString, text);
        // Root passes every permission check, so as root the case cannot fail the open and is
        // repeated by runAgainAsNobody.
        if (::geteuid() == 0) {
            const UnprivilegedRun run = runAgainAsNobody();
            if (!run.possible)
                QSKIP("running as root, and setpriv is missing to run as another user");
            // The child's output is the failure message, so its own QVERIFY text shows up here.
            QVERIFY2(run.passed, run.output.constData());
            return;
        }
        QTemporaryDir deviceDir(QStringLiteral("/tmp/lmXXXXXX"));
        const QString device = deviceDir.filePath(QStringLiteral("p"));
        QFile file(device);
        // A plain file stands for the device; only its owner, group and mode matter to the check.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(device).constData(), mode_t(mode)), 0);

        Program program(iniFor(device, language));
        program.window();
        QTRY_COMPARE_WITH_TIMEOUT(program.dialogs.shown.size(), 1, 3000);
        const passwd *user = ::getpwuid(::geteuid());
        QVERIFY(user != nullptr);
        QCOMPARE(program.dialogs.shown.at(0).text,
                 text.arg(device, QFileInfo(device).group(), QString::fromLocal8Bit(user->pw_name)));
        // The engine keeps the path of the device it was denied, which is what the report is built
        // from.
        QCOMPARE(program.engine->openDeniedDevice(), device);
    }

    // Saving a long plot runs beside the poll: the load is read all through the save, and the
    // readings keep reaching the plots.
    void pollGoesOnDuringALongSave()
    {
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        Program program(iniFor(sim.path()));
        TMainForm &window = program.window();
        QTRY_VERIFY_WITH_TIMEOUT(program.engine->isPolling(), 5000);
        TDisplayPlotForm &plot = window.frontPanel().plotWindow();
        // One million samples on the voltage channel, enough that writing the file takes seconds.
        for (int i = 0; i < 1'000'000; ++i)
            plot.addSample(i * 0.01, 12, 1, 12, 12);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("day.plt"));
        program.dialogs.fileAnswers = {path};
        // Counted before the save so that growth during it shows the readings kept arriving.
        const qsizetype pointsBefore = plot.plot().channel(TDisplayPlotForm::ChannelVoltage).pointCount();
        // The log is cleared so that every RX line counted below arrived after the save began.
        sim.clearLog();
        QTest::mouseClick(plot.findChild<QAbstractButton *>(QStringLiteral("ImageSave")), Qt::LeftButton);
        // The save is already a running long work when the click returns, so it does not block the
        // event loop that drives the poll.
        QVERIFY(work::LongWork::running(&plot) != nullptr);
        qsizetype readsDuringTheSave = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Refreshed on every check, so the last value is the number of reads logged up to
                // the moment the save ended.
                readsDuringTheSave = sim.lines(QStringLiteral("RX")).size();
                return work::LongWork::running(&plot) == nullptr;
            },
            60000));
        // Over 20 bytes per sample on average shows every sample was written.
        QVERIFY(QFileInfo(path).size() > 1'000'000 * 20);
        // The save takes seconds here; a poll round is a few milliseconds at this rate.
        QVERIFY2(readsDuringTheSave >= 20, qPrintable(QString::number(readsDuringTheSave)));
        qInfo("%lld reads during the save", qint64(readsDuringTheSave));
        // More points than before the save means poll readings reached the plot while it was being
        // written.
        QVERIFY(plot.plot().channel(TDisplayPlotForm::ChannelVoltage).pointCount() > pointsBefore);
        // The save itself must not have reported an error.
        for (const ScriptedDialogs::Shown &shown : program.dialogs.shown)
            QVERIFY(shown.kind != QStringLiteral("error"));
    }

    void closeHandsTheLoadBack()
    {
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        Program program(iniFor(sim.path()));
        TMainForm &window = program.window();
        QTRY_VERIFY_WITH_TIMEOUT(program.engine->isPolling(), 5000);
        // Closing the window is what sends the hand-back; the wait below looks for it as the last
        // request the load got.
        window.close();
        QVERIFY(sim.waitFor(
            [&] {
                return !sim.requests().isEmpty() &&
                       frameText(sim.requests().last()) == withCrc("01 05 05 00 00 00");
            },
            2000));
        // The close also writes syscfg.ini, and this key appears in it afterwards.
        QVERIFY(program.iniText().contains("PreSysDecimal=."));
    }

    void closeSendsNothingToASilentLoad()
    {
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        Program program(iniFor(sim.path()));
        TMainForm &window = program.window();
        QTRY_VERIFY_WITH_TIMEOUT(program.engine->isPolling(), 5000);
        QVERIFY(sim.command("silent on"));
        // The program must first notice that the load stopped answering; only then is the close
        // expected to skip the hand-back.
        QTRY_VERIFY_WITH_TIMEOUT(!program.engine->commOk(), 3000);
        const qsizetype before = sim.requests().size();
        window.close();
        QTest::qWait(300);
        // One request may already have been on its way when the close came; anything sent after
        // must not be the remote-off frame.
        QVERIFY(sim.requests().size() <= before + 1); // at most a poll already under way
        for (const QByteArray &f : sim.requests().mid(before))
            QVERIFY(frameText(f) != withCrc("01 05 05 00 00 00"));
    }

    // The port itself fails (the adapter is pulled out): the program tries again and again, quietly,
    // until the port opens and the load answers.
    void failedPortIsReconnected()
    {
        FailedPort failed;
        QVERIFY(failed.start());
        Program &program = *failed.program;
        // After the port fails, the status bar goes back to waiting within two seconds.
        QTRY_COMPARE_WITH_TIMEOUT(program.label("LabelStatusBarComm"), QStringLiteral("Comm Waiting..."),
                                  2000);
        // recovering() is the state in which the connect sequence keeps retrying the failed port
        // without dialogs.
        QVERIFY(program.window().connectSequence().recovering());
        // Past one retry interval, so at least one failed quiet retry has happened.
        QTest::qWait(1200);
        QVERIFY(program.dialogs.shown.isEmpty()); // quiet while the port is missing
        // A new simulator on the same link path brings the port back where the program keeps
        // looking.
        failed.sim = std::make_unique<LoadSimProcess>();
        QVERIFY(failed.sim->start({"--baud", "115200", "--link", failed.link}));
        QTRY_COMPARE_WITH_TIMEOUT(program.label("LabelStatusBarComm"), QStringLiteral("Comm Sucessful"),
                                  5000);
        QTRY_VERIFY_WITH_TIMEOUT(program.engine->isPolling(), 3000);
    }

    // The load goes away while the connect sequence reads it, after its model was read: the
    // sequence does not take the load for connected, and the port is tried again quietly until the
    // load is back.
    void loadGoneDuringTheConnectIsTriedAgain()
    {
        FailedPort failed;
        QVERIFY(failed.start());
        Program &program = *failed.program;
        QTRY_VERIFY_WITH_TIMEOUT(program.window().connectSequence().recovering(), 2000);
        failed.sim = std::make_unique<LoadSimProcess>();
        QVERIFY(failed.sim->start({"--baud", "115200", "--link", failed.link}));
        // Each answer is delayed by 100 so the program is still inside the connect when the kill
        // below lands.
        QVERIFY(failed.sim->command("delay 100")); // each answer of the sequence comes late
        // The sequence waits inside its own steps: the load is killed from its log, as the request
        // arrives.
        LoadSimProcess &sim = *failed.sim;
        // The kill is done from the simulator's own log, at the moment the remote-on request
        // arrives, which is after the mode read has been answered.
        QObject::connect(&sim, &LoadSimProcess::lineReceived, &sim, [&sim](const SimLine &line) {
            if (line.kind == QStringLiteral("RX") && frameText(line.bytes) == withCrc("01 05 05 00 FF 00"))
                sim.process().kill();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!sim.isRunning(), 5000);
        // Without removing the link, its old terminal number could be reused and the program might
        // open something else at that path.
        QFile::remove(failed.link); // a killed load leaves its link, to a terminal number free for reuse
        // The engine closes the port once the load is gone mid-sequence instead of treating it as
        // connected.
        QTRY_VERIFY_WITH_TIMEOUT(!program.engine->isPortOpen(), 2000);
        QTest::qWait(1200); // tries of the missing port come and go
        QVERIFY(program.dialogs.shown.isEmpty());
        // The half-finished connect did not start the poll.
        QVERIFY(!program.engine->isPolling());

        failed.sim = std::make_unique<LoadSimProcess>();
        QVERIFY(failed.sim->start({"--baud", "115200", "--link", failed.link}));
        // Both must hold: the retries reopened the port and a full connect completed.
        QTRY_VERIFY_WITH_TIMEOUT(program.engine->isPolling() && program.engine->isPortOpen(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(program.label("LabelStatusBarComm"), QStringLiteral("Comm Sucessful"),
                                  3000);
        QVERIFY(program.dialogs.shown.isEmpty());
    }

    // While the failed port is tried again quietly, a port the operator then chooses that does
    // not open is reported like any other.
    void chosenPortThatFailsIsReportedDuringRecovery()
    {
        FailedPort failed;
        QVERIFY(failed.start());
        Program &program = *failed.program;
        QTRY_VERIFY_WITH_TIMEOUT(program.window().connectSequence().recovering(), 2000);
        // The operator's new choice is a path in the same directory that does not exist.
        program.params->systemPara().CommPort = failed.linkDir.filePath(QStringLiteral("missing"));
        // Asks for a connect to the changed port while quiet recovery of the old one is under way.
        program.window().scheduleConnect(100);
        QTRY_COMPARE_WITH_TIMEOUT(program.dialogs.shown.size(), 1, 3000);
        QVERIFY(program.dialogs.shown.at(0).text.startsWith(QStringLiteral("Error opening serial port(")));
        QTest::qWait(1200);
        // 1.2 s passes a retry interval; only the failed recovery port is retried, never the
        // operator's port that did not open.
        QCOMPARE(program.dialogs.shown.size(), 1); // no retry of a port that never opened
    }

    // A close inside the mode change's wait: the load gets the hand-back last, and the mode
    // command the handler had still to send never leaves.
    void closeInsideAModeChangeHandsBackLast()
    {
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        Program program(iniFor(sim.path()));
        TMainForm &window = program.window();
        QTRY_VERIFY_WITH_TIMEOUT(program.engine->isPolling(), 5000);
        // Late answers by 40 keep the mode change waiting long enough for the close to land inside
        // it.
        QVERIFY(sim.command("delay 40"));
        QObject::connect(program.engine.get(), &RequestEngine::requestSent, &window,
                         [&](const QByteArray &f) {
                             // The close is queued with a zero-delay timer, so it runs from the
                             // event loop after the engine has finished emitting requestSent, not
                             // inside the emission.
                             if (f.startsWith(hex("01 10 0A 05")))
                                 QTimer::singleShot(0, &window, [&] { window.close(); });
                         });
        sim.clearLog();
        // Choosing CW starts the mode change whose first write is the 01 10 0A 05 frame watched
        // above.
        QTest::mouseClick(window.findChild<QWidget *>("ImageOperationModeCW"), Qt::LeftButton);
        QTest::qWait(300);
        QStringList received;
        for (const QByteArray &f : sim.requests())
            received << frameText(f);
        QVERIFY(received.size() >= 2);
        QCOMPARE(received.last(), withCrc("01 05 05 00 00 00"));
        // The frame just before the hand-back is the one that triggered the close: nothing the
        // mode change still had to send went out in between.
        QVERIFY(received.at(received.size() - 2).startsWith(QStringLiteral("01 10 0A 05")));
    }

    // A close by SIGTERM, SIGINT or the window's close button during a run first ends the run as
    // its Stop does (a discharge: input off; a test: the front panel's setting, CC 1 A here; a list
    // or a scan: the step being written finishes), then hands the load back, remote off last. A
    // close during the connect ends it: the hand-back follows the remote-on at once.
    void closeEndsTheRunFirst_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("after"); // the writes the load receives after the close
        // Five runs times three ways of closing give fifteen rows; after[r] belongs to runs[r].
        const QStringList runs{"list loop", "scan", "automatic test", "discharge", "connect"};
        // The writes as frame_text::describe names them; for a discharge, the stop adds cmd 43
        // before restoring the front panel's ISet 1 and cmd 1.
        const QList<QStringList> after{{"coil 0500 off"},
                                       {"coil 0500 off"},
                                       {"ISet 1", "cmd 1", "coil 0500 off"},
                                       {"cmd 43", "ISet 1", "cmd 1", "coil 0500 off"},
                                       {"coil 0500 on", "coil 0500 off"}};
        for (qsizetype r = 0; r < runs.size(); ++r) {
            for (const char *how : {"SIGTERM", "SIGINT", "window close"})
                QTest::addRow("%s, %s", qPrintable(runs[r]), how)
                    << runs[r] << QString::fromLatin1(how) << after[r];
        }
    }
    void closeEndsTheRunFirst()
    {
        QFETCH(QString, run);
        QFETCH(QString, how);
        QFETCH(QStringList, after);
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        const bool connecting = run == QLatin1String("connect");
        // For the connect row, late answers keep the sequence running long enough for the close to
        // land inside it.
        if (connecting)
            QVERIFY(sim.command("delay 30"));
        // Sets the simulator up for the discharge row's battery run.
        QVERIFY(sim.command("battery 100 12.6 10 0.05"));
        // Extra sections give each run what it needs: a two-step CC list, a CC scan from 0 to 20,
        // a one-step automatic test and a one-step battery test.
        Program program(iniFor(sim.path()) +
                        QStringLiteral("OperationMode=2\nCV_MAX=120\nCC_MAX=30\nCR_MAX=300\nCW_MAX=1000\n"
                                       "[ProgramPara]\nCC_ProgramStepTotalIndex=1\nCC_GrdSet1=1.5\n"
                                       "CC_GrdDelay1=0.2\nCC_GrdSet2=2.5\nCC_GrdDelay2=0.2\n"
                                       "[ScanPara]\nCC_Start=0\nCC_Stop=20\nCC_Step=0.1\nCC_Delay=0.2\n"
                                       "[TestPara]\nTestStepTotal=1\nGrd1_1=CC\nGrd2_1=2.5\nGrd3_1=C\n"
                                       "Grd5_1=3\nGrd6_1=2\nGrd7_1=30\n"
                                       "[BatteryTestPara]\nEndConditionIndex=0\nSafeVoltage=1\n"
                                       "CheckSaveTime=0\nTestStepTotal=1\nGrd0_1=1\nGrd1_1=50\n"));
        // The battery and automatic-test forms record into these two files, so both are written
        // from their table templates before the window is built.
        for (const auto &[file, table] : {std::pair{"battdb.dll", records::batteryTable()},
                                          std::pair{"testdb.dll", records::testTable()}}) {
            QString error;
            QVERIFY2(TDataModule1::writeTemplate(program.dir->filePath(QLatin1String(file)), table, &error),
                     qPrintable(error));
        }
        TMainForm &window = program.window();
        // Routes SIGTERM and SIGINT to the window's close, so raising a signal below takes the
        // same path as the close button.
        closeOnTerminate(window);
        std::unique_ptr<TBatteryTestForm> battery;
        // Keeps only writes: any request whose description starts with "read " is dropped, so the
        // poll does not disturb the comparison.
        const auto writes = [&sim] {
            QStringList out;
            for (const QByteArray &f : sim.requests()) {
                const QString what = frame_text::describe(f);
                if (!what.startsWith(QLatin1String("read ")))
                    out << what;
            }
            return out;
        };
        int sent = 0;
        if (connecting) {
            // The close comes as the maxima are read, after the remote-on.
            QObject::connect(program.engine.get(), &RequestEngine::requestSent, &window,
                             [&](const QByteArray &) {
                                 // The third request is the maxima read, which by then follows the
                                 // remote-on, so the hand-back is due.
                                 if (++sent == 3)
                                     QTimer::singleShot(0, &window, [&] {
                                         if (how == QLatin1String("SIGTERM"))
                                             ::raise(SIGTERM);
                                         else if (how == QLatin1String("SIGINT"))
                                             ::raise(SIGINT);
                                         else
                                             window.close();
                                     });
                             });
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(program.engine->isPolling(), 5000);
            // This setting is what an automatic test's or a discharge's stop restores, seen as
            // ISet 1 and cmd 1 in the expected writes.
            window.frontPanel().SetLoadOperationMode(2);
            window.frontPanel().applySetValue(1.0);
            // Waits for the setting's writes to finish so the run starts with no sequence pending
            // in the engine.
            QTRY_VERIFY_WITH_TIMEOUT(program.engine->sequences() == 0, 2000);
            if (run == QLatin1String("list loop")) {
                // Option 3 is the row named list loop, so the program runs over and over until
                // stopped.
                window.findChild<QRadioButton *>(QStringLiteral("RadioButtonProgramRunOption3"))
                    ->setChecked(true);
                window.programPage().ButtonProgramRunClick();
                QVERIFY(window.programPage().busy());
            } else if (run == QLatin1String("scan")) {
                window.quickSetPage().scan().ButtonVoltageRunClick();
                QVERIFY(window.quickSetPage().scan().ScanRunning());
            } else if (run == QLatin1String("automatic test")) {
                window.autoTestPage().ButtonTestRunClick();
                QVERIFY(window.autoTestPage().busy());
            } else {
                // The battery form is shown on top of the window and shares its front panel and
                // data module.
                battery = std::make_unique<TBatteryTestForm>(*program.context, window.frontPanel(),
                                                             window.dataModule(), &window);
                battery->show();
                battery->ButtonStartClick();
                // The run is only counted as running once its start-up has finished.
                QTRY_VERIFY_WITH_TIMEOUT(!battery->run().starting(), 5000);
                QVERIFY(battery->batteryTestRunning());
            }
            QTest::qWait(700); // well into the run: steps written, the discharge under way
            // Cleared just before the close so that writes() returns only what the close caused.
            sim.clearLog();
            if (how == QLatin1String("SIGTERM"))
                ::raise(SIGTERM);
            else if (how == QLatin1String("SIGINT"))
                ::raise(SIGINT);
            else
                window.close();
        }
        // Waits for the engine to report the hand-back finished, whichever way the close came.
        QTRY_VERIFY_WITH_TIMEOUT(program.engine->handBackDone(), 5000);
        QTest::qWait(500); // nothing follows the hand-back
        QStringList received = writes();
        if (run == QLatin1String("list loop") || run == QLatin1String("scan")) {
            // A step being written when the close came finishes whole first, its command included.
            if (received.size() == after.size() + 2) {
                QVERIFY2(received.first().startsWith(QLatin1String("ISet ")), qPrintable(received.join(',')));
                QCOMPARE(received.at(1), QStringLiteral("cmd 1"));
                received = received.mid(2);
            }
        }
        QCOMPARE(received, after);
        // Whatever came before, the very last request is the one that gives remote control back.
        QCOMPARE(frame_text::describe(sim.requests().last()), QStringLiteral("coil 0500 off"));
        // A discharge stopped by the close is no longer running on the form.
        if (battery)
            QVERIFY(!battery->batteryTestRunning());
    }

    // A close at any point of the connect sequence ends it: nothing is sent after the close but
    // the hand-back, which comes whenever remote-on went out.
    void closeDuringTheConnect_data()
    {
        // The number of the request after whose sending the close is queued; the rows follow the
        // order of the six connect frames.
        QTest::addColumn<int>("closeAt");
        QTest::newRow("mode read") << 1;
        QTest::newRow("remote on") << 2;
        QTest::newRow("maxima read") << 3;
        QTest::newRow("set values read") << 4;
        QTest::newRow("switches read") << 5;
        QTest::newRow("input read") << 6;
    }
    void closeDuringTheConnect()
    {
        QFETCH(int, closeAt);
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        // Late answers keep each step pending, so the close lands between the request and its
        // answer.
        QVERIFY(sim.command("delay 30"));
        Program program(iniFor(sim.path()));
        int sent = 0;
        TMainForm &window = program.window();
        QObject::connect(program.engine.get(), &RequestEngine::requestSent, &window, [&](const QByteArray &) {
            if (++sent == closeAt)
                QTimer::singleShot(0, &window, [&] { window.close(); });
        });
        // closing() becomes true once the close has reached the engine.
        QTRY_VERIFY_WITH_TIMEOUT(program.engine->closing(), 5000);
        // A retry of the connect would come after one second, so 1.5 s shows none followed.
        QTest::qWait(1500); // a retry would come after a second
        QStringList received;
        for (const QByteArray &f : sim.requests())
            received << frameText(f);
        const QString remoteOn = withCrc("01 05 05 00 FF 00");
        const QString remoteOff = withCrc("01 05 05 00 00 00");
        // Example: at 1 only the mode read went out, so one request; at 3 the mode read, remote on
        // and maxima read went out, plus the remote-off hand-back, so four.
        QCOMPARE(received.size(), closeAt + (received.mid(0, closeAt).contains(remoteOn) ? 1 : 0));
        if (received.contains(remoteOn))
            QCOMPARE(received.last(), remoteOff);
        QVERIFY(!program.engine->isPolling());
    }

    // A connect asked for while one reads the load (the configuration dialog's OK, a failed port's
    // retry) follows it: the first exchange ends whole, then the second begins with its mode read.
    void connectAskedDuringTheExchangeFollowsIt()
    {
        LoadSimProcess sim;
        QVERIFY(sim.start({"--baud", "115200"}));
        Program program(iniFor(sim.path()));
        TMainForm &window = program.window();
        // Each complete connect exchange emits connected once; two are expected here.
        QSignalSpy connected(&window.connectSequence(), &ConnectSequence::connected);
        bool asked = false;
        QObject::connect(program.engine.get(), &RequestEngine::requestSent, &window,
                         [&](const QByteArray &f) {
                             // The flag makes only the first remote-on ask again; the second
                             // exchange's remote-on would otherwise ask for a third.
                             if (!asked && f == frame::setRemoteState(1, true)) {
                                 asked = true;
                                 // Asking for a connect here, inside the first exchange, is what
                                 // the test is about.
                                 window.connectSequence().InitCommPara();
                             }
                         });
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, 5000);
        const QStringList exchange{withCrc("01 03 0B 04 00 03"), withCrc("01 05 05 00 FF 00"),
                                   withCrc("01 03 0A 34 00 06"), withCrc("01 03 0A 01 00 08"),
                                   withCrc("01 01 05 00 00 04"), withCrc("01 01 05 10 00 01")};
        QStringList seen;
        for (const QByteArray &f : sim.requests().mid(0, 2 * exchange.size()))
            seen << frameText(f);
        // Twelve frames: the first exchange all the way through, then the second from its mode
        // read, with nothing interleaved.
        QCOMPARE(seen, exchange + exchange);
    }

    void pagesAndLocking()
    {
        // A port that never opens keeps the load out of these checks of layout and locking.
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort")));
        TMainForm &window = program.window();
        QCOMPARE(window.currentPage(), 0);
        // isVisibleTo answers for the hidden window too, so the first checks hold before show().
        const auto visible = [&](const char *name) {
            return window.findChild<QWidget *>(name)->isVisibleTo(&window);
        };
        QVERIFY(visible("PanelHotKeyMain") && visible("ImagePage1"));
        QVERIFY(!visible("PanelProgramSetMain") && !visible("PanelTestRunMain"));
        window.show(); // laid out, so that a click lands where a person's would
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        personClick(window.findChild<QWidget *>("LabelSelectPage3"));
        // Pages are counted from 0 while the labels are counted from 1: LabelSelectPage3 selects
        // page 2.
        QCOMPARE(window.currentPage(), 2);
        QVERIFY(visible("PanelTestSetMain") && visible("PanelTestRunMain") && visible("ImagePage3"));
        QVERIFY(!visible("PanelHotKeyMain") && !visible("ImagePage1"));
        personClick(window.findChild<QWidget *>("LabelSelectPage1")); // and back
        QCOMPARE(window.currentPage(), 0);
        QVERIFY(visible("PanelHotKeyMain") && !visible("PanelTestSetMain"));

        // Every function group is registered by its owner, in the order the window lists them.
        QStringList names;
        // lockGroups() gives the groups in the order they were registered, which the list below
        // fixes.
        for (QWidget *group : window.lockGroups())
            names << group->objectName();
        QCOMPARE(names,
                 (QStringList{"iPlotCurrent", "iPlotVRP", "iKnobVCRP", "PanelCustomSetValueMain",
                              "PanelControlStateMain", "PanelOperationModeMain", "ImageButtonSystemConfig",
                              "ImageButtonSystemBattery", "ImageButtonSystemSave", "ImageButtonSystemOpen",
                              "PanelHotKeyMain", "PanelDynamicMain", "PanelVoltageScanMain",
                              "PanelProgramRunMain", "PanelProgramSetMain", "PanelProgramRunOption",
                              "PanelTestSetMain", "PanelTestRunMain"}));
        QWidget *dynamic = window.findChild<QWidget *>("PanelDynamicMain");
        // Called with false, every group except those listed is disabled; here only the dynamic
        // panel stays enabled.
        window.LockFormControls(false, {dynamic});
        for (QWidget *group : window.lockGroups())
            QVERIFY2(group->isEnabled() == (group == dynamic), qPrintable(group->objectName()));
        // Called with true and no list, every group is enabled again.
        window.LockFormControls(true);
        for (QWidget *group : window.lockGroups())
            QVERIFY2(group->isEnabled(), qPrintable(group->objectName()));
    }

    void languageSwitchAppliesOnce()
    {
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort"), 0));
        TMainForm &window = program.window();
        // Started with language 0, every text here is Chinese before the switch.
        QCOMPARE(window.windowTitle(), QStringLiteral("负载监控软件"));
        QCOMPARE(program.label("LabelSelectPage1"), QStringLiteral("快速设置"));
        QCOMPARE(program.session.ResistanceUnitText, QStringLiteral("Ω"));
        QSignalSpy changed(&window, &TMainForm::languageChanged);
        window.ChangeLanguage(1);
        // The second call asks for the language already in force and must change nothing, so
        // languageChanged fires once.
        window.ChangeLanguage(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(window.windowTitle(), QStringLiteral("Load Monitor Software"));
        QCOMPARE(program.label("LabelSelectPage2"), QStringLiteral("Program"));
        // A label that was empty before the switch has no text to translate and stays empty.
        QCOMPARE(program.label("LabelStatusBarSystem"), QString()); // empty stays empty
        // The resistance unit switches from the Ω sign to the plain text "Oh" in English.
        QCOMPARE(program.session.ResistanceUnitText, QStringLiteral("Oh"));
    }

    void systemLanguage_data()
    {
        QTest::addColumn<int>("autoDetect");
        QTest::addColumn<int>("manual");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("language");
        // With auto-detect on, only the zh_CN locale gives Chinese (0); zh_TW and de_DE give
        // English whatever the manual choice.
        QTest::newRow("PRC locale") << 1 << 1 << "zh_CN" << 0;
        QTest::newRow("Taiwan locale") << 1 << 0 << "zh_TW" << 1;
        QTest::newRow("German locale") << 1 << 0 << "de_DE" << 1;
        // With auto-detect off, the manual value decides: 0 gives Chinese, and 5 gives English.
        QTest::newRow("manual Chinese") << 0 << 0 << "en_US" << 0;
        QTest::newRow("manual 5 is English") << 0 << 5 << "zh_CN" << 1;
    }
    void systemLanguage()
    {
        QFETCH(int, autoDetect);
        QFETCH(int, manual);
        QFETCH(QString, locale);
        QFETCH(int, language);
        QCOMPARE(GetSysLanguage(autoDetect, manual, QLocale(locale)), language);
    }

    void minimumSizeAndSmallChanges()
    {
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort")));
        TMainForm &window = program.window();
        // The window must be neither maximised nor full screen for resize() to take the exact size
        // asked for.
        window.setWindowState(Qt::WindowNoState);
        window.show();
        window.resize(1014, 704);
        QTRY_COMPARE(window.size(), QSize(1014, 704));
        QWidget *tab = window.findChild<QWidget *>("LabelSelectPage1");
        const QRect before = tab->geometry();
        // The tab sits at 68.5% of the width: 0.685 × 1014 = 694.59, rounded to 695.
        QCOMPARE(before.left(), int(std::nearbyint(0.685 * 1014)));
        window.resize(1016, 706); // two pixels: only the background follows
        // The background follows every size change, even one of two pixels.
        QTRY_COMPARE(window.findChild<QWidget *>("ImageMainBG")->width(), 1016);
        QCOMPARE(tab->geometry(), before);
        window.resize(1019, 709); // three more from the last layout: everything is placed again
        QTRY_VERIFY(tab->geometry() != before);
        window.resize(700, 500);
        // A smaller size is refused: the window stops at its minimum of 790 by 560.
        QTRY_COMPARE(window.size(), QSize(790, 560));
    }

    void saveAndOpenParameterSets()
    {
        // The [Other] section is not one the program uses; the saved set must carry it over all
        // the same.
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort")) +
                        QStringLiteral("OperationMode=3\n[Other]\nKeep=1\n"));
        TMainForm &window = program.window();
        const QString set = program.dir->filePath(QStringLiteral("bench.Par"));
        // Typed without its extension, the set gets the one the open dialog lists.
        program.dialogs.fileAnswers = {program.dir->filePath(QStringLiteral("bench"))};
        QTest::mouseClick(window.findChild<QWidget *>("ImageButtonSystemSave"), Qt::LeftButton);
        QCOMPARE(program.dialogs.shown.last().kind, QStringLiteral("save"));
        QCOMPARE(program.dialogs.shown.last().title, QStringLiteral("Save System Config As"));
        QFile saved(set);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(saved.readAll());
        QVERIFY(text.contains("Keep=1"));
        // This key appears in the saved set alongside Keep=1.
        QVERIFY(text.contains("PreSysDecimal=."));

        // Opening it again brings back its mode, replacing what the program changed since.
        program.window().frontPanel().SetLoadOperationMode(ModeCV);
        // Both the front panel and syscfg.ini are put in CV after the save, so only the open can
        // bring back the set's mode 3.
        program.params->systemPara().OperationMode = ModeCV;
        program.params->WriteSystemPara();
        QSignalSpy opened(&window, &TMainForm::parameterSetOpened);
        program.dialogs.fileAnswers = {set};
        QTest::mouseClick(window.findChild<QWidget *>("ImageButtonSystemOpen"), Qt::LeftButton);
        QCOMPARE(program.dialogs.shown.last().title, QStringLiteral("Open System Config File"));
        QCOMPARE(opened.size(), 1);
        // The set's OperationMode=3 comes back as ModeCR on the load, and the ini holds 3 again.
        QCOMPARE(int(program.load.operationMode), int(ModeCR));
        QVERIFY(program.iniText().contains("OperationMode=3"));

        // A cancelled dialog does nothing.
        const int before = int(program.dialogs.shown.size());
        // No file answer is scripted for this open, so the dialog is answered as cancelled.
        QTest::mouseClick(window.findChild<QWidget *>("ImageButtonSystemOpen"), Qt::LeftButton);
        // The cancelled dialog is still recorded as shown, but parameterSetOpened does not fire
        // again.
        QCOMPARE(int(program.dialogs.shown.size()), before + 1);
        QCOMPARE(opened.size(), 1);
    }

    void systemButtonsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mouseButton");
        QTest::addColumn<QString>("shown");
        // The help button is pressed with the right mouse button, which is enough to open the
        // About box.
        QTest::newRow("help, right button")
            << "ImageButtonSystemHelp" << int(Qt::RightButton) << "TAboutForm|About Load Monitor";
        QTest::newRow("config") << "ImageButtonSystemConfig" << int(Qt::LeftButton)
                                << "TSysConfigForm|System Config";
    }
    void systemButtonsOpenTheirWindows()
    {
        QFETCH(QString, button);
        QFETCH(int, mouseButton);
        QFETCH(QString, shown);
        Program program(iniFor(QStringLiteral("/dev/ttyNoSuchPort")));
        TMainForm &window = program.window();
        QString seen;
        // The button opens a modal window whose loop would block the test; the timer reads that
        // window's name and title and closes it so the press or click returns.
        QTimer::singleShot(200, [&seen] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                seen = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
                modal->close();
            }
        });
        QWidget *target = window.findChild<QWidget *>(button);
        if (mouseButton == Qt::RightButton)
            QTest::mousePress(target, Qt::RightButton);
        else
            QTest::mouseClick(target, Qt::LeftButton);
        // Empty means no modal window was open 200 ms after the press or click.
        QCOMPARE(seen, shown);
    }

    void aboutBox_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("English") << 1 << "1.53.0.0"
                                 << "Load Monitor V1.53";
        QTest::newRow("minor 5") << 1 << "1.5.0"
                                 << "Load Monitor V1.5";
        QTest::newRow("minor 50") << 1 << "1.50"
                                  << "Load Monitor V1.50";
        QTest::newRow("no version") << 1 << ""
                                    << "Load Monitor V";
        QTest::newRow("Chinese") << 0 << "2.1.3"
                                 << "负载监控软件 V2.1";
    }
    void aboutBox()
    {
        QFETCH(int, language);
        QFETCH(QString, version);
        QFETCH(QString, firstLine);
        TAboutForm about(language, version);
        QCOMPARE(about.objectName(), QStringLiteral("TAboutForm"));
        const QList<ScrollText::Line> lines = about.scrollText()->renderedLines();
        // The rendered text has nineteen lines, whatever the version or language.
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines.at(0).font, QStringLiteral("Title1"));
        QCOMPARE(lines.at(0).text, firstLine);
        QCOMPARE(lines.at(4).font, QStringLiteral("Text1")); // a tag holds until the next one
        QCOMPARE(lines.at(18).font, QStringLiteral("Title2"));
        QCOMPARE(lines.at(18).text, language == 0 ? QStringLiteral("感谢您选择本公司系列产品！")
                                                  : QStringLiteral("Thanks for buying products!"));
        QCOMPARE(about.windowTitle(),
                 language == 0 ? QStringLiteral("关于负载监控软件") : QStringLiteral("About Load Monitor"));
        // A title bar without border icons.
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        // Neither the close button nor the minimise and maximise buttons are present.
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    }
};

// Generates main(), which creates the QApplication these widget tests need and runs every slot
// with its data rows.
QTEST_MAIN(TestMainForm)
#include "tst_main_form.moc"
