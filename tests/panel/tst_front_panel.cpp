// The front panel in the real main window against the simulated load: the frames each control
// sends, the keypad and knob rules, the switches and lamps, and the readings.

#include "link/frames.h"
#include "model_transport.h"
#include "panel/front_panel.h"
#include "panel/link_texts.h"
#include "plot/display_plot_form.h"
#include "plot/trend_plot.h"
#include "program_fixture.h"
#include "widgets/knob.h"
#include "widgets/led.h"
#include "widgets/seven_segment_display.h"
#include "widgets/switch_image.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

namespace {

// What the load received, without the poll's own reads.
QStringList writesOf(const LoadSimProcess &sim)
{
    const QString ui = withCrc("01 03 0B 00 00 04");
    const QString faults = withCrc("01 01 05 20 00 06");
    QStringList out;
    for (const QByteArray &f : sim.requests()) {
        const QString text = frameText(f);
        if (text != ui && text != faults)
            out << text;
    }
    return out;
}

QString floatWrite(const char *reg, const char *value)
{
    return withCrc(QByteArray("01 10 ") + reg + " 00 02 04 " + value);
}
QString command(int code)
{
    return withCrc(QByteArray("01 10 0A 00 00 01 02 00 ") +
                   QByteArray::number(code, 16).rightJustified(2, '0'));
}

QString floatBytes(double value)
{
    const auto b = ConvSingleToByte(float(value));
    return QString::asprintf("%02X %02X %02X %02X", b[0], b[1], b[2], b[3]);
}

// The set-value register and command of each mode (CV, CC, CR, CW).
const char *const kModeRegister[] = {"0A 03", "0A 01", "0A 07", "0A 05"};
const int kModeCommand[] = {2, 1, 4, 3};

struct Bench
{
    LoadSimProcess sim;
    std::unique_ptr<Program> program;

    bool start(const QString &extraIni = {}, const QString &systemDecimal = QStringLiteral("."))
    {
        if (!sim.start({"--baud", "115200"}))
            return false;
        program = std::make_unique<Program>(iniFor(sim.path()) + extraIni, systemDecimal);
        program->window();
        return sim.waitFor([this] { return program->engine->isPolling(); }, 5000);
    }
    FrontPanel &panel() { return program->window().frontPanel(); }
    template <typename T = QWidget> T *find(const char *name)
    {
        return program->window().findChild<T *>(name);
    }
    // Until nothing is on the wire and no sequence runs or waits, or `ms` passed.
    bool idle(int ms)
    {
        RequestEngine &engine = *program->engine;
        return QTest::qWaitFor([&] { return engine.pending() == rkNone && engine.sequences() == 0; }, ms);
    }
    // Clears the load's log, runs `action`, and gives what the load received by then.
    QStringList writes(const std::function<void()> &action)
    {
        idle(200);
        sim.clearLog();
        action();
        idle(200);
        QTest::qWait(60);
        return writesOf(sim);
    }
    void press(const char *name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    void clickMode(int mode)
    {
        const char *const names[] = {"ImageOperationModeCV", "ImageOperationModeCC", "ImageOperationModeCR",
                                     "ImageOperationModeCW"};
        QTest::mouseClick(find(names[mode - 1]), Qt::LeftButton);
    }
    // Runs `action` once, from the event loop, when the first frame `matches` has gone out: it
    // is then delivered inside that frame's wait.
    void whenSent(const std::function<bool(const QByteArray &)> &matches, const std::function<void()> &action)
    {
        auto *armed = new QObject(program.get()->engine.get());
        QObject::connect(program->engine.get(), &RequestEngine::requestSent, armed,
                         [armed, matches, action](const QByteArray &frame) {
                             if (!matches(frame))
                                 return;
                             QTimer::singleShot(0, action);
                             armed->deleteLater();
                         });
    }
    // Until nothing holds or waits for the line any more.
    bool settle()
    {
        RequestEngine &engine = *program->engine;
        const bool quiet = QTest::qWaitFor([&] { return engine.sequences() == 0; }, 10000);
        idle(500);
        QTest::qWait(100);
        return quiet;
    }
    void leftPress(const char *name) { QTest::mousePress(find(name), Qt::LeftButton); }
};

} // namespace

class TestFrontPanel : public QObject
{
    Q_OBJECT

private slots:
    void modeChangeIntoCwWithInputOn()
    {
        Bench b;
        QVERIFY(b.start());
        b.program->load.setValueCW = 50;
        QCOMPARE(b.writes([&] { b.leftPress("ImageOutputState"); }),
                 (QStringList{command(42), floatWrite("0A 01", "00 00 00 00"), command(1)}));
        QVERIFY(b.program->load.inputOn);
        // CC -> CW with the input on: input off, the power, CW, input on again.
        QCOMPARE(b.writes([&] { QTest::mouseClick(b.find("ImageOperationModeCW"), Qt::LeftButton); }),
                 (QStringList{command(43), floatWrite("0A 05", "42 48 00 00"), command(3), command(42)}));
        QVERIFY(b.program->iniText().contains("OperationMode=4"));
        // CW -> CC: the current and CC only.
        QCOMPARE(b.writes([&] { QTest::mouseClick(b.find("ImageOperationModeCC"), Qt::LeftButton); }),
                 (QStringList{floatWrite("0A 01", "00 00 00 00"), command(1)}));
        // The current mode's button sends nothing and saves nothing.
        QFile::remove(b.program->params->iniPath());
        QVERIFY(
            b.writes([&] { QTest::mouseClick(b.find("ImageOperationModeCC"), Qt::LeftButton); }).isEmpty());
        QVERIFY(!QFile::exists(b.program->params->iniPath()));
    }

