// The quick-set page against the simulated load: hotkeys, the dynamic mode and the scan, driven by
// the controls' names, asserting the frames the load received and what reached syscfg.ini.

#include "frame_text.h"
#include "link/address_map.h"
#include "link/frames.h"
#include "loadsim_process.h"
#include "quick/dynamic_panel.h"
#include "quick/hot_key_panel.h"
#include "quick/voltage_scan_panel.h"
#include "quick_host.h"
#include "widgets/led.h"
#include "widgets/numeric_input.h"
#include "widgets/switch_image.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

namespace {

QString iniWith(const QString &sections, int mode = 2)
{
    // CV_MAX 120, CC_MAX 30, CR_MAX 300 and CW_MAX 1000 are the limits the clamping tests rely on.
    // OperationMode defaults to 2, the CC mode.
    return QStringLiteral("[SystemPara]\nOperationMode=%1\nCV_MAX=120\nCC_MAX=30\nCR_MAX=300\nCW_MAX=1000\n")
               .arg(mode) +
           sections;
}

// Runs `act` on the modal dialog of class T as soon as it is shown.
template <typename T> void whenShown(std::function<void(T *)> act)
{
    // A modal dialog's exec() blocks the click that opened it, so a timer polls every 10 ms from
    // inside the dialog's own event loop.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto *form = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer is stopped and released before `act` runs, so `act` runs once even if it
            // closes the dialog.
            poll->stop();
            poll->deleteLater();
            act(form);
        }
    });
    poll->start();
}

// Types `text` into a numeric input as the operator does and confirms it with Enter.
void typeInto(NumericInput *input, const QString &text)
{
    // Selecting all first makes the typed text replace the value instead of being added to it.
    input->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(input, text);
    // Enter confirms the value the way the operator does; without it the input keeps its old
    // value.
    QTest::keyClick(input, Qt::Key_Enter);
}

void rightClick(QWidget *w)
{
    QTest::mousePress(w, Qt::RightButton);
    QTest::mouseRelease(w, Qt::RightButton);
}

// Picks the set values out of the described requests: with name "ISet", "ISet 2.5" gives 2.5 and
// "cmd 1" is skipped.
QList<double> setValues(const QStringList &requests, const QString &name)
{
    QList<double> values;
    for (const QString &r : requests) {
        if (r.startsWith(name + u' '))
            values << r.section(u' ', 1).toDouble();
    }
    return values;
}

// The scan's clock ticks from tick to tick, and a point reaches the load as soon as its write gets
// the line: on a busy machine one write may take longer than the next, so a point can seem held a
// little less than its delay. The log's time stamps and the timers' clock also round differently.
constexpr qint64 kClockRoundingUs = 25'000;
// Room for a slow machine above a promised delay.
constexpr qint64 kGenerousUs = 2'000'000;

// Preset 1 goes to the load as "dyn A=1 B=5 WA=10 WB=20 R=0.5 F=0.5 t=%1".
const QString kPreset1 = QStringLiteral("[DynamicPara]\nLevelA1=1\nWidthA1=10\nRising1=0.5\nLevelB1="
                                        "5\nWidthB1=20\nFalling1=0.5\nDynamicTrigger=%1\n");

} // namespace

class TestQuickSetPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoadSimProcess> m_sim;
    // Declared after the load, so the host is destroyed first; cleanup() resets them in the same
    // order.
    std::unique_ptr<QuickHost> m_host;

    // The page in a host connected to a fresh load; the load's log starts empty.
    QuickHost &host(const QString &ini, int language = LangEnglish, bool connected = true)
    {
        // A new host replaces any earlier one, with the page built in `language`.
        m_host = std::make_unique<QuickHost>(ini);
        m_host->build(language);
        if (connected) {
            m_sim = std::make_unique<LoadSimProcess>();
            // Without a load the remaining tests cannot run, so the whole run stops.
            if (!m_sim->start({"--baud", "115200"}) || !m_host->connectTo(m_sim->path()))
                qFatal("the simulated load did not come up");
            // The load reported its own mode; the file's mode is the one under test.
            m_host->front->SetLoadOperationMode(m_host->params->systemPara().OperationMode);
            RequestEngine &engine = *m_host->engine;
            [[maybe_unused]] const bool idle =
                QTest::qWaitFor([&] { return engine.pending() == rkNone && engine.sequences() == 0; }, 300);
            m_sim->clearLog();
        }
        return *m_host;
    }
    // The requests the load logged after `count` of them arrived (or the time is up), in words.
    QStringList requests(int count, int timeoutMs = 3000)
    {
        // Returns the whole log since it was last cleared, which can hold more than `count`
        // requests.
        m_sim->waitForRequests(count, timeoutMs);
        return frame_text::describe(m_sim->requests());
    }
    // Nothing more arrives within `ms`.
    QStringList quietRequests(int ms)
    {
        // Waits the full time before reading, so comparing sizes before and after shows whether
        // anything more arrived.
        QTest::qWait(ms);
        return frame_text::describe(m_sim->requests());
    }
    // Sends the load a console line and returns its time stamp in the load's log: a mark the
    // following requests are timed from.
    qint64 markLog(const QString &line = QStringLiteral("delay 0"))
    {
        // The default line also sets the load's answer delay back to 0.
        if (!m_sim->command(line))
            qFatal("the simulated load refused %s", qPrintable(line));
        // Time stamps are in microseconds; the last "OK" line is the answer to this command.
        return m_sim->lines(QStringLiteral("OK")).last().us;
    }
    QPushButton *button(const char *name) const { return m_host->find<QPushButton>(name); }
    NumericInput *input(const char *name) const { return m_host->find<NumericInput>(name); }

