// The system configuration dialog: what it shows of SystemPara, what OK stores and applies, the
// baud text that does not convert, Cancel, the mode pages, both languages, and the reconnect that
// writes changed maxima to the simulated load.

#include "app/connect_sequence.h"
#include "app/sys_config_form.h"
#include "frame_text.h"
#include "loadsim_process.h"
#include "person_click.h"
#include "quick_host.h"
#include "widgets/integer_input.h"
#include "widgets/knob.h"
#include "widgets/numeric_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSysInfo>
#include <QTest>

namespace {

// The fixture holds values the dialog cannot show as stored, and the tests below check what
// becomes of them. CommParity=5 is not a parity, so the parity box falls back to index 0 and OK
// writes CommParity=0. "COM5 (USB)" is shown as stored until port discovery replaces it with
// "COM5". The rest are plain values the tests compare against: address 7, mode 4, and manual
// language 1, which shows the English radio checked.
const QString kIni = QStringLiteral("[SystemPara]\nCommPort=COM5 (USB)\nCommBaud=19200\nCommParity=5\n"
                                    "LoadAddress=7\nOperationMode=4\nAutoDetectLanguage=0\nManualLanguage=1\n"
                                    "CV_MAX=120\nCC_MAX=30\nCR_MAX=300\nCW_MAX=150\nCC_PageUpDown=2.5\n");

// Selecting the whole line edit first makes the keystrokes replace the old value instead of
// appending to it. The closing Enter ends the entry the way a person's typing would, rather than
// setting the value directly.
void typeInto(NumericInput *input, const QString &text)
{
    input->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Enter);
}

// Holds one host, the errors collected from it, and one dialog made against it. The host is built
// in the requested language before the form is created, because the form takes the host's context
// and front panel as it is constructed.
struct Dialog
{
    explicit Dialog(const QString &ini = kIni, int language = LangEnglish) : host(ini)
    {
        host.build(language);
        // The callback captures this, so every error message the form reports lands in this
        // Dialog's errors list for as long as the form lives.
        form = std::make_unique<TSysConfigForm>(*host.context, host, *host.front,
                                                [this](const QString &message) { errors << message; });
    }
    // Searches the form's whole child tree by object name. It returns null when no child has that
    // name or the child is not a T, so a misspelt name fails at its first use.
    template <typename T = QWidget> T *find(const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
    NumericInput *input(const char *name) const { return find<NumericInput>(name); }
    // QTest clicks the centre of the widget when no position is given.
    void click(const char *name) { QTest::mouseClick(find(name), Qt::LeftButton); }

    QuickHost host;
    QStringList errors;
    // The form is declared last so it is destroyed first, before the host and errors list it
    // refers to.
    std::unique_ptr<TSysConfigForm> form;
};

} // namespace