    void modeChangeIntoCwWithInputOff()
    {
        Bench b;
        QVERIFY(b.start());
        QCOMPARE(b.writes([&] { QTest::mouseClick(b.find("ImageOperationModeCW"), Qt::LeftButton); }),
                 (QStringList{floatWrite("0A 05", "00 00 00 00"), command(3)}));
    }

    void keypad_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<double>("ccMax");
        QTest::addColumn<QString>("written");
        QTest::addColumn<double>("shown");
        // The line under the knob: its hint, or what was set in place of a value above MAX.
        QTest::addColumn<QString>("notice");
        const QString hint =
            QStringLiteral("Use Mouse wheel , Arrow or Page Up/Down key to change the setting value");
        QTest::newRow("12.5 within 30 A")
            << "." << 30.0 << floatWrite("0A 01", "41 48 00 00") << 12.5 << hint;
        QTest::newRow("12.5 above 10 A writes 10")
            << "." << 10.0 << floatWrite("0A 01", "41 20 00 00") << 10.0
            << "12.500 A is above the maximum 10.000 A; 10.000 A set";
        QTest::newRow("comma system") << "," << 30.0 << floatWrite("0A 01", "41 48 00 00") << 12.5 << hint;
        QTest::newRow("comma system above 10 A") << "," << 10.0 << floatWrite("0A 01", "41 20 00 00") << 10.0
                                                 << "12,500 A is above the maximum 10,000 A; 10,000 A set";
    }
    void keypad()
    {
        QFETCH(QString, separator);
        QFETCH(double, ccMax);
        QFETCH(QString, written);
        QFETCH(double, shown);
        QFETCH(QString, notice);
        Bench b;
        QVERIFY(b.start({}, separator));
        QCOMPARE(b.find<QPushButton>("ButtonCustomSetValue12")->text(), separator);
        b.program->params->systemPara().CC_MAX = ccMax;
        b.panel().SetLoadOperationMode(ModeCC);
        for (const char *key : {"ButtonCustomSetValue1", "ButtonCustomSetValue2", "ButtonCustomSetValue12",
                                "ButtonCustomSetValue12", "ButtonCustomSetValue6"})
            b.press(key);
        QCOMPARE(b.panel().KeypadEntry(), "12" + separator + "5"); // the separator goes in once
        QVERIFY(b.program->dialogs.shown.isEmpty());               // "12." on the way is a number already
        QCOMPARE(b.writes([&] { b.press("ButtonCustomSetValueAffirm"); }),
                 (QStringList{written, command(1)}));
        QCOMPARE(b.find<SevenSegmentDisplay>("iAnalogCustomSetValue")->value(), shown);
        QCOMPARE(b.find<SevenSegmentDisplay>("iAnalogVCRPSetValue")->value(), shown);
        QCOMPARE(b.program->load.setValueCC, shown);
        QCOMPARE(b.find<QLabel>("LabelVCRPNotice")->text(), notice);
        QVERIFY(b.panel().KeypadEntry().isEmpty());
        // One blank between the number and the unit.
        QCOMPARE(b.find<Knob>("iKnobVCRP")->positionText(),
                 QLocale().toString(shown, 'f', 4) + QStringLiteral(" A"));
    }