private slots:
    void cleanup()
    {
        m_host.reset();
        m_sim.reset();
    }

    // ---- hotkeys

    void hotKeyClick_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("language");
        // The line under the knob: its hint, or what was set in place of a value above MAX.
        QTest::addColumn<QString>("notice");
        // The knob's hint, expected whenever the value is within MAX.
        const QString hint =
            QStringLiteral("Use Mouse wheel , Arrow or Page Up/Down key to change the setting value");
        // With no section every key reads 0, so key 1 shows "0 A" and still sends ISet 0 and cmd
        // 1.
        QTest::newRow("missing section")
            << iniWith({}) << 1 << "0 A" << QStringList{"ISet 0", "cmd 1"} << int(LangEnglish) << hint;
        // The file's comma is read correctly, but the caption uses the system's point.
        QTest::newRow("comma file on a point system")
            << QStringLiteral("[SystemPara]\nPreSysDecimal=,\nOperationMode=2\nCC_MAX=30\n[HotKeyPara]\nCC_"
                              "HotKey2=2,5\n")
            << 2 << "2.5 A" << QStringList{"ISet 2.5", "cmd 1"} << int(LangEnglish) << hint;
        QTest::newRow("trailing unit") << iniWith("[HotKeyPara]\nCC_HotKey3=12.5V\n") << 3 << "12.5 A"
                                       << QStringList{"ISet 12.5", "cmd 1"} << int(LangEnglish) << hint;
        // The caption shows the stored 150, but 120 (CV_MAX) is what reaches the load, and the
        // notice line says so.
        QTest::newRow("above MAX applied as MAX")
            << iniWith("[HotKeyPara]\nCV_HotKey8=150\n", 1) << 8 << "150 V"
            << QStringList{"USet 120", "cmd 2"} << int(LangEnglish)
            << "150.000 V is above the maximum 120.000 V; 120.000 V set";
        QTest::newRow("above MAX, Chinese")
            << iniWith("[HotKeyPara]\nCC_HotKey1=99\n", 2) << 1 << "99 A" << QStringList{"ISet 30", "cmd 1"}
            << int(LangChinese) << QStringLiteral("99.000 A 超过最大值 30.000 A，已设为 30.000 A");
        // Mode 3 sends RSet with cmd 4; its English unit is "Oh".
        QTest::newRow("resistance unit") << iniWith("[HotKeyPara]\nCR_HotKey1=2.2\n", 3) << 1 << "2.2 Oh"
                                         << QStringList{"RSet 2.2", "cmd 4"} << int(LangEnglish) << hint;
    }
    void hotKeyClick()
    {
        QFETCH(QString, ini);
        QFETCH(int, number);
        QFETCH(QString, caption);
        QFETCH(QStringList, sent);
        QFETCH(int, language);
        QFETCH(QString, notice);
        QuickHost &h = host(ini, language);
        // The page is built in `language`, but the front only follows it after this call.
        h.front->ChangeLanguage(language); // as the main window does at its start
        QPushButton *key = h.page->hotKeys().button(number);
        QCOMPARE(key->text(), caption);
        QTest::mouseClick(key, Qt::LeftButton);
        // Exactly two requests, with nothing following in the next 200 ms.
        QCOMPARE(requests(2), sent);
        QCOMPARE(quietRequests(200).size(), 2);
        QCOMPARE(h.find<QLabel>("LabelVCRPNotice")->text(), notice);
    }

    void hotKeysFollowTheMode()
    {
        // Not connected, so only the captions are checked. Mode 2 comes from the file.
        QuickHost &h = host(iniWith("[HotKeyPara]\nCV_HotKey1=5\nCC_HotKey1=0.005\nCW_HotKey8=1E-5\n"),
                            LangEnglish, false);
        QCOMPARE(button("ButtonHotKey1")->text(), QStringLiteral("0.005 A"));
        // Key 2 has no value in the file, so it shows 0.
        QCOMPARE(button("ButtonHotKey2")->text(), QStringLiteral("0 A"));
        h.front->SetLoadOperationMode(1);
        QCOMPARE(button("ButtonHotKey1")->text(), QStringLiteral("5 V"));
        h.front->SetLoadOperationMode(4);
        // 1E-5 is shown in plain decimals.
        QCOMPARE(button("ButtonHotKey8")->text(), QStringLiteral("0.00001 W"));
        h.ChangeLanguage(LangChinese);
        h.front->SetLoadOperationMode(3);
        // In Chinese the resistance unit is Ω, not "Oh".
        QCOMPARE(button("ButtonHotKey1")->text(), QStringLiteral("0 Ω"));
        QCOMPARE(h.find<QLabel>("LabelHotKey")->text(), QStringLiteral("热键"));
    }

    void hotKeyEditorOpensClampedAndCancels()
    {
        QuickHost &h = host(iniWith("[HotKeyPara]\nCV_HotKey1=150\n", 1), LangEnglish, false);
        const QString before = h.iniText();
        double shown = -1;
        QString label;
        QString title;
        whenShown<QDialog>([&](QDialog *form) {
            // The editor shows the value clamped to CV_MAX, 120, even though 150 is stored.
            shown = form->findChild<NumericInput *>(QStringLiteral("iAnalogHot"))->value();
            label = form->findChild<QLabel *>(QStringLiteral("LabelHot"))->text();
            title = form->windowTitle();
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
        });
        rightClick(button("ButtonHotKey1"));
        QCOMPARE(shown, 120.0);
        QCOMPARE(label, QStringLiteral(" Voltage"));
        QCOMPARE(title, QStringLiteral("HotKey Setting"));
        // Opening the editor selects key 1 even when the edit is cancelled.
        QCOMPARE(h.page->hotKeys().HotKeyIndex(), 1);
        QCOMPARE(h.page->hotKeys().hotKeys().at(1, 1), 150.0);
        // Cancel leaves both the stored 150 and the file untouched.
        QCOMPARE(button("ButtonHotKey1")->text(), QStringLiteral("150 V"));
        QCOMPARE(h.iniText(), before);
    }

    void rightClickEditsOneKeyAndRewritesAll()
    {
        // Mode 4, so the editor edits CW_HotKey3 and its label is the Chinese word for power.
        QuickHost &h = host(iniWith("[HotKeyPara]\nCW_HotKey1=7\n", 4), LangChinese);
        const HotKeys before = h.page->hotKeys().hotKeys();
        QString label;
        whenShown<QDialog>([&](QDialog *form) {
            label = form->findChild<QLabel *>(QStringLiteral("LabelHot"))->text();
            typeInto(form->findChild<NumericInput *>(QStringLiteral("iAnalogHot")), QStringLiteral("500"));
        });
        rightClick(button("ButtonHotKey3"));
        QCOMPARE(label, QStringLiteral(" 功率"));
        HotKeys expected = before;
        expected.at(4, 3) = 500;
        QVERIFY(h.page->hotKeys().hotKeys().values == expected.values);
        QCOMPARE(button("ButtonHotKey3")->text(), QStringLiteral("500 W"));
        const QString ini = h.iniText();
        // One edit writes all 32 keys: CW_HotKey1=7 is kept, and keys absent from the file go out
        // as 0.
        QCOMPARE(ini.count(QStringLiteral("_HotKey")), 32);
        QVERIFY(ini.contains(QStringLiteral("CW_HotKey3=500\n")));
        QVERIFY(ini.contains(QStringLiteral("CW_HotKey1=7\n")));
        QVERIFY(ini.contains(QStringLiteral("CV_HotKey1=0\n")));
        QCOMPARE(quietRequests(200), QStringList()); // the editor does not talk to the load
    }

    // ---- dynamic mode

    void dynamicStart_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("inputOn");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("triggerShown");
        // English is 1 and Chinese is 0 in these rows, as in texts_data.
        const QString dyn = QStringLiteral("dyn A=1 B=5 WA=10 WB=20 R=0.5 F=0.5 t=%1");
        QTest::newRow("input on") << 1 << iniWith(kPreset1.arg(0)) << true << false
                                  << QStringList{dyn.arg(0), "cmd 25"} << false;
        // With input off and Yes answered, cmd 42 turns the input on before the dynamic setting is
        // sent.
        QTest::newRow("input off, Yes") << 1 << iniWith(kPreset1.arg(0)) << false << true
                                        << QStringList{"cmd 42", dyn.arg(0), "cmd 25"} << false;
        // Answering No sends nothing, and the page does not start.
        QTest::newRow("input off, No")
            << 1 << iniWith(kPreset1.arg(0)) << false << false << QStringList{} << false;
        QTest::newRow("input off, No, Chinese")
            << 0 << iniWith(kPreset1.arg(0)) << false << false << QStringList{} << false;
        QTest::newRow("pulse") << 1 << iniWith(kPreset1.arg(1)) << true << false
                               << QStringList{dyn.arg(1), "cmd 25"} << true;
        QTest::newRow("toggle") << 1 << iniWith(kPreset1.arg(2)) << true << false
                                << QStringList{dyn.arg(2), "cmd 25"} << true;
        // DynamicTrigger=3 reads as 0, so t=0 is sent.
        QTest::newRow("trigger 3 in the file sent as 0")
            << 1 << iniWith(kPreset1.arg(3)) << true << false << QStringList{dyn.arg(0), "cmd 25"} << false;
        // LevelB 50 is above CC_MAX 30, yet it is sent unchanged; the missing Rising and Falling
        // go out as 0.
        QTest::newRow("level above CC_MAX sent as stored")
            << 1 << iniWith(QStringLiteral("[DynamicPara]\nLevelA1=1\nLevelB1=50\nWidthA1=1\nWidthB1=2\n"))
            << true << false << QStringList{"dyn A=1 B=50 WA=1 WB=2 R=0 F=0 t=0", "cmd 25"} << false;
    }
    void dynamicStart()
    {
        QFETCH(int, language);
        QFETCH(QString, ini);
        QFETCH(bool, inputOn);
        QFETCH(bool, yes);
        QFETCH(QStringList, sent);
        QFETCH(bool, triggerShown);
        QuickHost &h = host(ini, language);
        // `load` is the host's view of the load's state; the page reads inputOn from it before
        // asking.
        h.load.inputOn = inputOn;
        // The single scripted answer to the Yes/No question.
        h.dialogs.yesNoAnswers = {yes};
        const bool polling = h.engine->pollEnabled();
        QTest::mouseClick(button("ButtonDynamic1"), Qt::LeftButton);
        QCOMPARE(requests(int(sent.size())), sent);
        QCOMPARE(quietRequests(200).size(), sent.size());
        // The start leaves the poll as it found it.
        QCOMPARE(h.engine->pollEnabled(), polling);

        if (!inputOn) {
            QCOMPARE(h.dialogs.shown.size(), 1);
            QCOMPARE(h.dialogs.shown.at(0).kind, QStringLiteral("question"));
            QCOMPARE(h.dialogs.shown.at(0).text,
                     language == LangChinese
                         ? QStringLiteral("当前是输入关闭状态！\r\n是否输入打开？")
                         : QStringLiteral(
                               "The input state is OFF presently.\r\nDo you want to turn ON and continue?"));
        }
        // The page runs exactly when something was sent to the load.
        const bool running = !sent.isEmpty();
        QCOMPARE(h.page->dynamic().runningPreset(), running ? 1 : 0);
        QCOMPARE(h.load.inputOn, inputOn || yes);
        // The output image is switched on only when the page itself turned the input on.
        QCOMPARE(h.front->ImageOutputState()->isOn(), !inputOn && yes);
        QCOMPARE(h.front->iLedTran()->isActive(), running);
        QCOMPARE(button("ButtonDynamicStop")->isEnabled(), running);
        QCOMPARE(h.find("PanelDynamicTrigger")->isVisibleTo(h.window), running && triggerShown);
        QCOMPARE(button("ButtonDynamic1")->isVisibleTo(h.window), !running);
        QCOMPARE(h.find("PanelDynamic2")->isEnabled(), !running);
        QCOMPARE(h.find("PanelDynamicOption")->isEnabled(), !running);
        if (running) {
            // One lock disables everything except PanelDynamicMain; the hotkeys are disabled with
            // the rest.
            QCOMPARE(h.locks.size(), 1);
            QCOMPARE(h.locks.at(0).enabled, false);
            QCOMPARE(h.locks.at(0).keep, QStringList{"PanelDynamicMain"});
            QVERIFY(!h.find("PanelHotKeyMain")->isEnabled());
        } else {
            QVERIFY(h.locks.isEmpty());
        }
    }

    void dynamicTriggerAndStop()
    {
        // Trigger 1 (pulse), so the trigger panel is shown while preset 1 runs.
        QuickHost &h = host(iniWith(kPreset1.arg(1)));
        h.load.inputOn = true;
        // The CC value the load held before the dynamic run, which Stop restores.
        h.load.setValueCC = 2.5;
        h.front->SetLoadOperationMode(2);
        QTest::mouseClick(button("ButtonDynamic1"), Qt::LeftButton);
        QCOMPARE(requests(2).size(), 2);
        // Clearing here keeps the start's two requests out of the trigger checks.
        m_sim->clearLog();

        QTest::mouseClick(button("ButtonDynamicTrigger"), Qt::LeftButton);
        QVERIFY(h.front->iLedTrigger()->isActive());
        QTest::mouseClick(button("ButtonDynamicTrigger"), Qt::LeftButton);
        // Each trigger click sends one coil write.
        QCOMPARE(requests(2), (QStringList{"coil 0502 on", "coil 0502 on"}));
        m_sim->clearLog();

        QTest::mouseClick(button("ButtonDynamicStop"), Qt::LeftButton);
        // Stop puts the load back to its own CC value (2.5) with cmd 1.
        QCOMPARE(requests(2), (QStringList{"ISet 2.5", "cmd 1"}));
        QCOMPARE(h.page->dynamic().runningPreset(), 0);
        QVERIFY(!h.front->iLedTran()->isActive());
        QVERIFY(!button("ButtonDynamicStop")->isEnabled());
        QVERIFY(!h.find("PanelDynamicTrigger")->isVisibleTo(h.window));
        QVERIFY(button("ButtonDynamic1")->isVisibleTo(h.window));
        QVERIFY(h.find("PanelDynamicOption")->isEnabled());
        // The last lock enables the window again.
        QCOMPARE(h.locks.last().enabled, true);
        QVERIFY(h.find("PanelHotKeyMain")->isEnabled());
    }

    // The page closed while the start waits for the input command's answer: the start ends there.
    // Nothing more goes to the load and nothing of the page runs (no lock, no running state).
    void dynamicStartEndsWithThePage()
    {
        QuickHost &h = host(iniWith(kPreset1.arg(0)));
        h.load.inputOn = false;
        h.dialogs.yesNoAnswers = {true};
        // The load answers after 60 ms, so the input command's answer is still pending when the
        // page goes.
        QVERIFY(m_sim->command("delay 60"));
        // The guard is deleted on the first input-on frame, so the handler acts only once; it
        // lives under the engine so the connection ends with it.
        auto *armed = new QObject(h.engine.get());
        connect(h.engine.get(), &RequestEngine::requestSent, armed, [&h, armed](const QByteArray &f) {
            if (f != frame::writeCommand(1, addr::CmdInputOn))
                return;
            delete armed;
            // The page is deleted from the event loop, not from inside the engine's signal.
            QTimer::singleShot(0, [&h] {
                delete h.page;
                h.page = nullptr;
            });
        });
        QTest::mouseClick(button("ButtonDynamic1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(h.page == nullptr, 2000);
        // Only the input-on command reaches the load; the dynamic setting never follows.
        QCOMPARE(quietRequests(400), QStringList{"cmd 42"});
        // No request sequence is left behind in the engine.
        QCOMPARE(h.engine->sequences(), 0);
        QVERIFY(h.locks.isEmpty());
        QVERIFY(!h.front->iLedTran()->isActive());
        QVERIFY(!h.front->ImageOutputState()->isOn());
    }

    void dynamicNeedsTheLink()
    {
        // Not connected, so Start is refused with an error dialog before anything changes.
        QuickHost &h = host(iniWith(kPreset1.arg(0)), LangEnglish, false);
        QTest::mouseClick(button("ButtonDynamic1"), Qt::LeftButton);
        QCOMPARE(h.dialogs.shown.size(), 1);
        QCOMPARE(h.dialogs.shown.at(0).kind, QStringLiteral("error"));
        QCOMPARE(h.dialogs.shown.at(0).text,
                 QStringLiteral("Communction failed,please retry it after debugging."));
        QCOMPARE(h.page->dynamic().runningPreset(), 0);
        QVERIFY(h.locks.isEmpty());
    }

    void dynamicEditorSwapsTheLevels()
    {
        QuickHost &h =
            host(iniWith(QStringLiteral("[DynamicPara]\nLevelA2=40\nLevelB2=3\n")), LangEnglish, false);
        double levelAShown = -1;
        double widthShown = -1;
        QString title;
        whenShown<QDialog>([&](QDialog *form) {
            title = form->windowTitle();
            levelAShown = form->findChild<NumericInput *>(QStringLiteral("iAnalogLevelA"))->value();
            widthShown = form->findChild<NumericInput *>(QStringLiteral("iAnalogWidthA"))->value();
            // The typed levels are A=5 and B=1.
            typeInto(form->findChild<NumericInput *>(QStringLiteral("iAnalogLevelA")), QStringLiteral("5"));
            typeInto(form->findChild<NumericInput *>(QStringLiteral("iAnalogLevelB")), QStringLiteral("1"));
            typeInto(form->findChild<NumericInput *>(QStringLiteral("iAnalogWidthA")), QStringLiteral("10"));
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("ButtonOk")), Qt::LeftButton);
        });
        rightClick(button("ButtonDynamic2"));
        QCOMPARE(title, QStringLiteral("Transition Setting"));
        QCOMPARE(levelAShown, 30.0); // a level above CC_MAX opens as CC_MAX
        QCOMPARE(widthShown, 0.02);  // and a width below its range as its least
        QCOMPARE(h.page->dynamic().DynamicPresetIndex(), 2);
        const QString ini = h.iniText();
        // The levels are stored swapped, A=1 and B=5, so A holds the lower one, while WidthA2
        // keeps the typed 10.
        QVERIFY2(ini.contains(QStringLiteral("LevelA2=1\n")) && ini.contains(QStringLiteral("LevelB2=5\n")),
                 qPrintable(ini));
        QVERIFY(ini.contains(QStringLiteral("WidthA2=10\n")));
        // The untouched widths and edges were raised to their least value, 0.02 ms.
        QCOMPARE(button("ButtonDynamic2")->text(), QStringLiteral("1A 10ms 0.02ms 5A 0.02ms 0.02ms"));
        QCOMPARE(h.find<QLabel>("LabelDynamicON2")->text(), button("ButtonDynamic2")->text());
    }

    void dynamicOptionWrittenOnlyWhenItChanges()
    {
        QuickHost &h = host(iniWith({}), LangEnglish, false);
        // Choosing pulse writes the trigger and, with it, preset 1 in full.
        auto *pulse = h.find<QRadioButton>("RadioButtonDynamicOption2");
        QTest::mouseClick(pulse, Qt::LeftButton);
        QCOMPARE(h.page->dynamic().presets().DynamicTrigger, 1);
        QVERIFY(h.iniText().contains(QStringLiteral("DynamicTrigger=1")));
        // Six "1=0" lines are preset 1's six fields; "DynamicTrigger=1" does not match this
        // pattern.
        QCOMPARE(h.iniText().count(QStringLiteral("1=0\n")), 6); // preset 1 written in full

        // The file is reset without DynamicPara, so any later write would show up.
        h.writeIni(iniWith({}));
        // A click on the checked button is no change, so nothing is written.
        QTest::mouseClick(pulse, Qt::LeftButton); // already checked
        QVERIFY(!h.iniText().contains(QStringLiteral("DynamicPara")));
        QTest::mouseClick(h.find<QRadioButton>("RadioButtonDynamicOption3"), Qt::LeftButton);
        QVERIFY(h.iniText().contains(QStringLiteral("DynamicTrigger=2")));
    }

    // ---- scan

    void scanValues_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("0 to 1 by 0.1") << "CC_Start=0\nCC_Stop=1\nCC_Step=0.1\n"
                                       << QList<double>{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1};
        QTest::newRow("0 to 1 by 0.3") << "CC_Start=0\nCC_Stop=1\nCC_Step=0.3\n"
                                       << QList<double>{0, 0.25, 0.5, 0.75, 1};
        // 29 / 0.001 is more than 10000 spans, so the scan goes straight from start to stop.
        QTest::newRow("step beyond 10000 spans") << "CC_Start=0\nCC_Stop=0.001\nCC_Step=29\n"
                                                 << QList<double>{0, 0.001};
        // Stop 40 is above CC_MAX 30, so the scan runs 25, 27.5 and 30.
        QTest::newRow("stop above MAX runs to MAX") << "CC_Start=25\nCC_Stop=40\nCC_Step=2.5\n"
                                                    << QList<double>{25, 27.5, 30};
    }
    void scanValues()
    {
        QFETCH(QString, scan);
        QFETCH(QList<double>, values);
        QuickHost &h =
            host(iniWith(QStringLiteral("[ScanPara]\n") + scan + QStringLiteral("CC_Delay=0.1\n")));
        VoltageScanPanel &panel = h.page->scan();
        QTest::mouseClick(button("ButtonVoltageRun"), Qt::LeftButton);
        QVERIFY(panel.ScanRunning());
        // Before the run ends, the label shows the number of points.
        QCOMPARE(h.find<QLabel>("LabelVoltageScanStepCountValue")->text(), QString::number(values.size()));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.ScanRunning(), 20000);
        // Each point makes two requests: its ISet and a cmd.
        const QStringList sent = requests(2 * int(values.size()));
        QList<double> written;
        for (double v : setValues(sent, QStringLiteral("ISet")))
            written << v;
        QCOMPARE(written, values);
        QCOMPARE(setValues(sent, QStringLiteral("cmd")).size(), values.size());
        // The load ends at the last point.
        QCOMPARE(h.load.setValueCC, values.last());
        QVERIFY(!h.find("PanelProgramRunGuage")->isVisibleTo(h.window));
        QVERIFY(button("ButtonVoltageRun")->isVisibleTo(h.window));
        QVERIFY(!button("ButtonVoltagePause")->isVisibleTo(h.window));
        // Two locks: the first keeps the scan panel and both plots enabled, and the second enables
        // everything again at the end.
        QCOMPARE(h.locks.size(), 2);
        QCOMPARE(h.locks.at(0).keep, (QStringList{"PanelVoltageScanMain", "iPlotVRP", "iPlotCurrent"}));
        QCOMPARE(h.locks.at(1).enabled, true);
        // A valid scan shows no dialog.
        QVERIFY(h.dialogs.shown.isEmpty());
    }

    void scanFirstStep_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<bool>("atOnce");
        // A delay of 1 s or more sends the first point at once; a shorter delay waits one delay
        // first.
        QTest::newRow("1.5 s: at once") << "1.5" << true;
        QTest::newRow("1 s: at once") << "1" << true;
        QTest::newRow("0.5 s: after the delay") << "0.5" << false;
    }
    void scanFirstStep()
    {
        QFETCH(QString, delay);
        QFETCH(bool, atOnce);
        QuickHost &h = host(iniWith(
            QStringLiteral("[ScanPara]\nCC_Start=1\nCC_Stop=2\nCC_Step=0.5\nCC_Delay=%1\n").arg(delay)));
        const qint64 delayUs = qint64(delay.toDouble() * 1e6);
        // The mark is taken just before Run, so the first request's time is measured from the
        // click.
        const qint64 run = markLog();
        QTest::mouseClick(button("ButtonVoltageRun"), Qt::LeftButton);
        QCOMPARE(requests(2), (QStringList{"ISet 1", "cmd 1"}));
        // The first of three points gives 1/3, which is 33 %.
        QCOMPARE(h.gauge->gauge()->value(), 33); // point 1 of 3
        QCOMPARE(requests(4), (QStringList{"ISet 1", "cmd 1", "ISet 1.5", "cmd 1"}));
        const QList<SimLine> rx = m_sim->lines(QStringLiteral("RX"));
        const qint64 first = rx.at(0).us - run;
        // At once: well before the delay has passed; otherwise a whole delay after Run.
        if (atOnce)
            QVERIFY2(first < delayUs, qPrintable(QString::number(first)));
        else
            QVERIFY2(first >= delayUs - kClockRoundingUs && first < delayUs + kGenerousUs,
                     qPrintable(QString::number(first)));
        const qint64 held = rx.at(2).us - rx.at(0).us; // the first point is held for the delay
        QVERIFY2(held >= delayUs - kClockRoundingUs && held < delayUs + kGenerousUs,
                 qPrintable(QString::number(held)));
        // Stops the scan so it does not keep writing while the host is torn down.
        QTest::mouseClick(button("ButtonVoltageStop"), Qt::LeftButton);
    }

    // Pause pressed while the immediate first step waits for the load: after Resume the next point
    // follows one whole delay of this run, not the interval the clock had before.
    void scanPausedInTheFirstStep()
    {
        QuickHost &h =
            host(iniWith(QStringLiteral("[ScanPara]\nCC_Start=0\nCC_Stop=1\nCC_Step=0.5\nCC_Delay=1.5\n")));
        VoltageScanPanel &panel = h.page->scan();
        // Answers take 100 ms, so the first write is still in flight when the first RX line
        // triggers Pause.
        QVERIFY(m_sim->command("delay 100")); // the first write is still waiting when Pause goes in
        bool pressed = false;
        const auto pauseAtFirstRequest =
            connect(m_sim.get(), &LoadSimProcess::lineReceived, this, [&](const SimLine &line) {
                // Only the first RX line presses Pause.
                if (pressed || line.kind != QLatin1String("RX"))
                    return;
                pressed = true;
                QTest::mouseClick(button("ButtonVoltagePause"), Qt::LeftButton);
            });
        QTest::mouseClick(button("ButtonVoltageRun"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(pressed, 2000); // the Run click returns before the load has the write
        // The connection goes before Resume, so it cannot press Pause a second time.
        disconnect(pauseAtFirstRequest);
        QVERIFY(panel.paused());
        QCOMPARE(requests(2), (QStringList{"ISet 0", "cmd 1"}));
        // 1700 ms is past the 1.5 s delay, yet no second point has gone out.
        QCOMPARE(quietRequests(1700).size(), 2); // held past the delay

        const qint64 resume = markLog(QStringLiteral("delay 0")); // answers come at once again
        QTest::mouseClick(button("ButtonVoltagePause"), Qt::LeftButton);
        QCOMPARE(requests(4, 5000), (QStringList{"ISet 0", "cmd 1", "ISet 0.5", "cmd 1"}));
        // The third RX line is point 2's ISet; the gap is timed from Resume.
        const qint64 gap = m_sim->lines(QStringLiteral("RX")).at(2).us - resume;
        QVERIFY2(gap >= 1'500'000 - kClockRoundingUs && gap < 1'500'000 + kGenerousUs,
                 qPrintable(QString::number(gap)));
        QTest::mouseClick(button("ButtonVoltageStop"), Qt::LeftButton);
    }

    void scanPauseHoldsAndResumes()
    {
        QuickHost &h =
            host(iniWith(QStringLiteral("[ScanPara]\nCC_Start=0\nCC_Stop=1\nCC_Step=0.1\nCC_Delay=0.2\n")));
        VoltageScanPanel &panel = h.page->scan();
        QTest::mouseClick(button("ButtonVoltageRun"), Qt::LeftButton);
        QCOMPARE(button("ButtonVoltagePause")->text(), QStringLiteral("Pause"));
        // Four requests mean two points are out before Pause.
        QVERIFY(m_sim->waitForRequests(4, 3000));
        QTest::mouseClick(button("ButtonVoltagePause"), Qt::LeftButton);
        QVERIFY(panel.paused());
        QCOMPARE(button("ButtonVoltagePause")->text(), QStringLiteral("Resume"));
        // Anything still in flight has 100 ms to arrive before the count is taken.
        const qsizetype held = quietRequests(100).size();
        // 800 ms is four delays of 0.2 s.
        QCOMPARE(quietRequests(800).size(), held); // four delays and nothing
        QVERIFY(panel.ScanRunning());
        QVERIFY(h.find("PanelProgramRunGuage")->isVisibleTo(h.window));
        QVERIFY(h.find("PanelVoltageScanning")->isVisibleTo(h.window));

        QTest::mouseClick(button("ButtonVoltagePause"), Qt::LeftButton);
        QCOMPARE(button("ButtonVoltagePause")->text(), QStringLiteral("Pause"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.ScanRunning(), 10000);
        // 11 points × 2 requests = 22.
        const QList<double> written = setValues(requests(22), QStringLiteral("ISet"));
        QCOMPARE(written.size(), 11); // no point lost or repeated by the pause
        QCOMPARE(written.last(), 1.0);

        // Stopped while paused, the next run starts un-paused.
        QTest::mouseClick(button("ButtonVoltageRun"), Qt::LeftButton);
        // Pause and then Stop leave the panel paused when the run ends.
        QTest::mouseClick(button("ButtonVoltagePause"), Qt::LeftButton);
        QTest::mouseClick(button("ButtonVoltageStop"), Qt::LeftButton);
        // The next Run has to clear the pause, and the button text follows the language.
        h.ChangeLanguage(LangChinese);
        QTest::mouseClick(button("ButtonVoltageRun"), Qt::LeftButton);
        QVERIFY(!panel.paused());
        QCOMPARE(button("ButtonVoltagePause")->text(), QStringLiteral("暂停"));
        QTest::mouseClick(button("ButtonVoltageStop"), Qt::LeftButton);
    }

    void scanStopSendsNothing()
    {
        QuickHost &h =
            host(iniWith(QStringLiteral("[ScanPara]\nCC_Start=0\nCC_Stop=1\nCC_Step=0.1\nCC_Delay=0.3\n")));
        QTest::mouseClick(button("ButtonVoltageRun"), Qt::LeftButton);
        QVERIFY(m_sim->waitForRequests(2, 3000));
        QTest::mouseClick(button("ButtonVoltageStop"), Qt::LeftButton);
        // 50 ms lets a write already in flight finish before the count is taken.
        const qsizetype sent = quietRequests(50).size();
        // 900 ms is three delays, and nothing more goes out.
        QCOMPARE(quietRequests(900).size(), sent);
        QVERIFY(!h.page->scan().ScanRunning());
        QVERIFY(!button("ButtonVoltageStop")->isEnabled());
        QVERIFY(button("ButtonVoltageRun")->isVisibleTo(h.window));
        QVERIFY(!h.find("PanelVoltageScanning")->isVisibleTo(h.window));
        QVERIFY(!h.find("PanelProgramRunGuage")->isVisibleTo(h.window));
        QCOMPARE(h.locks.last().enabled, true);
        // The knob is enabled again after Stop.
        QVERIFY(h.find("iKnobVCRP")->isEnabled());
    }

    // The last point falls due while another write holds the line: its write is dropped, and the
    // point goes out once that write has returned, so the load ends at Stop.
    void scanLastPointOutlivesABusyWrite()
    {
        QuickHost &h =
            host(iniWith(QStringLiteral("[ScanPara]\nCC_Start=0\nCC_Stop=1\nCC_Step=1\nCC_Delay=1\n")));
        // Every write takes nearly its whole wait, and the load still takes it: a write it did not
        // answer would put the window back to what it has.
        QVERIFY(m_sim->command("delay 140"));
        QTest::mouseClick(button("ButtonVoltageRun"), Qt::LeftButton);
        // At 800 ms a knob write starts; with 140 ms answers it is still in flight when the last
        // point falls due at about 1 s.
        QTimer::singleShot(800, h.front, [&h] { h.front->iKnobVCRPPositionChangeFinished(); });
        QTRY_VERIFY_WITH_TIMEOUT(!h.page->scan().ScanRunning(), 5000);
        // The load still ends at Stop, 1.0, after the busy write has returned.
        QTRY_COMPARE_WITH_TIMEOUT(h.load.setValueCC, 1.0, 3000);
        const QStringList sent = quietRequests(600);
        QCOMPARE(setValues(sent, QStringLiteral("ISet")).last(), 1.0);
        // The last request is the last point's cmd, so nothing the knob wrote comes after the
        // scan.
        QCOMPARE(sent.last(), QStringLiteral("cmd 1"));
    }

    void scanRefused_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("message");
        // Start equal to stop is refused like start above stop.
        QTest::newRow("start = stop")
            << 1 << "CC_Start=2\nCC_Stop=2\n"
            << "Ending value should be bigger than beginning value, please reset it.";
        QTest::newRow("start > stop, Chinese") << 0 << "CC_Start=3\nCC_Stop=2\n"
                                               << "停止值要大于开始值，请重新设置！";
        // Step 0 is refused; the other values come from the defaults.
        QTest::newRow("step 0") << 1 << "CC_Step=0\n"
                                << "The step value should be bigger than 0, please reset it.";
        QTest::newRow("step 0, Chinese") << 0 << "CC_Step=0\n"
                                         << "步进要大于0，请重新设置！";
    }
    void scanRefused()
    {
        QFETCH(int, language);
        QFETCH(QString, scan);
        QFETCH(QString, message);
        QuickHost &h = host(iniWith(QStringLiteral("[ScanPara]\n") + scan), language);
        QTest::mouseClick(button("ButtonVoltageRun"), Qt::LeftButton);
        QCOMPARE(h.dialogs.shown.size(), 1);
        QCOMPARE(h.dialogs.shown.at(0).kind, QStringLiteral("error"));
        QCOMPARE(h.dialogs.shown.at(0).text, message);
        QVERIFY(!h.page->scan().ScanRunning());
        // A refused run takes no lock and sends nothing to the load.
        QVERIFY(h.locks.isEmpty());
        QVERIFY(!h.find("PanelProgramRunGuage")->isVisibleTo(h.window));
        QCOMPARE(quietRequests(200), QStringList());
    }

    void scanInputsSavedOnlyOnOperatorEdits()
    {
        QuickHost &h = host(iniWith(QStringLiteral("[ScanPara]\nCC_Stop=40\n")), LangEnglish, false);
        // CC_Stop=40 is shown as 30, and the input cannot go past it.
        QCOMPARE(input("iAnalogVoltageScanStop")->value(), 30.0); // shown as MAX
        QCOMPARE(input("iAnalogVoltageScanStop")->maximum(), 30.0);
        QCOMPARE(input("iAnalogVoltageScanDelay")->value(), 1.0);
        QCOMPARE(h.find<QLabel>("LabelVoltageScanStepUnit")->text(), QStringLiteral("A"));
        QCOMPARE(h.find<QLabel>("LabelVoltageScanDelayUnit")->text(), QStringLiteral("S"));
        // Switching modes refreshes the inputs without writing the file.
        h.front->SetLoadOperationMode(1);
        h.front->SetLoadOperationMode(2);
        QCOMPARE(h.iniText(), iniWith(QStringLiteral("[ScanPara]\nCC_Stop=40\n")));

        // One edit writes the whole ScanPara section, with defaults such as CW_Delay=1.
        typeInto(input("iAnalogVoltageScanStart"), QStringLiteral("2.5"));
        QCOMPARE(h.page->scan().settings().mode(2).Start, 2.5);
        QString ini = h.iniText();
        QVERIFY(ini.contains(QStringLiteral("CC_Start=2.5\n")));
        QVERIFY(ini.contains(QStringLiteral("CC_Stop=40\n"))); // until the operator edits the stop value
        QVERIFY(ini.contains(QStringLiteral("CW_Delay=1\n")));

        // 0.01 is below the least delay, so it is raised to 0.1 in both the input and the file.
        typeInto(input("iAnalogVoltageScanDelay"), QStringLiteral("0.01"));
        QCOMPARE(input("iAnalogVoltageScanDelay")->value(), 0.1);
        QVERIFY(h.iniText().contains(QStringLiteral("CC_Delay=0.1\n")));

        // Mode 3 shows CR's values and range (CR_MAX 300); CC's edited start is kept.
        h.front->SetLoadOperationMode(3);
        QCOMPARE(input("iAnalogVoltageScanStart")->value(), 0.0);
        QCOMPARE(input("iAnalogVoltageScanStop")->maximum(), 300.0);
        QCOMPARE(h.find<QLabel>("LabelVoltageScanStartUnit")->text(), QStringLiteral("Oh"));
        typeInto(input("iAnalogVoltageScanStop"), QStringLiteral("250"));
        QVERIFY(h.iniText().contains(QStringLiteral("CR_Stop=250\n")));
        QCOMPARE(h.page->scan().settings().mode(2).Start, 2.5);
    }

    void unwritableFileIsReported()
    {
        QuickHost &h = host(iniWith({}), LangEnglish, false);
        // A folder where the file should be: nothing can replace it.
        const QString path = h.params->iniPath();
        // With a folder at the file's path, every write fails.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        typeInto(input("iAnalogVoltageScanStep"), QStringLiteral("0.5"));
        QTest::mouseClick(h.find<QRadioButton>("RadioButtonDynamicOption3"), Qt::LeftButton);
        // One error dialog for the scan step and one for the dynamic option, each naming the path.
        QCOMPARE(h.dialogs.shown.size(), 2);
        for (const ScriptedDialogs::Shown &shown : h.dialogs.shown) {
            QCOMPARE(shown.kind, QStringLiteral("error"));
            QCOMPARE(shown.text, QStringLiteral("The parameter file could not be written: ") + path);
        }
        // A failed write keeps the edit in memory.
        QCOMPARE(h.page->scan().settings().mode(2).Step, 0.5); // the edit itself holds
    }

    void sectionsRewrittenForTheDecimalSeparator()
    {
        QuickHost &h =
            host(iniWith(QStringLiteral("[HotKeyPara]\nCC_HotKey1=1.5\n[DynamicPara]\nRising1=0.5\n"
                                        "[ScanPara]\nCC_Step=0.25\n")),
                 LangEnglish, false);
        // Three rewriters: one each for the hotkeys, the dynamic presets and the scan.
        QCOMPARE(h.rewriters.size(), size_t(3));
        // Changing the decimal rules alone rewrites nothing; only the rewriters write the file.
        h.params->decimalRules().setCurrentDecimal(QStringLiteral(","));
        for (const auto &writer : h.rewriters)
            writer();
        const QString ini = h.iniText();
        QVERIFY(ini.contains(QStringLiteral("CC_HotKey1=1,5\n")));
        QVERIFY(ini.contains(QStringLiteral("Rising1=0,5\n")));
        QVERIFY(ini.contains(QStringLiteral("CC_Step=0,25\n")));
        // Values absent from the file, such as CV_Step's default 0.1, are written with the comma
        // too.
        QVERIFY(ini.contains(QStringLiteral("CV_Step=0,1\n")));
    }

    void texts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("texts");
        const QStringList names{"LabelHotKey",
                                "LabelDynamic",
                                "LabelDynamicTitle",
                                "LabelDynamicOption",
                                "RadioButtonDynamicOption1",
                                "RadioButtonDynamicOption2",
                                "RadioButtonDynamicOption3",
                                "ButtonDynamicStop",
                                "ButtonDynamicTrigger",
                                "LabelVoltageScan",
                                "bsLabelVoltageScanStart",
                                "bsLabelVoltageScanStop",
                                "bsLabelVoltageScanStep",
                                "bsLabelVoltageScanDelay",
                                "ButtonVoltageRun",
                                "ButtonVoltagePause",
                                "ButtonVoltageStop",
                                "bsLabelVoltageScanStepCount",
                                "bsLabelVoltageScanStepNow",
                                "bsLabelVoltageScanVoltageStepNow"};
        QTest::newRow("Chinese") << 0 << names
                                 << QStringList{
                                        "热键",     "动态",     "电流A  脉宽A  上升沿  电流B  脉宽B  下降沿",
                                        "触发",     "连续",     "脉冲",
                                        "翻转",     "停止动态", "触发一次",
                                        "扫描",     "开始值",   "停止值",
                                        "电压步进", "延时",     "运行",
                                        "暂停",     "停止",     "所有步骤",
                                        "当前步骤", "当前扫描"};
        QTest::newRow("English") << 1 << names
                                 << QStringList{"HotKey",
                                                "Transition",
                                                "LevelA WidthA Rising LevelB WidthB Falling",
                                                "Trigger Set",
                                                "Continuous",
                                                "Pulse",
                                                "Toggle",
                                                "Stop",
                                                "Trigger",
                                                "Scan",
                                                "Begin Value",
                                                "End Value",
                                                "Step Value",
                                                "Delay Time",
                                                "Run",
                                                "Pause",
                                                "Stop",
                                                "All Steps",
                                                "Current Step",
                                                "Current Scanning"};
    }
    void texts()
    {
        QFETCH(int, language);
        QFETCH(QStringList, names);
        QFETCH(QStringList, texts);
        // Built in the other language, so every text checked here comes from ChangeLanguage and
        // not from the build.
        QuickHost &h = host(iniWith({}), 1 - language, false);
        h.ChangeLanguage(language);
        QStringList shown;
        for (const QString &name : names) {
            QWidget *w = h.find(qPrintable(name));
            QVERIFY2(w != nullptr, qPrintable(name));
            shown << w->property("text").toString();
        }
        QCOMPARE(shown, texts);
        // The scan's unit label stays "A" in both languages.
        QCOMPARE(h.find<QLabel>("LabelVoltageScanStartUnit")->text(), QStringLiteral("A"));
    }
};

QTEST_MAIN(TestQuickSetPage)
#include "tst_quick_set_page.moc"
