// The front panel in the real main window against the simulated load: the frames each control
// sends, the keypad and knob rules, the switches and lamps, and the readings.

#include "panel/front_panel.h"
#include "plot/display_plot_form.h"
#include "plot/trend_plot.h"
#include "program_fixture.h"
#include "widgets/knob.h"
#include "widgets/led.h"
#include "widgets/seven_segment_display.h"
#include "widgets/switch_image.h"

#include <QAction>
#include <QPushButton>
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
    // Clears the load's log, runs `action`, and gives what the load received by then.
    QStringList writes(const std::function<void()> &action)
    {
        program->engine->WaitWhileBusy(200);
        sim.clearLog();
        action();
        program->engine->WaitWhileBusy(200);
        program->engine->WaitPumping(60);
        return writesOf(sim);
    }
    void press(const char *name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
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
        QTest::newRow("12.5 within 30 A") << "." << 30.0 << floatWrite("0A 01", "41 48 00 00") << 12.5;
        QTest::newRow("12.5 above 10 A writes 10")
            << "." << 10.0 << floatWrite("0A 01", "41 20 00 00") << 10.0;
        QTest::newRow("comma system") << "," << 30.0 << floatWrite("0A 01", "41 48 00 00") << 12.5;
    }
    void keypad()
    {
        QFETCH(QString, separator);
        QFETCH(double, ccMax);
        QFETCH(QString, written);
        QFETCH(double, shown);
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
        QVERIFY(b.panel().KeypadEntry().isEmpty());
        // One blank between the number and the unit.
        QCOMPARE(b.find<Knob>("iKnobVCRP")->positionText(),
                 QLocale().toString(shown, 'f', 4) + QStringLiteral(" A"));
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
        const QStringList five = b.writes([&] {
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(knob, Qt::Key_Up);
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
};

QTEST_MAIN(TestFrontPanel)
#include "tst_front_panel.moc"