    // The notice of a value set as the maximum follows the language, stays while the maximum is
    // what is set, and gives way to the hint once a write sets something else.
    void limitNoticeLasts()
    {
        Bench b;
        QVERIFY(b.start());
        b.program->params->systemPara().CC_MAX = 30;
        b.panel().SetLoadOperationMode(ModeCC);
        QLabel *notice = b.find<QLabel>("LabelVCRPNotice");
        QCOMPARE(b.writes([&] {
            b.press("ButtonCustomSetValue6");
            b.press("ButtonCustomSetValue8");
            b.press("ButtonCustomSetValueAffirm");
        }),
                 (QStringList{floatWrite("0A 01", "41 F0 00 00"), command(1)}));
        QCOMPARE(b.find<SevenSegmentDisplay>("iAnalogCustomSetValue")->value(), 30.0);
        QCOMPARE(notice->text(), QStringLiteral("50.000 A is above the maximum 30.000 A; 30.000 A set"));
        b.program->window().ChangeLanguage(0);
        QCOMPARE(notice->text(), QStringLiteral("50.000 A 超过最大值 30.000 A，已设为 30.000 A"));
        QCOMPARE(b.writes([&] { QTest::keyClick(b.find("iKnobVCRP"), Qt::Key_Down); }),
                 (QStringList{floatWrite("0A 01", floatBytes(29.995).toLatin1().constData()), command(1)}));
        QCOMPARE(notice->text(), QStringLiteral("注意：你可以通过鼠标滚动及方向键或翻页键来设置值"));
    }

    void keypadEdgeCases()
    {
        Bench b;
        QVERIFY(b.start());
        b.press("ButtonCustomSetValue3");
        b.press("ButtonCustomSetValue4"); // ESC
        QCOMPARE(b.find<SevenSegmentDisplay>("iAnalogCustomSetValue")->value(), 0.0);
        b.press("ButtonCustomSetValue7");
        // The separator alone is no number: the error report, the display and entry unchanged.
        b.press("ButtonCustomSetValue4");
        b.press("ButtonCustomSetValue12");
        QCOMPARE(b.program->dialogs.shown.size(), 1);
        QCOMPARE(b.program->dialogs.shown.at(0).title, QStringLiteral("Error"));
        QCOMPARE(b.panel().KeypadEntry(), QStringLiteral("."));
        // Digits typed before the knob moves are discarded.
        b.press("ButtonCustomSetValue4");
        b.press("ButtonCustomSetValue9");
        QTest::keyClick(b.find("iKnobVCRP"), Qt::Key_Up);
        QVERIFY(b.panel().KeypadEntry().isEmpty());
    }

    void knobKeys()
    {
        Bench b;
        QVERIFY(b.start("CV_DirectKey=0.01\n"));
        b.panel().SetLoadOperationMode(ModeCV);
        Knob *knob = b.find<Knob>("iKnobVCRP");
        knob->setPosition(10);
        // Five presses, each once the one before has gone out (presses that come while a write
        // holds the line are one write, of the latest position).
        const QStringList five = b.writes([&] {
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(knob, Qt::Key_Up);
                b.idle(500);
            }
        });
        QCOMPARE(knob->position(), 10.025);
        QCOMPARE(five.size(), 10); // five writes of the voltage and CV
        QCOMPARE(five.last(), command(2));
        QCOMPARE(five.at(8), floatWrite("0A 03", "41 20 66 66"));