class TestSysConfigForm : public QObject
{
    Q_OBJECT

private slots:
    // The records server is switched off even though the INI has a [RecordsServer] section. Host
    // and port are still read from that section.
    void recordsServerSettings()
    {
        // Off by default; the connection fields follow the switch; OK writes the section of its own.
        Dialog d(kIni + QStringLiteral("[RecordsServer]\nHost=db1.line\nPort=6543\n"));
        auto *enabled = d.find<QCheckBox>("CheckBoxRecordsServer");
        auto *station = d.find<QLineEdit>("EditServerStation");
        QVERIFY(!enabled->isChecked());
        QCOMPARE(d.find<QLineEdit>("EditServerHost")->text(), QStringLiteral("db1.line"));
        QCOMPARE(d.find<QSpinBox>("SpinServerPort")->value(), 6543);
        QVERIFY(!station->isEnabled());
        // The empty station field shows the machine's host name as its placeholder.
        QCOMPARE(station->placeholderText(), QSysInfo::machineHostName());
        // The form is shown and exposed before the person-style clicks, which act on the visible
        // window.
        d.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.form.get()));
        personClick(enabled);
        QVERIFY(enabled->isChecked());
        QVERIFY(station->isEnabled());
        personClick(station);
        QTest::keyClicks(station, QStringLiteral("line-7"));
        d.click("ButtonOk");
        const QString ini = d.host.iniText();
        // Takes only the text after the [RecordsServer] header, so each expected line must appear
        // in that section and not in [SystemPara].
        const QString section = ini.section(QStringLiteral("[RecordsServer]\n"), 1);
        for (const char *line : {"Enabled=1\n", "Service=\n", "Host=db1.line\n", "Port=6543\n", "Database=\n",
                                 "User=\n", "Station=line-7\n"})
            QVERIFY2(section.contains(QLatin1String(line)), qPrintable(ini));
        // Matching "assword" catches a password key spelt with either a capital or a small first
        // letter.
        QVERIFY(!ini.contains(QStringLiteral("assword")));
        QVERIFY(d.errors.isEmpty());
    }

    void showsTheSystemPara()
    {
        Dialog d;
        // The device maximum is set after Dialog already built its form, so the form is rebuilt to
        // read it. Replacing the unique_ptr destroys the first form. This second form's errors go
        // nowhere.
        d.host.session.DeviceMaxVoltage = 500;
        d.form =
            std::make_unique<TSysConfigForm>(*d.host.context, d.host, *d.host.front, [](const QString &) {});
        QCOMPARE(d.find<QComboBox>("ComboBoxCommPort")->currentText(), QStringLiteral("COM5 (USB)"));
        QCOMPARE(d.find<QComboBox>("ComboBoxCommBaud")->currentText(), QStringLiteral("19200"));
        QCOMPARE(d.find<QComboBox>("ComboBoxCommBaud")->count(), 6);
        QCOMPARE(d.find<QComboBox>("ComboBoxCommParity")->currentIndex(), 0); // 5 is not a parity
        QCOMPARE(d.find<IntegerInput>("SpinEditLoadAddress")->value(), 7);
        QCOMPARE(d.find<IntegerInput>("SpinEditLoadAddress")->maximum(), 255);
        QVERIFY(d.find<QRadioButton>("RadioLanguageOptionSet2")->isChecked());
        QVERIFY(d.find<QRadioButton>("RadioLanguageOptionEnglish")->isChecked());
        QCOMPARE(d.input("iAnalogCC_PageUpDown")->value(), 2.5);
        QCOMPARE(d.input("iAnalogCC_PageUpDown")->maximum(), 10.0);
        // The CV_MAX bound comes from the DeviceMaxVoltage of 500 set above. The current and
        // resistance maxima stay unbounded.
        QCOMPARE(d.input("iAnalogCV_MAX")->maximum(), 500.0);
        QVERIFY(!d.input("iAnalogCC_MAX")->isBounded()); // no model read yet
        QVERIFY(!d.input("iAnalogCR_MAX")->isBounded());
        QCOMPARE(d.input("iAnalogCW_DirectKey")->value(), 0.01);

        // Port discovery 10 ms later: a stored port that is not listed shows by its name.
        QTRY_COMPARE(d.find<QComboBox>("ComboBoxCommPort")->currentText(), QStringLiteral("COM5"));
        // Once discovery has run, its timer has stopped rather than repeating.
        QVERIFY(!d.form->TimerEnumComPorts().isActive());
    }

    void languageRadios()
    {
        Dialog d;
        auto *chinese = d.find<QRadioButton>("RadioLanguageOptionChinese");
        QVERIFY(chinese->isEnabled());
        // Choosing automatic detection disables the manual language radios but leaves their
        // checked state alone. OK still stores whichever manual radio is checked.
        d.click("RadioLanguageOptionSet1");
        QVERIFY(!chinese->isEnabled());
        QVERIFY(d.find<QRadioButton>("RadioLanguageOptionEnglish")->isChecked()); // keeps its state
        d.click("RadioLanguageOptionSet2");
        d.click("RadioLanguageOptionChinese");
        d.click("RadioLanguageOptionSet1");
        d.click("ButtonOk");
        // Automatic detection on, the manual choice as the radios show it.
        QVERIFY(d.host.iniText().contains(QStringLiteral("AutoDetectLanguage=1\n")));
        QVERIFY(d.host.iniText().contains(QStringLiteral("ManualLanguage=0\n")));
    }

    // Each row edits at most one control before OK. The held value is set directly when typed is
    // empty, and an empty control means nothing is touched. stored is one line the file must
    // contain afterwards. maximaPending says whether the change must be written to the load on the
    // next connect.
    void okStores_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("held"); // set as the input's value when nothing is typed
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("maximaPending");
        QTest::newRow("unchanged") << ""
                                   << "" << 0.0 << "CV_MAX=120\n"
                                   << false;
        // The baud box takes the edit text 300, yet the file stores 1200.
        QTest::newRow("baud 300 stores 1200") << "ComboBoxCommBaud"
                                              << "300" << 0.0 << "CommBaud=1200\n"
                                              << false;
        QTest::newRow("a step only") << "iAnalogCV_DirectKey"
                                     << "0.5" << 0.0 << "CV_DirectKey=0.5\n"
                                     << false;
        QTest::newRow("a step rounded to 3 decimals") << "iAnalogCC_MouseScroll"
                                                      << "" << 0.12345 << "CC_MouseScroll=0.123\n"
                                                      << false;
        // 120.0004 stores as 120 and leaves the maxima unchanged, so it is not pending. The 0.001
        // step in the next row is large enough to count: 120.001 is stored and pending.
        QTest::newRow("CV_MAX by 0.0004") << "iAnalogCV_MAX"
                                          << "" << 120.0004 << "CV_MAX=120\n"
                                          << false;
        QTest::newRow("CV_MAX by 0.001") << "iAnalogCV_MAX"
                                         << "120.001" << 0.0 << "CV_MAX=120.001\n"
                                         << true;
        QTest::newRow("CC_MAX") << "iAnalogCC_MAX"
                                << "25" << 0.0 << "CC_MAX=25\n"
                                << true;
        // 149.999 against the stored 150 is a 0.001 change, so CW_MAX becomes pending.
        QTest::newRow("CW_MAX") << "iAnalogCW_MAX"
                                << "" << 149.999 << "CW_MAX=149.999\n"
                                << true;
        // CR_MAX changes from 300 to 100 in the file, but it never sets maxima pending.
        QTest::newRow("CR_MAX is not the load's") << "iAnalogCR_MAX"
                                                  << "100" << 0.0 << "CR_MAX=100\n"
                                                  << false;
    }
    void okStores()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(double, held);
        QFETCH(QString, stored);
        QFETCH(bool, maximaPending);
        Dialog d;
        // The spy shows that OK emits operationModeChanged exactly once, with the stored mode 4,
        // even when the mode did not change.
        QSignalSpy modes(d.host.front, &FrontPanel::operationModeChanged);
        // The baud box takes text through its editor. Numeric inputs take typed text through
        // typeInto, and only the untyped rows use setValue.
        if (control == QLatin1String("ComboBoxCommBaud"))
            d.find<QComboBox>("ComboBoxCommBaud")->setEditText(typed);
        else if (!typed.isEmpty())
            typeInto(d.input(qPrintable(control)), typed);
        else if (!control.isEmpty())
            d.input(qPrintable(control))->setValue(held);
        d.click("ButtonOk");
        const QString ini = d.host.iniText();
        QVERIFY2(ini.contains(stored), qPrintable(ini));
        QCOMPARE(d.host.session.WriteMaximaPending, maximaPending);
        QCOMPARE(d.form->result(), int(QDialog::Accepted));
        QVERIFY(d.errors.isEmpty());
        // Everything else applies, also when nothing changed.
        QVERIFY(ini.contains(QStringLiteral("OperationMode=4\n")));
        QVERIFY(ini.contains(QStringLiteral("CommPort=COM5 (USB)\n")));
        // The parity written back is the combo's fallback index 0, not the 5 that was read.
        QVERIFY(ini.contains(QStringLiteral("CommParity=0\n")));
        QCOMPARE(d.host.languagesApplied, QList<int>{LangEnglish});
        QCOMPARE(modes.size(), 1);
        QCOMPARE(modes.at(0).at(0).toInt(), 4);
        // Each OK asks the host for one reconnect, here with 100.
        QCOMPARE(d.host.connects, QList<int>{100});
    }

    void pendingMaximaStayPending()
    {
        Dialog d;
        typeInto(d.input("iAnalogCC_MAX"), QStringLiteral("20"));
        d.click("ButtonOk");
        QVERIFY(d.host.session.WriteMaximaPending);
        // No connect has written them yet: a second OK without a change keeps them pending.
        TSysConfigForm again(*d.host.context, d.host, *d.host.front, [](const QString &) {});
        QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("ButtonOk")), Qt::LeftButton);
        QVERIFY(d.host.session.WriteMaximaPending);
    }

    void stepsRescaleTheKnob()
    {
        Dialog d;
        typeInto(d.input("iAnalogCW_DirectKey"), QStringLiteral("0.2"));
        typeInto(d.input("iAnalogCW_MAX"), QStringLiteral("100"));
        d.click("ButtonOk");
        // The knob is checked straight after the click with no wait, so OK has already rescaled
        // it.
        QCOMPARE(d.host.front->knob().arrowStep(), 0.1);
        QCOMPARE(d.host.front->knob().maximum(), 100.0);
    }

    void languageDecidedAgain()
    {
        Dialog d(kIni, LangEnglish);
        // AutoDetectLanguage=0 in the fixture, so the manual Chinese radio alone decides the
        // language.
        d.click("RadioLanguageOptionChinese");
        d.click("ButtonOk");
        QCOMPARE(d.host.session.Language, int(LangChinese));
        QCOMPARE(d.host.languagesApplied, QList<int>{LangChinese});
        // The host's own label is retranslated at once, not only the session value.
        QCOMPARE(d.host.find<QLabel>("LabelHotKey")->text(), QStringLiteral("热键"));
    }

    void baudThatIsNoNumber_data()
    {
        // Language 1 is English and 0 is Chinese, and the message comes in that language. Empty
        // text and a decimal are rejected the same way as letters.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << 1 << "96OO"
                                 << "'96OO' is not a valid integer value";
        QTest::newRow("decimal") << 1 << "9600.5"
                                 << "'9600.5' is not a valid integer value";
        QTest::newRow("empty") << 1 << ""
                               << "'' is not a valid integer value";
        QTest::newRow("Chinese") << 0 << "x"
                                 << "'x' 不是有效的整数值";
    }
    void baudThatIsNoNumber()
    {
        QFETCH(int, language);
        QFETCH(QString, baud);
        QFETCH(QString, message);
        Dialog d(kIni, language);
        // Snapshots of the parameters and the file, taken before any edit, are compared in full
        // after the failed OK.
        const SystemPara before = d.host.params->systemPara();
        const QString file = d.host.iniText();
        // A port and a maximum are changed as well, to show that a bad baud keeps every other
        // field from being stored.
        d.find<QComboBox>("ComboBoxCommPort")->setEditText(QStringLiteral("ttyUSB3"));
        d.find<QComboBox>("ComboBoxCommBaud")->setEditText(baud);
        typeInto(d.input("iAnalogCV_MAX"), QStringLiteral("100"));
        d.click("ButtonOk");
        QCOMPARE(d.errors, QStringList{message});
        QVERIFY(d.host.params->systemPara() == before); // not even the port was taken over
        QVERIFY(!d.host.session.WriteMaximaPending);
        QCOMPARE(d.host.iniText(), file);
        QVERIFY(d.host.connects.isEmpty());
        QVERIFY(d.host.languagesApplied.isEmpty());
        QCOMPARE(d.form->result(), int(QDialog::Rejected)); // still open, OK can be pressed again
        // Correcting the baud and pressing OK again stores the port typed earlier and schedules
        // the usual 100 reconnect.
        d.find<QComboBox>("ComboBoxCommBaud")->setEditText(QStringLiteral("9600"));
        d.click("ButtonOk");
        QCOMPARE(d.host.params->systemPara().CommPort, QStringLiteral("ttyUSB3"));
        QCOMPARE(d.host.connects, QList<int>{100});
    }

    void cancelStoresNothing()
    {
        Dialog d;
        const SystemPara before = d.host.params->systemPara();
        const QString file = d.host.iniText();
        d.find<QComboBox>("ComboBoxCommBaud")->setEditText(QStringLiteral("2400"));
        typeInto(d.input("iAnalogCC_MAX"), QStringLiteral("10"));
        d.click("RadioLanguageOptionSet1");
        // The edits span the baud, a maximum and the language mode, and Cancel drops all three.
        d.click("ButtonCancel");
        QCOMPARE(d.form->result(), int(QDialog::Rejected));
        QVERIFY(d.host.params->systemPara() == before);
        QCOMPARE(d.host.iniText(), file);
        QVERIFY(d.host.connects.isEmpty() && d.host.languagesApplied.isEmpty());
        QVERIFY(!d.host.session.WriteMaximaPending);
    }

    void modePages()
    {
        Dialog d;
        QCOMPARE(d.form->ModePage(), 0);
        // Page labels are numbered from 1 while ModePage counts from 0, so the third label selects
        // page 2.
        d.click("LabelSelectModePage3");
        QCOMPARE(d.form->ModePage(), 2);
        const char *const panels[4] = {"PanelCVMain", "PanelCCMain", "PanelCRMain", "PanelCWMain"};
        for (int page = 0; page < 4; ++page) {
            // isVisibleTo is used because the form is never shown. Only the selected page's panel
            // and image are visible, and its label alone loses the pointing-hand cursor.
            QCOMPARE(d.find(panels[page])->isVisibleTo(d.form.get()), page == 2);
            QCOMPARE(d.find(qPrintable(QStringLiteral("ImageSelectPage%1").arg(page + 1)))
                         ->isVisibleTo(d.form.get()),
                     page == 2);
            QCOMPARE(
                d.find(qPrintable(QStringLiteral("LabelSelectModePage%1").arg(page + 1)))->cursor().shape(),
                page == 2 ? Qt::ArrowCursor : Qt::PointingHandCursor);
        }
        // The CR maximum lives on the CR page, which is the one now selected.
        QVERIFY(d.input("iAnalogCR_MAX")->isVisibleTo(d.form.get()));
    }

    void texts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        // The lists are compared whole, so their order must follow the name list in texts(). The
        // English strings, including the double space and "Oh", are expected exactly as written.
        QTest::newRow("Chinese") << 0
                                 << QStringList{"通信端口", "地址",     "波特率",   "端口",     "校验位",
                                                "语言设置", "自动设置", "手动设置", "中文",     "英文",
                                                "方向键",   "翻页键",   "鼠标滚动", "最大电压", "最大电流",
                                                "最大电阻", "最大功率", "Ω",        "确定",     "取消"};
        QTest::newRow("English") << 1
                                 << QStringList{"Comm Set",    "Address",     "BaudRate",    "CommPort",
                                                "Parity",      "Language",    "Auto Detect", "Manual  Set",
                                                "Chinese",     "English",     "Key-Arrow",   "Key-Page",
                                                "Mouse-Wheel", "Max Voltage", "Max Current", "Max Res.",
                                                "Max Power",   "Oh",          "OK",          "Cancel"};
    }
    void texts()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        Dialog d(kIni, language);
        QStringList shown;
        // Labels, radios and buttons all expose a "text" property, so one property read covers all
        // three kinds.
        for (const char *name : {"LabelComm",
                                 "LabelComm1",
                                 "LabelComm2",
                                 "LabelComm3",
                                 "LabelComm4",
                                 "LabelLanguage",
                                 "RadioLanguageOptionSet1",
                                 "RadioLanguageOptionSet2",
                                 "RadioLanguageOptionChinese",
                                 "RadioLanguageOptionEnglish",
                                 "LabelCC_DirectKey",
                                 "LabelCC_PageUpDown",
                                 "LabelCC_MouseScroll",
                                 "LabelCV_MAX",
                                 "LabelCC_MAX",
                                 "LabelCR_MAX",
                                 "LabelCW_MAX",
                                 "LabelCR_MAXUnit",
                                 "ButtonOk",
                                 "ButtonCancel"})
            shown << d.find(name)->property("text").toString();
        QCOMPARE(shown, texts);
        // The CW page label and the watt unit are the same in both languages.
        QCOMPARE(d.find<QLabel>("LabelSelectModePage4")->text(), QStringLiteral("CW"));
        QCOMPARE(d.find<QLabel>("LabelCW_MAXUnit")->text(), QStringLiteral("W"));
    }

    // A load at address 7, the file saying 1: nothing answers until the dialog names 7; after OK
    // the load at 7 receives the reads and the link is "Comm Sucessful".
    void slaveAddressReachesTheWire()
    {
        LoadSimProcess sim;
        // The simulated load answers only at address 7, while the file below gives 1.
        QVERIFY(sim.start({"--baud", "115200", "--address", "7"}));
        QuickHost host(
            QStringLiteral("[SystemPara]\nCommPort=%1\nCommBaud=115200\nLoadAddress=1\n").arg(sim.path()));
        host.build();
        ConnectSequence connect(*host.engine, *host.params, host.session);
        QSignalSpy connected(&connect, &ConnectSequence::connected);
        // The reconnect the dialog asks for is routed into this ConnectSequence, so the OK leads
        // to a new connect with the stored address.
        host.onScheduleConnect = [&](int ms) { connect.schedule(ms); };
        connect.schedule(0);
        // Two requests have reached the load and none were answered, so nothing is connected yet.
        QVERIFY(sim.waitForRequests(2, 3000));
        QVERIFY(sim.answers().isEmpty());
        QCOMPARE(connected.size(), 0);

        TSysConfigForm form(*host.context, host, *host.front, [](const QString &) {});
        form.findChild<IntegerInput *>(QStringLiteral("SpinEditLoadAddress"))->setValue(7);
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ButtonOk")), Qt::LeftButton);
        QVERIFY(connected.wait(5000));
        QVERIFY(host.engine->commOk());
        // The first byte of the last frame sent carries the address 7.
        QCOMPARE(quint8(sim.requests().last().at(0)), quint8(7));
        QVERIFY(host.iniText().contains(QStringLiteral("LoadAddress=7")));
    }

    // OK against the simulated load: the reconnect 100 ms later writes the maxima only when one
    // of them changed.
    void reconnectWritesChangedMaxima()
    {
        LoadSimProcess sim;
        // The file's maxima are the values the session device maxima are set to once connected, so
        // the first connect has no change to make.
        QVERIFY(sim.start({"--baud", "115200", "--model", "5"}));
        QuickHost host(QStringLiteral("[SystemPara]\nCommPort=%1\nCommBaud=115200\nCV_MAX=500\nCC_MAX=30\n"
                                      "CW_MAX=600\n")
                           .arg(sim.path()));
        host.build();
        ConnectSequence connect(*host.engine, *host.params, host.session);
        QSignalSpy connected(&connect, &ConnectSequence::connected);
        host.onScheduleConnect = [&](int ms) { connect.schedule(ms); };
        connect.schedule(0);
        QVERIFY(connected.wait(5000));
        host.session.DeviceMaxVoltage = 500;
        host.session.DeviceMaxCurrent = 30;
        host.session.DeviceMaxPower = 600;

        // Each call clears the simulator's log, makes a fresh form on the same host, types into
        // one control or none, and presses OK. It then waits for the next connected signal and
        // returns every request that is not a read.
        const auto okWith = [&](const char *control, const QString &typed) {
            sim.clearLog();
            TSysConfigForm form(*host.context, host, *host.front, [](const QString &) {});
            if (control != nullptr)
                typeInto(form.findChild<NumericInput *>(QLatin1String(control)), typed);
            QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ButtonOk")), Qt::LeftButton);
            const qsizetype before = connected.size();
            if (!QTest::qWaitFor([&] { return connected.size() > before; }, 5000))
                return QStringList{QStringLiteral("no reconnect")};
            QStringList written;
            for (const QString &r : frame_text::describe(sim.requests())) {
                if (!r.startsWith(QStringLiteral("read")))
                    written << r;
            }
            return written;
        };
        // Only after a maximum changed does the reconnect write the maxima, with U=400, followed
        // by command 41.
        QCOMPARE(okWith("iAnalogCV_MAX", QStringLiteral("400")),
                 (QStringList{"coil 0500 on", "max I=30 U=400 P=600", "cmd 41"}));
        // The connect that wrote the maxima cleared the pending flag.
        QVERIFY(!host.session.WriteMaximaPending);
        // With no change, and with only a step changed, the reconnect sends just the coil.
        QCOMPARE(okWith(nullptr, {}), QStringList{"coil 0500 on"});
        QCOMPARE(okWith("iAnalogCV_DirectKey", QStringLiteral("1")), QStringList{"coil 0500 on"});
        QVERIFY(host.iniText().contains(QStringLiteral("CV_MAX=400\n")));
    }
};

// QTEST_MAIN creates a QApplication here because the widgets module is in use, and the dialogs
// need one.
QTEST_MAIN(TestSysConfigForm)
#include "tst_sys_config_form.moc"