        QCOMPARE(b.writes([&] { QTest::keyClick(knob, Qt::Key_End); }),
                 (QStringList{floatWrite("0A 03", "43 16 00 00"), command(2)})); // CV_MAX 150 from the load
        QVERIFY(b.writes([&] { QTest::keyClick(knob, Qt::Key_End); }).isEmpty());
        QCOMPARE(b.writes([&] { QTest::keyClick(knob, Qt::Key_Home); }),
                 (QStringList{floatWrite("0A 03", "00 00 00 00"), command(2)}));
    }

    void localOperationNeedsPcControl()
    {
        Bench b;
        QVERIFY(b.start());
        // Connected: PC control is on; switch it off first.
        QCOMPARE(b.writes([&] { b.leftPress("ImageRemoteState"); }),
                 QStringList{withCrc("01 05 05 00 00 00")});
        QVERIFY(b.writes([&] { b.leftPress("ImageRWLockState"); }).isEmpty());
        QCOMPARE(b.program->dialogs.shown.size(), 1);
        QCOMPARE(b.program->dialogs.shown.at(0).kind, QStringLiteral("warning"));
        QCOMPARE(b.program->dialogs.shown.at(0).text,
                 QStringLiteral("Please switch to PC control mode for operation!"));

        QCOMPARE(b.writes([&] { b.leftPress("ImageRemoteState"); }),
                 QStringList{withCrc("01 05 05 00 FF 00")});
        QCOMPARE(b.writes([&] { b.leftPress("ImageRWLockState"); }),
                 QStringList{withCrc("01 05 05 01 FF 00")});
        QVERIFY(!b.find<SwitchImage>("ImageRWLockState")->isOn()); // "Local Disable"
        // Forbidden and PC control off: the click is taken and allows local operation again.
        b.writes([&] { b.leftPress("ImageRemoteState"); });
        QCOMPARE(b.writes([&] { b.leftPress("ImageRWLockState"); }),
                 QStringList{withCrc("01 05 05 01 00 00")});
        // A right click does nothing.
        QVERIFY(b.writes([&] { QTest::mousePress(b.find("ImageRemoteState"), Qt::RightButton); }).isEmpty());
    }

    void senseAndShort()
    {
        Bench b;
        QVERIFY(b.start());
        b.writes([&] { b.leftPress("ImageOutputState"); });
        QCOMPARE(b.writes([&] { b.leftPress("ImageSenseState"); }),
                 (QStringList{withCrc("01 05 05 03 FF 00"), command(41)}));
        QVERIFY(!b.program->load.inputOn);
        QVERIFY(!b.find<SwitchImage>("ImageOutputState")->isOn());
        QCOMPARE(b.writes([&] { b.leftPress("ImageShortCircuitState"); }), QStringList{command(26)});
        QCOMPARE(b.writes([&] { b.leftPress("ImageShortCircuitState"); }),
                 (QStringList{floatWrite("0A 01", "00 00 00 00"), command(1)}));
        QVERIFY(!b.program->load.shortActive);
    }

    void faultFlagsAndLamps()
    {
        Bench b;
        QVERIFY(b.start());
        b.program->load.setValueCC = 2;
        b.writes([&] { b.leftPress("ImageOutputState"); });
        QTRY_VERIFY_WITH_TIMEOUT(b.find<Led>("iLedCC")->isActive(), 2000);
        QVERIFY(!b.find<Led>("iLedCV")->isActive());
        // Over-temperature alone leaves the input on; over-voltage turns it off.
        QVERIFY(b.sim.command("flag ot on"));
        QTRY_VERIFY_WITH_TIMEOUT(b.find<Led>("iLedOT")->isActive(), 2000);
        QVERIFY(b.find<SwitchImage>("ImageOutputState")->isOn());
        QVERIFY(b.sim.command("flag ov on"));
        QTRY_VERIFY_WITH_TIMEOUT(!b.find<SwitchImage>("ImageOutputState")->isOn(), 2000);
        QVERIFY(!b.program->load.inputOn);
        QTRY_VERIFY_WITH_TIMEOUT(!b.find<Led>("iLedCC")->isActive(), 2000);
        QVERIFY(b.find<Led>("iLedOV")->isActive());
        // With a short on every mode lamp is dark whatever the input.
        QVERIFY(b.sim.command("flag ov off"));
        b.writes([&] { b.leftPress("ImageOutputState"); });
        QTRY_VERIFY_WITH_TIMEOUT(b.find<Led>("iLedCC")->isActive(), 2000);
        b.writes([&] { b.leftPress("ImageShortCircuitState"); });
        QTRY_VERIFY_WITH_TIMEOUT(!b.find<Led>("iLedCC")->isActive(), 2000);
    }

    void readings_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<double>("resistance");
        QTest::addColumn<double>("power");
        QTest::newRow("below 0.0001 A") << "0.00005" << 0.0 << 12.0 * double(0.00005f);
        QTest::newRow("negative") << "-2" << 0.0 << -24.0;
        QTest::newRow("3 A") << "3" << 4.0 << 36.0;
    }
    void readings()
    {
        QFETCH(QString, current);
        QFETCH(double, resistance);
        QFETCH(double, power);
        Bench b;
        QVERIFY(b.start());
        b.panel().SetLoadOperationMode(ModeCR);
        QVERIFY(b.sim.command("readings 12 " + current));
        const auto display = [&](const char *name) { return b.find<SevenSegmentDisplay>(name); };
        QTRY_COMPARE_WITH_TIMEOUT(display("iAnalogOperationModeCR")->value(), resistance, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(display("iAnalogOperationModeCW")->value(), power, 2000);
        QCOMPARE(display("iAnalogOperationModeCV")->value(), 12.0);
        QCOMPARE(display("iAnalogVCRPRealValue")->value(), resistance); // CR shows the resistance
        QCOMPARE(display("iAnalogVCRPRealValue")->decimals(), 4);
        QVERIFY(b.panel().iPlotVRP().channel(1).pointCount() > 0);
        QVERIFY(b.panel().plotWindow().plot().channel(TDisplayPlotForm::ChannelPower).pointCount() > 0);
    }

    void plotWindowSource()
    {
        Bench b;
        QVERIFY(b.start());
        TDisplayPlotForm &window = b.panel().plotWindow();
        QTimer::singleShot(200, &window, &QDialog::reject);
        QTest::mouseDClick(b.find("iPlotCurrent"), Qt::LeftButton);
        QCOMPARE(b.program->session.DisplayPlotSource, 0);
        QCOMPARE(window.displayPlotSource(), DisplayPlotSource::Current);
        QTimer::singleShot(200, &window, &QDialog::reject);
        b.find<QWidget>("iPlotVRP")->findChild<QAction *>("PopupMenuPlotVRPDisplayPlot")->trigger();
        QCOMPARE(b.program->session.DisplayPlotSource, 1);
        QCOMPARE(window.displayPlotSource(), DisplayPlotSource::VoltageResistancePower);
    }

    void textsFollowTheLanguage()
    {
        Bench b;
        QVERIFY(b.start());
        TMainForm &window = b.program->window();
        QCOMPARE(b.program->label("LabelOutputStateON"), QStringLiteral("Input ON"));
        window.ChangeLanguage(0);
        QCOMPARE(b.program->label("LabelOutputStateON"), QStringLiteral("输入打开"));
        QCOMPARE(b.program->label("LabelOperationModeCRUnit"), QStringLiteral("Ω"));
        QCOMPARE(b.find<QPushButton>("ButtonCustomSetValueAffirm")->text(), QStringLiteral("设置"));
        QCOMPARE(b.panel().iPlotCurrent().title(), QStringLiteral("电流(A)"));
        QCOMPARE(b.find<QWidget>("iPlotVRP")->findChild<QAction *>("PopupMenuPlotVRPResume")->text(),
                 QStringLiteral("自动跟踪(&R)"));
    }

    // CC, keypad 1.9, Enter, then CW clicked while that write waits for its answer: the CW write
    // follows, so the load ends in the mode and at the value the window shows.
    void modeClickInsideAWriteGoesOut()
    {
        Bench b;
        QVERIFY(b.start());
        b.program->load.setValueCW = 50;
        QVERIFY(b.sim.command("delay 40"));
        b.whenSent([](const QByteArray &f) { return f.startsWith(hex("01 10 0A 01")); },
                   [&] { b.clickMode(ModeCW); });
        const QStringList sent = b.writes([&] {
            for (const char *key : {"ButtonCustomSetValue1", "ButtonCustomSetValue12",
                                    "ButtonCustomSetValue11", "ButtonCustomSetValueAffirm"})
                b.press(key);
            QVERIFY(b.settle());
        });
        QCOMPARE(sent, (QStringList{floatWrite("0A 01", "3F F3 33 33"), command(1),
                                    floatWrite("0A 05", "42 48 00 00"), command(3)}));
        QCOMPARE(int(b.program->load.operationMode), int(ModeCW));
        QCOMPARE(b.find<SevenSegmentDisplay>("iAnalogVCRPSetValue")->value(), 50.0);
    }

    // The set-value write returns to the event loop while its answer is on its way: a switch
    // clicked then is handled after the write's call has returned, not inside it, waits for the
    // line without touching its picture or the state, and its frame follows the write's last one.
    void switchClickDuringAWriteFollowsIt()
    {
        Bench b;
        QVERIFY(b.start());
        QVERIFY(b.sim.command("delay 40"));
        RequestEngine &engine = *b.program->engine;
        auto *remote = b.find<SwitchImage>("ImageRemoteState");
        bool writeReturned = false;
        bool clickedInsideTheWrite = true;
        bool pictureAtTheClick = false;
        b.whenSent([](const QByteArray &f) { return f.startsWith(hex("01 10 0A 01")); },
                   [&] {
                       clickedInsideTheWrite = !writeReturned;
                       b.leftPress("ImageRemoteState");
                       pictureAtTheClick = remote->isOn();
                   });
        const QStringList sent = b.writes([&] {
            b.panel().SetLoadOperationMode(ModeCC);
            b.panel().applySetValue(2);
            writeReturned = true;
            // Returned before the load answered: the write's sequence is still there.
            QCOMPARE(engine.sequences(), 1);
            QVERIFY(b.settle());
        });
        QCOMPARE(sent,
                 (QStringList{floatWrite("0A 01", "40 00 00 00"), command(1), withCrc("01 05 05 00 00 00")}));
        QVERIFY(!clickedInsideTheWrite);
        QVERIFY(pictureAtTheClick); // PC control still shown while the switch waited for the line
        QVERIFY(!remote->isOn());
        QVERIFY(!b.program->load.remote);
        QVERIFY(b.program->dialogs.shown.isEmpty());
    }

    // A mode click while the set-value write still waits for the line (a poll is outstanding):
    // the write reads knob and mode after that wait, so no value goes out under another mode's
    // register.
    void modeClickWhileAWriteWaitsForTheLine()
    {
        Bench b;
        QVERIFY(b.start());
        b.program->load.setValueCW = 50;
        QVERIFY(b.sim.command("delay 60"));
        b.whenSent([](const QByteArray &f) { return f.startsWith(hex("01 03 0B 00")); },
                   [&] {
                       QTimer::singleShot(15, [&] { b.clickMode(ModeCW); });
                       b.panel().applySetValue(5);
                   });
        const QStringList sent = b.writes([&] { QVERIFY(b.settle()); });
        QVERIFY(!sent.isEmpty());
        for (const QString &frame : sent)
            QVERIFY2(frame != floatWrite("0A 05", "40 A0 00 00"), "5 A went out as 5 W");
        QCOMPARE(sent.mid(sent.size() - 2), (QStringList{floatWrite("0A 05", "42 48 00 00"), command(3)}));
        QCOMPARE(int(b.program->load.operationMode), int(ModeCW));
    }

    // A storm of mode clicks, keypad entries, preset values and input clicks on a slow line: once
    // it settles, the mode, set value and input the window shows are the last the load was sent.
    void stormOfClicksEndsInAgreement()
    {
        Bench b;
        QVERIFY(b.start());
        // A source too weak to trip any protection whatever the storm sets: a tripped load
        // switches its input off by itself, which is not what this test is about.
        QVERIFY(b.sim.command("source 1 0.5"));
        QVERIFY(b.sim.command("delay 15"));
        QRandomGenerator rng(1212);
        b.sim.clearLog();
        for (int i = 0; i < 60; ++i) {
            switch (rng.bounded(5)) {
            case 0:
                b.clickMode(1 + rng.bounded(4));
                break;
            case 1:
                b.panel().applySetValue(rng.bounded(100) / 10.0);
                break;
            case 2:
                b.press("ButtonCustomSetValue2");
                b.press("ButtonCustomSetValueAffirm");
                break;
            case 3:
                b.leftPress("ImageOutputState");
                break;
            default:
                b.panel().knob().setPosition(rng.bounded(30) / 10.0);
                b.panel().iKnobVCRPPositionChangeFinished();
                break;
            }
            QTest::qWait(rng.bounded(25));
        }
        QVERIFY(b.settle());
        const QStringList sent = writesOf(b.sim);
        const int mode = b.program->load.operationMode;
        const double shown = b.find<SevenSegmentDisplay>("iAnalogVCRPSetValue")->value();
        QString lastSetValue;
        QString lastCommand;
        QString lastInput;
        for (const QString &frame : sent) {
            if (frame == command(42) || frame == command(43))
                lastInput = frame;
            else if (frame.startsWith(QStringLiteral("01 10 0A 00 00 01")))
                lastCommand = frame;
            else if (frame.startsWith(QStringLiteral("01 10 0A 0")))
                lastSetValue = frame;
        }
        QCOMPARE(lastSetValue, floatWrite(kModeRegister[mode - 1], qPrintable(floatBytes(shown))));
        QCOMPARE(lastCommand, command(kModeCommand[mode - 1]));
        const bool inputShown = b.find<SwitchImage>("ImageOutputState")->property("on").toBool();
        QCOMPARE(lastInput.isEmpty() ? false : lastInput == command(42), inputShown);
        QCOMPARE(b.program->load.inputOn, inputShown);
    }

    // A load that stops answering: its last readings stay on the five displays, greyed, and the
    // comm status says they are not live, in both languages; its first answer makes them live.
    void staleReadings()
    {
        Bench b;
        QVERIFY(b.start());
        QVERIFY(b.sim.command("readings 12 3"));
        QList<SevenSegmentDisplay *> displays;
        for (const char *name : {"iAnalogOperationModeCV", "iAnalogOperationModeCC", "iAnalogOperationModeCR",
                                 "iAnalogOperationModeCW", "iAnalogVCRPRealValue"})
            displays << b.find<SevenSegmentDisplay>(name);
        const auto staleCount = [&] {
            return std::count_if(displays.begin(), displays.end(),
                                 [](QWidget *d) { return d->property("stale").toBool(); });
        };
        QTRY_COMPARE_WITH_TIMEOUT(displays[0]->value(), 12.0, 2000);
        QCOMPARE(staleCount(), 0);
        QCOMPARE(b.program->label("LabelStatusBarComm"), QStringLiteral("Comm Sucessful"));

        QVERIFY(b.sim.command("silent on"));
        QTRY_COMPARE_WITH_TIMEOUT(b.program->label("LabelStatusBarComm"),
                                  QStringLiteral("Comm Waiting... (readings stale)"), 3000);
        QCOMPARE(staleCount(), 5);
        QCOMPARE(displays[0]->value(), 12.0); // the last reading, not cleared
        b.program->session.Language = 0;
        b.program->window().ChangeLanguage(0);
        QCOMPARE(b.program->label("LabelStatusBarComm"), QStringLiteral("通信等待...（读数已过时）"));

        QVERIFY(b.sim.command("readings 13 3"));
        QVERIFY(b.sim.command("silent off"));
        QTRY_COMPARE_WITH_TIMEOUT(b.program->label("LabelStatusBarComm"), QStringLiteral("通信正常"), 3000);
        QCOMPARE(staleCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(displays[0]->value(), 13.0, 2000);
    }

    // A set value or a mode the load does not answer is not left on screen: the window goes back
    // to what the load confirmed (here the values it reported at the connect) and says so once,
    // in the window's language; once the load answers again the same entry goes through.
    void setValueWithoutAnswer()
    {
        Bench b;
        QVERIFY(b.start());
        const double cc = b.program->load.setValueCC;
        const int mode = b.program->load.operationMode;
        QCOMPARE(mode, int(ModeCC));
        QVERIFY(b.sim.command("silent on"));
        QTRY_VERIFY_WITH_TIMEOUT(!b.program->engine->commOk(), 3000);
        const QStringList sent = b.writes([&] {
            for (const char *key : {"ButtonCustomSetValue2", "ButtonCustomSetValueAffirm"})
                b.press(key);
            QVERIFY(b.settle());
            b.clickMode(ModeCW);
            QVERIFY(b.settle());
        });
        // Each write went out, and again as often as an unanswered write is sent: value and command,
        // twice.
        QCOMPARE(sent.size(), 4 * (1 + RequestEngine::DefaultRetries));
        QCOMPARE(int(b.program->load.operationMode), mode);
        QCOMPARE(b.program->load.setValueCC, cc);
        QCOMPARE(b.find<SevenSegmentDisplay>("iAnalogVCRPSetValue")->value(), cc);
        // Told once for each of the two entries.
        QTRY_COMPARE_WITH_TIMEOUT(b.program->dialogs.shown.size(), 2, 2000);
        QCOMPARE(b.program->dialogs.shown.at(0).kind, QStringLiteral("warning"));
        QVERIFY2(b.program->dialogs.shown.at(0).text.startsWith(
                     QStringLiteral("The load did not answer: the set value was not written.")),
                 qPrintable(b.program->dialogs.shown.at(0).text));
        QCOMPARE(setValueNotConfirmedText(QStringLiteral("CC"), QStringLiteral("2 A"), 0),
                 QStringLiteral("负载没有应答，设定值未写入；显示恢复为负载的设定：CC 2 A。"));

        QVERIFY(b.sim.command("silent off"));
        QTRY_VERIFY_WITH_TIMEOUT(b.program->engine->commOk(), 3000);
        b.writes([&] {
            for (const char *key : {"ButtonCustomSetValue2", "ButtonCustomSetValueAffirm"})
                b.press(key);
            QVERIFY(b.settle());
        });
        QCOMPARE(b.program->load.setValueCC, 2.0);
        QCOMPARE(b.find<SevenSegmentDisplay>("iAnalogVCRPSetValue")->value(), 2.0);
        QCOMPARE(b.program->dialogs.shown.size(), 2);
    }

    // A switch clicked while the load does not answer: the load got the frame but confirmed
    // nothing, so the switch shows what the load has and the operator is told; once the load
    // answers again the same click goes through.
    void switchWithoutAnswer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told");
        const QString en =
            QStringLiteral("The load did not answer: \"%1\" was not set, the switch stays as it was.");
        // Connected: PC control on, input off, no short, local operation allowed, local sense.
        QTest::newRow("PC control") << "ImageRemoteState" << QStringList{withCrc("01 05 05 00 00 00")} << 1
                                    << en.arg("Panel Control");
        // The set value follows only an input the load took.
        QTest::newRow("input") << "ImageOutputState" << QStringList{command(42)} << 1 << en.arg("Input ON");
        QTest::newRow("short circuit")
            << "ImageShortCircuitState" << QStringList{command(26)} << 1 << en.arg("Short-circuit");
        QTest::newRow("local operation") << "ImageRWLockState" << QStringList{withCrc("01 05 05 01 FF 00")}
                                         << 1 << en.arg("Local Disable");
        QTest::newRow("remote sense, Chinese")
            << "ImageSenseState" << QStringList{withCrc("01 05 05 03 FF 00"), command(41)} << 0
            << QStringLiteral("负载没有应答，未能切换到“远程量测”，开关保持原状态。");
    }
    void switchWithoutAnswer()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, frames);
        QFETCH(int, language);
        QFETCH(QString, told);
        Bench b;
        QVERIFY(b.start());
        b.program->session.Language = language;
        b.program->window().ChangeLanguage(language);
        const QByteArray switchName = name.toLatin1();
        auto *image = b.find<SwitchImage>(switchName.constData());
        const bool before = image->isOn();
        const LoadState loadBefore = b.program->load;

        QVERIFY(b.sim.command("silent on"));
        QTRY_VERIFY_WITH_TIMEOUT(!b.program->engine->commOk(), 3000);
        // Each frame is sent again as often as an unanswered write is.
        QStringList tries;
        for (const QString &frame : frames)
            for (int i = 0; i <= RequestEngine::DefaultRetries; ++i)
                tries << frame;
        QCOMPARE(b.writes([&] {
            b.leftPress(switchName.constData());
            QVERIFY(b.settle());
        }),
                 tries);
        QCOMPARE(image->isOn(), before);
        QCOMPARE(b.find<SwitchImage>("ImageOutputState")->isOn(), loadBefore.inputOn);
        const LoadState &load = b.program->load;
        QCOMPARE(load.remote, loadBefore.remote);
        QCOMPARE(load.inputOn, loadBefore.inputOn);
        QCOMPARE(load.shortActive, loadBefore.shortActive);
        QCOMPARE(load.localAllowed, loadBefore.localAllowed);
        QCOMPARE(load.remoteSense, loadBefore.remoteSense);
        QTRY_COMPARE_WITH_TIMEOUT(b.program->dialogs.shown.size(), 1, 2000);
        QCOMPARE(b.program->dialogs.shown.at(0).kind, QStringLiteral("warning"));
        QCOMPARE(b.program->dialogs.shown.at(0).text, told);

        QVERIFY(b.sim.command("silent off"));
        QTRY_VERIFY_WITH_TIMEOUT(b.program->engine->commOk(), 3000);
        const QStringList sent = b.writes([&] {
            b.leftPress(switchName.constData());
            QVERIFY(b.settle());
        });
        QCOMPARE(sent.mid(0, frames.size()), frames);
        QCOMPARE(image->isOn(), !before);
        QCOMPARE(b.program->dialogs.shown.size(), 1);
    }

    // The status bar shows a tripped protection in place of "Working Normally", in both
    // languages, and goes back when the flags clear; the unregulated state is no trip.
    void statusBarShowsTheTrip()
    {
        Bench b;
        QVERIFY(b.start());
        const auto status = [&] { return b.program->label("LabelStatusBarSystem"); };
        QCOMPARE(status(), QStringLiteral("Working Normally"));
        QVERIFY(b.sim.command("flag unreg on"));
        QTRY_VERIFY_WITH_TIMEOUT(b.program->load.faultUnreg, 2000);
        QCOMPARE(status(), QStringLiteral("Working Normally"));
        QVERIFY(b.sim.command("flag ov on"));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Protection: OV"), 2000);
        QVERIFY(b.sim.command("flag ot on"));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Protection: OV, OT"), 2000);
        b.program->session.Language = 0;
        b.program->window().ChangeLanguage(0);
        QCOMPARE(status(), QStringLiteral("保护：过压、过温"));
        QVERIFY(b.sim.command("flag ov off"));
        QVERIFY(b.sim.command("flag ot off"));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("系统正常"), 2000);
        b.program->session.Language = 1;
        b.program->window().ChangeLanguage(1);
        QCOMPARE(status(), QStringLiteral("Working Normally"));
    }

    // The communication-failure dialog comes only while the load is silent, in both languages.
    void commFailedDialogOnlyWhenSilent()
    {
        LoadState load;
        RequestEngine engine(load, std::make_unique<ModelTransport>(1, 12));
        QVERIFY(engine.openPort(QStringLiteral("model"), 115200, 0));
        const Reply read = engine.send(engine.request(frame::readUI(1), rkMeasUI, 200));
        QTRY_VERIFY(read->ok());
        ScriptedDialogs dialogs;
        QVERIFY(!MessageDlgCommFailed(engine, dialogs, 1));
        QVERIFY(dialogs.shown.isEmpty());
        engine.forgetAnswering();
        QVERIFY(MessageDlgCommFailed(engine, dialogs, 1));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.at(0).kind, QStringLiteral("error"));
        QCOMPARE(dialogs.shown.at(0).text,
                 QStringLiteral("Communction failed,please retry it after debugging."));
        QVERIFY(MessageDlgCommFailed(engine, dialogs, 0));
        QCOMPARE(dialogs.shown.at(1).text, QStringLiteral("通讯失败，请排除故障后再试！"));
        QCOMPARE(commStatusText(true, 1), QStringLiteral("Comm Sucessful"));
        QCOMPARE(commStatusText(false, 0), QStringLiteral("通信等待..."));
    }
};

QTEST_MAIN(TestFrontPanel)
#include "tst_front_panel.moc"
